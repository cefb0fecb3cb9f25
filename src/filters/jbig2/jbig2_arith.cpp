/*
 * Refills the code register of the MQ decoder and assembles integers and symbol IDs from its
 * single-bit decisions. mqInitDecoder has to run first; after that mqDecode calls mqByteIn
 * whenever its bit count reaches zero. The adaptive state lives in the caller's context bytes, so
 * calls must come in coding order. Nothing here stops on exhausted data: the counters only feed
 * mqExhausted, which callers have to check.
 */
#include "filters/jbig2/jbig2_arith.h"

namespace vex {

namespace {

struct QeRow {
  uint16_t qe;
  uint8_t nmps, nlps, sw;
};

constexpr QeRow kRows[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

struct QeTable {
  QeEntry rows[47];
};

constexpr QeTable makeTable() {
  QeTable t{};
  for (int i = 0; i < 47; i++) {
    t.rows[i].qe = kRows[i].qe;
    t.rows[i].mpsXor = (uint8_t)(i ^ kRows[i].nmps);
    // Bit 7 flips the more probable symbol: row 0 gives 0 ^ 1 ^ 0x80 = 0x81, turning context 0x00
    // into 0x81.
    t.rows[i].lpsXor = (uint8_t)(i ^ kRows[i].nlps ^ (kRows[i].sw << 7));
  }
  return t;
}

constexpr QeTable kTable = makeTable();

inline uint32_t byteAt(const MqDecoder* d, const uint8_t* p) { return p < d->end ? *p : 0xFF; }

}  // namespace

const QeEntry kQeTable[47] = {
#define R(i) kTable.rows[i]
    R(0),  R(1),  R(2),  R(3),  R(4),  R(5),  R(6),  R(7),  R(8),  R(9),  R(10), R(11), R(12), R(13), R(14), R(15),
    R(16), R(17), R(18), R(19), R(20), R(21), R(22), R(23), R(24), R(25), R(26), R(27), R(28), R(29), R(30), R(31),
    R(32), R(33), R(34), R(35), R(36), R(37), R(38), R(39), R(40), R(41), R(42), R(43), R(44), R(45), R(46),
#undef R
};

void mqByteIn(MqDecoder* d) {
  if (d->ptr + 1 >= d->end) d->overrun++;
  if (byteAt(d, d->ptr) == 0xFF) {
    uint32_t b1 = byteAt(d, d->ptr + 1);
    // The pointer stays put here, so every later refill takes this branch again.
    if (b1 > 0x8F) {
      // A marker (or the end of the data): the decoder is fed 1 bits.
      d->c += 0xFF00;
      d->ct = 8;
    } else {
      d->ptr++;
      // After 0xFF a byte brings only seven new bits, hence the extra shift and the shorter count.
      d->c += b1 << 9;
      d->ct = 7;
    }
  } else {
    if (d->ptr < d->end) d->ptr++;
    d->c += byteAt(d, d->ptr) << 8;
    d->ct = 8;
  }
}

void mqInitDecoder(MqDecoder* d, const SegmentCursor* cursor) {
  d->ptr = cursor->ptr;
  d->end = cursor->ptr + cursor->left;
  d->overrun = 0;
  d->pastEnd = 0;
  d->integers = 0;
  uint64_t allowed = (uint64_t)kMqIntegersBase + (uint64_t)kMqIntegersPerByte * cursor->left;
  // 100 bytes allow 65536 + 25600 = 91136 integers.
  d->maxIntegers = allowed > 0x7FFFFFFFu ? 0x7FFFFFFFu : (uint32_t)allowed;
  d->ct = 0;
  d->c = byteAt(d, d->ptr) << 16;
  mqByteIn(d);
  d->c <<= 7;
  d->ct -= 7;
  d->a = 0x8000;
}

int decodeArithInteger(uint8_t* contexts, MqDecoder* d, int64_t* out) {
  d->integers++;
  uint32_t prev = 1;
  auto bit = [&]() {
    int b = mqDecode(d, &contexts[prev]);
    // From 256 on, only the last eight bits are kept below a fixed bit 8, so the index stays
    // within the 512 contexts.
    prev = prev < 256 ? ((prev << 1) | b) : ((((prev << 1) | b) & 511) | 256);
    return b;
  };
  int s = bit();
  int bits;
  int64_t offset;
  // Each further 1 selects a wider range starting where the previous one ended: prefix 10 and bits
  // 0101 give 4 + 5 = 9.
  if (!bit()) {
    bits = 2, offset = 0;
  } else if (!bit()) {
    bits = 4, offset = 4;
  } else if (!bit()) {
    bits = 6, offset = 20;
  } else if (!bit()) {
    bits = 8, offset = 84;
  } else if (!bit()) {
    bits = 12, offset = 340;
  } else {
    bits = 32, offset = 4436;
  }
  uint64_t v = 0;
  for (int i = 0; i < bits; i++) v = (v << 1) | (uint64_t)bit();
  int64_t value = (int64_t)v + offset;
  // Negative zero is the out-of-band signal.
  if (s && value == 0) {
    *out = 0;
    return 1;
  }
  *out = s ? -value : value;
  return 0;
}

uint32_t decodeArithId(uint8_t* contexts, uint32_t codeLength, MqDecoder* d) {
  d->integers++;
  uint32_t prev = 1;
  for (uint32_t i = 0; i < codeLength; i++) prev = (prev << 1) | (uint32_t)mqDecode(d, &contexts[prev]);
  // Removes the leading 1: bits 101 take prev through 3, 6 and 13, and 13 - 8 = 5. codeLength must
  // stay below 32.
  return prev - (1u << codeLength);
}

}  // namespace vex
