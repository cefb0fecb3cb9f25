// The image memory budget of the Do operator: decoded images stay cached
// while their bytes fit in 200 MiB per run; the image that would pass it is
// released right after drawing. A nested run (a form without resources of its
// own) shares the page's count instead of restarting it.
#include <gtest/gtest.h>

#include <memory>

#include "color/images/pdf_image.h"
#include "content_dump.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "raster/raster32.h"
#include "recording_device.h"
#include "render/content/image_access.h"
#include "render/replay/content_run.h"

using namespace vex;
using namespace vex::contenttest;
using namespace vex::rendertest;

namespace {

// 64 MiB of colour words per image: three fit in the budget, four do not.
constexpr int32_t kSide = 4096;

// Keeps every image it draws decoded (as a drawing device does), and replays
// the nested content for any form.
class DecodingDevice : public RecordingDevice {
 public:
  int32_t drawImage(PdfImage* image) override {
    if (image->colorBitmap == nullptr) {
      auto r = std::make_unique<Raster32>();
      if (!r->init(kSide, kSide)) return 0;
      image->colorBitmap = std::move(r);
    }
    log.push_back("image");
    return 1;
  }
  void drawForm(FormXObject*, PdfResources* resources) override {
    if (nested == nullptr) return;
    ContentRun r;
    r.nested = 1;
    r.content = nested;
    r.resources = resources;
    r.device = this;
    replayContent(&r);
  }
  CompiledContent* nested = nullptr;
};

// Four image XObjects and a form, owned by the resources' table.
struct Page {
  PdfResources res;
  PdfImage* images[4];
  Page() {
    const char* names[4] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; i++) {
      images[i] = new PdfImage();
      res.addXObjectEntry(names[i], images[i]);
    }
    res.addXObjectEntry("F", new FormXObject());
  }
  std::string kept() const {
    std::string s;
    for (int i = 0; i < 4; i++) s += images[i]->colorBitmap != nullptr ? "1" : "0";
    return s;
  }
};

int32_t runPage(const std::string& text, DecodingDevice* device, PdfResources* res) {
  Compiled c(text);
  ContentRun r;
  r.content = &c.content;
  r.resources = res;
  r.device = device;
  return replayContent(&r);
}

}  // namespace

TEST(ImageBudget, ReleasesTheImageThatPassesTheBudget) {
  Page page;
  DecodingDevice d;
  ASSERT_EQ(runPage("/A Do /B Do /C Do /D Do", &d, &page.res), 0);
  EXPECT_EQ(page.kept(), "1110");
  // A second use of a counted image is not counted again.
  Page again;
  DecodingDevice e;
  ASSERT_EQ(runPage("/A Do /A Do /A Do /B Do /C Do", &e, &again.res), 0);
  EXPECT_EQ(again.kept(), "1110");
}

TEST(ImageBudget, NestedRunKeepsCountingThePageTotal) {
  Page page;
  DecodingDevice d;
  Compiled nested("/C Do");
  d.nested = &nested.content;
  ASSERT_EQ(runPage("/A Do /B Do /F Do /D Do", &d, &page.res), 0);
  EXPECT_EQ(page.kept(), "1110");
}
