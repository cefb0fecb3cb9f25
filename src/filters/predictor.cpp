#include "filters/predictor.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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

#if defined(__SSE2__)
// Sub, Average and Paeth rows for 3- and 4-byte pixels, one pixel per step in
// 16-bit lanes (the byte chains of a pixel side by side). Each step loads and
// stores four bytes, so it runs while four remain; raw must not be out (the
// fourth byte stored is the next pixel's, rewritten next step). Returns the
// bytes done; the caller finishes the rest bytewise.
//
// Paeth is serial through the left byte a, so the work that needs only the
// row above (b, c) is done beside the chain. With b and c fixed the rule is a
// step function of a: flipping every value v to 255 - v when b < c (which
// turns the rule into its mirror image) leaves b >= c, and then, with
// N = 3c - 2b and M = ceil((3c - b) / 2) (the points where the distances
// cross), the prediction is a up to N, c above N and below M, b from M to b,
// and a from b on: max(a, a >= M ? b : (a > N ? c : 0)). This equals the
// rule, ties included, for all 2^24 inputs.
enum PngTag { PNG_SUB = 1, PNG_AVERAGE = 3, PNG_PAETH = 4 };

template <int kBpp, int kTag>
static int32_t pixelRowSse2(uint8_t* out, const uint8_t* raw, const uint8_t* up, int32_t n) {
  const __m128i zero = _mm_setzero_si128();
  auto load = [&](const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), zero);
  };
  const __m128i lowByte = _mm_set1_epi16(0xFF), one = _mm_set1_epi16(1);
  __m128i a = load(out - kBpp), c = load(up - kBpp);
  int32_t i = 0;
  for (; i + 4 <= n; i += kBpp) {
    __m128i x = load(raw + i);
    __m128i predicted;
    if (kTag == PNG_SUB) {
      predicted = a;
    } else if (kTag == PNG_AVERAGE) {
      predicted = _mm_srli_epi16(_mm_add_epi16(a, load(up + i)), 1);
    } else {
      __m128i b = load(up + i);
      // Beside the chain: the flip and the two thresholds.
      const __m128i flip = _mm_and_si128(_mm_cmpgt_epi16(c, b), lowByte);
      const __m128i fb = _mm_xor_si128(b, flip), fc = _mm_xor_si128(c, flip);
      const __m128i c3 = _mm_add_epi16(_mm_add_epi16(fc, fc), fc);
      const __m128i n3 = _mm_sub_epi16(_mm_sub_epi16(c3, fb), fb);
      const __m128i m3 = _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(c3, fb), one), 1);
      c = b;
      // On the chain: compare the flipped a with both thresholds.
      const __m128i fa = _mm_xor_si128(a, flip);
      const __m128i least = _mm_max_epi16(_mm_and_si128(_mm_cmpgt_epi16(fa, n3), fc),
                                          _mm_andnot_si128(_mm_cmpgt_epi16(m3, fa), fb));
      predicted = _mm_xor_si128(_mm_max_epi16(fa, least), flip);
    }
    // Both hold bytes in 16-bit lanes: a byte-wise add wraps like the
    // rule's sum and leaves the high bytes 0.
    a = _mm_add_epi8(x, predicted);
    uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
    std::memcpy(out + i, &v, 4);
  }
  return i;
}

// The pixel-wise form where it applies; returns the bytes it did.
template <int kTag>
static int32_t pixelRowFast(uint8_t* out, const uint8_t* raw, const uint8_t* up, int32_t n, int32_t bpp) {
  if (raw == out) return 0;
  if (bpp == 3) return pixelRowSse2<3, kTag>(out, raw, up, n);
  if (bpp == 4) return pixelRowSse2<4, kTag>(out, raw, up, n);
  return 0;
}
#else
template <int kTag>
static int32_t pixelRowFast(uint8_t*, const uint8_t*, const uint8_t*, int32_t, int32_t) {
  return 0;
}
#endif

void undoPngRow(int tag, uint8_t* out, const uint8_t* raw, const uint8_t* up, int32_t n, int32_t bpp) {
  switch (tag) {
    case 1:
      for (int32_t i = pixelRowFast<PNG_SUB>(out, raw, up, n, bpp); i < n; ++i)
        out[i] = static_cast<uint8_t>(raw[i] + out[i - bpp]);
      break;
    case 2:
      for (int32_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(raw[i] + up[i]);
      break;
    case 3:
      for (int32_t i = pixelRowFast<PNG_AVERAGE>(out, raw, up, n, bpp); i < n; ++i)
        out[i] = static_cast<uint8_t>(raw[i] + ((out[i - bpp] + up[i]) >> 1));
      break;
    case 4:
      if (bpp == 1) {
        paethRow<1>(out, raw, up, 0, n, bpp);
      } else {
        paethRow<0>(out, raw, up, pixelRowFast<PNG_PAETH>(out, raw, up, n, bpp), n, bpp);
      }
      break;
    default:
      if (raw != out) std::memcpy(out, raw, static_cast<size_t>(n));
      break;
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
