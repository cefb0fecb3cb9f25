#include "filters/run_length_filter.h"

#include <cstring>

namespace vex {

void RunLengthFilter::rewind() {
  runPos = runEnd = run;
  ended = 0;
}

bool RunLengthFilter::nextRun() {
  if (ended) return false;
  int len = nextInputByte();
  if (len < 0 || len == 128) {
    ended = 1;
    return false;
  }
  int32_t count;
  if (len > 128) {
    // A repeat run whose byte is missing repeats 0.
    int b = nextInputByte();
    count = 257 - len;
    std::memset(run, b < 0 ? 0 : b, static_cast<size_t>(count));
  } else {
    // A literal run cut short by the end of the input still counts its
    // declared length; the missing bytes are 0.
    count = len + 1;
    int32_t avail = remaining < count ? (remaining > 0 ? remaining : 0) : count;
    std::memcpy(run, cursor, static_cast<size_t>(avail));
    std::memset(run + avail, 0, static_cast<size_t>(count - avail));
    cursor += avail;
    remaining -= avail;
  }
  runPos = run;
  runEnd = run + count;
  return true;
}

int32_t RunLengthFilter::read(uint8_t* dst, int32_t n) {
  int32_t done = 0;
  if (n <= 0) return 0;
  for (;;) {
    int32_t take = static_cast<int32_t>(runEnd - runPos);
    if (take > n - done) take = n - done;
    std::memcpy(dst + done, runPos, static_cast<size_t>(take));
    runPos += take;
    done += take;
    // The next run is decoded as soon as this one is used up, even when the
    // request is already met.
    if (runPos >= runEnd && !nextRun()) return done;
    if (done >= n) return done;
  }
}

}  // namespace vex
