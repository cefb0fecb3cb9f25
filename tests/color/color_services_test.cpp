// The colour services installed in an engine: a page's ColorSpace and
// ExtGState resources, and the transparency-group colour spaces of pages
// and forms, read through the document layer.
#include <gtest/gtest.h>

#include <string>

#include "color/color_service_impl.h"
#include "color/color_space.h"
#include "color/gstate/ext_gstate.h"
#include "color_test_support.h"
#include "document/document_model.h"
#include "document/file/mutex_hold.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"

using namespace vex;

namespace {

// Opens one small PDF twice, once with the colour services installed in an engine and once with no
// engine, and compares what its page ends up holding. Opening loads the page's content, after
// which the resource tables can be searched by name; the tests then cast an entry's pointer to the
// colour type it should be. The objects cover good and bad colour spaces, graphics states given by
// reference and in place, and a transparency group on both page and form.
const std::map<int, std::string> kObjects = {
    {1, "<< /Type /Catalog /Pages 2 0 R >>"},
    {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
    {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
        "/Group << /S /Transparency /CS /DeviceCMYK >> "
        "/Resources << /ColorSpace << /CS0 [/ICCBased 5 0 R] /CS1 /DeviceRGB "
        "/CS2 [/Indexed /DeviceRGB 1 <FF0000 00FF00>] /Bad /Foo >> "
        "/ExtGState << /GS1 6 0 R /GS2 << /BM /Multiply /CA 0.5 >> >> /XObject << /Fm 7 0 R >> >> >>"},
    {4, streamBody("", "q /GS1 gs /CS0 cs 1 0 0 sc 0 0 10 10 re f /Fm Do Q")},
    {5, streamBody("/N 3", "profile")},
    {6, "<< /Type /ExtGState /LW 3 /BM [/Foo /Screen] /SMask /None >>"},
    {7, streamBody("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency /CS /DeviceGray >>",
                   "0 g 0 0 5 5 re f")},
};

const ResourceEntry* entry(const ResourceTable& t, const char* name) { return findResourceByName(&t, name); }

TEST(ColorServices, ResourcesAndGroupsReadThroughTheEngine) {
  // The services go in before the page opens because OpenedPage loads the content in its
  // constructor. Declared first, the engine also outlives the page.
  EngineContext engine;
  engine.services.install(colorServiceImpl());
  OpenedPage p(&engine, kObjects);
  ASSERT_NE(p.page, nullptr);
  PdfResources* r = p.page->resources;
  ASSERT_NE(r, nullptr);
  // Null stands both for a name with no entry and for an entry that holds no colour space.
  auto space = [&](const char* name) {
    const ResourceEntry* e = entry(r->colorSpaces, name);
    return e != nullptr ? static_cast<ColorSpace*>(e->colorSpace) : nullptr;
  };
  ASSERT_NE(space("CS0"), nullptr);
  EXPECT_EQ(space("CS0")->kind, CS_ICC_BASED);
  EXPECT_TRUE(space("CS0")->isRgbFamily());
  EXPECT_EQ(space("CS1")->kind, CS_DEVICE_RGB);
  // Index 1 picks the second palette entry, 00FF00, which with full alpha is the word 0xFF00FF00.
  EXPECT_EQ(bgraOf(*space("CS2"), colour(1)), 0xFF00FF00u);
  EXPECT_EQ(space("Bad"), nullptr);

  const ResourceEntry* gs1 = entry(r->gstates, "GS1");
  ASSERT_NE(gs1, nullptr);
  ASSERT_NE(gs1->gstate, nullptr);
  const auto* g1 = static_cast<const ExtGState*>(gs1->gstate);
  EXPECT_EQ(g1->objNum, 6);
  EXPECT_EQ(g1->lineWidth, fixedFromInt(3));
  // The unknown name /Foo is passed over, and /Screen, next in the array, gives 3.
  EXPECT_EQ(g1->blendMode, 3);
  EXPECT_EQ(g1->softMaskNone, 1);
  EXPECT_EQ(r->findGStateByRef(6), gs1);
  const auto* g2 = static_cast<const ExtGState*>(entry(r->gstates, "GS2")->gstate);
  ASSERT_NE(g2, nullptr);
  // GS2 is written directly in the resource dictionary, so its object number is 0, where GS1 has
  // 6.
  EXPECT_EQ(g2->objNum, 0);
  EXPECT_EQ(g2->blendMode, 2);

  ASSERT_NE(p.page->groupColorSpace, nullptr);
  EXPECT_TRUE(p.page->groupColorSpace->isCmykFamily());
  const ResourceEntry* fm = entry(r->xobjects, "Fm");
  ASSERT_NE(fm, nullptr);
  auto* form = static_cast<FormXObject*>(fm->xobject);
  ASSERT_NE(form, nullptr);
  form->load();
  ASSERT_NE(form->groupColorSpace, nullptr);
  EXPECT_TRUE(form->groupColorSpace->isGrayFamily());
}

// The names still get their entries; only the colour objects inside them are absent.
TEST(ColorServices, WithoutThemEntriesHoldNothing) {
  OpenedPage p(nullptr, kObjects);
  ASSERT_NE(p.page, nullptr);
  PdfResources* r = p.page->resources;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(entry(r->colorSpaces, "CS1")->colorSpace, nullptr);
  EXPECT_EQ(entry(r->gstates, "GS1")->gstate, nullptr);
  EXPECT_EQ(p.page->groupColorSpace, nullptr);
}

}  // namespace
