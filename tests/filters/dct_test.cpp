// DCT decoding: JPEGs made by cjpeg and ImageMagick against djpeg's output,
// ColorTransform, read boundaries, and damaged or hostile data.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "filter_test_util.h"
#include "filters/dct_filter.h"
#include "test_support.h"

using namespace vex;

using namespace filtertest;

namespace {

struct Dct {
  DctFilter f;
  int32_t started;
  Dct(const Bytes& jpeg, int colorTransform = -1) : f(memCopy(jpeg), static_cast<int32_t>(jpeg.size()), 0) {
    started = f.start(colorTransform);
  }
};

Bytes fixture(const std::string& name) {
  Bytes b;
  EXPECT_TRUE(testsupport::readFile(testsupport::fixturePath("filters/" + name), b)) << name;
  return b;
}

bool djpeg(const std::string& name, PnmImage& out) {
  bool ok;
  Bytes pnm = commandOutput("djpeg -pnm " + testsupport::fixturePath("filters/" + name), &ok);
  return ok && readPnm(pnm, out);
}

}  // namespace

TEST(Dct, MatchesDjpeg) {
  if (!testsupport::haveTool("djpeg")) GTEST_SKIP() << "djpeg missing";
  for (const char* name : {"dct_baseline.jpg", "dct_progressive.jpg", "dct_gray.jpg", "dct_restart.jpg",
                           "dct_line.jpg", "dct_cmyk.jpg", "dct_2x2.jpg"}) {
    PnmImage ref;
    ASSERT_TRUE(djpeg(name, ref)) << name;
    Dct d(fixture(name));
    ASSERT_NE(d.started, 0) << name;
    EXPECT_EQ(d.f.width, ref.width);
    EXPECT_EQ(d.f.height, ref.height);
    Bytes got = drain(&d.f, 4096);
    if (d.f.bytesPerPixel == 4) {
      // djpeg writes CMYK images as RGB: each of C, M, Y times K / 255.
      ASSERT_EQ(got.size(), static_cast<size_t>(ref.width) * ref.height * 4) << name;
      Bytes rgb;
      for (size_t i = 0; i < got.size(); i += 4)
        for (int c = 0; c < 3; ++c)
          rgb.push_back(static_cast<uint8_t>(static_cast<double>(got[i + c]) * got[i + 3] / 255.0 + 0.5));
      got = rgb;
    } else {
      EXPECT_EQ(d.f.bytesPerPixel, ref.channels) << name;
    }
    EXPECT_TRUE(got == ref.pixels) << name << ": " << got.size() << " bytes against " << ref.pixels.size();
  }
}

// Restarting with the decoder's own scaling gives djpeg's output at that
// scale (size rounded up), before the first read only.
TEST(Dct, ScaledRestartMatchesDjpegScale) {
  if (!testsupport::haveTool("djpeg")) GTEST_SKIP() << "djpeg missing";
  for (const char* name : {"dct_baseline.jpg", "dct_progressive.jpg", "dct_gray.jpg", "dct_restart.jpg",
                           "dct_line.jpg", "dct_cmyk.jpg", "dct_2x2.jpg"}) {
    for (int denom : {2, 4, 8}) {
      bool ok;
      PnmImage ref;
      Bytes pnm = commandOutput("djpeg -pnm -scale 1/" + std::to_string(denom) + " " +
                                    testsupport::fixturePath(std::string("filters/") + name),
                                &ok);
      ASSERT_TRUE(ok && readPnm(pnm, ref)) << name;
      Dct d(fixture(name));
      ASSERT_NE(d.started, 0) << name;
      const int32_t fullWidth = d.f.width, fullHeight = d.f.height;
      ASSERT_NE(d.f.restartScaled(denom), 0) << name << " 1/" << denom;
      EXPECT_EQ(d.f.width, (fullWidth + denom - 1) / denom) << name;
      EXPECT_EQ(d.f.height, (fullHeight + denom - 1) / denom) << name;
      ASSERT_EQ(d.f.width, ref.width) << name;
      ASSERT_EQ(d.f.height, ref.height) << name;
      Bytes got = drain(&d.f, 1000);
      ASSERT_EQ(got.size(), static_cast<size_t>(ref.width) * ref.height * d.f.bytesPerPixel) << name;
      if (d.f.bytesPerPixel == 4) continue;  // djpeg shows CMYK as RGB; the size is what is checked
      EXPECT_TRUE(got == ref.pixels) << name << " 1/" << denom;
    }
  }
  // Not after rows were read, and only at 1/2, 1/4 or 1/8.
  Dct d(fixture("dct_baseline.jpg"));
  EXPECT_EQ(d.f.restartScaled(3), 0);
  uint8_t b[4];
  ASSERT_EQ(d.f.read(b, 4), 4);
  const int32_t w = d.f.width;
  EXPECT_EQ(d.f.restartScaled(2), 0);
  EXPECT_EQ(d.f.width, w);
}

TEST(Dct, ColorTransformZeroGivesTheCodedSamples) {
  if (!testsupport::haveTool("djpeg")) GTEST_SKIP() << "djpeg missing";
  PnmImage ref;
  ASSERT_TRUE(djpeg("dct_baseline.jpg", ref));
  Dct absent(fixture("dct_baseline.jpg"), -1), one(fixture("dct_baseline.jpg"), 1);
  Dct zero(fixture("dct_baseline.jpg"), 0);
  Bytes rgb = drain(&absent.f), rgb1 = drain(&one.f), ycc = drain(&zero.f);
  EXPECT_EQ(rgb, ref.pixels);
  EXPECT_EQ(rgb1, ref.pixels);
  ASSERT_EQ(ycc.size(), rgb.size());
  EXPECT_NE(ycc, rgb);
  // The unconverted samples are YCbCr: converting them gives djpeg's RGB
  // within rounding.
  int worst = 0;
  for (size_t i = 0; i < ycc.size(); i += 3) {
    double y = ycc[i], cb = ycc[i + 1] - 128.0, cr = ycc[i + 2] - 128.0;
    double v[3] = {y + 1.402 * cr, y - 0.344136 * cb - 0.714136 * cr, y + 1.772 * cb};
    for (int c = 0; c < 3; ++c) {
      int e = static_cast<int>(std::lround(std::fmin(255, std::fmax(0, v[c])))) - ref.pixels[i + c];
      worst = std::max(worst, std::abs(e));
    }
  }
  EXPECT_LE(worst, 1);
}

TEST(Dct, ReadsCrossRowsAndStopAfterTheLast) {
  Dct two(fixture("dct_2x2.jpg"));
  ASSERT_EQ(two.f.width, 2);
  uint8_t buf[16];
  EXPECT_EQ(two.f.read(buf, 10), 10);  // row 0 and 4 bytes of row 1
  EXPECT_EQ(two.f.read(buf, 10), 2);
  EXPECT_EQ(two.f.read(buf, 10), 0);
  Dct one(fixture("dct_2x1.jpg"));
  EXPECT_EQ(one.f.read(buf, 10), 6);
  EXPECT_EQ(one.f.read(buf, 10), 0);
}

TEST(Dct, DamagedDataGivesShortReadsOnly) {
  Bytes jpeg = fixture("dct_baseline.jpg");
  Bytes progressive = fixture("dct_progressive.jpg");
  const size_t full = 97 * 61 * 3;
  // Cut anywhere: never more than the image, nothing at all when the
  // header is incomplete.
  for (const Bytes* src : {&jpeg, &progressive}) {
    for (size_t cut = 0; cut < src->size(); cut += 97) {
      Dct d(Bytes(src->begin(), src->begin() + static_cast<long>(cut)));
      Bytes got = drain(&d.f, 1000);
      EXPECT_LE(got.size(), full) << cut;
      if (cut < 150) {
        EXPECT_EQ(got.size(), 0u) << cut;
      }
    }
  }
  // Garbage, and garbage after a valid start: fatal errors unwind and leave
  // width and height 0.
  std::mt19937 rng(3);
  for (int round = 0; round < 40; ++round) {
    Bytes junk = round % 2 ? Bytes(jpeg.begin(), jpeg.begin() + 20 + round * 11) : Bytes();
    for (int i = 0; i < 300; ++i) junk.push_back(static_cast<uint8_t>(rng()));
    if (round % 4 == 0) junk = Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9};
    Dct d(junk);
    Bytes got = drain(&d.f, 1000, 1u << 24);
    if (d.started == 0) {
      EXPECT_EQ(d.f.width, 0);
      EXPECT_EQ(got.size(), 0u);
    }
  }
  // Flipped bytes inside the scan data.
  for (int round = 0; round < 30; ++round) {
    Bytes bad = progressive;
    for (int i = 0; i < 5; ++i) bad[200 + rng() % (bad.size() - 200)] ^= static_cast<uint8_t>(1 + rng() % 255);
    Dct d(bad);
    EXPECT_LE(drain(&d.f, 1000).size(), full);
  }
}

TEST(Dct, HugeDeclaredSizesAreRefusedCheaply) {
  // A progressive image keeps all its coefficients: 60000 x 60000 pixels in
  // a few hundred bytes must not make the decoder allocate gigabytes.
  Bytes p = fixture("dct_progressive.jpg");
  for (size_t i = 0; i + 8 < p.size(); ++i) {
    if (p[i] == 0xFF && (p[i + 1] == 0xC2 || p[i + 1] == 0xC0)) {
      p[i + 5] = 0xEA;  // height 60000
      p[i + 6] = 0x60;
      p[i + 7] = 0xEA;  // width 60000
      p[i + 8] = 0x60;
      break;
    }
  }
  Dct d(p);
  EXPECT_EQ(d.started, 0);
  EXPECT_EQ(d.f.width, 0);
  uint8_t buf[64];
  EXPECT_EQ(d.f.read(buf, 64), 0);
}

TEST(Dct, EndlessScanListsAreRefused) {
  // A progressive image whose last scan is repeated past the scan limit:
  // libjpeg only warns about such scans, so without a limit a small file
  // could make the decoder work through any number of whole-image passes.
  Bytes p = fixture("dct_progressive.jpg");
  size_t lastSos = 0;
  for (size_t i = 0; i + 1 < p.size(); ++i)
    if (p[i] == 0xFF && p[i + 1] == 0xDA) lastSos = i;
  ASSERT_GT(lastSos, 0u);
  ASSERT_EQ(p[p.size() - 2], 0xFF);
  ASSERT_EQ(p[p.size() - 1], 0xD9);
  Bytes scan(p.begin() + static_cast<long>(lastSos), p.end() - 2);
  auto withScans = [&](int copies) {
    Bytes out(p.begin(), p.end() - 2);
    for (int i = 0; i < copies; ++i) out.insert(out.end(), scan.begin(), scan.end());
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
  };
  Dct few(withScans(20));
  EXPECT_NE(few.started, 0);
  Dct many(withScans(DctFilter::kMaxScans + 50));
  EXPECT_EQ(many.started, 0);
  EXPECT_EQ(many.f.width, 0);
}

// Data far too short for the size it declares (7300 x 7600 pixels in 4 coded
// bytes) is marked hollow; no complete image is.
TEST(Dct, HollowDataIsRecognised) {
  Dct hollow(fixtureBytes("perf/hollow.jpg"));
  ASSERT_NE(hollow.started, 0);
  EXPECT_EQ(hollow.f.width, 7300);
  EXPECT_EQ(hollow.f.height, 7600);
  EXPECT_TRUE(hollow.f.hollow());
  for (const char* name : {"dct_baseline.jpg", "dct_progressive.jpg", "dct_gray.jpg", "dct_restart.jpg",
                           "dct_line.jpg", "dct_cmyk.jpg", "dct_2x2.jpg", "dct_2x1.jpg"}) {
    Dct d(fixture(name));
    ASSERT_NE(d.started, 0) << name;
    EXPECT_FALSE(d.f.hollow()) << name;
  }
}

// Once the coded data has run out, a single-scan image stops decoding and
// repeats its last (uniform) row; the rows are still djpeg's, for the hollow
// image at 1/8 and for real images cut short at full size.
TEST(Dct, RowsAfterTheDataEndsRepeatAsDjpegDecodesThem) {
  if (!testsupport::haveTool("djpeg")) GTEST_SKIP() << "djpeg missing";
  struct Case {
    std::string name;
    Bytes data;
    int denom;
    bool repeats;
  };
  std::vector<Case> cases;
  cases.push_back({"hollow.jpg", fixtureBytes("perf/hollow.jpg"), 8, true});
  cases.push_back({"cut_rgb.jpg", fixtureBytes("perf/cut_rgb.jpg"), 1, true});
  cases.push_back({"cut_gray.jpg", fixtureBytes("perf/cut_gray.jpg"), 1, true});
  cases.push_back({"cut_gray.jpg", fixtureBytes("perf/cut_gray.jpg"), 2, true});
  // Later scans of a progressive image still add to the rows: never repeated.
  Bytes progressive = fixture("dct_progressive.jpg");
  progressive.resize(progressive.size() / 2);
  cases.push_back({"dct_progressive.jpg", progressive, 1, false});
  for (const Case& c : cases) {
    const std::string path = testsupport::scratchDir() + "/cut_" + std::to_string(c.denom) + c.name;
    ASSERT_TRUE(testsupport::writeFile(path, c.data.data(), c.data.size()));
    bool ok;
    PnmImage ref;
    Bytes pnm = commandOutput("djpeg -pnm -scale 1/" + std::to_string(c.denom) + " " + path + " 2>/dev/null", &ok);
    ASSERT_TRUE(readPnm(pnm, ref)) << c.name;
    Dct d(c.data);
    ASSERT_NE(d.started, 0) << c.name;
    if (c.denom > 1) ASSERT_NE(d.f.restartScaled(c.denom), 0) << c.name;
    ASSERT_EQ(d.f.width, ref.width) << c.name;
    ASSERT_EQ(d.f.height, ref.height) << c.name;
    Bytes got = drain(&d.f, 1000);
    EXPECT_TRUE(got == ref.pixels) << c.name;
    EXPECT_EQ(d.f.repeatingRows(), c.repeats) << c.name;
  }
}
