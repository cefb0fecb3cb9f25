// The archival repair of Type 0 fonts saved for real: each CIDFontType2 of
// the fixture (no CIDSet) gets a CIDSet derived from its embedded program
// (the CIDs its CIDToGIDMap gives glyphs, or CID = GID under /Identity),
// re-tests as conforming, survives an incremental save that qpdf --check
// accepts, and still conforms when the saved file is opened again.
#include <gtest/gtest.h>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/services/services.h"
#include "fonts/face/font_face.h"
#include "fonts/font_service_impl.h"
#include "fonts/pdf/cid_font.h"
#include "fonts/registry/global_instance.h"
#include "handle_test_support.h"
#include "test_support.h"
#include "writer_test_support.h"

namespace vex {
namespace {

// The font objects of tests/fixtures/fonts/cid/cidtype2.pdf: Identity-H
// with CIDs 100-117 through a CIDToGIDMap stream, an embedded CMap with
// CIDs 200-211 and 300-305, and Identity-V with CIDToGIDMap /Identity.
constexpr int32_t kFonts[] = {5, 6, 7};

PdfFontType0* fontOf(PdfDocument* doc, int32_t objNum) {
  PdfObject ref;
  setRefValue(&ref, objNum, 0);
  PdfFont* f = loadFont(doc, &ref);
  if (f == nullptr) return nullptr;
  if (!f->loaded()) f->load();
  return f->kind == FONT_KIND_TYPE0 ? static_cast<PdfFontType0*>(f) : nullptr;
}

// The decoded CIDSet bits of the font's descriptor.
std::vector<uint8_t> cidSetOf(PdfDocument* doc, PdfFontType0* font) {
  PdfValue set;
  PdfObject ref;
  setRefValue(&ref, font->descriptor.cidSetRef.objNum, font->descriptor.cidSetRef.gen);
  resolveInto(doc, set.get(), &ref);
  if (set->kind != KIND_STREAM) return {};
  uint8_t* data = nullptr;
  int32_t n = 0;
  if (doc->decodeStream(set->stream, 1 << 16, &data, &n) != Status::ok) return {};
  std::vector<uint8_t> out(data, data + n);
  memFree(data);
  return out;
}

bool hasCid(const std::vector<uint8_t>& bits, uint32_t cid) {
  return cid / 8 < bits.size() && (bits[cid / 8] & (0x80 >> (cid % 8))) != 0;
}

TEST(Type0ConformanceSave, CidSetFromTheProgramPassesQpdfAndStillConforms) {
  if (!testsupport::haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  EngineContext engine;
  engine.registry = &globalResources();
  engine.services.install(fontServiceImpl());
  const std::string fixture = testsupport::fixturePath("fonts/cid/cidtype2.pdf");
  std::string path;
  {
    navtest::EditableCopy copy(fixture, "type0_cidset.pdf", nullptr, &engine);
    ASSERT_TRUE(copy.ok());
    path = copy.path;
    PdfDocument* doc = &copy.handle->core;
    for (int32_t n : kFonts) {
      PdfFontType0* f = fontOf(doc, n);
      ASSERT_NE(f, nullptr) << n;
      ASSERT_TRUE(f->descriptor.embedded()) << n;
      ASSERT_EQ(f->checkConformance(), 0x6020B102) << n;
      ASSERT_EQ(f->fixConformance(0x6020B102), 1) << n;
      EXPECT_EQ(f->checkConformance(), 0) << n;
      const std::vector<uint8_t> bits = cidSetOf(doc, f);
      ASSERT_FALSE(bits.empty()) << n;
      EXPECT_TRUE(hasCid(bits, 0));
      if (n == 5) {
        EXPECT_EQ(bits.size(), 117u / 8 + 1);
        EXPECT_TRUE(hasCid(bits, 100));
        EXPECT_TRUE(hasCid(bits, 117));
        EXPECT_FALSE(hasCid(bits, 99));
      } else if (n == 6) {
        EXPECT_TRUE(hasCid(bits, 211));
        EXPECT_FALSE(hasCid(bits, 212));
        EXPECT_TRUE(hasCid(bits, 305));
      } else {
        // CID = GID: every glyph of the 19-glyph subset, nothing past it.
        const int32_t glyphs = static_cast<int32_t>(f->descriptor.embeddedFace->ftFace->num_glyphs);
        EXPECT_TRUE(hasCid(bits, static_cast<uint32_t>(glyphs - 1)));
        EXPECT_FALSE(hasCid(bits, static_cast<uint32_t>(glyphs)));
      }
      unloadFont(doc, f);
    }
    ASSERT_TRUE(copy.saveAndClose());
  }
  EXPECT_TRUE(writertest::qpdfCheck(path));
  navtest::EditableCopy again(path, "type0_cidset_again.pdf", nullptr, &engine);
  ASSERT_TRUE(again.ok());
  for (int32_t n : kFonts) {
    PdfFontType0* f = fontOf(&again.handle->core, n);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->checkConformance(), 0) << n;
    unloadFont(&again.handle->core, f);
  }
}

}  // namespace
}  // namespace vex
