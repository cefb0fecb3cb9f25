#include "filters/predictor.h"

#include <array>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

#include "base/mem.h"

namespace vex {

// The largest predictor row accepted (bytes): rows come from untrusted
// Columns, Colors and BitsPerComponent values.
static constexpr int64_t kMaxRowLength = 1 << 24;

std::unique_ptr<PredictorState> createPredictor(PredictedFilter* owner, int32_t predictor, int32_t columns,
                                                int32_t colors, int32_t bitsPerComponent) {
  if (predictor == 1) return nullptr;
  auto s = std::make_unique<PredictorState>();
  s->owner = owner;
  s->predictor = predictor;
  s->columns = columns;
  s->colors = colors;
  s->bitsPerComponent = bitsPerComponent;
  if (columns <= 0 || colors <= 0 || bitsPerComponent <= 0 || colors > 65536 || bitsPerComponent > 255) return s;
  // 64-bit arithmetic: colors x bits fits in 24 bits, times columns in 55.
  int64_t pixelBits = static_cast<int64_t>(colors) * bitsPerComponent;
  int64_t pixelBytes = (pixelBits + 7) / 8;
  int64_t rowLength = pixelBytes + (pixelBits * columns + 7) / 8;
  if (rowLength <= 0 || rowLength > kMaxRowLength) return s;
  if (!s->rows.allocateZeroed(2 * static_cast<size_t>(rowLength))) return s;
  s->pixelBytes = static_cast<int32_t>(pixelBytes);
  s->rowLength = static_cast<int32_t>(rowLength);
  s->readPos = s->rowLength;
  return s;
}


// Undoes TIFF horizontal differencing for samples that are not 8 or 16 bits:
// unpack most significant bit first, sum per colour component, pack back.
static void undoTiffPacked(uint8_t* row, int32_t colors, int32_t bits, int32_t columns) {
  uint32_t sums[32];
  uint32_t* acc = colors <= 32 ? sums : static_cast<uint32_t*>(memCalloc(static_cast<size_t>(colors), 4));
  if (!acc) return;
  if (acc == sums) std::memset(sums, 0, sizeof sums);
  const uint64_t mask = bits >= 32 ? 0xFFFFFFFFu : ((1ull << bits) - 1);
  const int64_t samples = static_cast<int64_t>(columns) * colors;
  int64_t bitPos = 0;
  for (int64_t i = 0; i < samples; ++i) {
    // Read the sample.
    uint64_t v = 0;
    for (int32_t b = 0; b < bits; ++b) {
      int64_t p = bitPos + b;
      v = (v << 1) | ((row[p >> 3] >> (7 - (p & 7))) & 1);
    }
    int32_t c = static_cast<int32_t>(i % colors);
    v = (v + acc[c]) & mask;
    acc[c] = static_cast<uint32_t>(v);
    // Write it back in place.
    for (int32_t b = bits - 1; b >= 0; --b) {
      int64_t p = bitPos + (bits - 1 - b);
      uint8_t bit = static_cast<uint8_t>(1u << (7 - (p & 7)));
      if ((v >> b) & 1)
        row[p >> 3] |= bit;
      else
        row[p >> 3] &= static_cast<uint8_t>(~bit);
    }
    bitPos += bits;
  }
  if (acc != sums) memFree(acc);
}

// The Paeth predictor without branches: of left (a), up (b) and upper-left
// (c), the one nearest to a + b - c, ties going to a, then b.
static inline uint8_t paeth(int a, int b, int c) {
  int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  int near = pa <= pb ? a : b;
  int nearDistance = pa <= pb ? pa : pb;
  return static_cast<uint8_t>(nearDistance <= pc ? near : c);
}

// out[i] = raw[i] + Paeth(out[i - bpp], up[i], up[i - bpp]) for i from first
// to n; raw may be out itself. kBpp: the pixel size when known (else 0).
template <int kBpp>
static void paethRow(uint8_t* out, const uint8_t* raw, const uint8_t* up, int32_t first, int32_t n, int32_t bpp) {
  const int32_t step = kBpp > 0 ? kBpp : bpp;
  for (int32_t i = first; i < n; ++i)
    out[i] = static_cast<uint8_t>(raw[i] + paeth(out[i - step], up[i], up[i - step]));
}

enum PngTag { PNG_SUB = 1, PNG_AVERAGE = 3, PNG_PAETH = 4 };

#if defined(__SSE2__)
// Sub, Average and Paeth rows after the first pixel, one pixel per step, for
// pixels of 2 to 8 bytes: the byte chains of a pixel run side by side. Each
// step loads and stores kWidth bytes (4, or 8 for pixels over 4 bytes), so it
// runs while that many remain; the caller finishes the rest bytewise. A store
// also writes the next pixel's first bytes (rewritten the step after), so
// the next pixel's input is loaded before it: raw may be out.
//
// Each step is serial through the left byte a; everything else is worked out
// beside that chain, so the chain stays short:
// - Sub: a + x.
// - Average: (a + b) / 2 rounded down is 255 - avg(255 - a, 255 - b) with the
//   rounding-up byte average, so the chain keeps the complement of a:
//   ~a' = avg(~a, ~b) - x, two byte operations.
// - Paeth: with b and c fixed the rule is a step function of a. Let
//   D = 3c - b. The prediction is min(a, b) up to TL = min(D - b, D >> 1),
//   c above TL up to TH = max((D - 1) >> 1, D - b - 1), and max(a, b) above
//   TH; as every term is at least the one before where it applies, that is
//   max(min(a, b), a > TL ? c : 0, a > TH ? max(a, b) : 0): compares and
//   min/max of a in parallel, then a mask and two maxima. This equals the
//   rule, ties included, for all 2^24 inputs. 16-bit lanes hold the
//   thresholds, which leave the byte range.
static inline __m128i paethStep(__m128i a, __m128i b, __m128i c, __m128i x) {
  const __m128i one = _mm_set1_epi16(1);
  // Beside the chain: the two thresholds.
  const __m128i d = _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(c, c), c), b);
  const __m128i db = _mm_sub_epi16(d, b);
  const __m128i tl = _mm_min_epi16(db, _mm_srai_epi16(d, 1));
  const __m128i th = _mm_max_epi16(_mm_srai_epi16(_mm_sub_epi16(d, one), 1), _mm_sub_epi16(db, one));
  // On the chain.
  const __m128i low = _mm_min_epi16(a, b), high = _mm_max_epi16(a, b);
  const __m128i mid = _mm_and_si128(_mm_cmpgt_epi16(a, tl), c);
  const __m128i top = _mm_and_si128(_mm_cmpgt_epi16(a, th), high);
  // Both hold bytes in 16-bit lanes: a byte-wise add wraps like the rule's
  // sum and leaves the high bytes 0.
  return _mm_add_epi8(_mm_max_epi16(_mm_max_epi16(low, mid), top), x);
}

// Four bytes widened to 16-bit lanes.
static inline __m128i wide4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), _mm_setzero_si128());
}

// Pixels from byte start (at least kBpp: the pixel before it is done).
template <int kBpp, int kTag>
static int32_t pixelRowSse2(uint8_t* out, const uint8_t* raw, const uint8_t* up, int32_t start, int32_t n) {
  constexpr int32_t kWidth = kBpp <= 4 ? 4 : 8;
  const __m128i zero = _mm_setzero_si128();
  // kWidth bytes, as bytes (packed) or widened to 16-bit lanes.
  auto bytes = [](const uint8_t* p) {
    if constexpr (kWidth == 4) {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return _mm_cvtsi32_si128(static_cast<int>(v));
    } else {
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    }
  };
  // The last store of a row writes only its pixel: the bytes after it are
  // still input for the bytewise rest.
  auto store = [](uint8_t* p, __m128i v, bool more) {
    if (!more) {
      uint8_t last[8];
      _mm_storel_epi64(reinterpret_cast<__m128i*>(last), v);
      std::memcpy(p, last, kBpp);
    } else if constexpr (kWidth == 4) {
      uint32_t w = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
      std::memcpy(p, &w, 4);
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    }
  };
  auto wide = [&](const uint8_t* p) { return _mm_unpacklo_epi8(bytes(p), zero); };
  int32_t i = start;
  if (i + kWidth > n) return i;
  __m128i x = kTag == PNG_PAETH ? wide(raw + i) : bytes(raw + i);
  if constexpr (kTag == PNG_SUB) {
    __m128i a = bytes(out + i - kBpp);
    for (;;) {
      a = _mm_add_epi8(a, x);
      const int32_t next = i + kBpp;
      const bool more = next + kWidth <= n;
      if (more) x = bytes(raw + next);
      store(out + i, a, more);
      i = next;
      if (!more) break;
    }
  } else if constexpr (kTag == PNG_AVERAGE) {
    const __m128i ones = _mm_set1_epi8(-1);
    __m128i na = _mm_xor_si128(bytes(out + i - kBpp), ones);
    for (;;) {
      na = _mm_sub_epi8(_mm_avg_epu8(na, _mm_xor_si128(bytes(up + i), ones)), x);
      const int32_t next = i + kBpp;
      const bool more = next + kWidth <= n;
      if (more) x = bytes(raw + next);
      store(out + i, _mm_xor_si128(na, ones), more);
      i = next;
      if (!more) break;
    }
  } else {
    __m128i a = wide(out + i - kBpp), c = wide(up + i - kBpp);
    for (;;) {
      const __m128i b = wide(up + i);
      a = paethStep(a, b, c, x);
      c = b;
      const int32_t next = i + kBpp;
      const bool more = next + kWidth <= n;
      if (more) x = wide(raw + next);
      store(out + i, _mm_packus_epi16(a, a), more);
      i = next;
      if (!more) break;
    }
  }
  return i;
}

// Byte shuffles that repeat one pixel of 1 to 8 bytes over a block: byte j
// takes byte j mod bpp of the first pixel, or of the last whole one.
struct RepeatPixel {
  alignas(16) uint8_t first[16];
  alignas(16) uint8_t last[16];
};
static constexpr auto kRepeatPixel = [] {
  std::array<RepeatPixel, 8> t{};
  for (int bpp = 1; bpp <= 8; ++bpp) {
    for (int j = 0; j < 16; ++j) {
      t[bpp - 1].first[j] = static_cast<uint8_t>(j % bpp);
      t[bpp - 1].last[j] = static_cast<uint8_t>(16 / bpp * bpp - bpp + j % bpp);
    }
  }
  return t;
}();

// Each pixel of a block plus the ones before it in the block: adds of the
// block shifted by 1, 2, 4 ... pixels while the shift stays in the block.
template <int kShift, int kStep>
static inline __m128i blockSums(__m128i v) {
  if constexpr (kShift < kStep) return blockSums<kShift * 2, kStep>(_mm_add_epi8(v, _mm_slli_si128(v, kShift)));
  return v;
}

// Sub rows 16 bytes at a time where the processor has SSSE3 (byte shuffles):
// a Sub row is a running sum per byte lane, so each block of whole pixels
// (16 / bpp of them) gets its sums within the block in log steps of shifted
// adds, then the last pixel before it added to every pixel. That pixel,
// repeated over the block, is the only value carried from block to block: the
// chain is one add per block. Same contract as pixelRowSse2.
template <int kBpp>
__attribute__((target("ssse3"))) static int32_t subRowSsse3(uint8_t* out, const uint8_t* raw, int32_t n) {
  constexpr int32_t kStep = 16 / kBpp * kBpp;
  int32_t i = kBpp;
  if (i + 16 > n) return i;
  const __m128i repeatFirst = _mm_load_si128(reinterpret_cast<const __m128i*>(kRepeatPixel[kBpp - 1].first));
  const __m128i repeatLast = _mm_load_si128(reinterpret_cast<const __m128i*>(kRepeatPixel[kBpp - 1].last));
  __m128i carry = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out)), repeatFirst);
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + i));
  for (;;) {
    const __m128i sum = blockSums<kBpp, kStep>(x);
    const __m128i v = _mm_add_epi8(sum, carry);
    carry = _mm_add_epi8(carry, _mm_shuffle_epi8(sum, repeatLast));
    const int32_t next = i + kStep;
    const bool more = next + 16 <= n;
    if (more) x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + next));
    if (more) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    } else {
      alignas(16) uint8_t block[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(block), v);
      std::memcpy(out + i, block, kStep);
    }
    i = next;
    if (!more) break;
  }
  return i;
}

static int32_t subRowSsse3(uint8_t* out, const uint8_t* raw, int32_t n, int32_t bpp) {
  switch (bpp) {
    case 1: return subRowSsse3<1>(out, raw, n);
    case 2: return subRowSsse3<2>(out, raw, n);
    case 3: return subRowSsse3<3>(out, raw, n);
    case 4: return subRowSsse3<4>(out, raw, n);
    case 5: return subRowSsse3<5>(out, raw, n);
    case 6: return subRowSsse3<6>(out, raw, n);
    case 7: return subRowSsse3<7>(out, raw, n);
    case 8: return subRowSsse3<8>(out, raw, n);
    default: return bpp;
  }
}

// Read during static initialisation, possibly before the runtime has filled
// in the processor's features: ask it to do so first.
static bool haveSsse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}
static const bool kHaveSsse3 = haveSsse3();

// The pixel-wise form where it applies; returns the bytes it did (the first
// pixel is done already).
template <int kTag>
static int32_t pixelRowFast(uint8_t* out, const uint8_t* raw, const uint8_t* up, int32_t n, int32_t bpp) {
  if (kTag == PNG_SUB && kHaveSsse3) return subRowSsse3(out, raw, n, bpp);
  switch (bpp) {
    case 2: return pixelRowSse2<2, kTag>(out, raw, up, 2, n);
    case 3: return pixelRowSse2<3, kTag>(out, raw, up, 3, n);
    case 4: return pixelRowSse2<4, kTag>(out, raw, up, 4, n);
    case 6: return pixelRowSse2<6, kTag>(out, raw, up, 6, n);
    case 8: return pixelRowSse2<8, kTag>(out, raw, up, 8, n);
    default: return bpp;
  }
}

// Two Paeth rows at once, the second (out1, raw1) right below the first (its
// row above is out0), for pixels of 2 to 4 bytes: the low four 16-bit lanes
// step through the first row, the high four through the second kLag pixels
// behind, where the bytes of the first row it needs are final. One chain
// takes both rows' steps, which halves the time per pixel of a chain bound
// by latency. Same stores and loads as pixelRowSse2 (raw may be out);
// false, with nothing done, for rows too short.
template <int kBpp>
static bool paethPairSse2(uint8_t* out0, const uint8_t* raw0, const uint8_t* up0, uint8_t* out1, const uint8_t* raw1,
                          int32_t n) {
  constexpr int32_t kLag = 4;
  int32_t i = (kLag + 1) * kBpp;  // in the first row
  if (i + 4 > n) return false;
  // The first row's first pixels, then the second row's first one.
  for (int32_t k = 0; k < kBpp; ++k) out0[k] = static_cast<uint8_t>(raw0[k] + up0[k]);
  paethRow<kBpp>(out0, raw0, up0, kBpp, i, kBpp);
  for (int32_t k = 0; k < kBpp; ++k) out1[k] = static_cast<uint8_t>(raw1[k] + out0[k]);
  int32_t j = kBpp;  // in the second row
  const __m128i zero = _mm_setzero_si128();
  auto pair = [&](const uint8_t* low, const uint8_t* high) {
    uint32_t l, h;
    std::memcpy(&l, low, 4);
    std::memcpy(&h, high, 4);
    return _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(l)), _mm_cvtsi32_si128(static_cast<int>(h))), zero);
  };
  // The second row reads the first row's pixels from a ring of the first
  // row's last results (four bytes each) rather than from out0, where each
  // pixel spans two stores and a load would wait for both to be written.
  uint8_t ring[8][4];
  for (int32_t p = 1; p <= kLag; ++p) std::memcpy(ring[p & 7], out0 + p * kBpp, 4);
  int32_t pixel = kLag + 1;  // in the first row
  __m128i a = pair(out0 + i - kBpp, out1 + j - kBpp), c = pair(up0 + i - kBpp, out0 + j - kBpp);
  __m128i x = pair(raw0 + i, raw1 + j);
  for (;;) {
    const __m128i b = pair(up0 + i, ring[(pixel - kLag) & 7]);
    a = paethStep(a, b, c, x);
    c = b;
    const int32_t nextI = i + kBpp, nextJ = j + kBpp;
    const bool more = nextI + 4 <= n;
    if (more) x = pair(raw0 + nextI, raw1 + nextJ);
    const __m128i packed = _mm_packus_epi16(a, a);
    const uint32_t low = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
    const uint32_t high = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_epi64(packed, 32)));
    std::memcpy(ring[pixel & 7], &low, 4);
    // The last step writes only its pixels: the bytes after them are input.
    std::memcpy(out0 + i, &low, more ? 4 : kBpp);
    std::memcpy(out1 + j, &high, more ? 4 : kBpp);
    i = nextI;
    j = nextJ;
    ++pixel;
    if (!more) break;
  }
  paethRow<kBpp>(out0, raw0, up0, i, n, kBpp);
  paethRow<kBpp>(out1, raw1, out0, pixelRowSse2<kBpp, PNG_PAETH>(out1, raw1, out0, j, n), n, kBpp);
  return true;
}

static bool paethPair(uint8_t* out0, const uint8_t* raw0, const uint8_t* up0, uint8_t* out1, const uint8_t* raw1,
                      int32_t n, int32_t bpp) {
  switch (bpp) {
    case 2: return paethPairSse2<2>(out0, raw0, up0, out1, raw1, n);
    case 3: return paethPairSse2<3>(out0, raw0, up0, out1, raw1, n);
    case 4: return paethPairSse2<4>(out0, raw0, up0, out1, raw1, n);
    default: return false;
  }
}
#else
template <int kTag>
static int32_t pixelRowFast(uint8_t*, const uint8_t*, const uint8_t*, int32_t, int32_t bpp) {
  return bpp;
}

static bool paethPair(uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, const uint8_t*, int32_t, int32_t) {
  return false;
}
#endif

void undoPngRow(int tag, uint8_t* out, const uint8_t* raw, const uint8_t* up, int32_t n, int32_t bpp) {
  // The first pixel has zero on its left and upper left.
  const int32_t first = bpp < n ? bpp : n;
  switch (tag) {
    case 1:
      if (raw != out) std::memcpy(out, raw, static_cast<size_t>(first));
      for (int32_t i = first < n ? pixelRowFast<PNG_SUB>(out, raw, up, n, bpp) : n; i < n; ++i)
        out[i] = static_cast<uint8_t>(raw[i] + out[i - bpp]);
      break;
    case 2:
      for (int32_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(raw[i] + up[i]);
      break;
    case 3:
      for (int32_t i = 0; i < first; ++i) out[i] = static_cast<uint8_t>(raw[i] + (up[i] >> 1));
      for (int32_t i = first < n ? pixelRowFast<PNG_AVERAGE>(out, raw, up, n, bpp) : n; i < n; ++i)
        out[i] = static_cast<uint8_t>(raw[i] + ((out[i - bpp] + up[i]) >> 1));
      break;
    case 4:
      // Paeth of (0, b, 0) is b.
      for (int32_t i = 0; i < first; ++i) out[i] = static_cast<uint8_t>(raw[i] + up[i]);
      if (bpp == 1) {
        paethRow<1>(out, raw, up, first, n, bpp);
      } else {
        paethRow<0>(out, raw, up, first < n ? pixelRowFast<PNG_PAETH>(out, raw, up, n, bpp) : n, n, bpp);
      }
      break;
    default:
      if (raw != out) std::memcpy(out, raw, static_cast<size_t>(n));
      break;
  }
}

void undoPngRows(uint8_t* rows, int32_t stride, int32_t count, const uint8_t* up, int32_t n, int32_t bpp) {
  for (int32_t k = 0; k < count;) {
    uint8_t* row = rows + static_cast<size_t>(k) * static_cast<size_t>(stride);
    uint8_t* below = row + stride;
    if (k + 1 < count && row[0] == 4 && below[0] == 4 && paethPair(row + 1, row + 1, up, below + 1, below + 1, n, bpp)) {
      up = below + 1;
      k += 2;
      continue;
    }
    undoPngRow(row[0], row + 1, row + 1, up, n, bpp);
    up = row + 1;
    ++k;
  }
}

bool PredictorState::decodeRow() {
  if (!rows) return false;
  const int32_t bpp = pixelBytes;
  const int32_t dataBytes = rowLength - pixelBytes;
  const uint8_t* up = currentRow() + bpp;
  uint8_t* out = rows.get() + static_cast<size_t>(1 - current) * static_cast<size_t>(rowLength) + bpp;

  if (predictor < 10) {
    int32_t got = owner->readRaw(out, dataBytes);
    if (got <= 0) return false;
    // A row cut short keeps the previous row's bytes after the cut.
    std::memcpy(out + got, up + got, static_cast<size_t>(dataBytes - got));
    if (predictor == 2) {
      if (bitsPerComponent == 8) {
        for (int32_t i = colors; i < dataBytes; ++i) out[i] = static_cast<uint8_t>(out[i] + out[i - colors]);
      } else if (bitsPerComponent == 16) {
        const int32_t step = 2 * colors;
        for (int32_t i = step; i + 1 < dataBytes; i += 2) {
          uint32_t v = ((out[i] << 8) | out[i + 1]) + ((out[i - step] << 8) | out[i - step + 1]);
          out[i] = static_cast<uint8_t>(v >> 8);
          out[i + 1] = static_cast<uint8_t>(v);
        }
      } else if (bitsPerComponent <= 32) {
        undoTiffPacked(out, colors, bitsPerComponent, columns);
      }
    }
    current = 1 - current;
    readPos = bpp;
    return true;
  }

  int tag = owner->readByte();
  if (tag < 0) return false;
  // The row's bytes straight from the decoder's buffer when it has them in
  // one piece, else read into the new row and undone in place.
  const uint8_t* raw = owner->takeRaw(dataBytes);
  int32_t got = dataBytes;
  if (!raw) {
    got = owner->readRaw(out, dataBytes);
    if (got < 0) got = 0;
    raw = out;
  }
  if (tag >= 1 && tag <= 3) {
    // A row cut short is completed with zero differences.
    if (got < dataBytes) std::memset(out + got, 0, static_cast<size_t>(dataBytes - got));
    got = dataBytes;
  } else if (tag == 4 && got <= 0) {
    // A Paeth row cut short is delivered as far as it was decoded, its other
    // bytes kept from the previous row; with nothing decoded the data ends.
    return false;
  }
  undoPngRow(tag, out, raw, up, got, bpp);
  if (got < dataBytes) std::memcpy(out + got, up + got, static_cast<size_t>(dataBytes - got));
  current = 1 - current;
  readPos = bpp;
  return true;
}

PredictedFilter::~PredictedFilter() = default;

void PredictedFilter::close() {
  predictorState.reset();
  StreamFilter::close();
}

void PredictedFilter::setPredictor(int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent) {
  predictorState.reset();
  predictorState = createPredictor(this, predictor, columns, colors, bitsPerComponent);
}

int32_t PredictedFilter::read(uint8_t* dst, int32_t n) {
  PredictorState* s = predictorState.get();
  if (!s) return readRaw(dst, n);
  if (!s->rows || n <= 0) return 0;
  int32_t done = 0;
  while (done < n) {
    if (s->readPos >= s->rowLength && !s->decodeRow()) break;
    int32_t take = s->rowLength - s->readPos;
    if (take > n - done) take = n - done;
    std::memcpy(dst + done, s->currentRow() + s->readPos, static_cast<size_t>(take));
    s->readPos += take;
    done += take;
  }
  return done;
}

}  // namespace vex
