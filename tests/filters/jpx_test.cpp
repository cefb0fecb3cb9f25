// JPX decoding: JPEG 2000 files made by opj_compress against opj_decompress's
// samples after the 8-bit conversion, the alpha component, and damaged or
// hostile data.
#include <gtest/gtest.h>

#include <random>

#include "filter_test_util.h"
#include "filters/jpx_filter.h"
#include "test_support.h"

using namespace vex;

using namespace filtertest;

namespace {

Bytes fixture(const std::string& name) {
  Bytes b;
  EXPECT_TRUE(testsupport::readFile(testsupport::fixturePath("filters/" + name), b)) << name;
  return b;
}

struct Jpx {
  JpxFilter f;
  explicit Jpx(const Bytes& data) : f(memCopy(data), static_cast<int32_t>(data.size()), 0) { f.rewind(); }
};

// opj_decompress's raw output: each component's plane in turn, one byte per
// sample up to 8 bits, else two bytes little-endian (".rawl"); signed when
// the component is.
std::vector<std::vector<int32_t>> opjPlanes(const std::string& name, const opj_image_t* image, bool* ok) {
  std::string out = testsupport::scratchDir() + "/" + name + ".rawl";
  *ok = testsupport::runCommand("opj_decompress -i " + testsupport::fixturePath("filters/" + name) + " -o " + out +
                                " >/dev/null") == 0;
  std::vector<std::vector<int32_t>> planes;
  Bytes raw;
  if (!*ok || !testsupport::readFile(out, raw)) {
    *ok = false;
    return planes;
  }
  size_t at = 0;
  for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
    const opj_image_comp_t& comp = image->comps[c];
    std::vector<int32_t> plane;
    for (size_t i = 0; i < static_cast<size_t>(comp.w) * comp.h && at < raw.size(); ++i) {
      int32_t v;
      if (comp.prec <= 8) {
        v = comp.sgnd ? static_cast<int8_t>(raw[at]) : raw[at];
        at += 1;
      } else {
        uint16_t u = static_cast<uint16_t>(raw[at] | raw[at + 1] << 8);
        v = comp.sgnd ? static_cast<int16_t>(u) : u;
        at += 2;
      }
      plane.push_back(v);
    }
    planes.push_back(plane);
  }
  return planes;
}

// The 8-bit conversion: shift samples above 8 bits down, add the offset of
// signed data, keep the low 8 bits.
uint8_t to8(int32_t v, int prec, bool sgnd) {
  if (prec > 8) v >>= prec - 8;
  uint32_t offset = sgnd ? 1u << (prec - 1) : 0;
  return static_cast<uint8_t>(offset + static_cast<uint32_t>(v));
}

}  // namespace

TEST(Jpx, MatchesOpjDecompressAndReportsAlpha) {
  if (!testsupport::haveTool("opj_decompress")) GTEST_SKIP() << "opj_decompress missing";
  struct Case {
    const char* name;
    int count, alpha;
  } cases[] = {{"jpx_rgb.jp2", 3, -1},   {"jpx_rgb.j2k", 3, -1},    {"jpx_rgba.jp2", 3, 3},
               {"jpx_graya.jp2", 1, 1},  {"jpx_gray16.j2k", 1, -1}, {"jpx_signed.j2k", 1, -1}};
  for (const Case& c : cases) {
    Jpx j(fixture(c.name));
    EXPECT_EQ(j.f.componentCount, c.count) << c.name;
    EXPECT_EQ(j.f.alphaComponent, c.alpha) << c.name;
    ASSERT_NE(j.f.image, nullptr) << c.name;
    bool ok;
    auto planes = opjPlanes(c.name, j.f.image, &ok);
    ASSERT_TRUE(ok) << c.name;
    const opj_image_comp_t& c0 = j.f.image->comps[0];
    size_t pixels = static_cast<size_t>(c0.w) * c0.h;
    Bytes want;
    for (size_t p = 0; p < pixels; ++p)
      for (int k = 0; k < c.count; ++k) want.push_back(to8(planes[k][p], static_cast<int>(c0.prec), c0.sgnd));
    Bytes got = drain(&j.f, 7 * c.count);
    EXPECT_EQ(got, want) << c.name;
    if (c.alpha >= 0) {
      Bytes alpha(pixels), wantAlpha;
      for (size_t p = 0; p < pixels; ++p) wantAlpha.push_back(to8(planes[c.alpha][p], static_cast<int>(c0.prec), c0.sgnd));
      EXPECT_EQ(readJpxAlpha(&j.f, alpha.data(), static_cast<int32_t>(pixels)), static_cast<int32_t>(pixels));
      EXPECT_EQ(alpha, wantAlpha) << c.name;
    } else {
      uint8_t b[4];
      EXPECT_EQ(readJpxAlpha(&j.f, b, 4), 0);
    }
  }
  // The 16-bit and signed cases really are what they claim.
  Jpx g16(fixture("jpx_gray16.j2k")), s8(fixture("jpx_signed.j2k"));
  EXPECT_EQ(g16.f.precision, 16);
  EXPECT_EQ(s8.f.signedOffset, 128);
}

TEST(Jpx, WholePixelsPerReadAndAlphaApart) {
  Jpx j(fixture("jpx_rgba.jp2"));
  uint8_t buf[8];
  EXPECT_EQ(j.f.read(buf, 7), 6);  // two pixels
  EXPECT_EQ(j.f.pixelIndex, 2);
  EXPECT_EQ(readJpxAlpha(&j.f, buf, 2), 2);
  EXPECT_EQ(j.f.alphaPixelIndex, 2);
  EXPECT_EQ(j.f.read(buf, 2), 0);

  // A subsampled image: reads stop at the last pixel of component 0 and never
  // read past the smaller planes.
  Jpx sub(fixture("jpx_subsampled.j2k"));
  ASSERT_EQ(sub.f.componentCount, 3);
  Bytes all = drain(&sub.f, 999);
  EXPECT_EQ(all.size(), 24u * 16u * 3u);
  for (size_t p = 0; p < 24 * 16; ++p) ASSERT_EQ(all[p * 3], static_cast<uint8_t>((p % 24) * 10 + p / 24)) << p;
}

TEST(Jpx, DamagedAndHostileData) {
  Bytes jp2 = fixture("jpx_rgb.jp2");
  Bytes j2k = fixture("jpx_rgb.j2k");
  const size_t full = 43 * 29 * 3;
  for (const Bytes* src : {&jp2, &j2k}) {
    for (size_t cut = 0; cut < src->size(); cut += 151) {
      Jpx j(Bytes(src->begin(), src->begin() + static_cast<long>(cut)));
      EXPECT_LE(drain(&j.f).size(), full) << cut;
    }
  }
  std::mt19937 rng(9);
  for (int round = 0; round < 30; ++round) {
    Bytes bad = round % 2 ? jp2 : j2k;
    for (int i = 0; i < 4; ++i) bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    Jpx j(bad);
    Bytes got = drain(&j.f);
    EXPECT_LE(got.size(), full);
    if (j.f.componentCount < 1) {
      EXPECT_EQ(got.size(), 0u);
    }
  }
  // A codestream header that declares a huge image is refused before the
  // decoder allocates its planes.
  Bytes huge = j2k;
  ASSERT_EQ(huge[2], 0xFF);
  ASSERT_EQ(huge[3], 0x51);  // SIZ right after SOC: Lsiz, Rsiz, Xsiz, Ysiz
  // Image and tile 20000 x 20000 (Xsiz, Ysiz, then XTsiz, YTsiz after the
  // two offsets): 1.2e9 samples in four-byte planes.
  for (int at : {8, 12, 24, 28}) {
    huge[at] = 0x00;
    huge[at + 1] = 0x00;
    huge[at + 2] = 0x4E;
    huge[at + 3] = 0x20;
  }
  Jpx h(huge);
  EXPECT_EQ(h.f.componentCount, 0);  // refused, not a decoder error after allocating
  uint8_t buf[9];
  EXPECT_EQ(h.f.read(buf, 9), 0);
  EXPECT_EQ(readJpxAlpha(&h.f, buf, 9), 0);
  Jpx empty(Bytes{});
  EXPECT_EQ(empty.f.read(buf, 9), 0);
}

// A codestream declaring 49,154 tiles in about 150 bytes (each tile needs a
// 14-byte tile-part header at least) is refused before the decoder builds a
// tile of any kind, bare or in a JP2 file; 576 small tiles that are all there
// decode as opj_decompress decodes them.
TEST(Jpx, TileCountsTheDataCannotHoldAreRefused) {
  for (const char* name : {"hollow.j2k", "hollow.jp2"}) {
    Jpx j(fixtureBytes(std::string("perf/") + name));
    EXPECT_EQ(j.f.componentCount, -1) << name;
    EXPECT_EQ(j.f.image, nullptr) << name;
    uint8_t buf[16];
    EXPECT_EQ(j.f.read(buf, 16), 0) << name;
  }
  Jpx many(fixtureBytes("perf/many_tiles.j2k"));
  ASSERT_EQ(many.f.componentCount, 1);
  ASSERT_NE(many.f.image, nullptr);
  EXPECT_EQ(many.f.image->comps[0].w, 96u);
  EXPECT_EQ(many.f.image->comps[0].h, 96u);
  if (!testsupport::haveTool("opj_decompress")) return;
  bool ok;
  Bytes pgm = commandOutput("opj_decompress -i " + testsupport::fixturePath("perf/many_tiles.j2k") + " -o " +
                                testsupport::scratchDir() + "/many_tiles.pgm >/dev/null && cat " +
                                testsupport::scratchDir() + "/many_tiles.pgm",
                            &ok);
  PnmImage ref;
  ASSERT_TRUE(ok && readPnm(pgm, ref));
  Bytes got(static_cast<size_t>(96 * 96));
  ASSERT_EQ(many.f.read(got.data(), static_cast<int32_t>(got.size())), 96 * 96);
  EXPECT_TRUE(got == ref.pixels);
}
