// Shading loads and paints on small cases: the bit reader, the Bernstein
// table, the factory and Background, the axial parameter tested against
// [0, 1] whatever the Domain, triangle and patch meshes (continuation flags,
// cut and unusable data, huge VerticesPerRow, far-off patches, overlap
// order), and gray and RGBA cones that agree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "color/shadings/shading_types.h"
#include "document/file/pdf_document.h"
#include "document/file/xref_repair.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/raster8.h"

namespace vex {
namespace {

// Each test builds a tiny PDF in memory, has the factory make a shading from object 1, and checks
// either the records it loaded or the pixels it painted. Mesh data is packed bit by bit through
// BitWriter by the vertex and patch helpers, then handed to ShadingDoc, which wraps it as a
// stream. Painting goes through a Targets set whose mask is full and whose rasters start at zero,
// so an untouched pixel reads as alpha 0. The bit reader and the Bernstein table are checked
// directly, without a document.
class BitWriter {
 public:
  // Writes the low bits of v, highest first, so a value may straddle bytes; higher bits of v are
  // dropped.
  void put(uint32_t v, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      acc_ = (acc_ << 1) | ((v >> i) & 1);
      if (++n_ == 8) flush();
    }
  }
  // Pads with zero bits; the loop ends because flush sets n_ back to 0 at the eighth bit, and on a
  // byte boundary nothing is added.
  void align() {
    while (n_ != 0) put(0, 1);
  }
  // Aligns first, since a partly filled byte is still in acc_ and would be missing from out_.
  std::string bytes() {
    align();
    return out_;
  }

 private:
  void flush() {
    out_.push_back(static_cast<char>(acc_));
    acc_ = 0;
    n_ = 0;
  }
  std::string out_;
  uint32_t acc_ = 0;
  int n_ = 0;
};

// A document whose object 1 is the given dictionary, with the data as its
// stream when there is any.
class ShadingDoc {
 public:
  // The dictionary must end in exactly ">>" when there is a stream: those two characters are cut
  // off so that Length can be added before closing it again.
  ShadingDoc(const std::string& dict, const std::string& data = "", bool stream = true) {
    text_ = "%PDF-1.7\n1 0 obj\n";
    if (stream) {
      text_ += dict.substr(0, dict.size() - 2) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
               "\nendstream\nendobj\n";
    } else {
      text_ += dict + "\nendobj\n";
    }
    stream_ = std::make_unique<MemoryStream>(text_.data(), static_cast<int64_t>(text_.size()));
    doc.reader = stream_.get();
    doc.fileLength = static_cast<int64_t>(text_.size());
    // The text has no cross-reference table or trailer, so object 1 can be found only after the
    // table is rebuilt from the body.
    rebuildXref(&doc, 0);
  }
  // Returns null when the factory refuses the dictionary. The object belongs to made, so a second
  // call frees the one returned before. The result of load is not looked at: unusable mesh data
  // shows up as an empty list of records.
  PdfShading* shading() {
    PdfObject ref;
    setRefValue(&ref, 1, 0);
    made.reset(createShading(&doc, &ref));
    if (made) made->load();
    return made.get();
  }
  PdfDocument doc;
  std::unique_ptr<PdfShading> made;

 private:
  std::string text_;
  std::unique_ptr<MemoryStream> stream_;
};

struct Targets {
  Raster8 mask;
  Raster32 rgba;
  Raster16 gray;
  Targets(int32_t w, int32_t h) {
    EXPECT_TRUE(mask.init(w, h));
    EXPECT_TRUE(rgba.initZeroed(w, h, w * 4));
    EXPECT_TRUE(gray.initZeroed(w, h));
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) mask.rowAt(y)[x] = 255;
  }
  // Bytes run blue, green, red, alpha, so index 2 is red and index 3 is alpha.
  const uint8_t* px(int32_t x, int32_t y) const { return rgba.rowAt(y) + 4 * x; }
};

TEST(BitSource, ReadsAlignsAndFailsWithoutMoving) {
  const uint8_t bytes[] = {0xAB, 0xCD, 0x12, 0x34, 0x56, 0x78, 0x9A};
  BitSource s{bytes, 2, 0};
  EXPECT_EQ(0xABCu, s.readBits(12));
  EXPECT_EQ(4, s.bitOffset);
  // The second byte still counts as left, because only its upper four bits have been read.
  EXPECT_EQ(1, s.bytesLeft);
  EXPECT_EQ(0xDu, s.readBits(4));
  EXPECT_EQ(0, s.bytesLeft);
  BitSource t{bytes, 1, 0};
  EXPECT_EQ(0xFFFFu, t.readBits(16));  // all ones, nothing moved
  EXPECT_EQ(1, t.bytesLeft);
  EXPECT_TRUE(t.failed);
  // A 32-bit read starting inside a byte keeps all its bits.
  BitSource u{bytes, 7, 0};
  u.readBits(4);
  // Four bits in, the read takes B, CD, 12, 34 and the 5 of 0x56, touching five bytes.
  EXPECT_EQ(0xBCD12345u, u.readBits(32));
  EXPECT_EQ(4, u.bitOffset);
  // Drops the remaining 6 of 0x56, so the next byte read is 0x78 and the skip then uses up 0x9A.
  u.alignToByte();
  EXPECT_EQ(0x78u, u.readBits(8));
  u.skipBits(8);
  EXPECT_EQ(0, u.bytesLeft);
}

TEST(Bernstein, ProductsAreExact) {
  // The table is read directly below, so it has to be built first.
  buildBernsteinTables();
  EXPECT_EQ(FIXED26_ONE, bernsteinProducts[0][0][0]);
  EXPECT_EQ(FIXED26_ONE, bernsteinProducts[15][16][16]);
  // Entry 5 is 4 x 1 + 1, the second cubic weight in both directions, and step 8 of 16 is one
  // half: 3/8 x 3/8 = 9/64, and 9/64 of 2^26 is 0x900000.
  EXPECT_EQ(0x900000, bernsteinProducts[5][8][8]);
}

TEST(ShadingFactory, TypesAndBackground) {
  // 2.6 rounds to 3, radial; cutting off the fraction would give 2, axial. The temporary document
  // lives to the end of the statement, so the pointer is still valid when its type is read.
  EXPECT_EQ(SHADING_RADIAL, ShadingDoc("<< /ShadingType 2.6 /ColorSpace /DeviceRGB >>", "", false).shading()->shadingType);
  EXPECT_EQ(nullptr, ShadingDoc("<< /ShadingType 8 >>", "", false).shading());
  EXPECT_EQ(nullptr, ShadingDoc("<< /ColorSpace /DeviceRGB >>", "", false).shading());
  ShadingDoc d("<< /ShadingType 2 /ColorSpace /DeviceRGB /Background [0 0.6 1] >>", "", false);
  PdfShading* s = d.shading();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(1, s->hasBackground);
  // 0.6 x 255 = 153 = 0x99, in a word laid out as alpha, red, green, blue.
  EXPECT_EQ(0xFF0099FFu, s->background) << std::hex << s->background;
  ShadingDoc e("<< /ShadingType 2 /ColorSpace /DeviceRGB /Background [2 -1 0.2] >>", "", false);
  // Components are clamped to 0..1 first: 2 becomes FF, -1 becomes 00, and 0.2 x 255 = 51 = 0x33.
  EXPECT_EQ(0xFFFF0033u, e.shading()->background);
}

TEST(ShadingAxial, ParameterTestedAgainstTheUnitRangeWhateverTheDomain) {
  // s = x / 100 along the axis; Domain [0.2 0.8] without Extend.
  ShadingDoc d("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Domain [0.2 0.8] "
               "/Function << /FunctionType 2 /Domain [0.2 0.8] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >>",
               "", false);
  PdfShading* s = d.shading();
  ASSERT_NE(s, nullptr);
  Targets t(120, 1);
  // Target pixel 0 lies at x = -10, so pixel 22 is x = 12.
  const int32_t origin[2] = {-10, 0};
  ASSERT_EQ(1, s->paintRgba(MATRIX_IDENTITY, origin, t.mask, t.rgba));
  EXPECT_EQ(0, t.px(5, 0)[3]);     // x = -5: before the start, no Extend
  EXPECT_EQ(254, t.px(22, 0)[3]);  // x = 12: s = 0.12, on the axis: painted
  // 0.272 x 255 is about 69. Testing s = 0.12 against the Domain's lower end 0.2 would have left
  // this pixel empty.
  EXPECT_NEAR(69, t.px(22, 0)[0], 1);  // the function at 0.2 + 0.12 x 0.6
  EXPECT_EQ(254, t.px(110, 0)[3]);  // x = 100: the end
  // At s = 1 the function gets the Domain's end, 0.8, and 0.8 x 255 = 204.
  EXPECT_EQ(204, t.px(110, 0)[0]);
  EXPECT_EQ(0, t.px(112, 0)[3]);  // x = 102: past the end
}

// Six whole bytes a vertex; with the Decode of kFreeKeys the coordinates come out as the numbers
// given here.
std::string freeVertex(int flag, int x, int y, int r, int g, int b) {
  BitWriter w;
  w.put(flag, 8);
  w.put(x, 8);
  w.put(y, 8);
  w.put(r, 8);
  w.put(g, 8);
  w.put(b, 8);
  return w.bytes();
}

const char kFreeKeys[] =
    "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
    "/Decode [0 255 0 255 0 1 0 1 0 1] >>";

TEST(ShadingMesh, TriangleRecordsAndTheirLimits) {
  const std::string a = freeVertex(0, 0, 0, 255, 0, 0), b = freeVertex(0, 10, 0, 0, 255, 0),
                    c = freeVertex(0, 0, 10, 0, 0, 255);
  struct Case {
    const char* what;
    std::string keys, data;
    int32_t triangles;
  };
  const std::string keys = kFreeKeys;
  // Bad keys are expected to give a shading with no triangles, not a null one. A flag of 7 adds no
  // triangle: the first three vertices make one and flag 2 the second.
  const Case cases[] = {
      {"three new vertices and a continuation", keys, a + b + c + freeVertex(1, 10, 10, 9, 9, 9), 2},
      {"flag 2, and 7 whose low bits are 3", keys, a + b + c + freeVertex(2, 5, 5, 1, 1, 1) + freeVertex(7, 0, 0, 0, 0, 0),
       2},
      {"a continuation first is read as a new triangle", keys, freeVertex(1, 0, 0, 1, 1, 1) + b + c, 1},
      {"a record cut short is dropped", keys, a + b + c + a + b.substr(0, 3), 1},
      {"BitsPerComponent 0", "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 0 "
                             "/BitsPerFlag 8 /Decode [0 255 0 255] >>",
       a + b + c, 0},
      {"bit counts above 32", "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 40 /BitsPerComponent 8 "
                              "/BitsPerFlag 8 /Decode [0 255 0 255] >>",
       a + b + c, 0},
      {"no Decode", "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                    "/BitsPerFlag 8 >>",
       a + b + c, 0},
  };
  for (const Case& k : cases) {
    ShadingDoc d(k.keys, k.data);
    // The cast is unchecked and relies on every case having ShadingType 4.
    auto* s = static_cast<ShadingFreeGouraud*>(d.shading());
    ASSERT_NE(s, nullptr) << k.what;
    EXPECT_EQ(k.triangles, s->triangles.size()) << k.what;
  }
  // Counts alone do not show which vertices a continuation reuses, so this looks at them: flag 1
  // keeps B (10, 0) and C (0, 10) and adds (10, 10).
  ShadingDoc d(keys, a + b + c + freeVertex(1, 10, 10, 9, 9, 9));
  auto* s = static_cast<ShadingFreeGouraud*>(d.shading());
  ASSERT_EQ(2, s->triangles.size());
  EXPECT_EQ(s->triangles[0].b.point.x, s->triangles[1].a.point.x);  // (B, C, new)
  EXPECT_EQ(s->triangles[0].c.point.y, s->triangles[1].b.point.y);
}

TEST(ShadingMesh, LatticeRowsAndHugeRows) {
  std::string data;
  // Lattice vertices carry no flag: five bytes each, x, y and three colour components.
  for (int i = 0; i < 12; ++i) data += std::string{static_cast<char>(i * 20), static_cast<char>(i * 7), 'A', 'B', 'C'};
  const std::string keys =
      "<< /ShadingType 5 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
      "/Decode [0 255 0 255 0 1 0 1 0 1] /VerticesPerRow ";
  // Three a row makes 4 rows of the 12 vertices, so 3 x 2 cells of two triangles, 12 in all. A row
  // of 2^30 vertices can never be filled from this data and must give none.
  const std::pair<const char*, int32_t> cases[] = {{"3", 12}, {"1", 0}, {"0", 0}, {"-4", 0}, {"1073741824", 0}};
  for (const auto& k : cases) {
    ShadingDoc d(keys + k.first + " >>", data);
    auto* s = static_cast<ShadingLatticeGouraud*>(d.shading());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(k.second, s->triangles.size()) << "VerticesPerRow " << k.first;
  }
}

// Twelve points and four colours take 1 + 48 + 12 = 61 bytes. Colours are 0xRRGGBB.
std::string coonsPatch(int flag, const std::vector<std::pair<int, int>>& points, const std::vector<uint32_t>& colours) {
  BitWriter w;
  w.put(flag, 8);
  for (const auto& p : points) {
    w.put(p.first, 16);
    w.put(p.second, 16);
  }
  for (uint32_t c : colours) {
    w.put(c >> 16 & 0xFF, 8);
    w.put(c >> 8 & 0xFF, 8);
    w.put(c & 0xFF, 8);
  }
  return w.bytes();
}

// Twelve boundary points of an axis-aligned square, in stream order.
std::vector<std::pair<int, int>> square(int x0, int y0, int s) {
  // The side should be a multiple of 3, as 30 and 9 are, or the whole-number division leaves the
  // points unevenly spaced.
  const int t = s / 3;
  return {{x0, y0},         {x0, y0 + t},         {x0, y0 + 2 * t},     {x0, y0 + s},
          {x0 + t, y0 + s}, {x0 + 2 * t, y0 + s}, {x0 + s, y0 + s},     {x0 + s, y0 + 2 * t},
          {x0 + s, y0 + t}, {x0 + s, y0},         {x0 + 2 * t, y0},     {x0 + t, y0}};
}

TEST(ShadingMesh, PatchesOverlapInStreamOrderAndFarOnesAreSkipped) {
  const std::string keys =
      "<< /ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 "
      "/Decode [0 65535 0 65535 0 1 0 1 0 1] >>";
  // Equal colours at all four corners make each patch flat, so a single pixel tells which patch is
  // on top.
  const std::vector<uint32_t> red(4, 0xFF0000), blue(4, 0x0000FF);
  // Red square (0..30), blue square over it (15..45); a first flag of 2 is
  // read as a new patch; a patch cut short is dropped.
  ShadingDoc d(keys, coonsPatch(2, square(0, 0, 30), red) + coonsPatch(0, square(15, 15, 30), blue) +
                         coonsPatch(0, square(0, 0, 9), red).substr(0, 20));
  auto* s = static_cast<ShadingCoons*>(d.shading());
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(2, s->patches.size());
  Targets t(50, 50);
  const int32_t origin[2] = {0, 0};
  ASSERT_EQ(1, s->paintRgba(MATRIX_IDENTITY, origin, t.mask, t.rgba));
  EXPECT_EQ(255, t.px(5, 5)[2]);    // red alone
  EXPECT_EQ(255, t.px(20, 20)[0]);  // the overlap shows the later, blue patch
  EXPECT_EQ(0, t.px(20, 20)[2]);
  EXPECT_EQ(255, t.px(40, 40)[0]);
  // Far off on the device (a matrix moving it 2^30 pixels): skipped.
  Targets f(50, 50);
  const Matrix far = {FIXED26_ONE, 0, 0, FIXED26_ONE, fixedFromInt(1 << 30), 0};
  // Skipping every patch still counts as success, and the target stays at zero.
  EXPECT_EQ(1, s->paintRgba(far, origin, f.mask, f.rgba));
  EXPECT_EQ(0, f.px(5, 5)[3]);
  // A tensor patch of the same squares paints as one cell a square.
  ShadingDoc e("<< /ShadingType 7 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
               "/BitsPerFlag 8 /Decode [0 65535 0 65535 0 1 0 1 0 1] >>",
               coonsPatch(0, [] {
                 // The four inner points at 10 and 20 complete an even 4 x 4 grid, which the
                 // rectangle check below accepts.
                 auto p = square(0, 0, 30);
                 p.insert(p.end(), {{10, 10}, {10, 20}, {20, 20}, {20, 10}});
                 return p;
               }(),
                          red));
  auto* tensor = static_cast<ShadingTensor*>(e.shading());
  ASSERT_EQ(1, tensor->patches.size());
  EXPECT_TRUE(isRectPatch(tensor->patches[0]));
  Targets g(50, 50);
  ASSERT_EQ(1, tensor->paintGray(MATRIX_IDENTITY, origin, g.mask, g.gray));
  // Gray pixels are two bytes, gray then alpha, so index 20 is x = 10; 0.299 x 255 is about 76.
  EXPECT_EQ(76, g.gray.rowAt(10)[20]);  // gray of red
  EXPECT_EQ(255, g.gray.rowAt(10)[21]);
}

TEST(ShadingRadial, GrayAndRgbaConesAgree) {
  // Start circle inside the end circle, both extended, and equal radii.
  const char* coords[] = {"[30 20 4 25 20 15]", "[10 20 6 40 20 6]", "[10 20 0 35 20 12]"};
  // The third pair grows from radius 0 to 12 over 25 units, so neither circle holds the other and
  // the cone starts in a point.
  for (const char* c : coords) {
    ShadingDoc d(std::string("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords ") + c +
                     " /Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
                 "", false);
    PdfShading* s = d.shading();
    ASSERT_NE(s, nullptr);
    Targets t(60, 40);
    const int32_t origin[2] = {0, 0};
    ASSERT_EQ(1, s->paintRgba(MATRIX_IDENTITY, origin, t.mask, t.rgba));
    ASSERT_EQ(1, s->paintGray(MATRIX_IDENTITY, origin, t.mask, t.gray));
    int32_t compared = 0;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 60; ++x) {
        const uint8_t* p = t.px(x, y);
        const uint8_t* g = t.gray.rowAt(y) + 2 * x;
        EXPECT_NEAR(p[3], g[1], 2) << c << " at " << x << "," << y;
        // Colour is compared only where alpha is nearly full; the alpha check above still covers
        // every pixel.
        if (p[3] < 250) continue;
        ++compared;
        EXPECT_NEAR(grayOfWord(p[0] | p[1] << 8 | p[2] << 16), g[0], 2) << c << " at " << x << "," << y;
      }
    // At least a quarter of the 2400 pixels must have been compared, so a blank painting cannot
    // pass.
    EXPECT_GT(compared, 600) << c;
  }
}

}  // namespace
}  // namespace vex
