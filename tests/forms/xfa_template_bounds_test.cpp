// The bounds an XFA template is measured against before the XML parser
// reads it, judged by the parser itself: every text the walk accepts is
// parsed whole by it, no deeper than the bound (random texts built from the
// pieces that hide or fake tags), end tags hidden in comments, CDATA,
// attribute values, processing instructions or character references do not
// count, and the 40,000-level fixture (tests/fixtures/hostile) opens with
// its template ignored.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <random>
#include <string>
#include <vector>

#include "forms/xfa_template_bounds.h"
#include "forms_test_support.h"
#include "pdf_builder.h"
#include "test_support.h"

using namespace vex;

namespace {

// Element nesting of a parsed document, walked without recursion.
int treeDepth(const TiXmlDocument& doc) {
  int depth = 0, deepest = 0;
  const TiXmlNode* n = doc.FirstChild();
  depth = 1;
  while (n != nullptr) {
    if (n->ToElement() != nullptr && depth > deepest) deepest = depth;
    if (n->FirstChild() != nullptr) {
      n = n->FirstChild();
      ++depth;
      continue;
    }
    while (n != nullptr && n->NextSibling() == nullptr) {
      n = n->Parent();
      --depth;
      if (n == &doc) n = nullptr;
    }
    if (n != nullptr) n = n->NextSibling();
  }
  return deepest;
}

XmlTextBounds small(int32_t depth) {
  XmlTextBounds b;
  b.maxDepth = depth;
  b.maxAttributes = 3;
  b.maxElements = 40;
  return b;
}

TEST(XfaTemplateBounds, HiddenEndTagsDoNotCount) {
  struct Case {
    const char* name;
    std::string level;  // one nesting level, repeated
    int32_t depthAccepted;
  };
  const Case kCases[] = {
      {"plain", "<x>", 4},
      {"comment", "<x><!--</x>-->", 4},
      {"CDATA", "<x><![CDATA[</x>]]>", 4},
      {"attribute", "<x v='</x>' w=\"</x>\">", 4},
      {"processing instruction", "<x><?pi </x>", 4},
      {"other <! node", "<x><!X </x>", 4},
      {"unquoted attribute", "<x v=a<y>", 4},
      {"references", "<x>&#x41;&#65;&amp;&lt;", 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (int32_t levels : {4, 5}) {
      std::string text;
      for (int32_t i = 0; i < levels; ++i) text += c.level;
      for (int32_t i = 0; i < levels; ++i) text += "</x>";
      EXPECT_EQ(xmlWithinBounds(text.c_str(), small(c.depthAccepted)), levels <= c.depthAccepted) << text;
      TiXmlDocument doc;
      doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
      EXPECT_FALSE(doc.Error()) << text;
      EXPECT_EQ(treeDepth(doc), levels);
    }
  }
  // Forms the walk does not follow, and texts the parser fails on.
  const char* const kRefused[] = {
      "<x>&#x</x>x1;</x>",  // the parser finds this reference's ';' past the end tag
      "<x>&#12 </x>",       "<x><?xml version='1'?></x>", "<x>",  "<x></y>", "<x a='1></x>",
      "<x a=b'c></x>",      "<x><![CDATA[ ]]></x",        "",     "<x a='1' b='2' c='3' d='4'/>",
  };
  for (const char* t : kRefused) EXPECT_FALSE(xmlWithinBounds(t, small(8))) << t;
  const char* const kAccepted[] = {
      "\n<?xml version=\"1.0\" encoding='UTF-8'?>\n<x/>",
      "<?XML version='1.0>x'?><x/>",
      "<!DOCTYPE x><x>text<y a='1'/><!-- c --></x><!-- after -->",
      "<x/> trailing text is never read",
  };
  for (const char* t : kAccepted) EXPECT_TRUE(xmlWithinBounds(t, small(8))) << t;
}

// Random texts from the pieces that open, close, hide and fake tags: each
// one the walk accepts parses without error and no deeper than the bound.
TEST(XfaTemplateBounds, AcceptedTextsParseWithinTheBound) {
  const char* const kPieces[] = {
      "<a>",      "</a>",   "<b>",        "</b>",      "<a/>",      "<a x='1'>",          "<a x=\"</a>\">",
      "<a x=</a>", "<!--",  "-->",        "<![CDATA[", "]]>",       "<?pi ",              "?>",
      "<?xml ",   "<?xml version='1.0'?>", " version=\"a>b\"", "<!DOCTYPE ", ">", "'", "\"",
      "&#x",      "&#",     ";",          "x",         "1",         "&amp;",              "&",
      " ",        "text",   "<",          "/",         "=",         "\xC3\xA9",           "<_u>",
      "</_u>",    "<b y='2' z=\"3\">",    "\n",
  };
  const int kCount = static_cast<int>(sizeof kPieces / sizeof kPieces[0]);
  std::mt19937 random(58);
  int accepted = 0, deepAccepted = 0;
  for (int round = 0; round < 60000; ++round) {
    std::string text;
    if (round % 2 == 0) {
      const int n = 1 + static_cast<int>(random() % 30);
      for (int i = 0; i < n; ++i) text += kPieces[random() % kCount];
    } else {
      // Nested elements with random pieces between: mostly well formed.
      const int levels = 1 + static_cast<int>(random() % 7);
      for (int i = 0; i < levels; ++i) {
        text += i % 2 == 0 ? "<a>" : "<b>";
        if (random() % 3 == 0) text += kPieces[random() % kCount];
      }
      for (int i = levels - 1; i >= 0; --i) {
        if (random() % 4 == 0) text += kPieces[random() % kCount];
        text += i % 2 == 0 ? "</a>" : "</b>";
      }
    }
    const int32_t bound = 4;
    if (!xmlWithinBounds(text.c_str(), small(bound))) continue;
    ++accepted;
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    EXPECT_FALSE(doc.Error()) << text;
    const int depth = treeDepth(doc);
    EXPECT_LE(depth, bound) << text;
    if (depth == bound) ++deepAccepted;
  }
  // The walk accepts enough, up to the bound itself, to mean something.
  EXPECT_GT(accepted, 5000);
  EXPECT_GT(deepAccepted, 500);
}

// The fixture's template nests 40,000 elements whose end tags a count of
// "<" and "</" would see everywhere: the document opens, the template is
// ignored as if absent.
TEST(XfaTemplateBounds, DeepTemplateOfTheFixtureIsIgnored) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testsupport::readFile(testsupport::fixturePath("hostile/xfa_deep_hidden.pdf"), bytes));
  OpenedDoc d(std::string(bytes.begin(), bytes.end()), 1, true, formtest::formsEngine());
  ASSERT_EQ(d.openResult, OPEN_OK);
  ASSERT_EQ(d.catalogResult, 0);
  AcroForm* form = d.handle->getForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->hasXfa, 1);
  ASSERT_EQ(form->topFields.size(), 1);
  EXPECT_EQ(form->topFields[0]->xfaAction, 0);
}

}  // namespace
