// Page content runs and annotation handling with test doubles standing in
// for the content interpreter, the annotation classes and the devices
// (those subsystems install the real services).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/file/object_store.h"
#include "document/file/value_readers.h"
#include "document/pages/pdf_page.h"
#include "document/services/annot_services.h"
#include "document/services/content_services.h"
#include "document/services/form_services.h"
#include "model_file.h"
#include "raster/raster32.h"
#include "test_support.h"

using namespace vex;

namespace vex {
// Has to be in namespace vex, not the unnamed one below, to be the type that the ContentServices
// signatures name. The double compiles nothing and only counts its replays.
struct CompiledContent {
  int runs = 0;
};
}  // namespace vex

namespace {

// One call of TestAnnot::draw with the matrix and rectangle exactly as the page passed them, so
// tests can check order and placement without pixels.
struct Draw {
  int32_t type;
  Matrix m;
  FixedRect r;
};
// Shared by every TestAnnot, as the page makes those itself through the services. Fixture empties
// it, and a test with several runs clears it between them.
std::vector<Draw> draws;

class UnsignedSignature : public FormFieldBase {
 public:
  int32_t fieldKind() const override { return FIELD_KIND_SIGNATURE; }
};

// Plain data filled in by TestAnnots::createAnnot from the annotation's dictionary. The popup
// pointer stays null until the page calls setPopup, which is how the tests see whether linking
// took place.
class TestAnnot : public PdfAnnotBase {
 public:
  void draw(RenderDeviceBase*, const Matrix& m, const FixedRect& r) override { draws.push_back({typeCode, m, r}); }
  void getRect(FixedRect* r) const override { *r = rect; }
  FormFieldBase* widgetField() const override {
    // Only a widget has a field. The cast is needed because the method is const but hands out a
    // mutable pointer.
    return typeCode == ANNOT_WIDGET ? const_cast<UnsignedSignature*>(&field) : nullptr;
  }
  int32_t annotObjNum() const override { return objNum; }
  int32_t annotType() const override { return typeCode; }
  int32_t annotFlags() const override { return flags; }
  int32_t popupParentObjNum() const override { return parentObjNum; }
  void setPopup(PdfAnnotBase* p) override { popup = p; }
  FixedRect rect;
  UnsignedSignature field;
  int32_t objNum = 0, typeCode = 0, flags = 0, parentObjNum = 0;
  PdfAnnotBase* popup = nullptr;
};

class TestAnnots : public AnnotServices {
 public:
  // Counts calls, including those that return null, so it shows how often the page asked rather
  // than how many entries its list has.
  int made = 0;
  PdfAnnotBase* createAnnot(PdfDocument* doc, AcroForm*, const PdfObject* item) override {
    made++;
    PdfObject v;
    // The item may be a reference: v receives the object it leads to, while item keeps the object
    // number needed below.
    resolveInto(doc, &v, item);
    TestAnnot* a = nullptr;
    if (v.kind == KIND_DICT) {
      a = new TestAnnot();
      // A direct dictionary has no number of its own and keeps objNum 0.
      if (item->kind == KIND_REF) a->objNum = item->objNum;
      const PdfObject* st = dictFind(v.dict, "Subtype");
      const struct {
        const char* name;
        int32_t code;
      } codes[] = {{"Text", 1}, {"FreeText", 3}, {"Square", 5}, {"Highlight", 9}, {"Stamp", 13}, {"Popup", 16}, {"Widget", 20}};
      // A Subtype missing from the table leaves typeCode at 0.
      for (const auto& c : codes)
        if (st != nullptr && st->kind == KIND_NAME && !std::strcmp(st->name, c.name)) a->typeCode = c.code;
      const PdfObject* f = dictFind(v.dict, "F");
      if (f != nullptr && f->kind == KIND_INT) a->flags = f->intValue;
      const PdfObject* parent = dictFind(v.dict, "Parent");
      // Only a reference gives a parent number to match against another annotation's objNum. A
      // direct Parent leaves 0.
      if (parent != nullptr && parent->kind == KIND_REF) a->parentObjNum = parent->objNum;
      readRectArray(doc, &a->rect, dictFind(v.dict, "Rect"));
    }
    clearValue(&v);
    // Null when the item is not a dictionary, so users of the page's list have to check its
    // entries.
    return a;
  }
};

class TestDevice : public RenderDeviceBase {
 public:
  explicit TestDevice(bool text) : text_(text) {}
  bool collectsText() const override { return text_; }
  void resetGState() override { resets++; }
  void endRun() override { ends++; }
  // Clearing comes before setting, so a bit in both masks ends up set: flags 5 with clear 1 and
  // set 2 give 4, then 6.
  void changeTextFlags(uint32_t clear, uint32_t set) override { flags = (flags & ~clear) | set; }
  int resets = 0, ends = 0;
  uint32_t flags = 0;

 private:
  bool text_;
};

class TestContent : public ContentServices {
 public:
  CompiledContent* newCompiledContent() override { return new CompiledContent(); }
  void deleteCompiledContent(CompiledContent* c) override { delete c; }
  // Reports success without reading the filters, so loading a page does not depend on what its
  // content streams hold.
  int32_t compileContentStreams(StreamFilter**, int32_t, CompiledContent*, std::atomic<int32_t>*) override {
    return 1;
  }
  int32_t replayContent(ReplayRecord* r) override {
    // Captured during the replay because the page takes its flag off again before the run returns.
    // The cast holds as every device in these tests is a TestDevice, passed in or made by
    // newRgbaDevice.
    flagsSeen = static_cast<TestDevice*>(r->device)->flags;
    r->content->runs++;
    return 0;
  }
  RenderDeviceBase* newRgbaDevice(Raster32*, bool) override {
    devices++;
    return new TestDevice(false);
  }
  uint32_t flagsSeen = 0;
  int devices = 0;
};

// Opens a fixture file with the test services and takes its first page, without loading the
// content. Each test does that itself, since loading is part of what is tested.
struct Fixture {
  TestAnnots annots;
  TestContent content;
  ModelFile file;
  DocumentModel* h = nullptr;
  PdfPage* page = nullptr;
  EngineContext engine;
  explicit Fixture(const char* path = "pages/annots.pdf") {
    // Both services are installed before the file is opened with this engine, so the document has
    // them from the start.
    engine.services.install(&annots);
    engine.services.install(&content);
    draws.clear();
    EXPECT_EQ(file.open(testsupport::fixturePath(path).c_str(), nullptr, &engine), OPEN_OK);
    h = file.model;
    // After a failed open the page stays null, which the tests check with ASSERT_NE before using
    // it.
    if (h != nullptr) page = takePage(h, 0);
  }
  ~Fixture() {
    // A test may leave the page loaded more than once, so every load is undone before the page is
    // dropped. This runs before the members are destroyed, while the file is still open.
    if (page != nullptr) {
      while (page->useCount > 0) page->unloadContent();
      dropPage(h, page);
    }
  }
  PdfDocument* doc() { return file.doc(); }
  // Returns the first annotation of the type, or null. The pointer is good only until the next
  // reload, which makes the annotations anew.
  TestAnnot* annot(int32_t type) {
    for (int32_t i = 0; i < page->annotCount; ++i)
      if (page->annots[i] != nullptr && page->annots[i]->annotType() == type)
        return static_cast<TestAnnot*>(page->annots[i]);
    return nullptr;
  }
};

std::vector<int32_t> drawnTypes() {
  std::vector<int32_t> t;
  for (const Draw& d : draws) t.push_back(d.type);
  return t;
}

TEST(PageRender, PopupsAreLinkedOnLoadNotOnReload) {
  Fixture fx;
  ASSERT_NE(fx.page, nullptr);
  ASSERT_EQ(fx.page->loadContent(nullptr), 1);
  ASSERT_EQ(fx.page->annotCount, 7);
  EXPECT_EQ(fx.annot(1)->popup, static_cast<PdfAnnotBase*>(fx.annot(ANNOT_POPUP)));
  fx.page->reload();
  EXPECT_EQ(fx.page->annotCount, 7);
  // Looked up again after the reload: this is a new annotation, and nobody has called setPopup on
  // it.
  EXPECT_EQ(fx.annot(1)->popup, nullptr);
  EXPECT_EQ(fx.page->useCount, 1);
}

// Annots naming one object three times: one annotation, made once, in every
// entry of the list, drawn once per entry as before; the Popup still links.
TEST(PageRender, AnnotationNamedAgainIsMadeOnce) {
  Fixture fx("pages/dup_annots.pdf");
  ASSERT_NE(fx.page, nullptr);
  ASSERT_EQ(fx.page->loadContent(nullptr), 1);
  ASSERT_EQ(fx.page->annotCount, 5);
  // Five entries but three objects: the square at 0, 2 and 4, the text note at 1 and the popup at
  // 3.
  EXPECT_EQ(fx.annots.made, 3);
  PdfAnnotBase* square = fx.page->annots[0];
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(fx.page->annots[2], square);
  EXPECT_EQ(fx.page->annots[4], square);
  EXPECT_EQ(fx.page->annots.lastIndexOf(square), 4);
  EXPECT_EQ(fx.annot(1)->popup, static_cast<PdfAnnotBase*>(fx.annot(ANNOT_POPUP)));
  TestDevice d(false);
  fx.page->runPageContent(&d, MATRIX_IDENTITY, true, nullptr);
  EXPECT_EQ(drawnTypes(), (std::vector<int32_t>{5, 1, 5, 16, 5}));
  // Reloading makes the list again the same way (and frees the old one once).
  fx.page->reload();
  ASSERT_EQ(fx.page->annotCount, 5);
  // Three more calls for the second list, not five.
  EXPECT_EQ(fx.annots.made, 6);
  EXPECT_EQ(fx.page->annots[0], fx.page->annots[4]);
}

TEST(PageRender, TextDevicesSkipMarkupAndUnsignedSignatures) {
  Fixture fx;
  ASSERT_NE(fx.page, nullptr);
  ASSERT_EQ(fx.page->loadContent(nullptr), 1);
  TestDevice text(true);
  std::atomic<int32_t> status{0};
  EXPECT_EQ(fx.page->runPageContent(&text, MATRIX_IDENTITY, true, &status), 0);
  // Three of the seven annotations remain for a device that collects text; the same page on a
  // plain device below draws all seven.
  EXPECT_EQ(drawnTypes(), (std::vector<int32_t>{ANNOT_POPUP, 3, 13}));
  EXPECT_EQ(status.load(), RENDER_FINISHED);
  EXPECT_EQ(fx.content.flagsSeen & DEVICE_FLAG_PAGE_CONTENT, DEVICE_FLAG_PAGE_CONTENT);
  // The page content flag seen during the replay is gone once the run has ended.
  EXPECT_EQ(text.flags, 0u);
  EXPECT_EQ(text.resets, 1);
  EXPECT_EQ(text.ends, 1);
  // The NoRotate stamp keeps its size upright at its top-left corner: the
  // page turns 90 degrees, (100, 260) lands on (260, 300).
  const FixedRect r = draws[2].r;
  // The stamp is the last of the three draws. It is 50 wide and 60 high, so from the corner (260,
  // 300) x runs to 310 and y down to 240.
  EXPECT_EQ(r.x0, 260 * FIXED26_ONE);
  EXPECT_EQ(r.y0, 240 * FIXED26_ONE);
  EXPECT_EQ(r.x1, 310 * FIXED26_ONE);
  EXPECT_EQ(r.y1, 300 * FIXED26_ONE);

  draws.clear();
  TestDevice plain(false);
  fx.page->runPageContent(&plain, MATRIX_IDENTITY, true, nullptr);
  EXPECT_EQ(draws.size(), 7u);

  // Cancelled before the run: no replay, the annotations still drawn, the
  // device run still reset and ended, the status kept.
  draws.clear();
  std::atomic<int32_t> cancelled{RENDER_CANCELLED};
  TestDevice d(false);
  // The cancelled status shows in the return value, where the finished run above gave the 0 of
  // replayContent.
  EXPECT_EQ(fx.page->runPageContent(&d, MATRIX_IDENTITY, true, &cancelled), kReplayCancelled);
  EXPECT_EQ(draws.size(), 7u);
  EXPECT_EQ(d.ends, 1);
  EXPECT_EQ(cancelled.load(), RENDER_CANCELLED);
}

TEST(PageRender, CancelledLoadIsUndone) {
  Fixture fx;
  ASSERT_NE(fx.page, nullptr);
  std::atomic<int32_t> cancelled{RENDER_CANCELLED};
  // A load that fails this way leaves no use behind, so it must not be paired with an
  // unloadContent.
  EXPECT_EQ(fx.page->loadContent(&cancelled), 0);
  EXPECT_EQ(fx.page->useCount, 0);
  EXPECT_EQ(fx.page->content, nullptr);
  EXPECT_EQ(fx.page->annotCount, 0);
  // Twice loaded, once unloaded: still loaded.
  fx.page->loadContent(nullptr);
  fx.page->loadContent(nullptr);
  // Loads are counted: two loads make 2, this unload leaves 1 and keeps the content, and the next
  // one frees it.
  fx.page->unloadContent();
  EXPECT_NE(fx.page->content, nullptr);
  fx.page->unloadContent();
  EXPECT_EQ(fx.page->content, nullptr);
}

TEST(PageRender, WithoutInterpreterReplayIsNotAvailable) {
  Fixture fx;
  ASSERT_NE(fx.page, nullptr);
  // The services are taken away after the open but before the load, so neither the load nor the
  // run has an interpreter.
  fx.doc()->setServices(ServiceSet::none());
  fx.page->loadContent(nullptr);
  TestDevice d(false);
  EXPECT_EQ(fx.page->runPageContent(&d, MATRIX_IDENTITY, false, nullptr), kReplayNotAvailable);
}

TEST(PageRender, SingleAnnotation) {
  Fixture fx;
  ASSERT_NE(fx.page, nullptr);
  fx.page->loadContent(nullptr);
  Raster32 target;
  // Sized like the upright stamp, 50 by 60, so its corners should land on the target's own
  // corners.
  ASSERT_TRUE(target.init(50, 60));
  // A zero extent has no scale: nothing is drawn, no device made.
  EXPECT_EQ(fx.page->renderAnnotToBmp(fx.annot(5), &target, false), 0);
  // The call returns 0 whether or not it draws, so the device count and the draw list tell the two
  // cases apart.
  EXPECT_EQ(fx.content.devices, 0);
  EXPECT_TRUE(draws.empty());
  // The NoRotate stamp: its moved rectangle fills the target, top edge at row 0.
  EXPECT_EQ(fx.page->renderAnnotToBmp(fx.annot(13), &target, true), 0);
  EXPECT_EQ(fx.content.devices, 1);
  ASSERT_EQ(draws.size(), 1u);
  // Page y grows upwards and bitmap rows downwards, so the top left corner pairs x0 with y1 and
  // should map to (0, 0), the opposite one to (50, 60).
  FixedPoint topLeft = {draws[0].r.x0, draws[0].r.y1}, bottomRight = {draws[0].r.x1, draws[0].r.y0};
  mapPoint(draws[0].m, topLeft);
  mapPoint(draws[0].m, bottomRight);
  EXPECT_NEAR(static_cast<double>(topLeft.x) / FIXED26_ONE, 0, 1e-3);
  EXPECT_NEAR(static_cast<double>(topLeft.y) / FIXED26_ONE, 0, 1e-3);
  EXPECT_NEAR(static_cast<double>(bottomRight.x) / FIXED26_ONE, 50, 1e-2);
  EXPECT_NEAR(static_cast<double>(bottomRight.y) / FIXED26_ONE, 60, 1e-2);
  // No Thumb: nothing drawn.
  int32_t out[4];
  EXPECT_EQ(fx.page->renderThumb(&target, out), 0);
}

}  // namespace
