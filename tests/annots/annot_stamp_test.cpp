// Stamp and Caret annotations (tests/fixtures/annots/stamps.pdf, made by
// make_stamps.py): the row a Name picks at load (prefixed names too), the
// stamp drawn into a new appearance (colours, line width, the shapes inside
// the stamp box), setIcon, setIconName (nothing written when it refuses),
// export only for standard stamps and never for carets. No annotation font
// is set in this program: the labels are drawn in annots_command_test's
// check of the saved stamps (check_stamps.py).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "annot_test_content.h"
#include "annot_test_page.h"
#include "annots/annot_classes.h"
#include "annots/annot_stamp.h"
#include "base/pdf_value.h"
#include "document/create/new_objects.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"

namespace vex {
namespace {

using annottest::bboxEntry;
using annottest::contentOf;

constexpr int32_t kUnitPage = 27;

std::string nameEntry(PdfDocument* doc, const PdfAnnot* a) {
  PdfValue d;
  doc->getIndirectObject(d.get(), a->refNum, a->refGen);
  if (d->kind != KIND_DICT) return "<no dict>";
  const PdfObject* n = dictFind(d->dict, "Name");
  return n != nullptr && n->kind == KIND_NAME ? n->name : "<none>";
}

// The coordinates of the path operators (m, l, c) of a content, and the
// box they span.
struct PathBox {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  int points = 0;
};

PathBox pathBox(const std::string& content) {
  PathBox box;
  std::istringstream in(content);
  std::vector<double> numbers;
  for (std::string token; in >> token;) {
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (end != token.c_str() && *end == '\0') {
      numbers.push_back(v);
      continue;
    }
    if (token == "m" || token == "l" || token == "c") {
      for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
        box.x0 = std::min(box.x0, numbers[i]);
        box.x1 = std::max(box.x1, numbers[i]);
        box.y0 = std::min(box.y0, numbers[i + 1]);
        box.y1 = std::max(box.y1, numbers[i + 1]);
        ++box.points;
      }
    }
    numbers.clear();
  }
  return box;
}

TEST(AnnotStamp, NamesPickTheirRow) {
  struct Case {
    const char* name;
    int32_t row;
  };
  const Case cases[] = {{"Draft", 0},    {"draft", 0},   {"SIGNHERE", 18}, {"signhere", 18}, {"End", 23},
                        {"end", 23},     {"Bogus", 0},   {"", 0},          {"SBDraft", 0},   {"InformationOnly", 22},
                        {"Rejected", 15}};
  for (const Case& c : cases) EXPECT_EQ(stampIconFromName(c.name), c.row) << c.name;
  EXPECT_EQ(stampIconFromName(nullptr), 0);
  EXPECT_EQ(stampTable[STAMP_END_ROW].shape, STAMP_SHAPE_END);
}

TEST(AnnotStamp, LoadDrawsEveryRow) {
  annottest::NamedAnnots page;
  const char* names[] = {"Draft",        "Approved",  "Experimental", "NotApproved", "AsIs",
                         "Expired",      "NotForPublicRelease", "Confidential", "Final", "Sold",
                         "Departmental", "ForComment", "TopSecret",  "ForPublicRelease", "Accepted",
                         "Rejected",     "Witness",    "InitialHere", "SignHere",   "Void",
                         "Completed",    "PreliminaryResults", "InformationOnly"};
  for (int32_t row = 0; row < STAMP_END_ROW; ++row) {
    SCOPED_TRACE(names[row]);
    ASSERT_TRUE(page.openPage("annots/stamps.pdf", row));
    auto* s = page.named<AnnotStamp>(std::string("stamp-") + names[row], ANNOT_STAMP);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->iconIndex, row);
    EXPECT_EQ(s->standardName, 1);
    EXPECT_EQ(nameEntry(page.doc(), s), names[row]);
    const StampRow& r = stampTable[row];
    const std::string content = contentOf(page.doc(), s);
    // Frame colour first, then the fill (when it has alpha), the width m.
    char line[96];
    std::snprintf(line, sizeof line, "%f %f %f RG\r\n", ((r.frame >> 16) & 0xFF) / 255.0f,
                  ((r.frame >> 8) & 0xFF) / 255.0f, (r.frame & 0xFF) / 255.0f);
    EXPECT_EQ(content.rfind(line, 0), 0u) << content.substr(0, 80);
    std::snprintf(line, sizeof line, "%f %f %f rg\r\n", ((r.fill >> 16) & 0xFF) / 255.0f,
                  ((r.fill >> 8) & 0xFF) / 255.0f, (r.fill & 0xFF) / 255.0f);
    EXPECT_EQ(content.find(line) != std::string::npos, (r.fill >> 24) != 0);
    EXPECT_EQ(content.find("f\r\n") != std::string::npos, (r.fill >> 24) != 0);
    EXPECT_NE(content.find("3.125000 w\r\n"), std::string::npos);
    EXPECT_NE(content.find("S\r\n"), std::string::npos);
    EXPECT_EQ(content.find("BT"), std::string::npos);  // no annotation font here
    EXPECT_EQ(bboxEntry(s, 0), 0);
    EXPECT_EQ(bboxEntry(s, 3), 50 * FIXED26_ONE);
    // Every shape stays inside the stamp box [1.5625 1.5625 198.4375 48.4375];
    // the frame and the tag fill it, check and cross sit at its lower left
    // with a margin of 2 s.
    const PathBox box = pathBox(content);
    ASSERT_GT(box.points, 3);
    EXPECT_GE(box.x0, 1.5625 - 0.01);
    EXPECT_GE(box.y0, 1.5625 - 0.01);
    EXPECT_LE(box.x1, 198.4375 + 0.01);
    EXPECT_LE(box.y1, 48.4375 + 0.01);
    if (r.shape == STAMP_SHAPE_REJECT || r.shape == STAMP_SHAPE_ACCEPT) {
      const double width = r.shape == STAMP_SHAPE_REJECT ? 306.419921875 - 289.736328125 : 308.8125 - 288.5234375;
      const double s = 46.875 / (width + 4);
      EXPECT_NEAR(box.x0, 1.5625 + 2 * s, 0.02);
      EXPECT_NEAR(box.y0, 1.5625 + 2 * s, 0.02);
      EXPECT_NEAR(box.x1, 1.5625 + (2 + width) * s, 0.02);
    } else {
      EXPECT_NEAR(box.x0, 1.5625, 0.01);
      EXPECT_NEAR(box.x1, 198.4375, 0.01);
      EXPECT_NEAR(box.y0, 1.5625, 0.01);
      EXPECT_NEAR(box.y1, 48.4375, 0.01);
    }
  }
}

TEST(AnnotStamp, PrefixedAndUnknownNames) {
  annottest::NamedAnnots page;
  struct Case {
    int32_t page;
    const char* nm;
    int32_t row;
    int32_t standard;
    const char* nameAfter;
  };
  const Case cases[] = {
      {23, "stamp-End", 0, 1, "Draft"},  // End ends the table: not a Name of the file's
      {24, "stamp-SBApproved", 1, 1, "Approved"},  // drawn at load: Name becomes the row's
      {25, "stamp-SHSignHere", 18, 1, "SignHere"},
      {26, "stamp-SBDraft", 0, 1, "Draft"},
      {kUnitPage, "keep", 0, 1, "Draft"},  // an appearance of its own: nothing drawn or written
      {kUnitPage, "sh-ap", 18, 1, "SHSignHere"},
      {kUnitPage, "short-ap", 0, 0, "X"},  // one character matches nothing
      {kUnitPage, "custom-ap", 0, 0, "Custom"},
      {kUnitPage, "custom", 0, 1, "Draft"},  // no appearance: row 0 drawn and named
      {kUnitPage, "short", 0, 1, "Draft"},
      {kUnitPage, "lower", 0, 1, "Draft"},
      {kUnitPage, "noname", 0, 1, "Draft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nm);
    ASSERT_TRUE(page.openPage("annots/stamps.pdf", c.page));
    auto* s = page.named<AnnotStamp>(c.nm, ANNOT_STAMP);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->iconIndex, c.row);
    EXPECT_EQ(s->standardName, c.standard);
    EXPECT_EQ(nameEntry(page.doc(), s), c.nameAfter);
    PdfDict out;
    EXPECT_EQ(s->exportDict(&out), c.standard == 1);
  }
  ASSERT_TRUE(page.openPage("annots/stamps.pdf", kUnitPage));
  EXPECT_EQ(contentOf(page.doc(), page.named("keep")), "0 0 1 rg 0 0 200 50 re f");
  // A caret is never exported.
  PdfAnnot* caret = page.named("caret");
  ASSERT_NE(caret, nullptr);
  EXPECT_EQ(caret->type, ANNOT_CARET);
  PdfDict out;
  EXPECT_FALSE(caret->exportDict(&out));
  // A direct stamp is drawn in memory; nothing can take its Name.
  auto* direct = page.named<AnnotStamp>("direct", ANNOT_STAMP);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(direct->refNum, 0);
  EXPECT_EQ(direct->iconIndex, 19);
  EXPECT_NE(contentOf(page.doc(), direct).find("S\r\n"), std::string::npos);
}

TEST(AnnotStamp, SetIcon) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/stamps.pdf", 5));  // Expired, row 5
  auto* s = page.named<AnnotStamp>("stamp-Expired", ANNOT_STAMP);
  ASSERT_NE(s, nullptr);
  PdfDocument* doc = page.doc();
  const int32_t changed = doc->changed.size();
  s->setIcon(5);  // the current row: nothing happens
  EXPECT_EQ(doc->changed.size(), changed);
  s->setIcon(99);  // outside the table: row 0
  EXPECT_EQ(s->iconIndex, 0);
  EXPECT_EQ(nameEntry(doc, s), "Draft");
  EXPECT_NE(contentOf(doc, s).find("0.835294 0.862745 0.921569 rg\r\n"), std::string::npos);
  s->setIcon(23);  // End: a black frame, no fill, Name End
  EXPECT_EQ(s->iconIndex, 23);
  EXPECT_EQ(nameEntry(doc, s), "End");
  const std::string end = contentOf(doc, s);
  EXPECT_EQ(end.rfind("0.000000 0.000000 0.000000 RG\r\n", 0), 0u);
  EXPECT_EQ(end.find(" rg\r\n"), std::string::npos);
  s->setIcon(14);  // Accepted: the check
  EXPECT_EQ(nameEntry(doc, s), "Accepted");
  EXPECT_NE(contentOf(doc, s).find(" c\r\n"), std::string::npos);
  EXPECT_EQ(s->standardName, 1);
}

TEST(AnnotStamp, SetIconNameWritesNothingWhenRefused) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/stamps.pdf", 18));  // SignHere
  auto* s = page.named<AnnotStamp>("stamp-SignHere", ANNOT_STAMP);
  ASSERT_NE(s, nullptr);
  PdfDocument* doc = page.doc();
  const int32_t changed = doc->changed.size();
  FormXObject loose;  // no indirect stream: refused before anything is written
  EXPECT_FALSE(s->setIconName("Mine", &loose));
  EXPECT_FALSE(s->setIconName(nullptr, &loose));
  EXPECT_FALSE(s->setIconName("Mine", nullptr));
  EXPECT_EQ(doc->changed.size(), changed);
  EXPECT_EQ(nameEntry(doc, s), "SignHere");
  EXPECT_EQ(s->iconIndex, 18);
  EXPECT_EQ(s->standardName, 1);

  std::unique_ptr<FormXObject> ready(newEmptyForm(doc));
  ASSERT_NE(ready, nullptr);
  ASSERT_TRUE(s->setIconName("approved", ready.get()));
  EXPECT_EQ(s->iconIndex, 1);  // the row of the name, ignoring case
  EXPECT_EQ(s->standardName, 0);
  EXPECT_EQ(nameEntry(doc, s), "approved");
  PdfDict out;
  EXPECT_FALSE(s->exportDict(&out));
  PdfValue d, ap;
  doc->getIndirectObject(d.get(), s->refNum, s->refGen);
  resolveInto(doc, ap.get(), dictFind(d->dict, "AP"));
  ASSERT_EQ(ap->kind, KIND_DICT);
  EXPECT_EQ(dictFind(ap->dict, "N")->objNum, ready->value.stream->objNum);
}

}  // namespace
}  // namespace vex
