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
  windowFilled = false;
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

// Inflates the next window. The return code is not examined: a refill that
// produces nothing ends the data, so damaged data yields everything decoded
// before the damage. Besides unconsumed input, a window that the previous call
// filled to the brim may still have output pending inside zlib (a stream
// whose trailer is missing ends with all input consumed), so that case is
// refilled too.
bool FlateFilter::refill() {
  if (!zsLive || (zs.avail_in == 0 && !windowFilled)) return false;
  zs.next_out = window;
  zs.avail_out = kWindowSize;
  zs.total_out = 0;
  inflate(&zs, Z_SYNC_FLUSH);
  windowCount = kWindowSize - static_cast<int32_t>(zs.avail_out);
  windowPos = 0;
  windowFilled = zs.avail_out == 0;
  return windowCount > 0;
}

int FlateFilter::readByte() {
  if (windowPos >= windowCount && !refill()) return -1;
  return window[windowPos++];
}

int32_t FlateFilter::readRaw(uint8_t* dst, int32_t n) {
  int32_t done = 0;
  while (done < n) {
    if (windowPos >= windowCount && !refill()) break;
    int32_t take = windowCount - windowPos;
    if (take > n - done) take = n - done;
    std::memcpy(dst + done, window + windowPos, static_cast<size_t>(take));
    windowPos += take;
    done += take;
  }
  return done;
}

int32_t FlateFilter::read(uint8_t* dst, int32_t n) {
  if (emptyInput && windowPos >= windowCount) return 0;
  return PredictedFilter::read(dst, n);
}

}  // namespace vex
