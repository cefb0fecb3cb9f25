// A change the engine cannot draw is refused and changes nothing: a
// FreeText made where no annotation font is registered has no text to set
// again, so its colour, fill, width and dash setters report false and leave
// its dictionary as it was (tests/fixtures/editing/annot_pages.pdf).
#include <gtest/gtest.h>

#include <string>

#include "annot_edit_doc.h"
#include "annots/annot_freetext.h"
#include "api/page_annot_props_api.h"
#include "editing/annot_create_freetext.h"

namespace vex {
namespace {

using namespace annotedit;

std::string entriesOf(AnnotEditDoc& d, int32_t objNum) {
  PdfValue a = d.load(objNum);
  std::string out;
  if (a->kind != KIND_DICT) return out;
  for (const char* key : {"C", "BS", "DA", "CA", "AP"}) {
    const PdfObject* v = dictFind(a->dict, key);
    out += std::string(key) + (v == nullptr ? "-" : "=" + std::to_string(static_cast<int>(v->kind)));
    if (v != nullptr && v->kind == KIND_ARRAY)
      for (int32_t i = 0; i < v->array->count; ++i) out += " " + std::to_string(number(&v->array->items[i]));
    if (v != nullptr && v->kind == KIND_STRING) out += std::string(reinterpret_cast<char*>(v->bytes), v->length);
    out += ";";
  }
  return out;
}

TEST(AnnotRedrawRefusal, FreeTextWithoutAFontTakesNoChange) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "undrawable.pdf"));
  PdfPage* p = d.page(0);
  ASSERT_TRUE(addAnnotEditbox(p, rectOf(100, 100, 300, 160), 0xFF000000, fromPoints(1), 0, 0xFF000000,
                              fromPoints(12)));
  auto* box = static_cast<AnnotFreeText*>(p->annots[p->annotCount - 1]);
  if (box->canRedraw()) GTEST_SKIP() << "an annotation font is registered here";
  const std::string before = entriesOf(d, box->annotObjNum());
  const float dash[2] = {3, 1};
  EXPECT_FALSE(apiSetAnnotStrokeColor(nullptr, box, 0xFFFF0000));
  EXPECT_FALSE(apiSetAnnotFillColor(nullptr, box, 0xFF00FF00));
  EXPECT_FALSE(apiSetAnnotStrokeWidth(nullptr, box, fromPoints(3)));
  EXPECT_FALSE(apiSetAnnotStrokeDash(nullptr, box, dash, 2));
  EXPECT_EQ(entriesOf(d, box->annotObjNum()), before);
}

}  // namespace
}  // namespace vex
