/*
 * Expands LZW codes of 9 to 12 bits into bytes. decodeCode turns one code into string and adds a
 * table entry; readByte and readRaw hand out string and ask for the next code only once it is used
 * up, so a string may span several calls. init sets the bit buffer and table state that decoding
 * starts from.
 */
#include "filters/lzw_filter.h"

#include <cstring>

namespace vex {

LzwFilter::LzwFilter(const uint8_t* input, int32_t length, int32_t borrowedFlag)
    : PredictedFilter(input, length, borrowedFlag, FILTER_LZW) {
  sizeHint = scaledSizeHint(length, 2);
  // An entry holds length, prefix code and last byte. The prefix -1 ends a chain.
  for (int32_t i = 0; i < 256; ++i) table[i] = {1, -1, i};
  std::memset(table + 256, 0, sizeof(Entry) * (4097 - 256));
}

void LzwFilter::init(int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent,
                     int32_t early) {
  setPredictor(predictor, columns, colors, bitsPerComponent);
  earlyChange = early;
  bitBuffer = 0;
  bitCount = 0;
  ended = 0;
  resetTable();
}

void LzwFilter::resetTable() {
  // Old entries are not erased; nextCode alone bounds the valid ones. 256 and 257 are control
  // codes, so new entries start at 258.
  nextCode = 258;
  codeWidth = 9;
  stringLength = 0;
  stringPos = 0;
  firstCode = 1;
}

bool LzwFilter::decodeCode() {
  for (;;) {
    if (ended) return false;
    while (bitCount < codeWidth) {
      int b = nextInputByte();
      if (b < 0) {
        ended = 1;
        return false;
      }
      bitBuffer = (bitBuffer << 8) | static_cast<uint32_t>(b);
      bitCount += 8;
    }
    // A code whose last bits came from the last input byte is not decoded:
    // in well-formed data it is the end-of-data code.
    if (remaining <= 0) {
      ended = 1;
      return false;
    }
    bitCount -= codeWidth;
    int32_t code = static_cast<int32_t>((bitBuffer >> bitCount) & ((1u << codeWidth) - 1));
    bitBuffer &= (1u << bitCount) - 1;

    if (code == 256) {
      resetTable();
      continue;
    }
    if (code == 257) {
      ended = 1;
      return false;
    }
    if (nextCode > 4096) resetTable();  // table full without a clear code

    int32_t length;
    if (code < 256) {
      string[0] = static_cast<uint8_t>(code);
      length = 1;
    } else if (code < nextCode) {
      length = table[code].length;
      if (length <= 0 || length > 4096) {
        ended = 1;
        return false;
      }
      int32_t c = code;
      // The chain yields the last byte first, so the string is filled from its end.
      for (int32_t i = length - 1; i >= 0; --i) {
        if (c < 0 || c > 4096) {
          ended = 1;
          return false;
        }
        string[i] = static_cast<uint8_t>(table[c].last);
        c = table[c].prefix;
      }
    } else if (code == nextCode && !firstCode && stringLength > 0 && stringLength < 4096) {
      // The previous string followed by its own first byte. Right after a
      // clear code there is no previous string: that case ends the data.
      string[stringLength] = string[0];
      // With "ab" before it, this code gives "aba".
      length = stringLength + 1;
    } else {
      ended = 1;
      return false;
    }

    firstByte = string[0];
    if (firstCode) {
      firstCode = 0;
    } else if (nextCode <= 4096) {
      // The new entry is the previous string plus this one's first byte, so stringLength and
      // prevCode must still describe the previous string here.
      table[nextCode] = {stringLength + 1, prevCode, firstByte};
      ++nextCode;
    }
    // With earlyChange 1, codes widen to 10 bits when nextCode reaches 511 instead of 512. Testing
    // for equality is enough because nextCode grows by one.
    int64_t probe = static_cast<int64_t>(nextCode) + earlyChange;
    if (probe == 512)
      codeWidth = 10;
    else if (probe == 1024)
      codeWidth = 11;
    else if (probe == 2048)
      codeWidth = 12;
    prevCode = code;
    stringLength = length;
    stringPos = 0;
    return true;
  }
}

int LzwFilter::readByte() {
  if (stringPos >= stringLength) {
    if (ended || !decodeCode()) return -1;
  }
  return string[stringPos++];
}

int32_t LzwFilter::readRaw(uint8_t* dst, int32_t n) {
  int32_t done = 0;
  while (done < n) {
    if (stringPos >= stringLength) {
      if (ended || !decodeCode()) break;
    }
    int32_t take = stringLength - stringPos;
    if (take > n - done) take = n - done;
    std::memcpy(dst + done, string + stringPos, static_cast<size_t>(take));
    stringPos += take;
    done += take;
  }
  return done;
}

}  // namespace vex
