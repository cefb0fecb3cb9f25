#include "filters/ccitt_fax_filter.h"

#include <cstring>
#include <utility>

#include "base/mem.h"
#include "base/words.h"
#include "filters/ccitt_tables.h"

namespace vex {

namespace {

// Runs are summed from makeup codes without bound in hostile data; capping
// them keeps every position far inside 32 bits.
constexpr int64_t kMaxRun = 1 << 28;
// Positions beyond this end the row (uncompressed mode can advance without
// recording transitions for a long time).
constexpr int64_t kMaxPosition = 1 << 29;
constexpr int64_t kEndOfData = -1;

enum Mode { MODE_PASS, MODE_HORIZONTAL, MODE_V0, MODE_VR1, MODE_VR2, MODE_VR3, MODE_VL1, MODE_VL2, MODE_VL3,
            MODE_EXTENSION, MODE_ZERO };

struct ModeEntry {
  int8_t mode;
  int8_t bits;
};

// Mode codes by their next 7 bits.
ModeEntry modeFor(uint32_t p7) {
  if (p7 & 0x40) return {MODE_V0, 1};
  if ((p7 >> 4) == 3) return {MODE_VR1, 3};
  if ((p7 >> 4) == 2) return {MODE_VL1, 3};
  if ((p7 >> 4) == 1) return {MODE_HORIZONTAL, 3};
  if ((p7 >> 3) == 1) return {MODE_PASS, 4};
  if ((p7 >> 1) == 3) return {MODE_VR2, 6};
  if ((p7 >> 1) == 2) return {MODE_VL2, 6};
  if (p7 == 3) return {MODE_VR3, 7};
  if (p7 == 2) return {MODE_VL3, 7};
  if (p7 == 1) return {MODE_EXTENSION, 7};
  return {MODE_ZERO, 0};
}

}  // namespace

CcittFaxFilter::CcittFaxFilter(const uint8_t* in, int32_t length, int32_t borrowedFlag)
    : StreamFilter(in, length, borrowedFlag, FILTER_CCITT) {
  input = cursor;
  inputLength = remaining;
}

CcittFaxFilter::~CcittFaxFilter() { releaseBuffers(); }

void CcittFaxFilter::releaseBuffers() {
  memFree(transitions);
  memFree(rowBuffer);
  transitions = refLine = codingLine = nullptr;
  rowBuffer = nullptr;
  lineCapacity = 0;
}

void CcittFaxFilter::close() {
  releaseBuffers();
  input = nullptr;
  inputLength = 0;
  StreamFilter::close();
}

void CcittFaxFilter::init(int32_t kValue, int32_t columnsValue, int32_t rowsValue, int32_t byteAlign,
                          int32_t black1) {
  releaseBuffers();
  k = kValue;
  columns = columnsValue;
  rows = rowsValue;
  encodedByteAlign = byteAlign;
  blackIs1 = black1;
  firstRow = 1;
  b1 = b2 = 0;
  bitPos = 0;
  bytePos = 0;
  codingCount = refCount = refIndex = 0;
  rowsDecoded = 0;
  rowOffset = rowBytes = 0;
  finished = false;
  if (columns < 1 || columns > kMaxColumns) return;
  // Sizes in size_t from a bounded Columns: two lines of Columns + 128 entries.
  size_t lineEntries = static_cast<size_t>(columns) + 128;
  transitions = static_cast<int32_t*>(memCalloc(2 * lineEntries, sizeof(int32_t)));
  rowBytes = (columns + 7) / 8;
  rowBuffer = static_cast<uint8_t*>(memCalloc(static_cast<size_t>(rowBytes), 1));
  if (!transitions || !rowBuffer) {
    releaseBuffers();
    return;
  }
  lineCapacity = static_cast<int32_t>(lineEntries);
  rowOffset = rowBytes;  // no row pending
  refLine = transitions;
  codingLine = transitions + lineEntries;
  // Group 4 starts from an all-white reference line; rows swap the lines
  // first, so it is placed in the coding line.
  if (k < 0) {
    codingLine[0] = codingLine[1] = columns;
    codingCount = 2;
  }
}

uint32_t CcittFaxFilter::peekBits(int count) const {
  // Bits past the end of the input read as 0.
  uint64_t v = 0;
  for (int i = 0; i < 5; ++i) {
    int64_t p = bytePos + i;
    v = (v << 8) | (p < inputLength ? input[p] : 0u);
  }
  v <<= bitPos;  // 40 bits, the first bitPos of them already used
  return static_cast<uint32_t>((v >> (40 - count)) & ((1u << count) - 1));
}

void CcittFaxFilter::skipBits(int64_t count) {
  int64_t p = static_cast<int64_t>(bitPos) + count;
  bytePos += p >> 3;
  bitPos = static_cast<int32_t>(p & 7);
}

void CcittFaxFilter::alignToByte() {
  if (bitPos != 0) {
    bitPos = 0;
    ++bytePos;
  }
}

bool CcittFaxFilter::append(int64_t v) {
  if (codingCount >= lineCapacity) return false;
  codingLine[codingCount++] = static_cast<int32_t>(v);
  return true;
}

void CcittFaxFilter::paint(int64_t from, int64_t to) {
  if (from < 0) from = 0;
  if (to > columns) to = columns;
  if (from >= to) return;
  int64_t first = from >> 3, last = (to - 1) >> 3;
  uint8_t head = static_cast<uint8_t>(0xFF >> (from & 7));
  uint8_t tail = static_cast<uint8_t>(0xFF << (7 - ((to - 1) & 7)));
  if (first == last) {
    rowBuffer[first] |= head & tail;
    return;
  }
  rowBuffer[first] |= head;
  if (last - first > 1) std::memset(rowBuffer + first + 1, 0xFF, static_cast<size_t>(last - first - 1));
  rowBuffer[last] |= tail;
}

// One run of the given colour: makeup codes summed until a terminating code.
// Outside horizontal mode a white pattern of ten zero bits, or a black one of
// eleven or more, ends the row (kEndOfData). Inside horizontal mode such
// patterns are skipped, but never past the end of the input.
int64_t CcittFaxFilter::readRun(bool black, bool horizontal) {
  const CcittRunEntry* table = black ? ccittBlackTable() : ccittWhiteTable();
  const int peek = black ? kCcittBlackPeek : kCcittWhitePeek;
  int64_t total = 0;
  for (;;) {
    uint32_t p = peekBits(peek);
    const CcittRunEntry& e = table[p];
    if (e.bits == 0) {
      if (atEnd()) return kEndOfData;
      if (!black) {
        if ((p >> 2) == 0 && !horizontal) return kEndOfData;  // EOL or fill: left unread
        skipBits(10);
        continue;
      }
      if ((p >> 2) == 0) {  // eleven or more zero bits
        if (!horizontal) {
          skipBits(4);
          return kEndOfData;
        }
        skipBits(13);
        continue;
      }
      skipBits(4);  // eight to ten zero bits, then a 1: a run of length 0
      return total;
    }
    skipBits(e.bits);
    total += e.run;
    if (total > kMaxRun) total = kMaxRun;
    if (e.run < 64) return total;
  }
}

void CcittFaxFilter::skipEol() {
  uint32_t p = peekBits(12);
  if (p == 1) {
    skipBits(12);
  } else if (p == 0) {
    // Fill before an EOL: zero bits up to and including the next 1.
    while (!atEnd()) {
      uint32_t bit = peekBits(1);
      skipBits(1);
      if (bit) break;
    }
  }
}

bool CcittFaxFilter::findEol() {
  for (;;) {
    int64_t left = inputLength * 8 - (bytePos * 8 + bitPos);
    if (left < 13) return false;
    if (peekBits(12) == 1) {
      skipBits(12);
      return true;
    }
    skipBits(1);
  }
}

int CcittFaxFilter::readEolTag(bool* found) {
  *found = findEol();
  if (!*found) return 0;
  int tag = static_cast<int>(peekBits(1));
  skipBits(1);
  return tag;
}

void CcittFaxFilter::decode1DRow() {
  int64_t a0 = 0;
  codingCount = 0;
  while (a0 < columns) {
    int64_t run = readRun(false, false);
    if (run == kEndOfData) return;
    a0 += run;
    if (!append(a0)) return;
    if (a0 < columns) {
      run = readRun(true, false);
      if (run == kEndOfData) return;
      paint(a0, a0 + run);
      a0 += run;
      if (!append(a0)) return;
    }
  }
  if (encodedByteAlign) alignToByte();
  append(a0);
}

// b1: the first reference transition right of a0 whose colour is opposite to
// the current one (transitions at even indexes start black pixels); b2 the
// next one, kept from before when none is left.
void CcittFaxFilter::findB(int64_t a0, int color) {
  if ((refIndex & 1) != color) refIndex = refIndex > 0 ? refIndex - 1 : refIndex + 1;
  while (refIndex < refCount && refLine[refIndex] <= a0) refIndex += 2;
  b1 = refIndex < refCount ? refLine[refIndex] : columns;
  if (refIndex + 1 < refCount) b2 = refLine[refIndex + 1];
}

CcittFaxFilter::RowResult CcittFaxFilter::uncompressedMode(int64_t* a0, int* color) {
  int64_t pos = *a0 < 0 ? 0 : *a0;
  int c = *color;
  auto pixels = [&](int p, int64_t count) {
    if (count <= 0) return true;
    if (p != c) {
      if (!append(pos)) return false;
      c = p;
    }
    if (p) paint(pos, pos + count);
    pos += count;
    return true;
  };
  for (;;) {
    if (atEnd() || pos > kMaxPosition) return ROW_FAILED;
    uint32_t p = peekBits(11);
    int zeros = 0;
    while (zeros < 11 && !(p & (1u << (10 - zeros)))) ++zeros;
    if (zeros <= 4) {
      skipBits(zeros + 1);
      if (!pixels(0, zeros) || !pixels(1, 1)) return ROW_FAILED;
    } else if (zeros == 5) {
      skipBits(6);
      if (!pixels(0, 5)) return ROW_FAILED;
    } else if (zeros <= 10) {
      skipBits(zeros + 1);
      int next = static_cast<int>(peekBits(1));
      skipBits(1);
      if (!pixels(0, zeros - 6)) return ROW_FAILED;
      if (next != c) {
        if (!append(pos)) return ROW_FAILED;
        c = next;
      }
      *a0 = pos;
      *color = c;
      return ROW_DONE;
    } else {
      return ROW_FAILED;
    }
  }
}

CcittFaxFilter::RowResult CcittFaxFilter::decode2DRow(bool group4) {
  std::swap(refLine, codingLine);
  refCount = codingCount;
  codingCount = 0;
  refIndex = 0;
  int64_t a0 = -1;  // before the first pixel
  int color = 0;
  while (a0 < columns) {
    ModeEntry m = modeFor(peekBits(7));
    switch (m.mode) {
      case MODE_PASS:
        skipBits(4);
        findB(a0, color);
        if (color) paint(a0, b2);
        a0 = b2;
        break;
      case MODE_HORIZONTAL: {
        skipBits(3);
        int64_t start = a0 < 0 ? 0 : a0;
        int64_t r1 = readRun(color != 0, true);
        int64_t r2 = r1 == kEndOfData ? kEndOfData : readRun(color == 0, true);
        if (r2 == kEndOfData) return ROW_DONE;  // out of data inside the runs
        int64_t a1 = start + r1;
        if (color && group4 && a1 > columns) a1 = start > columns ? start : columns;
        int64_t a2 = a1 + r2;
        if (!color && group4 && a2 > columns) a2 = a1 > columns ? a1 : columns;
        paint(color ? start : a1, color ? a1 : a2);
        if (!append(a1) || !append(a2)) return ROW_DONE;
        a0 = a2;
        break;
      }
      case MODE_V0:
      case MODE_VR1:
      case MODE_VR2:
      case MODE_VR3:
      case MODE_VL1:
      case MODE_VL2:
      case MODE_VL3: {
        static const int kOffsets[] = {0, 0, 0, 1, 2, 3, -1, -2, -3};
        skipBits(m.bits);
        findB(a0, color);
        int64_t a1 = static_cast<int64_t>(b1) + kOffsets[m.mode];
        if (color) paint(a0, a1);
        if (!append(a1)) return ROW_DONE;
        a0 = a1;
        color ^= 1;
        break;
      }
      case MODE_EXTENSION: {
        skipBits(7);
        uint32_t ext = peekBits(3);
        if (!group4 || ext != 7) return ROW_FAILED;
        skipBits(3);
        if (uncompressedMode(&a0, &color) != ROW_DONE) return ROW_FAILED;
        break;
      }
      default:
        // 0000000: an EOL or the end of the block. Group 4 ends the row here
        // without consuming it (the rest stays white); mixed mode fails.
        return group4 ? ROW_DONE : ROW_FAILED;
    }
  }
  if (group4) {
    if (encodedByteAlign) alignToByte();
    if (codingCount <= columns) append(a0);
  } else {
    append(a0);
  }
  return ROW_DONE;
}

// Decodes the next row into rowBuffer (1 bits black). False at the end of
// the data: input used up, the end-of-block code (Group 4: the 0000000
// pattern where a row should start; one-dimensional and mixed: an EOL right
// after an EOL), or a row that cannot be decoded.
bool CcittFaxFilter::decodeRow() {
  if (atEnd()) return false;
  std::memset(rowBuffer, 0, static_cast<size_t>(rowBytes));
  if (k == 0) {
    skipEol();
    // Only fill bits left, or a second EOL (the return to control).
    if (atEnd() || peekBits(12) == 1) return false;
    decode1DRow();
    return true;
  }
  if (k < 0) {
    if (modeFor(peekBits(7)).mode == MODE_ZERO) return false;
    return decode2DRow(true) == ROW_DONE;
  }
  bool found;
  int tag = readEolTag(&found);
  if (firstRow && (!found || tag != 1)) return false;
  if (tag == 1) {
    if (peekBits(12) == 1) return false;
    decode1DRow();
    firstRow = 0;
    return true;
  }
  return decode2DRow(false) == ROW_DONE;
}

int32_t CcittFaxFilter::read(uint8_t* dst, int32_t n) {
  if (columns <= 0 || !rowBuffer || n <= 0) return 0;
  int32_t total = 0;
  while (total < n) {
    if (rowOffset < rowBytes) {
      int32_t take = rowBytes - rowOffset;
      if (take > n - total) take = n - total;
      std::memcpy(dst + total, rowBuffer + rowOffset, static_cast<size_t>(take));
      rowOffset += take;
      total += take;
      continue;
    }
    // A row that used no input (a code the decoder cannot get past) ends the
    // data too: every further row would be the same white row.
    const int64_t before = bytePos * 8 + bitPos;
    if (finished || (rows > 0 && rowsDecoded >= rows) || !decodeRow() || bytePos * 8 + bitPos == before) {
      finished = true;
      break;
    }
    ++rowsDecoded;
    rowOffset = 0;
    if (!blackIs1) {
      // rowBuffer comes from memCalloc, so it is word aligned.
      int32_t words = rowBytes / 4;
      xorWords(reinterpret_cast<uint32_t*>(rowBuffer), 0xFFFFFFFFu, words);
      for (int32_t i = words * 4; i < rowBytes; ++i) rowBuffer[i] = static_cast<uint8_t>(~rowBuffer[i]);
    }
  }
  return total;
}

}  // namespace vex
