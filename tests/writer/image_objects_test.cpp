// Image XObjects: JPEG (gray, RGB, CMYK) and JPEG 2000 (JP2 and raw
// codestream) embedded unchanged with the colour space and size pdfimages
// reports; bitmaps with alpha rendered with transparency by pdftoppm.
#include "document/create/image_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "base/object_writer.h"
#include "document/create/image_probe.h"
#include "document/file/pdf_document.h"
#include "raster/raster32.h"
#include "test_support.h"
#include "writer/incremental_save.h"
#include "writer_test_support.h"

using namespace vex;

using namespace testsupport;
using namespace writertest;

namespace {

std::vector<uint8_t> fixtureBytes(const std::string& name) {
  std::vector<uint8_t> b;
  readFile(fixturePath("writer/" + name), b);
  return b;
}

// Serialises the object from the open document, so a dictionary can be checked before anything is
// saved.
std::string dictText(PdfDocument* doc, ObjectRef ref) { return writtenObject(doc, ref.objNum, ref.gen); }

// pdfimages -list rows (after the two header lines): "color width height enc".
std::vector<std::string> imageList(const std::string& path) {
  std::string out;
  runCommand("pdfimages -list " + shellQuote(path) + " 2>/dev/null", &out);
  std::istringstream in(out);
  std::string line;
  std::vector<std::string> rows;
  for (int n = 0; std::getline(in, line); n++) {
    // The first two lines are the column titles and the dashed rule.
    if (n < 2) continue;
    std::istringstream f(line);
    std::string page, num, type, width, height, color, comp, bpc, enc;
    // Columns are split on white space and taken by position. The page, number, component and bit
    // depth fields are read only to reach the ones behind them, and whatever follows enc is
    // ignored. A row becomes, for example, "image gray 24x16 jpeg".
    f >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc;
    rows.push_back(type + " " + color + " " + width + "x" + height + " " + enc);
  }
  return rows;
}

TEST(ImageObjects, JpegAndJpxEmbeddedUnchanged) {
  NewDoc d;
  ASSERT_TRUE(startNewDocument(&d, "images.pdf"));
  PdfDocument* doc = d.doc;
  std::vector<uint8_t> rgb = fixtureBytes("image-rgb.jpg");
  ObjectRef gray = newImageJpegFile(doc, fixturePath("writer/image-gray.jpg").c_str(), false);
  // The only image made from memory and the only one with the last argument true, which is what
  // puts /Interpolate in its dictionary below.
  ObjectRef color = newImageJpegData(doc, rgb.data(), static_cast<int64_t>(rgb.size()), true);
  ObjectRef cmyk = newImageJpegFile(doc, fixturePath("writer/image-cmyk.jpg").c_str(), false);
  ObjectRef jp2 = newImageJpx(doc, fixturePath("writer/image.jp2").c_str(), false);
  ObjectRef j2k = newImageJpx(doc, fixturePath("writer/image.j2k").c_str(), false);
  // Each image gets its own page in this order, and the rows expected from pdfimages below follow
  // the same order.
  for (ObjectRef r : {gray, color, cmyk, jp2, j2k}) {
    ASSERT_NE(r.objNum, 0);
    ASSERT_TRUE(addXObjectPage(&d, r.objNum, r.gen));
  }
  EXPECT_EQ(dictText(doc, gray).find("Interpolate"), std::string::npos);
  EXPECT_NE(dictText(doc, color).find("/Interpolate true"), std::string::npos);
  // JPEG 2000 data carries its own colour space, and PDF lets the image dictionary leave the key
  // out.
  EXPECT_EQ(dictText(doc, jp2).find("ColorSpace"), std::string::npos);
  // Not images: no object.
  EXPECT_EQ(newImageJpegFile(doc, fixturePath("writer/image.jp2").c_str(), false).objNum, 0);
  EXPECT_EQ(newImageJpx(doc, fixturePath("writer/image-rgb.jpg").c_str(), false).objNum, 0);
  // Ten bytes are too few to reach the end of the width in a JPEG frame header, so no size can be
  // read.
  EXPECT_EQ(newImageJpegData(doc, rgb.data(), 10, false).objNum, 0);
  EXPECT_EQ(newImageJpegFile(doc, "/nonexistent.jpg", false).objNum, 0);
  ASSERT_EQ(saveIncrementalXrefStream(doc, nullptr, nullptr), SAVE_DONE);
  // The tools below read the file from disk by its path, so buffered output has to be there first.
  d.stream.flush();
  if (!haveTool("pdfimages") || !haveTool("qpdf")) GTEST_SKIP() << "pdfimages or qpdf missing";
  EXPECT_TRUE(qpdfCheck(d.path));
  std::vector<std::string> rows = imageList(d.path);
  std::vector<std::string> expected = {"image gray 24x16 jpeg", "image rgb 24x16 jpeg", "image cmyk 24x16 jpeg",
                                       "image rgb 20x12 jpx", "image rgb 20x12 jpx"};
  EXPECT_EQ(rows, expected);
  // The stream data are the files' bytes.
  const char* files[] = {"image-gray.jpg", "image-rgb.jpg", "image-cmyk.jpg", "image.jp2", "image.j2k"};
  ObjectRef refs[] = {gray, color, cmyk, jp2, j2k};
  // files and refs run in parallel: entry i of one belongs to entry i of the other.
  for (int i = 0; i < 5; i++) {
    const std::string out = scratchDir() + "/raw-" + files[i];
    // The raw option leaves the stream's filter undecoded, so the output can be compared byte for
    // byte with the source image.
    ASSERT_EQ(runCommand("qpdf --show-object=" + std::to_string(refs[i].objNum) + " --raw-stream-data " +
                         shellQuote(d.path) + " > " + shellQuote(out)),
              0);
    std::vector<uint8_t> got;
    readFile(out, got);
    EXPECT_EQ(got, fixtureBytes(files[i])) << files[i];
  }
}

// A 4 x 2 bitmap, B G R A in memory: left half opaque, right half clear.
void fillBitmap(Raster32* b) {
  // The ASSERT macros need a function returning void, hence the bitmap passed by pointer.
  ASSERT_TRUE(b->init(4, 2));
  for (int32_t y = 0; y < 2; y++) {
    for (int32_t x = 0; x < 4; x++) {
      uint8_t* p = b->rowAt(y) + 4 * x;
      p[0] = 0x20;  // blue
      p[1] = 0x40;  // green
      p[2] = 0xC0;  // red
      // Clear pixels keep the same colour as opaque ones, so a lost alpha channel would show as
      // red instead of the white page.
      p[3] = x < 2 ? 255 : 0;
    }
  }
}

TEST(ImageObjects, BitmapWithAlphaRendersTransparent) {
  Raster32 bitmap;
  fillBitmap(&bitmap);
  NewDoc d;
  ASSERT_TRUE(startNewDocument(&d, "bitmap.pdf"));
  PdfDocument* doc = d.doc;
  ObjectRef image = newImageFromBitmap(doc, &bitmap, true, true, false);
  ASSERT_NE(image.objNum, 0);
  // The soft mask is numbered first, and the image points back to it.
  EXPECT_NE(dictText(doc, image).find("/SMask " + std::to_string(image.objNum - 1) + " 0 R"), std::string::npos);
  EXPECT_NE(dictText(doc, {image.objNum - 1, 0}).find("/ColorSpace/DeviceGray"), std::string::npos);
  ObjectRef matte = newImageFromBitmapMatte(doc, &bitmap, true, 0xFF8000, false);
  ASSERT_NE(matte.objNum, 0);
  // The matte 0xFF8000 is written as fractions of 255: FF gives 1, 80 gives 128/255 = 0.5020, 00
  // gives 0.
  EXPECT_NE(dictText(doc, {matte.objNum - 1, 0}).find("/Matte[1 0.5020 0]"), std::string::npos);
  ASSERT_TRUE(addXObjectPage(&d, image.objNum, image.gen));
  // A raster that was never initialised has no pixels; like a null pointer, it must yield object
  // number 0.
  Raster32 empty;
  EXPECT_EQ(newImageFromBitmap(doc, &empty, false, true, false).objNum, 0);
  EXPECT_EQ(newImageFromBitmap(doc, nullptr, false, true, false).objNum, 0);
  ASSERT_EQ(saveIncrementalXrefStream(doc, nullptr, nullptr), SAVE_DONE);
  d.stream.flush();
  if (!haveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
  const std::string prefix = scratchDir() + "/bitmap";
  // With -singlefile the output name is the prefix plus .ppm, without a page number.
  ASSERT_EQ(runCommand("pdftoppm -r 36 -singlefile " + shellQuote(d.path) + " " + shellQuote(prefix)), 0);
  std::vector<uint8_t> ppm;
  ASSERT_TRUE(readFile(prefix + ".ppm", ppm));
  // 200 pt at 36 dpi: 100 x 100 pixels; the image covers the page.
  std::string head(ppm.begin(), ppm.begin() + 15);
  // The header is 3 + 8 + 4 = 15 bytes, which is where the pixel data starts for the lookup below.
  ASSERT_EQ(head.rfind("P6\n100 100\n255\n", 0), 0u) << head;
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &ppm[15 + 3 * (y * 100 + x)];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  // Each of the four bitmap columns covers 25 page pixels, so x = 10 falls in the first and x = 90
  // in the last, both well away from the alpha edge at x = 50.
  EXPECT_EQ(pixel(10, 50), 0xC04020);  // opaque half: R G B from the swapped bytes
  EXPECT_EQ(pixel(90, 50), 0xFFFFFF);  // clear half: the white page shows
}

}  // namespace
