// The caption of a Line annotation (line-caption of drawn.pdf): set in the
// annotation font (DejaVu Sans registered here, as the tool does) under the
// resource name VXF001, on a white box centred on the line, inside the
// appearance's BBox. A program of its own: it registers fonts globally.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "annot_stream_text.h"
#include "annot_test_page.h"
#include "annots/annot_classes.h"
#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "filters/stream_filter.h"
#include "fonts/registry/global_instance.h"
#include "fonts/registry/global_resources.h"

namespace vex {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(AnnotLineCaption, CaptionTextInTheAnnotationFont) {
  struct stat st;
  if (stat(kDejaVu, &st) != 0) GTEST_SKIP() << "DejaVu Sans is not installed";
  GlobalResources& g = globalResources();
  ASSERT_EQ(g.fontfileListStart(), 0);
  g.fontfileListAdd(kDejaVu);
  g.fontfileListEnd();
  ASSERT_NE(g.setAnnotFont("DejaVu Sans"), 0);

  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/drawn.pdf", 0));
  AnnotLine* line = page.named<AnnotLine>("line-caption", ANNOT_LINE);
  ASSERT_NE(line, nullptr);
  PdfValue dict;
  page.doc()->getIndirectObject(dict.get(), line->refNum, line->refGen);
  ASSERT_EQ(dict->kind, KIND_DICT);
  PdfValue ap, n;
  resolveInto(page.doc(), ap.get(), dictFind(dict->dict, "AP"));
  ASSERT_EQ(ap->kind, KIND_DICT);
  resolveInto(page.doc(), n.get(), dictFind(ap->dict, "N"));
  ASSERT_EQ(n->kind, KIND_STREAM);
  const std::string text = annottest::streamText(page.doc(), n.get());
  for (const char* piece : {"1.000000 1.000000 1.000000 rg\r\n", "f\r\n0.000000 0.000000 0.000000 rg\r\nBT\r\n",
                            "/VXF001 8.000000 Tf\r\n", "8.000000 TL\r\n", " Td\r\n", "ET\r\n"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
  // The resource names the font made from the annotation font.
  PdfValue res, fonts;
  resolveInto(page.doc(), res.get(), dictFind(&n->stream->dict, "Resources"));
  ASSERT_EQ(res->kind, KIND_DICT);
  resolveInto(page.doc(), fonts.get(), dictFind(res->dict, "Font"));
  ASSERT_EQ(fonts->kind, KIND_DICT);
  EXPECT_NE(dictFind(fonts->dict, "VXF001"), nullptr);
  // "Caption" at size 8 is about 30 units wide: centred on the 180-unit line
  // at y = 80, its box runs 4 units above and below the line, inside BBox.
  const PdfObject* bbox = dictFind(&n->stream->dict, "BBox");
  ASSERT_NE(bbox, nullptr);
  ASSERT_EQ(bbox->kind, KIND_ARRAY);
  EXPECT_LE(bbox->array->items[1].real, 76 * FIXED26_ONE);
  EXPECT_GE(bbox->array->items[3].real, 84 * FIXED26_ONE);
  EXPECT_EQ(line->captionMode, LINE_CAPTION_INLINE);
}

}  // namespace
}  // namespace vex
