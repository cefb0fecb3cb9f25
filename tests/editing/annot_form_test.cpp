// Appearance forms and their graphics-state resources: the stored
// dictionaries, the deflated content read back, and that every object is a
// new one.
#include <gtest/gtest.h>

#include <string>

#include "annot_edit_doc.h"
#include "base/mem.h"
#include "editing/annot_form.h"

namespace vex {
namespace {

using namespace annotedit;

// The ExtGState dictionary named name in a resources object.
PdfValue extGState(AnnotEditDoc* d, ObjectRef resources, const char* name, int32_t* objNum) {
  // The pointers found below point into res, so it has to stay alive until the object number has
  // been copied out. A missing resources dictionary, ExtGState or name, or a state stored directly
  // instead of by reference, gives object number 0.
  PdfValue res = d->load(resources.objNum);
  const PdfObject* states = res->kind == KIND_DICT ? dictFind(res->dict, "ExtGState") : nullptr;
  const PdfObject* gs = states != nullptr && states->kind == KIND_DICT ? dictFind(states->dict, name) : nullptr;
  *objNum = gs != nullptr && gs->kind == KIND_REF ? gs->objNum : 0;
  return d->load(*objNum);
}

TEST(AnnotForm, ResourcesAndForms) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "forms.pdf"));
  PdfPage* p = d.page(0);
  // Taken before anything is created, because the object number check on the second form counts
  // from here.
  const int32_t first = d.doc()->nextObjectNumber;

  const ObjectRef alpha = createGStateResources(p, "gs0", 128);
  ASSERT_NE(alpha.objNum, 0);
  int32_t gsNum = 0;
  PdfValue gs = extGState(&d, alpha, "gs0", &gsNum);
  ASSERT_EQ(gs->kind, KIND_DICT);
  EXPECT_EQ(nameEntry(gs->dict, "Type"), "ExtGState");
  // 128 / 255 is about 0.50196, so a rounded 0.5 would fail at this tolerance.
  EXPECT_NEAR(number(dictFind(gs->dict, "ca")), 128.0 / 255, 1e-6);
  EXPECT_NEAR(number(dictFind(gs->dict, "CA")), 128.0 / 255, 1e-6);

  const ObjectRef blend = createBlendResources(p, "gs1", "Multiply");
  int32_t blendNum = 0;
  PdfValue bm = extGState(&d, blend, "gs1", &blendNum);
  ASSERT_EQ(bm->kind, KIND_DICT);
  EXPECT_EQ(nameEntry(bm->dict, "BM"), "Multiply");

  // Two forms with resources of the same name: four new objects, two
  // graphics states.
  const ObjectRef again = createGStateResources(p, "gs0", 128);
  int32_t againNum = 0;
  // Only the object number matters here, so the returned dictionary is dropped.
  extGState(&d, again, "gs0", &againNum);
  EXPECT_NE(againNum, gsNum);

  const std::string text = "q\r\n/gs0 gs\r\n0 0 10 10 re f\r\nQ\r\n";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const ObjectRef withRes = createAppearanceForm(p, rectOf(0, 0, 10, 10), bytes, static_cast<int64_t>(text.size()), alpha);
  // Object number 0 stands for no resources, and the form must then have no Resources entry at
  // all.
  const ObjectRef bare = createAppearanceForm(p, rectOf(1, 2, 3, 4), bytes, static_cast<int64_t>(text.size()), {0, 0});
  ASSERT_NE(bare.objNum, 0);
  // The three resources calls take first to first + 5, withRes takes first + 6 and bare first + 7;
  // a reused or extra object would shift this.
  EXPECT_EQ(bare.objNum, first + 7);  // 2 + 2 + 2 resources objects, then the two forms
  PdfValue f = d.load(withRes.objNum);
  ASSERT_EQ(f->kind, KIND_STREAM);
  EXPECT_EQ(dictFind(&f->stream->dict, "Resources")->objNum, alpha.objNum);
  EXPECT_EQ(nameEntry(&f->stream->dict, "Filter"), "FlateDecode");
  EXPECT_EQ(nameEntry(&f->stream->dict, "Subtype"), "Form");
  PdfValue g = d.load(bare.objNum);
  EXPECT_EQ(dictFind(&g->stream->dict, "Resources"), nullptr);
  EXPECT_EQ(rectEntry(&g->stream->dict, "BBox"), (std::vector<double>{1, 2, 3, 4}));
  uint8_t* data = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(isOk(d.doc()->decodeStream(g->stream, 1 << 16, &data, &length)));
  // Compared byte for byte, so the CR LF line ends must survive deflating too.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<size_t>(length)), text);
  // The decoded buffer belongs to the caller.
  memFree(data);
  ASSERT_TRUE(d.save());
  // qpdf reads the file on disk, so the save has to come first.
  EXPECT_EQ(qpdfProblems(d.path), "");
}

}  // namespace
}  // namespace vex
