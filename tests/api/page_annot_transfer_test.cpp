// The export, import and insertion operations of the API layer on
// tests/fixtures/annots/props.pdf (make_props.py): import data that is no
// export data is refused, each input held in a heap block of exactly its
// size so that a read past it is caught; export gives "<<" first; insertion
// gives the insertion's result and puts the annotation where asked.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "annots/pdf_annot.h"
#include "api/document_file.h"
#include "api/page_annot_props_api.h"
#include "api/page_annot_transfer_api.h"
#include "api/page_handle.h"
#include "base/io_stream.h"
#include "document/pages/pdf_page.h"
#include "fonts/registry/global_instance.h"
#include "forms/form_services_impl.h"
#include "test_support.h"

namespace vex {
namespace {

const EngineContext* engine() {
  static EngineContext* e = [] {
    auto* made = new EngineContext;
    made->registry = &globalResources();
    installEngineServices(&made->services);
    return made;
  }();
  return e;
}

// The fixture opened with page `index` loaded.
class Opened {
 public:
  explicit Opened(int32_t index) {
    ok = file.open(testsupport::fixturePath("annots/props.pdf").c_str(), nullptr, engine()) == OPEN_CODE_OK;
    if (!ok) return;
    h = file.handle;
    page = h->getPage(index);
    ok = page != nullptr && loadPageContent(h, page, nullptr) != 0;
  }
  ~Opened() {
    if (page != nullptr) {
      releasePageContent(h, page);
      h->releasePage(page);
    }
  }
  PdfAnnot* byName(const char* nm) {
    for (int32_t i = 0; i < page->annotCount; ++i) {
      auto* a = static_cast<PdfAnnot*>(page->annots[i]);
      if (a != nullptr && a->name.length == static_cast<int32_t>(std::strlen(nm)) &&
          std::memcmp(a->name.bytes, nm, a->name.length) == 0)
        return a;
    }
    return nullptr;
  }
  bool ok = false;
  DocumentFile file;
  DocHandle* h = nullptr;
  PdfPage* page = nullptr;
};

// Imports the bytes from a block of exactly their size.
int32_t importBytes(Opened* o, const std::string& bytes) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
  std::memcpy(block.get(), bytes.data(), bytes.size());
  MemoryStream in(block.get(), static_cast<int64_t>(bytes.size()));
  const FixedRect rect = {10 * FIXED26_ONE, 10 * FIXED26_ONE, 60 * FIXED26_ONE, 40 * FIXED26_ONE};
  return apiImportAnnot(o->h, o->page, &in, rect);
}

TEST(PageAnnotTransfer, ImportRefusesWhatIsNoExportData) {
  Opened o(1);
  ASSERT_TRUE(o.ok);
  const char* refused[] = {"", "<", "<<", " <</Subtype/Square>>", "[/Subtype/Square]", "x<</Subtype/Square>>",
                           "<</Type/Annot/Rect[0 0 1 1]>>", "<</Subtype(Square)/Rect[0 0 1 1]>>",
                           "<</Subtype 5>>", "<</Subtype"};
  for (const char* data : refused) EXPECT_EQ(importBytes(&o, data), 0) << data;
  EXPECT_EQ(o.page->annotCount, 0);
  EXPECT_EQ(apiImportAnnot(o.h, o.page, nullptr, FixedRect{}), 0);
}

TEST(PageAnnotTransfer, ExportWritesADictionary) {
  Opened o(0);
  ASSERT_TRUE(o.ok);
  // {NM, exported}
  const struct {
    const char* nm;
    bool exported;
  } cases[] = {{"square", true}, {"text", true}, {"stamp", true}, {"ink", true},
               {"caret", false}, {"field", false}, {"sig", false}};
  for (const auto& c : cases) {
    PdfAnnot* a = o.byName(c.nm);
    ASSERT_NE(a, nullptr) << c.nm;
    GrowableMemoryStream out;
    EXPECT_EQ(apiExportAnnot(o.h, o.page, a, &out), c.exported ? 1 : 0) << c.nm;
    if (!c.exported) {
      EXPECT_EQ(out.end, 0u) << c.nm;
      continue;
    }
    ASSERT_GT(out.end, 4u) << c.nm;
    const std::string text(reinterpret_cast<const char*>(out.data), out.end);
    EXPECT_EQ(text.substr(0, 2), "<<") << c.nm;
    EXPECT_EQ(text.substr(text.size() - 2), ">>") << c.nm;
    // No page, appearance or popup references travel.
    EXPECT_EQ(text.find("/P "), std::string::npos) << text;
    EXPECT_EQ(text.find("/AP"), std::string::npos) << text;
    EXPECT_NE(text.find("/NM"), std::string::npos) << text;
  }
  EXPECT_EQ(apiExportAnnot(o.h, o.page, nullptr, nullptr), 0);
}

TEST(PageAnnotTransfer, InsertionGivesItsResult) {
  Opened from(0);
  ASSERT_TRUE(from.ok);
  PdfAnnot* caret = from.byName("caret");
  PdfAnnot* square = from.byName("square");
  ASSERT_NE(caret, nullptr);
  ASSERT_NE(square, nullptr);
  PdfPage* target = from.h->getPage(1);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(loadPageContent(from.h, target, nullptr), 0);
  // {object, index (-1: at the end), result, list count after}
  const struct {
    int32_t objNum;
    int32_t index;
    int32_t result;
    int32_t count;
  } cases[] = {
      {square->refNum, -1, 1, 1}, {caret->refNum, 0, 1, 2}, {square->refNum, 3, 0, 2},
      {square->refNum, -2, 0, 2}, {1, -1, 0, 2},             {999999, 0, 0, 2},
  };
  for (const auto& c : cases) {
    const int32_t r = c.index == -1 ? apiAddAnnot(from.h, target, c.objNum, 0)
                                    : apiAddAnnot2(from.h, target, c.objNum, 0, c.index);
    EXPECT_EQ(r, c.result) << c.objNum << " at " << c.index;
    EXPECT_EQ(target->annotCount, c.count) << c.objNum << " at " << c.index;
  }
  EXPECT_EQ(static_cast<PdfAnnot*>(target->annots[0])->refNum, caret->refNum);
  EXPECT_EQ(static_cast<PdfAnnot*>(target->annots[1])->refNum, square->refNum);
  EXPECT_EQ(apiAddAnnot(from.h, nullptr, square->refNum, 0), 0);
  releasePageContent(from.h, target);
  from.h->releasePage(target);
}

// The page side of the import lives with the annotation editing code; where
// this build has it, export data goes back onto a page.
TEST(PageAnnotTransfer, ExportThenImportOnAnotherPage) {
  Opened o(0);
  ASSERT_TRUE(o.ok);
  PdfPage* target = o.h->getPage(1);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(loadPageContent(o.h, target, nullptr), 0);
  const FixedRect rect = {50 * FIXED26_ONE, 60 * FIXED26_ONE, 150 * FIXED26_ONE, 120 * FIXED26_ONE};
  // {NM, whether the class keeps the given Rect} (the points of a Line or an
  // Ink move and scale with it; a note takes its icon's size).
  const struct {
    const char* nm;
    bool keepsRect;
  } cases[] = {{"square", true}, {"line", true}, {"text", false}, {"stamp", true}, {"ink", true}};
  for (const auto& c : cases) {
    const char* nm = c.nm;
    PdfAnnot* a = o.byName(nm);
    ASSERT_NE(a, nullptr) << nm;
    GrowableMemoryStream out;
    ASSERT_EQ(apiExportAnnot(o.h, o.page, a, &out), 1) << nm;
    MemoryStream in(out.data, out.end);
    ASSERT_EQ(apiImportAnnot(o.h, target, &in, rect), 1) << nm;
    auto* made = static_cast<PdfAnnot*>(target->annots[target->annotCount - 1]);
    ASSERT_NE(made, nullptr) << nm;
    EXPECT_EQ(made->type, a->type) << nm;
    EXPECT_NE(made->refNum, a->refNum) << nm;
    EXPECT_EQ(apiGetAnnotStrokeColor(made), apiGetAnnotStrokeColor(a)) << nm;
    EXPECT_EQ(apiGetAnnotStrokeWidth(made), apiGetAnnotStrokeWidth(a)) << nm;
    EXPECT_EQ(apiGetAnnotIcon(made), apiGetAnnotIcon(a)) << nm;
    if (!c.keepsRect) continue;
    FixedRect got;
    apiGetAnnotRect(o.h, target, made, &got);
    EXPECT_EQ(got.x0 >> 20, rect.x0 >> 20) << nm;
    EXPECT_EQ(got.y1 >> 20, rect.y1 >> 20) << nm;
  }
  EXPECT_EQ(target->annotCount, 5);
  releasePageContent(o.h, target);
  o.h->releasePage(target);
}

}  // namespace
}  // namespace vex
