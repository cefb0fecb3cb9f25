#include "filters/flate_filter.h"

#include <cstring>

namespace vex {

FlateFilter::FlateFilter(const uint8_t* input, int32_t length, int32_t borrowedFlag)
    : PredictedFilter(input, length, borrowedFlag, FILTER_FLATE) {
  std::memset(&zs, 0, sizeof zs);
  sizeHint = scaledSizeHint(length, 4);
}

FlateFilter::~FlateFilter() { endInflate(); }

void FlateFilter::endInflate() {
  if (zsLive) inflateEnd(&zs);
  zsLive = false;
  windowCount = windowPos = 0;
  outputPending = false;
  rowsReady = rowIndex = rowPos = 0;
}

void FlateFilter::close() {
  endInflate();
  PredictedFilter::close();
}

void FlateFilter::init(int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent) {
  setPredictor(predictor, columns, colors, bitsPerComponent);
  endInflate();
  pngRows = predictorState && predictorState->predictor >= 10 && predictorState->rows;
  // The window is sized by its rows, so a new row length needs a new one.
  window.reset();
  windowSize = 0;
  std::memset(&zs, 0, sizeof zs);
  zs.next_in = const_cast<Bytef*>(cursor);
  zs.avail_in = remaining > 0 ? static_cast<uInt>(remaining) : 0;
  emptyInput = zs.avail_in == 0;
  zsLive = inflateInit(&zs) == Z_OK;
}

// Inflates up to n bytes into out. The return code is not examined: a call
// that produces nothing ends the data, so damaged data yields everything
// decoded before the damage. Besides unconsumed input, a call that filled its
// output to the brim may still have output pending inside zlib (a stream
// whose trailer is missing ends with all input consumed), so that case is
// inflated again too.
int32_t FlateFilter::inflateInto(uint8_t* out, int32_t n) {
  if (!zsLive || n <= 0 || (zs.avail_in == 0 && !outputPending)) return 0;
  zs.next_out = out;
  zs.avail_out = static_cast<uInt>(n);
  zs.total_out = 0;
  inflate(&zs, Z_FINISH);
  int32_t got = n - static_cast<int32_t>(zs.avail_out);
  outputPending = zs.avail_out == 0;
  return got;
}

bool FlateFilter::ensureWindow() {
  if (window.get() != nullptr) return true;
  int32_t size = sizeHint >= kLargeWindow ? kLargeWindow : kSmallWindow;
  if (pngRows) {
    // Whole rows, at least one (a row is at most 2^24 + 1 bytes).
    const int32_t stride = predictorState->rowLength - predictorState->pixelBytes + 1;
    size = size >= stride ? size / stride * stride : stride;
  }
  if (!window.allocate(static_cast<size_t>(size))) return false;
  windowSize = size;
  return true;
}

bool FlateFilter::refill() {
  if (!ensureWindow()) return false;
  windowCount = inflateInto(window.get(), windowSize);
  windowPos = 0;
  return windowCount > 0;
}

int FlateFilter::readByte() {
  if (windowPos >= windowCount && !refill()) return -1;
  return window.get()[windowPos++];
}

int32_t FlateFilter::readRaw(uint8_t* dst, int32_t n) {
  if (!ensureWindow()) return 0;
  int32_t done = 0;
  while (done < n) {
    if (windowPos >= windowCount) {
      // Large reads skip the window.
      if (n - done >= windowSize) {
        int32_t got = inflateInto(dst + done, n - done);
        if (got <= 0) break;
        done += got;
        continue;
      }
      if (!refill()) break;
    }
    int32_t take = windowCount - windowPos;
    if (take > n - done) take = n - done;
    std::memcpy(dst + done, window.get() + windowPos, static_cast<size_t>(take));
    windowPos += take;
    done += take;
  }
  return done;
}

const uint8_t* FlateFilter::takeRaw(int32_t n) {
  if (n <= 0 || !ensureWindow() || n > windowSize) return nullptr;
  uint8_t* w = window.get();
  if (windowCount - windowPos < n) {
    // Move what is left to the front and inflate behind it.
    int32_t left = windowCount - windowPos;
    if (left > 0 && windowPos > 0) std::memmove(w, w + windowPos, static_cast<size_t>(left));
    windowPos = 0;
    windowCount = left;
    while (windowCount < n) {
      int32_t got = inflateInto(w + windowCount, windowSize - windowCount);
      if (got <= 0) return nullptr;
      windowCount += got;
    }
  }
  const uint8_t* p = w + windowPos;
  windowPos += n;
  return p;
}

// Inflates the next window of rows and undoes them in place, each against
// the row before it (the first against the last row of the previous window,
// kept in the predictor's row block). A row cut short by the end of the data
// gets the same treatment as in PredictorState::decodeRow.
bool FlateFilter::refillPngRows() {
  if (!ensureWindow()) return false;
  PredictorState* s = predictorState.get();
  const int32_t bpp = s->pixelBytes;
  const int32_t rowBytes = s->rowLength - bpp;
  const int32_t stride = rowBytes + 1;
  uint8_t* w = window.get();
  uint8_t* prev = s->rows.get() + bpp;
  if (rowsReady > 0) std::memcpy(prev, w + static_cast<size_t>(rowsReady - 1) * stride + 1, static_cast<size_t>(rowBytes));
  rowsReady = rowIndex = rowPos = 0;
  int32_t got = 0;
  while (got < windowSize) {
    const int32_t more = inflateInto(w + got, windowSize - got);
    if (more <= 0) break;
    got += more;
  }
  const int32_t whole = got / stride;
  undoPngRows(w, stride, whole, prev, rowBytes, bpp);
  const uint8_t* up = whole > 0 ? w + static_cast<size_t>(whole - 1) * stride + 1 : prev;
  rowsReady = whole;
  const int32_t cut = got - whole * stride - 1;  // data bytes of a last, short row
  if (cut >= 0) {
    uint8_t* row = w + static_cast<size_t>(whole) * stride;
    const int tag = row[0];
    int32_t have = cut;
    if (tag >= 1 && tag <= 3) {
      // Missing differences are zero.
      std::memset(row + 1 + cut, 0, static_cast<size_t>(rowBytes - cut));
      have = rowBytes;
    } else if (tag == 4 && cut == 0) {
      return rowsReady > 0;  // nothing of a Paeth row: the data ends before it
    }
    undoPngRow(tag, row + 1, row + 1, up, have, bpp);
    // Bytes never decoded keep the row above.
    if (have < rowBytes) std::memcpy(row + 1 + have, up + have, static_cast<size_t>(rowBytes - have));
    rowsReady = whole + 1;
  }
  return rowsReady > 0;
}

int32_t FlateFilter::readPngRows(uint8_t* dst, int32_t n) {
  const int32_t rowBytes = predictorState->rowLength - predictorState->pixelBytes;
  const int32_t stride = rowBytes + 1;
  int32_t done = 0;
  while (done < n) {
    if (rowPos == rowBytes) {
      ++rowIndex;
      rowPos = 0;
    }
    if (rowIndex >= rowsReady) {
      if (!refillPngRows()) break;
    }
    const uint8_t* row = window.get() + static_cast<size_t>(rowIndex) * stride + 1;
    if (rowPos == 0) {
      // Whole rows while they fit.
      while (n - done >= rowBytes && rowIndex < rowsReady - 1) {
        std::memcpy(dst + done, row, static_cast<size_t>(rowBytes));
        done += rowBytes;
        ++rowIndex;
        row += stride;
      }
    }
    int32_t take = rowBytes - rowPos;
    if (take > n - done) take = n - done;
    std::memcpy(dst + done, row + rowPos, static_cast<size_t>(take));
    rowPos += take;
    done += take;
  }
  return done;
}

int32_t FlateFilter::read(uint8_t* dst, int32_t n) {
  if (emptyInput && windowPos >= windowCount) return 0;
  if (pngRows) return n > 0 ? readPngRows(dst, n) : 0;
  return PredictedFilter::read(dst, n);
}

}  // namespace vex
