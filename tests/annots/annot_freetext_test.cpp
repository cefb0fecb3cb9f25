// FreeText annotations as loaded (page 4 of tests/fixtures/annots/freetext.pdf,
// made by make_freetext.py): line endings, callout counts, rotation,
// alignment, the colours and size from DA, RC and C, the text box, and the
// appearance's graphics state, callout and text matrix; then the edits that
// must change nothing, and a rebuild that cannot find its font keeping
// Contents. A program of its own: it registers the annotation font
// globally.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "annot_stream_text.h"
#include "annot_test_page.h"
#include "annots/annot_classes.h"
#include "annots/line_endings.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/services/resource_registry.h"
#include "document/pages/form_xobject.h"
#include "fonts/registry/global_instance.h"
#include "fonts/registry/global_resources.h"

namespace vex {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FreeTextLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st;
    if (stat(kDejaVu, &st) != 0) GTEST_SKIP() << "DejaVu Sans is not installed";
    GlobalResources& g = globalResources();
    if (g.annotFontName() == nullptr) {
      ASSERT_EQ(g.fontfileListStart(), 0);
      g.fontfileListAdd(kDejaVu);
      g.fontfileListEnd();
      ASSERT_NE(g.setAnnotFont("DejaVu Sans"), 0);
    }
    ASSERT_TRUE(page_.openPage("annots/freetext.pdf", 3));
  }
  AnnotFreeText* named(const char* nm) { return page_.named<AnnotFreeText>(nm, ANNOT_FREE_TEXT); }
  // The content of the annotation's normal appearance, as stored.
  std::string content(const PdfAnnot* a) {
    PdfValue dict, ap, n;
    page_.doc()->getIndirectObject(dict.get(), a->refNum, a->refGen);
    if (dict->kind != KIND_DICT) return "";
    resolveInto(page_.doc(), ap.get(), dictFind(dict->dict, "AP"));
    if (ap->kind != KIND_DICT) return "";
    resolveInto(page_.doc(), n.get(), dictFind(ap->dict, "N"));
    return n->kind == KIND_STREAM ? annottest::streamText(page_.doc(), n.get()) : "";
  }

  annottest::NamedAnnots page_;
};

TEST_F(FreeTextLoad, EntriesAsRead) {
  struct Case {
    const char* nm;
    int32_t start, end, callouts, rotate, align;
  } cases[] = {
      {"le1", LINE_END_SQUARE, LINE_END_NONE, 2, 0, 0},
      {"le3", LINE_END_NONE, LINE_END_NONE, 0, 0, 0},
      {"cl1", 0, 0, 0, 0, 0},
      {"cl4", 0, 0, 2, 0, 0},
      {"cl5", 0, 0, 2, 0, 0},
      {"cl7", 0, 0, 3, 0, 0},
      {"rm90", 0, 0, 0, -90, 0},
      {"r360", 0, 0, 0, 360, 0},
      {"q16", 0, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    AnnotFreeText* a = named(c.nm);
    ASSERT_NE(a, nullptr) << c.nm;
    EXPECT_EQ(a->lineEndings[0], c.start) << c.nm;
    EXPECT_EQ(a->lineEndings[1], c.end) << c.nm;
    EXPECT_EQ(a->calloutCount, c.callouts) << c.nm;
    EXPECT_EQ(a->rotate, c.rotate) << c.nm;
    EXPECT_EQ(a->align, c.align) << c.nm;
  }
  AnnotFreeText* le1 = named("le1");
  ASSERT_NE(le1, nullptr);
  EXPECT_EQ(le1->calloutPoints[1].x, 5 * FIXED26_ONE);
  AnnotFreeText* cl7 = named("cl7");
  ASSERT_NE(cl7, nullptr);
  EXPECT_EQ(cl7->calloutPoints[2].y, 6 * FIXED26_ONE);

  // Colours and size: DA "0 g /Helv 8 Tf", C white; size 0 reads as 12.
  AnnotFreeText* plain = named("cl1");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->strokeColor, 0xFF000000u);
  EXPECT_EQ(plain->textColor, 0xFF000000u);
  EXPECT_EQ(plain->fontSize, 8 * FIXED26_ONE);
  EXPECT_EQ(plain->colorWord, 0xFFFFFFFFu);
  AnnotFreeText* size0 = named("size0");
  ASSERT_NE(size0, nullptr);
  EXPECT_EQ(size0->fontSize, 12 * FIXED26_ONE);
  EXPECT_EQ(size0->strokeColor, 0xFFFF0000u);
  AnnotFreeText* bare = named("bare");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->fontSize, 12 * FIXED26_ONE);
  // RC without "color:": the DA colour with the annotation's alpha.
  AnnotFreeText* nocss = named("nocss");
  ASSERT_NE(nocss, nullptr);
  EXPECT_EQ(nocss->textColor, 0x80000000u);
  // No C: no fill.
  AnnotFreeText* rect = named("rect");
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->colorWord >> 24, 0u);
  FixedRect box;
  rect->getTextRect(&box);
  EXPECT_EQ(box.x0, 105 * FIXED26_ONE);
  EXPECT_EQ(box.y0, 110 * FIXED26_ONE);
  EXPECT_EQ(box.x1, 285 * FIXED26_ONE);
  EXPECT_EQ(box.y1, 180 * FIXED26_ONE);
}

TEST_F(FreeTextLoad, GeneratedAppearances) {
  struct Case {
    const char* nm;
    const char* present;  // null: none
    const char* absent;   // null: none
  } cases[] = {
      // Alpha 252: opaque, no graphics state; alpha 0 with a dash: a state.
      {"a250", nullptr, " gs\r\n"},
      {"a0d", "/gs00 gs\r\n", nullptr},
      // Rotate -90 and 360 draw as 0.
      {"rm90", "1.000000 0.000000 0.000000 1.000000 2.000000 ", nullptr},
      {"r360", "1.000000 0.000000 0.000000 1.000000 2.000000 ", nullptr},
      // The DA rewritten into the content, its Tf turned into VXF001.
      {"size0", "12.000000 TL\r\n/VXF001 12.000000 Tf 1 0 0 rg\r\n", nullptr},
      {"bare", "12 Tf 0 g\r\n", nullptr},
      // Two points draw a callout (a move and a line); one point none.
      {"cl4", "1.000000 w\r\n0.000000 0.000000 0.000000 RG\r\n", nullptr},
      {"cl1", nullptr, "1.000000 w\r\n0.000000 0.000000 0.000000 RG\r\n"},
      // Filled inside q ... Q; without C no fill.
      {"cl1", "q\r\n1.000000 1.000000 1.000000 rg\r\n", nullptr},
      {"rect", nullptr, " rg\r\n0.000000 "},
  };
  for (const Case& c : cases) {
    AnnotFreeText* a = named(c.nm);
    ASSERT_NE(a, nullptr) << c.nm;
    const std::string text = content(a);
    ASSERT_FALSE(text.empty()) << c.nm;
    if (c.present != nullptr) {
      EXPECT_NE(text.find(c.present), std::string::npos) << c.nm << "\n" << text;
    }
    if (c.absent != nullptr) {
      EXPECT_EQ(text.find(c.absent), std::string::npos) << c.nm << "\n" << text;
    }
  }
}

TEST_F(FreeTextLoad, EditsThatChangeNothing) {
  AnnotFreeText* a = named("q16");
  ASSERT_NE(a, nullptr);
  const std::string before = content(a);
  const uint32_t same = a->colorWord;
  a->setColor(&same);
  a->setAlign(2);
  a->setStrokeWidth(a->border.width);
  a->setStrokeWidth(-FIXED26_ONE);
  const FixedPoint four[4] = {};
  a->setCalloutLine(four, 4);
  a->setFont(nullptr);
  EXPECT_EQ(content(a), before);
  EXPECT_EQ(a->align, 2);
  EXPECT_EQ(a->calloutCount, 0);
  // Out of range: left.
  a->setAlign(7);
  EXPECT_EQ(a->align, 0);
}

// A registry whose annotation font names a face that no file has.
class MissingFaceRegistry : public GlobalResourcesBase {
 public:
  const char* annotFontName() const override { return "No Such Face"; }
};

TEST_F(FreeTextLoad, RebuildWithoutFontKeepsContents) {
  AnnotFreeText* a = named("rect");
  ASSERT_NE(a, nullptr);
  PdfDocument* doc = page_.doc();
  const std::string contents(reinterpret_cast<const char*>(a->contents.bytes), a->contents.length);
  ByteString text;
  ASSERT_TRUE(setByteString(&text, "Other", 5));
  MissingFaceRegistry missing;
  GlobalResourcesBase* own = doc->resources;
  doc->resources = &missing;
  const bool rebuilt = a->setText(&text);
  doc->resources = own;
  clearByteString(&text);
  // The box is drawn without text; Contents stays, in memory and in the file.
  EXPECT_FALSE(rebuilt);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->contents.bytes), a->contents.length), contents);
  PdfValue dict;
  doc->getIndirectObject(dict.get(), a->refNum, a->refGen);
  ASSERT_EQ(dict->kind, KIND_DICT);
  const PdfObject* stored = dictFind(dict->dict, "Contents");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored->bytes), stored->length), contents);
  EXPECT_EQ(content(a).find(" Tj\r\n"), std::string::npos);
  // With the font back the text is written.
  ASSERT_TRUE(setByteString(&text, "Other", 5));
  EXPECT_TRUE(a->setText(&text));
  clearByteString(&text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->contents.bytes), a->contents.length), "Other");
}

}  // namespace
}  // namespace vex
