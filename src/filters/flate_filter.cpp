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
}

void FlateFilter::close() {
  endInflate();
  PredictedFilter::close();
}

void FlateFilter::init(int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent) {
  setPredictor(predictor, columns, colors, bitsPerComponent);
  endInflate();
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
  inflate(&zs, Z_SYNC_FLUSH);
  int32_t got = n - static_cast<int32_t>(zs.avail_out);
  outputPending = zs.avail_out == 0;
  return got;
}

bool FlateFilter::ensureWindow() {
  if (window.get() != nullptr) return true;
  const int32_t size = sizeHint >= kLargeWindow ? kLargeWindow : kSmallWindow;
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

int32_t FlateFilter::read(uint8_t* dst, int32_t n) {
  if (emptyInput && windowPos >= windowCount) return 0;
  return PredictedFilter::read(dst, n);
}

}  // namespace vex
