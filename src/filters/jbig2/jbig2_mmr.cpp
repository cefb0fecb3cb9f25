#include "filters/jbig2/jbig2_mmr.h"

#include <cstring>

namespace {

struct RunCode {
  const char* bits;
  int16_t run;
};

// Terminating and make-up codes of the white runs.
const RunCode kWhiteCodes[] = {
    {"00110101", 0},    {"000111", 1},      {"0111", 2},        {"1000", 3},        {"1011", 4},
    {"1100", 5},        {"1110", 6},        {"1111", 7},        {"10011", 8},       {"10100", 9},
    {"00111", 10},      {"01000", 11},      {"001000", 12},     {"000011", 13},     {"110100", 14},
    {"110101", 15},     {"101010", 16},     {"101011", 17},     {"0100111", 18},    {"0001100", 19},
    {"0001000", 20},    {"0010111", 21},    {"0000011", 22},    {"0000100", 23},    {"0101000", 24},
    {"0101011", 25},    {"0010011", 26},    {"0100100", 27},    {"0011000", 28},    {"00000010", 29},
    {"00000011", 30},   {"00011010", 31},   {"00011011", 32},   {"00010010", 33},   {"00010011", 34},
    {"00010100", 35},   {"00010101", 36},   {"00010110", 37},   {"00010111", 38},   {"00101000", 39},
    {"00101001", 40},   {"00101010", 41},   {"00101011", 42},   {"00101100", 43},   {"00101101", 44},
    {"00000100", 45},   {"00000101", 46},   {"00001010", 47},   {"00001011", 48},   {"01010010", 49},
    {"01010011", 50},   {"01010100", 51},   {"01010101", 52},   {"00100100", 53},   {"00100101", 54},
    {"01011000", 55},   {"01011001", 56},   {"01011010", 57},   {"01011011", 58},   {"01001010", 59},
    {"01001011", 60},   {"00110010", 61},   {"00110011", 62},   {"00110100", 63},   {"11011", 64},
    {"10010", 128},     {"010111", 192},    {"0110111", 256},   {"00110110", 320},  {"00110111", 384},
    {"01100100", 448},  {"01100101", 512},  {"01101000", 576},  {"01100111", 640},  {"011001100", 704},
    {"011001101", 768}, {"011010010", 832}, {"011010011", 896}, {"011010100", 960}, {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344},
    {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},
    {"010011011", 1728},
};

// Terminating and make-up codes of the black runs.
const RunCode kBlackCodes[] = {
    {"0000110111", 0},     {"010", 1},            {"11", 2},             {"10", 3},
    {"011", 4},            {"0011", 5},           {"0010", 6},           {"00011", 7},
    {"000101", 8},         {"000100", 9},         {"0000100", 10},       {"0000101", 11},
    {"0000111", 12},       {"00000100", 13},      {"00000111", 14},      {"000011000", 15},
    {"0000010111", 16},    {"0000011000", 17},    {"0000001000", 18},    {"00001100111", 19},
    {"00001101000", 20},   {"00001101100", 21},   {"00000110111", 22},   {"00000101000", 23},
    {"00000010111", 24},   {"00000011000", 25},   {"000011001010", 26},  {"000011001011", 27},
    {"000011001100", 28},  {"000011001101", 29},  {"000001101000", 30},  {"000001101001", 31},
    {"000001101010", 32},  {"000001101011", 33},  {"000011010010", 34},  {"000011010011", 35},
    {"000011010100", 36},  {"000011010101", 37},  {"000011010110", 38},  {"000011010111", 39},
    {"000001101100", 40},  {"000001101101", 41},  {"000011011010", 42},  {"000011011011", 43},
    {"000001010100", 44},  {"000001010101", 45},  {"000001010110", 46},  {"000001010111", 47},
    {"000001100100", 48},  {"000001100101", 49},  {"000001010010", 50},  {"000001010011", 51},
    {"000000100100", 52},  {"000000110111", 53},  {"000000111000", 54},  {"000000100111", 55},
    {"000000101000", 56},  {"000001011000", 57},  {"000001011001", 58},  {"000000101011", 59},
    {"000000101100", 60},  {"000001011010", 61},  {"000001100110", 62},  {"000001100111", 63},
    {"0000001111", 64},    {"000011001000", 128}, {"000011001001", 192}, {"000001011011", 256},
    {"000000110011", 320}, {"000000110100", 384}, {"000000110101", 448}, {"0000001101100", 512},
    {"0000001101101", 576}, {"0000001001010", 640}, {"0000001001011", 704}, {"0000001001100", 768},
    {"0000001001101", 832}, {"0000001110010", 896}, {"0000001110011", 960}, {"0000001110100", 1024},
    {"0000001110101", 1088}, {"0000001110110", 1152}, {"0000001110111", 1216}, {"0000001010010", 1280},
    {"0000001010011", 1344}, {"0000001010100", 1408}, {"0000001010101", 1472}, {"0000001011010", 1536},
    {"0000001011011", 1600}, {"0000001100100", 1664}, {"0000001100101", 1728},
};

// Extended make-up codes, shared by both colours.
const RunCode kExtendedCodes[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

const int kLookupBits = 13;

struct RunEntry {
  int16_t run;     // -1: no code
  uint8_t length;  // bits of the code
};

struct RunTables {
  RunEntry white[1 << kLookupBits];
  RunEntry black[1 << kLookupBits];
};

void addCodes(RunEntry* table, const RunCode* codes, size_t n) {
  for (size_t i = 0; i < n; i++) {
    int len = (int)std::strlen(codes[i].bits);
    uint32_t code = 0;
    for (int k = 0; k < len; k++) code = (code << 1) | (uint32_t)(codes[i].bits[k] - '0');
    uint32_t first = code << (kLookupBits - len);
    uint32_t count = 1u << (kLookupBits - len);
    for (uint32_t j = 0; j < count; j++) table[first + j] = RunEntry{codes[i].run, (uint8_t)len};
  }
}

const RunTables& runTables() {
  static const RunTables* tables = [] {
    static RunTables t;
    for (int i = 0; i < (1 << kLookupBits); i++) t.white[i] = t.black[i] = RunEntry{-1, 0};
    addCodes(t.white, kWhiteCodes, sizeof(kWhiteCodes) / sizeof(kWhiteCodes[0]));
    addCodes(t.white, kExtendedCodes, sizeof(kExtendedCodes) / sizeof(kExtendedCodes[0]));
    addCodes(t.black, kBlackCodes, sizeof(kBlackCodes) / sizeof(kBlackCodes[0]));
    addCodes(t.black, kExtendedCodes, sizeof(kExtendedCodes) / sizeof(kExtendedCodes[0]));
    return &t;
  }();
  return *tables;
}

struct MmrReader {
  const uint8_t* data;
  uint32_t length;
  uint64_t bitPos;
  int64_t width;
};

// The next n bits (n <= 24), zeros past the data.
inline uint32_t peekBits(const MmrReader* r, int n) {
  uint64_t byte = r->bitPos >> 3;
  uint32_t w = 0;
  for (int i = 0; i < 4; i++) w = (w << 8) | (byte + i < r->length ? r->data[byte + i] : 0);
  return (w << (r->bitPos & 7)) >> (32 - n);
}

// A run length in the given colour: make-up codes followed by a terminating
// code. -1 when a code is invalid.
int64_t decodeRun(MmrReader* r, bool black) {
  const RunEntry* table = black ? runTables().black : runTables().white;
  int64_t total = 0;
  for (;;) {
    const RunEntry& e = table[peekBits(r, kLookupBits)];
    if (e.run < 0) return -1;
    r->bitPos += e.length;
    total += e.run;
    if (e.run < 64) return total;
  }
}

// First position at or after start whose pixel has the given colour, or width.
int64_t findColour(const uint8_t* row, int64_t width, int64_t start, int colour) {
  if (start < 0) start = 0;
  if (start >= width) return width;
  if (!row) return colour ? width : start;
  const uint8_t flip = colour ? 0 : 0xFF;
  int64_t x = start;
  uint8_t b = (uint8_t)((row[x >> 3] ^ flip) & (0xFF >> (x & 7)));
  int64_t byte = x >> 3;
  const int64_t lastByte = (width - 1) >> 3;
  for (;;) {
    if (b) {
      int k = 0;
      while (!(b & (0x80 >> k))) k++;
      int64_t p = byte * 8 + k;
      return p < width ? p : width;
    }
    if (++byte > lastByte) return width;
    b = (uint8_t)(row[byte] ^ flip);
  }
}

void setRun(uint8_t* row, int64_t width, int64_t from, int64_t to) {
  if (from < 0) from = 0;
  if (to > width) to = width;
  if (from >= to) return;
  int64_t fb = from >> 3, lb = (to - 1) >> 3;
  uint8_t firstMask = (uint8_t)(0xFF >> (from & 7));
  uint8_t lastMask = (uint8_t)(0xFF00 >> (((to - 1) & 7) + 1));
  if (fb == lb) {
    row[fb] |= firstMask & lastMask;
    return;
  }
  row[fb] |= firstMask;
  if (lb > fb + 1) std::memset(row + fb + 1, 0xFF, (size_t)(lb - fb - 1));
  row[lb] |= lastMask;
}

void decodeMmrRow(MmrReader* r, const uint8_t* reference, uint8_t* row) {
  const int64_t width = r->width;
  int64_t a0 = -1;
  int colour = 0;
  while (a0 < width) {
    uint32_t bits = peekBits(r, 7);
    int64_t start = a0 < 0 ? 0 : a0;
    // b1: the first change on the reference row right of a0 to the other
    // colour; b2: the change after it.
    auto changes = [&](int64_t* b1, int64_t* b2) {
      int64_t s = a0 + 1;
      int prev = s == 0 ? 0 : (int)((reference ? reference[(s - 1) >> 3] >> (7 - ((s - 1) & 7)) : 0) & 1);
      int64_t p = s;
      if (s > 0 && s <= width && prev != colour) p = findColour(reference, width, s, colour);
      *b1 = findColour(reference, width, p, !colour);
      *b2 = findColour(reference, width, *b1, colour);
    };
    int64_t b1, b2;
    if (bits & 0x40) {  // 1: V0
      r->bitPos += 1;
      changes(&b1, &b2);
      if (colour) setRun(row, width, start, b1);
      a0 = b1;
      colour ^= 1;
    } else if ((bits >> 4) == 1) {  // 001: horizontal
      r->bitPos += 3;
      int64_t run1 = decodeRun(r, colour != 0);
      if (run1 < 0) return;
      int64_t run2 = decodeRun(r, colour == 0);
      if (run2 < 0) return;
      int64_t mid = start + run1;
      int64_t end = mid + run2;
      if (colour) setRun(row, width, start, mid);
      else setRun(row, width, mid, end);
      a0 = end;
    } else if ((bits >> 4) == 3 || (bits >> 4) == 2) {  // 011 VR1, 010 VL1
      r->bitPos += 3;
      changes(&b1, &b2);
      int64_t a1 = b1 + ((bits >> 4) == 3 ? 1 : -1);
      if (a1 < 0 || a1 > width) return;
      if (colour) setRun(row, width, start, a1);
      a0 = a1;
      colour ^= 1;
    } else if ((bits >> 3) == 1) {  // 0001: pass
      r->bitPos += 4;
      changes(&b1, &b2);
      if (colour) setRun(row, width, start, b2);
      a0 = b2;
    } else if ((bits >> 1) == 3 || (bits >> 1) == 2) {  // 000011 VR2, 000010 VL2
      r->bitPos += 6;
      changes(&b1, &b2);
      int64_t a1 = b1 + ((bits >> 1) == 3 ? 2 : -2);
      if (a1 < 0 || a1 > width) return;
      if (colour) setRun(row, width, start, a1);
      a0 = a1;
      colour ^= 1;
    } else if (bits == 3 || bits == 2) {  // 0000011 VR3, 0000010 VL3
      r->bitPos += 7;
      changes(&b1, &b2);
      int64_t a1 = b1 + (bits == 3 ? 3 : -3);
      if (a1 < 0 || a1 > width) return;
      if (colour) setRun(row, width, start, a1);
      a0 = a1;
      colour ^= 1;
    } else {
      // Extension, end-of-line, end-of-block or no code at all: the row ends
      // here and nothing is consumed.
      return;
    }
  }
}

}  // namespace

void decodeMmrBitmap(SegmentCursor* cursor, Jbig2Bitmap* bitmap) {
  MmrReader r{cursor->ptr, cursor->left, 0, (int64_t)bitmap->width};
  const uint64_t stride = bitmap->stride;
  for (uint32_t y = 0; y < bitmap->height; y++) {
    uint8_t* row = bitmap->rows + (uint64_t)y * stride;
    std::memset(row, 0, stride);
    // Once the data is used up every row would end at once.
    if ((r.bitPos >> 3) >= r.length) continue;
    decodeMmrRow(&r, y ? row - stride : nullptr, row);
  }
  if (peekBits(&r, 24) == 0x001001) r.bitPos += 24;
  uint64_t used = (r.bitPos + 7) >> 3;
  cursorSkip(cursor, used < cursor->left ? used : cursor->left);
}
