// Blend functions against a double-precision implementation of the PDF
// compositing and blend-mode formulas, plus the documented integer
// deviations checked on their own.
#include "raster/blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "blend_reference.h"

using namespace vex;

using blendref::reference;

namespace {

uint32_t word(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

}  // namespace

// Levels compare against the reference rounded to the nearest level. The
// integer forms the blend modes are defined by stay within 2 levels, except
// SoftLight (its square root and cubic truncate), which reaches 3 on a few
// pairs. The non-separable modes are held to 2 with their results brought
// back into range toward the luminosity (ClipColor) included.
TEST(Blend, EveryModeAgainstDoubleReference) {
  std::mt19937 rng(1234);
  for (int mode = 0; mode < kBlendModeCount; ++mode) {
    const double tolerance = mode == 10 ? 3 : 2;
    int checked = 0, beyondTwo = 0;
    double sum = 0;
    for (int n = 0; n < 100000; ++n) {
      uint8_t s[4], b[4], d[4];
      uint32_t r1 = rng(), r2 = rng();
      std::memcpy(s, &r1, 4);
      std::memcpy(b, &r2, 4);
      if (b[3] == 0) b[3] = 1;  // the pixel functions need a backdrop alpha
      double ref[4];
      if (!reference(mode, s, b, ref)) continue;
      std::memcpy(d, b, 4);
      pixelBlendTable[mode](d, s, d);
      for (int i = 0; i < 4; ++i) {
        double e = std::fabs(d[i] - std::nearbyint(ref[i]));
        sum += e;
        if (e > 2) ++beyondTwo;
        ASSERT_LE(e, tolerance) << "mode " << mode << " channel " << i << std::hex << " src " << word(s) << " backdrop "
                                << word(b) << " got " << word(d);
      }
      ++checked;
    }
    // Only the pairs with a documented deviation are left out.
    EXPECT_GT(checked, 99000) << "mode " << mode;
    EXPECT_LT(sum / (checked * 4.0), 0.6) << "mode " << mode;
    EXPECT_LT(beyondTwo, checked / 1000) << "mode " << mode;
  }
}

TEST(Blend, RowVariantsFollowThePixelFunction) {
  std::mt19937 rng(77);
  for (int mode = 0; mode < kBlendModeCount; ++mode) {
    uint8_t src[4 * 64], bd[4 * 64], rowOut[4 * 64], colOut[4 * 64];
    for (int i = 0; i < 4 * 64; ++i) {
      src[i] = static_cast<uint8_t>(rng());
      bd[i] = static_cast<uint8_t>(rng());
    }
    for (int i = 0; i < 64; i += 5) bd[4 * i + 3] = 0;   // transparent backdrop
    for (int i = 2; i < 64; i += 7) src[4 * i + 3] = 0;  // transparent source
    for (int i = 17; i < 33; ++i) bd[4 * i + 3] = 255;    // opaque runs (four pixels a step)
    for (int i = 40; i < 47; ++i) bd[4 * i + 3] = 77;     // one backdrop alpha repeated
    std::memcpy(rowOut, bd, sizeof bd);
    rowBlendTable[mode](rowOut, src, rowOut, 64);
    std::memcpy(colOut, bd, sizeof bd);
    rowColorBlendTable[mode](colOut, src + 4, colOut, 64);
    for (int i = 0; i < 64; ++i) {
      uint8_t e[4];
      // Row: transparent backdrop takes the source, transparent source leaves it.
      if (bd[4 * i + 3] == 0)
        std::memcpy(e, src + 4 * i, 4);
      else if (src[4 * i + 3] == 0)
        std::memcpy(e, bd + 4 * i, 4);
      else {
        std::memcpy(e, bd + 4 * i, 4);
        pixelBlendTable[mode](e, src + 4 * i, e);
      }
      EXPECT_EQ(word(e), word(rowOut + 4 * i)) << "mode " << mode << " pixel " << i;
      // One colour: transparent backdrop takes the colour, else the formula.
      if (bd[4 * i + 3] == 0)
        std::memcpy(e, src + 4, 4);
      else {
        std::memcpy(e, bd + 4 * i, 4);
        pixelBlendTable[mode](e, src + 4, e);
      }
      EXPECT_EQ(word(e), word(colOut + 4 * i)) << "mode " << mode << " pixel " << i;
    }
    // Colours of every kind of alpha, into the backdrop and into another row.
    for (uint8_t alpha : {0, 1, 128, 230, 255}) {
      uint8_t colour[4] = {src[0], src[1], src[2], alpha};
      std::memcpy(colOut, bd, sizeof bd);
      rowColorBlendTable[mode](colOut, colour, colOut, 64);
      rowColorBlendTable[mode](rowOut, colour, bd, 61);
      for (int i = 0; i < 64; ++i) {
        uint8_t e[4];
        std::memcpy(e, bd[4 * i + 3] == 0 ? colour : bd + 4 * i, 4);
        if (bd[4 * i + 3] != 0) pixelBlendTable[mode](e, colour, e);
        EXPECT_EQ(word(e), word(colOut + 4 * i)) << "mode " << mode << " alpha " << int(alpha) << " pixel " << i;
        if (i < 61) {
          EXPECT_EQ(word(e), word(rowOut + 4 * i)) << "mode " << mode << " alpha " << int(alpha);
        }
      }
    }
  }
}

namespace {
uint32_t blendWords(int mode, uint32_t src, uint32_t backdrop) {
  uint8_t s[4], d[4];
  std::memcpy(s, &src, 4);
  std::memcpy(d, &backdrop, 4);
  pixelBlendTable[mode](d, s, d);
  return word(d);
}
}  // namespace

TEST(Blend, DocumentedResults) {
  struct Case {
    int mode;
    uint32_t src, backdrop, expect;
  } cases[] = {
      {1, 0xFF123456, 0x80ABCDEF, 0xFF123456},  // opaque Normal source wins exactly
      {0, 0xFF123456, 0xFFABCDEF, 0xFF123456},
      {1, 0x80FFFFFF, 0xFF000000, 0xFF7F7F7F},  // half white over black: 127
      {1, 0x01FFFFFF, 0x01000000, 0x027F7F7F},  // alpha 1 over 1: alpha 2, weight 128
      // Multiply of two opaque whites: B is 254, composite (256*255 + 65280*254) >> 16.
      {2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFEFEFE},
      {2, 0xFF000000, 0xFFFFFFFF, 0xFF000000},
      {3, 0xFFFFFFFF, 0xFF102030, 0xFFFFFFFF},  // Screen with white
      // ColorDodge: Cs 255 gives 255 even over Cb 0; ColorBurn: Cs 0 gives 0 over Cb 255.
      {7, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF},
      {8, 0xFF000000, 0xFFFFFFFF, 0xFF000000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expect, blendWords(c.mode, c.src, c.backdrop))
        << "mode " << c.mode << std::hex << " src " << c.src << " backdrop " << c.backdrop;
}

TEST(Blend, Isqrt255) {
  EXPECT_EQ(0, isqrt255(0));
  EXPECT_EQ(254, isqrt255(65024));
  for (uint32_t v = 65025; v < 70000; ++v) ASSERT_EQ(255, isqrt255(v));
  EXPECT_EQ(255, isqrt255(0xFFFFFFFFu));
  for (uint32_t v = 0; v <= 0xFE00; ++v) {
    uint32_t r = static_cast<uint32_t>(isqrt255(v));
    ASSERT_TRUE(r * r <= v && (r + 1) * (r + 1) > v) << v;
  }
}

TEST(Blend, OpaqueSeparableGrid) {
  // Through the composite with both alphas 255, a channel is
  // (256 * Cs + 65280 * B) >> 16; a B outside 0..255 would leave the byte range.
  for (int mode = 2; mode <= 12; ++mode)
    for (int cs = 0; cs < 256; ++cs)
      for (int cb = 0; cb < 256; cb += 3) {
        uint32_t s = 0xFF000000u | cs, b = 0xFF000000u | cb;
        uint32_t r = blendWords(mode, s, b) & 0xFF;
        double ref[4];
        uint8_t sb[4], bb[4];
        std::memcpy(sb, &s, 4);
        std::memcpy(bb, &b, 4);
        if (!reference(mode, sb, bb, ref)) continue;
        ASSERT_LE(std::fabs(r - std::nearbyint(ref[0])), mode == 10 ? 3.0 : 2.0)
            << "mode " << mode << " cs " << cs << " cb " << cb;
      }
}

TEST(Blend, HueOfGraySourceKeepsBackdropLuminosity) {
  // Gray source: saturation 0, every channel becomes Lum(Cb) before compositing.
  uint32_t backdrop = 0xFF2080C0;  // r 0x20, g 0x80, b 0xC0
  int lum = (307 * 0x20 + 604 * 0x80 + 113 * 0xC0 + 512) >> 10;
  uint32_t out = blendWords(13, 0xFF777777, backdrop);
  for (int i = 0; i < 3; ++i) {
    int c = (out >> (8 * i)) & 0xFF;
    int src = 0x77;
    EXPECT_EQ((256 * src + 65280 * lum) >> 16, c);
  }
}

TEST(Blend, SetBlendModeRejectsUnknownNumbers) {
  BlendState st;
  setBlendMode(st, 99);
  EXPECT_EQ(0, st.mode);
  EXPECT_EQ(pixelBlendTable[0], st.pixel);
  setBlendMode(st, 16);
  EXPECT_EQ(16, st.mode);
  EXPECT_EQ(rowColorBlendTable[16], st.rowColor);
}

// Rows of runs with one pair of alphas (as a group composited over a page
// gives them): the row function keeps each pair's weight along the run and
// copies opaque source pixels, and still gives the pixel function's bytes,
// into the backdrop and into another row.
TEST(Blend, RowRunsOfOneAlphaPairFollowThePixelFunction) {
  std::mt19937 rng(5);
  const uint8_t alphas[][2] = {{255, 255}, {255, 90}, {128, 255}, {128, 255}, {7, 200}, {200, 7},
                               {1, 1},     {0, 255},  {255, 0},   {64, 0},    {90, 90}};
  for (int mode = 0; mode < kBlendModeCount; ++mode) {
    uint8_t src[4 * 88], bd[4 * 88], other[4 * 88], out[4 * 88];
    for (int i = 0; i < 88; ++i) {
      const auto& pair = alphas[i / 8];
      for (int k = 0; k < 3; ++k) {
        src[4 * i + k] = static_cast<uint8_t>(rng());
        bd[4 * i + k] = static_cast<uint8_t>(rng());
        other[4 * i + k] = static_cast<uint8_t>(rng());
      }
      src[4 * i + 3] = pair[0];
      bd[4 * i + 3] = pair[1];
      other[4 * i + 3] = static_cast<uint8_t>(rng());
    }
    for (bool intoBackdrop : {true, false}) {
      std::memcpy(out, intoBackdrop ? bd : other, sizeof out);
      rowBlendTable[mode](out, src, intoBackdrop ? out : bd, 88);
      for (int i = 0; i < 88; ++i) {
        uint8_t e[4];
        if (bd[4 * i + 3] == 0) {
          std::memcpy(e, src + 4 * i, 4);
        } else if (src[4 * i + 3] == 0) {
          std::memcpy(e, (intoBackdrop ? bd : other) + 4 * i, 4);
        } else {
          pixelBlendTable[mode](e, src + 4 * i, bd + 4 * i);
        }
        ASSERT_EQ(word(e), word(out + 4 * i)) << "mode " << mode << " pixel " << i << " into backdrop " << intoBackdrop;
      }
    }
  }
}
