// Reflow on real and written pages: known paragraphs come back as text,
// lines fit the width, the height does not grow with the width, pictures
// keep their aspect; the collection rules of structural sections; and the
// hardening of style counts, form bitmaps, the image budget and the queries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "color/images/pdf_image.h"
#include "document/pages/pdf_page.h"
#include "fixture_pages.h"
#include "raster/bitmap_device.h"
#include "raster/raster32.h"
#include "render/device/color_access.h"
#include "test_support.h"
#include "text/reflow/page_reflower.h"
#include "text/reflow/reflow_draw.h"
#include "text/reflow/reflow_layout.h"
#include "text_fixture.h"

namespace vex {

namespace {

// A page run into a reflower; the file stays open while the reflower is read.
struct Reflowed {
  rendertest::FixtureFile file;
  PdfPage* page = nullptr;
  PageReflower dev;
  Fixed26 total = -1;

  bool open(const std::string& path, int32_t index = 0) {
    if (file.open(path.c_str(), texttest::textEngine()) != 0) return false;
    page = file.takePage(index);
    return page != nullptr && page->loadContent(nullptr);
  }
  void run(double width, double scale = 1.0, bool pictures = true) {
    total = reflowPage(page, &dev, fixedFromFloat(static_cast<float>(width)), fixedFromFloat(static_cast<float>(scale)),
                       pictures, nullptr);
  }
  ~Reflowed() {
    if (page != nullptr) {
      dev.beginPage();  // let go of the page's fonts and images first
      page->unloadContent();
      file.dropPage(page);
    }
  }
  std::string text() {
    const int32_t n = reflowParagraphCount(&dev);
    if (n == 0) return "";
    const int32_t need = reflowText(&dev, 0, n - 1, nullptr, 0);
    std::u16string units(static_cast<size_t>(need), u'\0');
    reflowText(&dev, 0, n - 1, reinterpret_cast<uint16_t*>(units.data()), need);
    // Ligatures are one Unicode value per glyph in reflow.
    static const char* const kLigatures[] = {"ff", "fi", "fl", "ffi", "ffl"};
    std::string out;
    for (char16_t u : units) {
      if (u >= 0xFB00 && u <= 0xFB04) out += kLigatures[u - 0xFB00];
      else out += u < 0x80 ? static_cast<char>(u) : '?';
    }
    return out;
  }
};

std::string squeeze(const std::string& s) {
  std::string out;
  for (char c : s) {
    const bool space = c == ' ' || c == '\r' || c == '\n';
    if (space) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

const char* const kProse[] = {
    "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs, and then weigh the jugs "
    "again before the wagon leaves the yard at noon.",
    "Sphinx of black quartz, judge my vow! How vexingly quick daft zebras jump; the five boxing wizards jump quickly "
    "over seven lazy hounds.",
};

TEST(Reflow, KnownParagraphsComeBackAsText) {
  for (const char* fixture : {"text/rl_prose.pdf", "text/tex_prose.pdf", "text/cairo_prose.pdf"}) {
    for (double width : {180.0, 420.0}) {
      SCOPED_TRACE(std::string(fixture) + " at " + std::to_string(width));
      Reflowed r;
      ASSERT_TRUE(r.open(testsupport::fixturePath(fixture)));
      r.run(width);
      ASSERT_GT(r.total, 0);
      const std::string text = squeeze(r.text());
      for (const char* p : kProse) EXPECT_NE(text.find(p), std::string::npos) << text;
    }
  }
}

TEST(Reflow, LinesFitAndHeightDoesNotGrowWithWidth) {
  Fixed26 previous = FIXED26_MAX;
  for (double width : {120.0, 200.0, 300.0, 500.0}) {
    SCOPED_TRACE(width);
    Reflowed r;
    ASSERT_TRUE(r.open(testsupport::fixturePath("text/rl_prose.pdf")));
    r.run(width);
    EXPECT_LE(r.total, previous);
    previous = r.total;
    const Fixed26 w = fixedFromFloat(static_cast<float>(width));
    for (int32_t p = 0; p < reflowParagraphCount(&r.dev); ++p) {
      // A line is a run of characters whose x keeps growing.
      Fixed26 lastX = -1, right = 0;
      int32_t words = 0;
      bool inWord = false;
      auto endLine = [&]() {
        if (words > 1) EXPECT_LE(right, w + FIXED26_ONE / 100) << "paragraph " << p;
        right = 0;
        words = 0;
        inWord = false;
      };
      for (int32_t i = 0; i < reflowCharCount(&r.dev, p); ++i) {
        FixedRect box;
        ReflowCharInfo info;
        ASSERT_TRUE(reflowCharRect(&r.dev, p, i, &box));
        ASSERT_TRUE(reflowCharInfo(&r.dev, p, i, &info));
        if (box.x0 < lastX) endLine();
        lastX = box.x0;
        const bool space = info.unicode == ' ';
        if (!space && !inWord) ++words;
        inWord = !space;
        if (!space && box.x1 > right) right = box.x1;
      }
      endLine();
    }
  }
}

TEST(Reflow, PicturesKeepTheirAspect) {
  Reflowed r;
  ASSERT_TRUE(r.open(testsupport::fixturePath("render/content/rl_images0.pdf")));
  r.run(20);  // narrower than every picture (each is wider than 20)
  int32_t pictures = 0;
  for (int32_t p = 0; p < reflowParagraphCount(&r.dev); ++p) {
    ReflowCharInfo info;
    if (reflowCharCount(&r.dev, p) != 1 || !reflowCharInfo(&r.dev, p, 0, &info) || !info.picture) continue;
    ++pictures;
    const double ratio = static_cast<double>(info.height) / static_cast<double>(info.width);
    const double drawn = static_cast<double>(r.dev.paragraphs[p].height) / (20.0 * 67108864.0);
    EXPECT_NEAR(drawn, ratio, 0.01);
  }
  EXPECT_GE(pictures, 2);
  // Drawn into a column 20 pixels wide without touching anything outside.
  Raster32 raster;
  const int32_t h = static_cast<int32_t>(fixedRound(r.total)) + 1;
  ASSERT_TRUE(raster.init(20, h));
  {
    BitmapDevice bitmap(&raster, 0xFFFFFFFF);
    drawReflow(&r.dev, &bitmap, FixedPoint{0, 0});
  }
}

TEST(Reflow, StructuralSectionsMarkItems) {
  const char* res = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  const std::string path = texttest::writePagePdf(
      "struct.pdf", "BT /F1 10 Tf 50 300 Td /P BMC (a) Tj EMC 100 0 Td (b) Tj ET /P BMC EMC", res);
  Reflowed r;
  ASSERT_TRUE(r.open(path));
  r.run(200);
  ASSERT_GE(r.dev.items.size(), 3);
  EXPECT_EQ(r.dev.items[0].entries.size(), 1);
  EXPECT_EQ(r.dev.items[0].blockMark, -1);
  EXPECT_EQ(r.dev.items[1].entries[0].unicode, 'b');
  EXPECT_EQ(r.dev.items[1].blockMark, 0);
  // An empty section leaves one empty item marked as closing it.
  EXPECT_EQ(r.dev.items[2].entries.size(), 0);
  EXPECT_EQ(r.dev.items[2].blockMark, -1);
}

TEST(Reflow, StylesStopBelowThePictureMark) {
  // 70,000 shows, each at its own size: the styles stop at 65,534 and no
  // glyph entry takes the picture mark.
  std::string content = "BT ";
  char show[64];
  for (int32_t i = 0; i < 70000; ++i) {
    std::snprintf(show, sizeof show, "/F1 %d.%03d Tf (a) Tj ", 1 + i / 1000, i % 1000);
    content += show;
  }
  content += "ET";
  const char* res = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  Reflowed r;
  ASSERT_TRUE(r.open(texttest::writePagePdf("styles.pdf", content, res)));
  r.run(200);
  EXPECT_EQ(r.dev.styles.size(), kMaxReflowStyles);
  for (const ReflowItem& item : r.dev.items)
    for (const ReflowEntry& e : item.entries) EXPECT_LT(e.styleIndex, kMaxReflowStyles);
}

TEST(Reflow, FormBitmapsAreBoundedAndSmallOnesAreNotRead) {
  uint32_t rgb[16] = {255};
  uint8_t bgra[4];
  if (!colourToBgra(deviceRgbSpace(), rgb, bgra)) GTEST_SKIP() << "colour conversion is not connected: groups paint nothing";
  const char* res = "<< /XObject << /Big 5 0 R /Thin 6 0 R /Low 7 0 R >> >>";
  const auto group = [](const char* bbox, const char* paint) {
    return texttest::streamObject(paint, std::string("/Type /XObject /Subtype /Form /BBox ") + bbox +
                                             " /Group << /S /Transparency >>");
  };
  // Big's BBox is about the largest a fixed-point coordinate holds, far past
  // the page. At scale 0.1 the page is 30 x 40 pixels and pictures need only be
  // wider and taller than 2: Thin becomes 4 x 20 pixels (too narrow to hold
  // the blank test's sample pixel), Low 20 x 4 (too low for the test).
  const std::string path = texttest::writePagePdf(
      "groups.pdf", "/Big Do q 1 0 0 1 10 10 cm /Thin Do Q q 1 0 0 1 100 10 cm /Low Do Q", res,
      {group("[-30000 -30000 30000 30000]", "1 0 0 rg 0 0 100 100 re f 0 0 1 rg 0 0 50 50 re f"),
       group("[0 0 40 200]", "0 0 1 rg 0 0 40 200 re f"), group("[0 0 200 40]", "0 1 0 rg 0 0 200 40 re f")});
  Reflowed r;
  ASSERT_TRUE(r.open(path));
  r.run(200, 0.1);
  ASSERT_GE(r.total, 0);
  int32_t pictures = 0, low = 0;
  for (const ReflowItem& item : r.dev.items) {
    if (!item.isPicture()) continue;
    ++pictures;
    // Cut to the page.
    EXPECT_GE(item.box.x0, 0);
    EXPECT_LE(item.box.x1, fixedFromInt(30) + FIXED26_ONE);
    EXPECT_LE(item.box.y1, fixedFromInt(40) + FIXED26_ONE);
    if (item.box.y1 - item.box.y0 < fixedFromInt(5)) ++low;
  }
  EXPECT_EQ(pictures, 2);  // Big and Low; Thin counts as blank
  EXPECT_EQ(low, 1);
}

TEST(Reflow, ImageBudgetChargesAfterDecodeAndNeverWraps) {
  Reflowed r;
  ASSERT_TRUE(r.open(testsupport::fixturePath("render/content/rl_images0.pdf")));
  r.run(300);
  Raster32 raster;
  ASSERT_TRUE(raster.init(300, static_cast<int32_t>(fixedRound(r.total)) + 1));
  {
    BitmapDevice bitmap(&raster, 0xFFFFFFFF);
    drawReflow(&r.dev, &bitmap, FixedPoint{0, 0});
  }
  EXPECT_GT(r.dev.imageBytes, 0u);
  EXPECT_LE(r.dev.imageBytes, kReflowImageBudget);
  // At the budget already: every decode is charged, goes over, is released
  // again, and the count comes back to where it was without wrapping.
  Reflowed full;
  ASSERT_TRUE(full.open(testsupport::fixturePath("render/content/rl_images0.pdf")));
  full.run(300);
  full.dev.imageBytes = kReflowImageBudget;
  {
    BitmapDevice bitmap(&raster, 0xFFFFFFFF);
    drawReflow(&full.dev, &bitmap, FixedPoint{0, 0});
  }
  EXPECT_EQ(full.dev.imageBytes, kReflowImageBudget);
  int32_t images = 0;
  for (const ReflowItem& item : full.dev.items) {
    if (!item.isPicture() || item.entries[0].charCode != kPictureImage) continue;
    ++images;
    const PdfImage* image = static_cast<const PdfImage*>(item.entries[0].object);
    EXPECT_EQ(image->colorBitmap, nullptr);
    EXPECT_EQ(image->grayBitmap, nullptr);
  }
  EXPECT_GE(images, 2);
}

TEST(Reflow, QueriesCheckLayoutAndIndices) {
  PageReflower dev;
  EXPECT_EQ(reflowParagraphCount(&dev), 0);
  EXPECT_EQ(reflowCharCount(&dev, 0), -1);
  ReflowCharInfo info;
  FixedRect box;
  EXPECT_FALSE(reflowCharInfo(&dev, 0, 0, &info));
  EXPECT_FALSE(reflowCharRect(&dev, 0, 0, &box));
  EXPECT_EQ(reflowText(&dev, 0, 0, nullptr, 0), -1);
  Reflowed r;
  ASSERT_TRUE(r.open(testsupport::fixturePath("text/rl_prose.pdf")));
  r.run(200);
  const int32_t n = reflowParagraphCount(&r.dev);
  ASSERT_GT(n, 0);
  EXPECT_EQ(reflowCharCount(&r.dev, n), -1);
  EXPECT_FALSE(reflowCharInfo(&r.dev, 0, -1, &info));
  EXPECT_FALSE(reflowCharInfo(&r.dev, 0, reflowCharCount(&r.dev, 0), &info));
  EXPECT_FALSE(reflowCharRect(&r.dev, -1, 0, &box));
  EXPECT_EQ(reflowText(&r.dev, 1, 0, nullptr, 0), -1);
  EXPECT_EQ(reflowText(&r.dev, 0, n, nullptr, 0), -1);
  ASSERT_TRUE(reflowCharInfo(&r.dev, 0, 0, &info));
  EXPECT_EQ(info.unicode, 'R');
  ASSERT_NE(info.fontName, nullptr);
  EXPECT_STREQ(info.fontName, "Helvetica-Bold");
}

}  // namespace

}  // namespace vex

namespace vex {

// A JPEG picture drawn far smaller than its size (1600 x 1200 shown about 200
// pixels wide) is decoded reduced by the JPEG decoder, as page rendering
// does, and draws what the full-size decode draws within a small error.
TEST(Reflow, LargeJpegPicturesDecodeReduced) {
  Raster32 reduced, full;
  for (int pass = 0; pass < 2; ++pass) {
    Reflowed r;
    ASSERT_TRUE(r.open(testsupport::fixturePath("perf/reflow_jpeg.pdf")));
    r.run(200);
    PdfImage* image = nullptr;
    for (const ReflowItem& item : r.dev.items)
      if (item.isPicture() && item.entries[0].charCode == kPictureImage)
        image = static_cast<PdfImage*>(item.entries[0].object);
    ASSERT_NE(image, nullptr);
    if (pass == 1) {
      // The reference: a full-size bitmap decoded beforehand is kept.
      loadImage(image);
      ASSERT_NE(decodeImage(image), nullptr);
    }
    Raster32& raster = pass == 0 ? reduced : full;
    ASSERT_TRUE(raster.init(200, static_cast<int32_t>(fixedRound(r.total)) + 1));
    {
      BitmapDevice bitmap(&raster, 0xFFFFFFFF);
      drawReflow(&r.dev, &bitmap, FixedPoint{0, 0});
    }
    ASSERT_NE(image->colorBitmap, nullptr);
    EXPECT_EQ(image->colorReduce, pass == 0 ? 8 : 1);
    EXPECT_EQ(image->colorBitmap->width, pass == 0 ? 200 : 1600);
  }
  ASSERT_EQ(reduced.height, full.height);
  int64_t sum = 0, n = 0;
  for (int32_t y = 0; y < full.height; ++y)
    for (int32_t x = 0; x < 4 * full.width; ++x, ++n)
      sum += std::abs(static_cast<int>(reduced.rowAt(y)[x]) - static_cast<int>(full.rowAt(y)[x]));
  EXPECT_LT(static_cast<double>(sum) / static_cast<double>(n), 2.0);
}

}  // namespace vex
