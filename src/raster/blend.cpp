// The blend functions: one template per variant, instantiated per mode.
//
// All arithmetic is 32-bit integer on bytes. Result alpha of every mode:
// ar = as + ab - ((as * (ab + 1)) >> 8). Normal mixes with w = as * 256 / ar;
// the other modes apply (1 - as/ar) * Cb + (as/ar) * ((1 - ab) * Cs + ab * B)
// with as/ar taken as k/256 and ab as ab/256, in 1/65536 steps.
#include "raster/blend.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vex {

namespace {

inline uint32_t resultAlpha(uint32_t as, uint32_t ab) { return as + ab - ((as * (ab + 1)) >> 8); }

inline int32_t clampByte(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// ---- separable modes: B(Cb, Cs) per channel --------------------------------

struct Multiply {
  static int32_t b(int32_t cb, int32_t cs) { return (cs * cb + 128) >> 8; }
};
struct Screen {
  static int32_t b(int32_t cb, int32_t cs) { return cs + cb - ((cs * (cb + 1)) >> 8); }
};
struct HardLight {
  static int32_t b(int32_t cb, int32_t cs) {
    if (cs >= 128) {
      int32_t t = 2 * cs - 255;
      return cb + t - ((t * (cb + 1)) >> 8);
    }
    return (2 * cs * cb) / 255;
  }
};
struct Overlay {
  static int32_t b(int32_t cb, int32_t cs) { return HardLight::b(cs, cb); }
};
struct Darken {
  static int32_t b(int32_t cb, int32_t cs) { return cs < cb ? cs : cb; }
};
struct Lighten {
  static int32_t b(int32_t cb, int32_t cs) { return cs > cb ? cs : cb; }
};
struct ColorDodge {
  static int32_t b(int32_t cb, int32_t cs) {
    if (cs == 255) return 255;
    int32_t v = (cb * 256) / (255 - cs);
    return v > 255 ? 255 : v;
  }
};
struct ColorBurn {
  static int32_t b(int32_t cb, int32_t cs) {
    if (cs == 0) return 0;
    int32_t t = (256 * (255 - cb)) / cs;
    return t < 255 ? 255 - t : 0;
  }
};
struct SoftLight {
  static int32_t b(int32_t cb, int32_t cs) {
    if (cs < 128) return cb - (((256 - cb) * (256 - 2 * cs) * cb) >> 16);
    int32_t d;
    if (cb >= 64)
      d = isqrt255(static_cast<uint32_t>(cb * 255));
    else
      d = (((16 * cb - 3060) * cb + 260100) * cb) >> 16;
    return cb + (((d - cb) * (2 * cs - 255)) >> 8);
  }
};
struct Difference {
  static int32_t b(int32_t cb, int32_t cs) { return cs > cb ? cs - cb : cb - cs; }
};
struct Exclusion {
  static int32_t b(int32_t cb, int32_t cs) { return cs + cb - (cs * cb) / 128; }
};

template <class M>
struct Separable {
  static void blend(const uint8_t* s, const uint8_t* bd, int32_t out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = M::b(bd[i], s[i]);
  }
};

// ---- non-separable modes ----------------------------------------------------
//
// Worked on channels times 64: bringing a colour back into range scales its
// distance from the luminosity, which would scale the rounding of byte-sized
// channels with it (up to 9 levels off where the colour lies near gray).

constexpr int32_t kNsShift = 6;
constexpr int32_t kNsTop = 255 << kNsShift;

// Luminosity with the weights 0.3, 0.59 and 0.11 (307, 604 and 113 of 1024).
inline int32_t lum(const int32_t c[3]) { return (307 * c[2] + 604 * c[1] + 113 * c[0]) >> 10; }

inline int32_t sat(const int32_t c[3]) {
  int32_t mx = c[0], mn = c[0];
  for (int i = 1; i < 3; ++i) {
    if (c[i] > mx) mx = c[i];
    if (c[i] < mn) mn = c[i];
  }
  return mx - mn;
}

// Largest channel becomes s, smallest 0, the middle one scaled; ties settled
// by a fixed order of tests.
void setSat(int32_t c[3], int32_t s) {
  int iMax, iMid, iMin;
  if (c[2] < c[0]) {
    if (c[1] >= c[0]) {
      iMax = 1;
      iMid = 0;
      iMin = 2;
    } else if (c[2] < c[1]) {
      iMax = 0;
      iMid = 1;
      iMin = 2;
    } else {
      iMax = 0;
      iMid = 2;
      iMin = 1;
    }
  } else if (c[1] < c[2]) {
    if (c[0] < c[1]) {
      iMax = 2;
      iMid = 1;
      iMin = 0;
    } else {
      iMax = 2;
      iMid = 0;
      iMin = 1;
    }
  } else if (c[1] != c[0]) {
    iMax = 1;
    iMid = 2;
    iMin = 0;
  } else {
    c[0] = c[1] = c[2] = 0;
    return;
  }
  int32_t mid = ((c[iMid] - c[iMin]) * s) / (c[iMax] - c[iMin]);
  c[iMax] = s;
  c[iMid] = mid;
  c[iMin] = 0;
}

// (c - l) * num / den rounded to nearest (den > 0), added back to l.
inline int32_t towardLum(int32_t c, int32_t l, int32_t num, int32_t den) {
  const int32_t t = (c - l) * num;
  return l + (t >= 0 ? (t + den / 2) / den : -((-t + den / 2) / den));
}

// A colour whose channels left the range is drawn toward its own luminosity l
// along the line through it and the gray of l, just far enough that every
// channel is back in range: hue and luminosity stay what the mode made them.
// Clamping each channel on its own would move both (orange over dark gray
// would turn red-brown, over white it would turn yellow instead of white).
void clipColor(int32_t c[3]) {
  const int32_t l = lum(c);
  int32_t mn = c[0], mx = c[0];
  for (int i = 1; i < 3; ++i) {
    if (c[i] < mn) mn = c[i];
    if (c[i] > mx) mx = c[i];
  }
  // l lies between the smallest and the largest channel, so each divisor
  // below is positive where it is used.
  if (mn < 0 && l > mn)
    for (int i = 0; i < 3; ++i) c[i] = towardLum(c[i], l, l, l - mn);
  if (mx > kNsTop && mx > l)
    for (int i = 0; i < 3; ++i) c[i] = towardLum(c[i], l, kNsTop - l, mx - l);
  for (int i = 0; i < 3; ++i) c[i] = c[i] < 0 ? 0 : (c[i] > kNsTop ? kNsTop : c[i]);
}

// Each channel moves by the same delta; a result out of range is brought
// back toward the new luminosity.
void setLum(int32_t c[3], int32_t l) {
  const int32_t delta = l - lum(c);
  for (int i = 0; i < 3; ++i) c[i] += delta;
  clipColor(c);
}

inline void load(int32_t c[3], const uint8_t* p) {
  c[0] = p[0] << kNsShift;
  c[1] = p[1] << kNsShift;
  c[2] = p[2] << kNsShift;
}

// Back to bytes, rounded (channels are in range after setLum).
inline void store(int32_t c[3]) {
  for (int i = 0; i < 3; ++i) c[i] = (c[i] + (1 << (kNsShift - 1))) >> kNsShift;
}

struct Hue {
  static void blend(const uint8_t* s, const uint8_t* bd, int32_t out[3]) {
    int32_t b[3];
    load(out, s);
    load(b, bd);
    setSat(out, sat(b));
    setLum(out, lum(b));
    store(out);
  }
};
struct Saturation {
  static void blend(const uint8_t* s, const uint8_t* bd, int32_t out[3]) {
    int32_t cs[3];
    load(cs, s);
    load(out, bd);
    int32_t l = lum(out);
    setSat(out, sat(cs));
    setLum(out, l);
    store(out);
  }
};
struct Color {
  static void blend(const uint8_t* s, const uint8_t* bd, int32_t out[3]) {
    int32_t b[3];
    load(out, s);
    load(b, bd);
    setLum(out, lum(b));
    store(out);
  }
};
struct Luminosity {
  static void blend(const uint8_t* s, const uint8_t* bd, int32_t out[3]) {
    int32_t cs[3];
    load(cs, s);
    load(out, bd);
    setLum(out, lum(cs));
    store(out);
  }
};

// ---- the shared per-pixel formulas -------------------------------------------

struct NormalMode {};

template <class M>
inline void compose(uint8_t* dst, const uint8_t* s, const uint8_t* bd) {
  uint32_t as = s[3], ab = bd[3];
  uint32_t ar = resultAlpha(as, ab);
  if (ar == 0) {
    // Both transparent: nothing to mix.
    std::memcpy(dst, bd, 4);
    return;
  }
  uint32_t k = (as * 256) / ar;
  uint32_t e = k * 256;
  uint32_t q = ab * k;
  int32_t b[3];
  M::blend(s, bd, b);
  uint8_t out[4];
  for (int i = 0; i < 3; ++i)
    out[i] = static_cast<uint8_t>(((e - q) * s[i] + (65536 - e) * bd[i] + q * static_cast<uint32_t>(b[i])) >> 16);
  out[3] = static_cast<uint8_t>(ar);
  std::memcpy(dst, out, 4);
}

// Normal mode's mix of source s over backdrop bd at weight w (of 256), with
// the result alpha ar; a zero alpha keeps the backdrop.
inline void normalMix(uint8_t* dst, const uint8_t* s, const uint8_t* bd, uint32_t w, uint32_t ar) {
  if (ar == 0) {
    std::memcpy(dst, bd, 4);
    return;
  }
  uint8_t out[4];
  for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>((bd[i] * (256 - w) + w * s[i]) >> 8);
  out[3] = static_cast<uint8_t>(ar);
  std::memcpy(dst, out, 4);
}

template <>
inline void compose<NormalMode>(uint8_t* dst, const uint8_t* s, const uint8_t* bd) {
  const uint32_t ar = resultAlpha(s[3], bd[3]);
  normalMix(dst, s, bd, ar != 0 ? (s[3] * 256u) / ar : 0, ar);
}

template <class M>
void pixelBlend(uint8_t* dst, const uint8_t* src, const uint8_t* backdrop) {
  compose<M>(dst, src, backdrop);
}

template <class M>
void rowBlend(uint8_t* dst, const uint8_t* src, const uint8_t* backdrop, int32_t count) {
  for (int32_t i = 0; i < count; ++i, dst += 4, src += 4, backdrop += 4) {
    if (backdrop[3] == 0)
      std::memcpy(dst, src, 4);
    else if (src[3] != 0)
      compose<M>(dst, src, backdrop);
  }
}

// Normal mode: an opaque source pixel comes out as it is (the weight is 256),
// and the weight's division is made again only when the pair of alphas
// changes, as it rarely does along a row.
template <>
void rowBlend<NormalMode>(uint8_t* dst, const uint8_t* src, const uint8_t* backdrop, int32_t count) {
  uint32_t pair = 0xFFFFFFFFu, ar = 0, w = 0;
  for (int32_t i = 0; i < count; ++i, dst += 4, src += 4, backdrop += 4) {
    const uint32_t as = src[3], ab = backdrop[3];
    if (ab == 0 || as == 255) {
      std::memcpy(dst, src, 4);
      continue;
    }
    if (as == 0) continue;
    if ((as << 8 | ab) != pair) {
      pair = as << 8 | ab;
      ar = resultAlpha(as, ab);
      w = ar != 0 ? (as * 256) / ar : 0;
    }
    normalMix(dst, src, backdrop, w, ar);
  }
}

template <class M>
void rowColorBlend(uint8_t* dst, const uint8_t* colour, const uint8_t* backdrop, int32_t count) {
  for (int32_t i = 0; i < count; ++i, dst += 4, backdrop += 4) {
    if (backdrop[3] == 0)
      std::memcpy(dst, colour, 4);
    else
      compose<M>(dst, colour, backdrop);
  }
}

// An opaque colour in Normal mode replaces every pixel: the common case of
// page fills, done as plain stores. Otherwise the weight depends only on the
// backdrop's alpha: over opaque pixels it is one value for the whole run
// (four pixels a step in SSE2 where available), and for the others it is
// recomputed only when the backdrop's alpha changes.
template <>
void rowColorBlend<NormalMode>(uint8_t* dst, const uint8_t* colour, const uint8_t* backdrop, int32_t count) {
  if (colour[3] == 255 && dst == backdrop) {
    for (int32_t i = 0; i < count; ++i, dst += 4) std::memcpy(dst, colour, 4);
    return;
  }
  const uint32_t as = colour[3];
  const uint32_t wOpaque = (as * 256) / resultAlpha(as, 255);
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(256 - wOpaque));
  uint32_t c32;
  std::memcpy(&c32, colour, 4);
  // colour * w per channel, at most 255 * 256: fits 16 bits, as does the sum.
  const __m128i cw = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c32)), zero),
                                     _mm_set1_epi16(static_cast<int16_t>(wOpaque)));
  for (; i + 4 <= count; i += 4) {
    __m128i bd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(backdrop + 4 * i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(bd, alphaMask), alphaMask)) != 0xFFFF) {
      for (int32_t k = i; k < i + 4; ++k) {
        const uint8_t* b = backdrop + 4 * k;
        if (b[3] == 0) {
          std::memcpy(dst + 4 * k, colour, 4);
        } else if (b[3] == 255) {
          uint8_t out[4];
          for (int c = 0; c < 3; ++c)
            out[c] = static_cast<uint8_t>((b[c] * (256 - wOpaque) + wOpaque * colour[c]) >> 8);
          out[3] = 255;
          std::memcpy(dst + 4 * k, out, 4);
        } else {
          compose<NormalMode>(dst + 4 * k, colour, b);
        }
      }
      continue;
    }
    __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(bd, zero), keep), cw), 8);
    __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(bd, zero), keep), cw), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), _mm_or_si128(_mm_packus_epi16(lo, hi), alphaMask));
  }
#endif
  uint32_t lastAlpha = 256, w = 0, ar = 0;
  for (dst += 4 * i, backdrop += 4 * i; i < count; ++i, dst += 4, backdrop += 4) {
    const uint32_t ab = backdrop[3];
    if (ab == 0) {
      std::memcpy(dst, colour, 4);
      continue;
    }
    if (ab != lastAlpha) {
      lastAlpha = ab;
      ar = resultAlpha(as, ab);
      w = ar ? (as * 256) / ar : 0;
    }
    normalMix(dst, colour, backdrop, w, ar);
  }
}

}  // namespace

#define VEX_BLEND_MODES(X)                                                                                         \
  X(NormalMode), X(NormalMode), X(Separable<Multiply>), X(Separable<Screen>), X(Separable<Overlay>),               \
      X(Separable<Darken>), X(Separable<Lighten>), X(Separable<ColorDodge>), X(Separable<ColorBurn>),              \
      X(Separable<HardLight>), X(Separable<SoftLight>), X(Separable<Difference>), X(Separable<Exclusion>), X(Hue), \
      X(Saturation), X(Color), X(Luminosity)

#define VEX_PIXEL(M) pixelBlend<M>
#define VEX_ROW(M) rowBlend<M>
#define VEX_ROWCOLOR(M) rowColorBlend<M>

const BlendFunc pixelBlendTable[kBlendModeCount] = {VEX_BLEND_MODES(VEX_PIXEL)};
const BlendRowFunc rowBlendTable[kBlendModeCount] = {VEX_BLEND_MODES(VEX_ROW)};
const BlendRowColorFunc rowColorBlendTable[kBlendModeCount] = {VEX_BLEND_MODES(VEX_ROWCOLOR)};

#undef VEX_PIXEL
#undef VEX_ROW
#undef VEX_ROWCOLOR
#undef VEX_BLEND_MODES

void setBlendMode(BlendState& state, int32_t mode) {
  if (mode < 0 || mode >= kBlendModeCount) mode = 0;
  state.mode = mode;
  state.pixel = pixelBlendTable[mode];
  state.row = rowBlendTable[mode];
  state.rowColor = rowColorBlendTable[mode];
}

int32_t isqrt255(uint32_t v) {
  if (v > 0xFE00) return 255;
  uint32_t root = 0;
  uint32_t bit = 1u << 14;  // highest power of four not above 0xFE00
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    if (v >= root + bit) {
      v -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return static_cast<int32_t>(root);
}

}  // namespace vex
