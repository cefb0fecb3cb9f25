#include "filters/predictor.h"

#include <cstdlib>
#include <cstring>

#include "base/mem.h"

namespace vex {

// The largest predictor row accepted (bytes): rows come from untrusted
// Columns, Colors and BitsPerComponent values.
static constexpr int64_t kMaxRowLength = 1 << 24;

PredictorState* createPredictor(PredictedFilter* owner, int32_t predictor, int32_t columns, int32_t colors,
                                int32_t bitsPerComponent) {
  if (predictor == 1) return nullptr;
  PredictorState* s = new PredictorState;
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
  s->rows = static_cast<uint8_t*>(memCalloc(2, static_cast<size_t>(rowLength)));
  if (!s->rows) return s;
  s->pixelBytes = static_cast<int32_t>(pixelBytes);
  s->rowLength = static_cast<int32_t>(rowLength);
  s->readPos = s->rowLength;
  return s;
}

void destroyPredictor(PredictorState* state) {
  if (!state) return;
  memFree(state->rows);
  delete state;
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

static inline uint8_t paeth(int a, int b, int c) {
  // Distances of p = a + b - c to a, b and c.
  int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  if (pb <= pc) return static_cast<uint8_t>(b);
  return static_cast<uint8_t>(c);
}

bool PredictorState::decodeRow() {
  if (!rows) return false;
  uint8_t* cur = rows;
  uint8_t* work = rows + rowLength;
  const int32_t bpp = pixelBytes;
  const int32_t dataBytes = rowLength - pixelBytes;
  uint8_t* out = cur + bpp;

  if (predictor < 10) {
    if (owner->readRaw(out, dataBytes) <= 0) return false;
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
    readPos = bpp;
    return true;
  }

  int tag = owner->readByte();
  if (tag < 0) return false;
  switch (tag) {
    case 1:
    case 2:
    case 3: {
      int32_t got = owner->readRaw(work, dataBytes);
      if (got < 0) got = 0;
      std::memset(work + got, 0, static_cast<size_t>(dataBytes - got));
      if (tag == 1) {
        for (int32_t i = 0; i < dataBytes; ++i) out[i] = static_cast<uint8_t>(work[i] + out[i - bpp]);
      } else if (tag == 2) {
        for (int32_t i = 0; i < dataBytes; ++i) out[i] = static_cast<uint8_t>(work[i] + out[i]);
      } else {
        for (int32_t i = 0; i < dataBytes; ++i)
          out[i] = static_cast<uint8_t>(work[i] + ((out[i - bpp] + out[i]) >> 1));
      }
      break;
    }
    case 4: {
      // The work row keeps the previous row, so the upper-left byte survives
      // the in-place update of the current row. A row cut short is delivered
      // as far as it was decoded, its other bytes kept from the previous row.
      std::memcpy(work, cur, static_cast<size_t>(rowLength));
      const uint8_t* up = work + bpp;
      int32_t got = owner->readRaw(out, dataBytes);
      if (got <= 0) {
        std::memcpy(out, up, static_cast<size_t>(dataBytes));
        return false;
      }
      for (int32_t i = 0; i < got; ++i) out[i] = static_cast<uint8_t>(out[i] + paeth(out[i - bpp], up[i], up[i - bpp]));
      std::memcpy(out + got, up + got, static_cast<size_t>(dataBytes - got));
      break;
    }
    default:
      owner->readRaw(out, dataBytes);
      break;
  }
  readPos = bpp;
  return true;
}

PredictedFilter::~PredictedFilter() {
  destroyPredictor(predictorState);
  predictorState = nullptr;
}

void PredictedFilter::close() {
  destroyPredictor(predictorState);
  predictorState = nullptr;
  StreamFilter::close();
}

void PredictedFilter::setPredictor(int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent) {
  destroyPredictor(predictorState);
  predictorState = createPredictor(this, predictor, columns, colors, bitsPerComponent);
}

int32_t PredictedFilter::read(uint8_t* dst, int32_t n) {
  PredictorState* s = predictorState;
  if (!s) return readRaw(dst, n);
  if (!s->rows || n <= 0) return 0;
  int32_t done = 0;
  while (done < n) {
    if (s->readPos >= s->rowLength && !s->decodeRow()) break;
    int32_t take = s->rowLength - s->readPos;
    if (take > n - done) take = n - done;
    std::memcpy(dst + done, s->rows + s->readPos, static_cast<size_t>(take));
    s->readPos += take;
    done += take;
  }
  return done;
}

}  // namespace vex
