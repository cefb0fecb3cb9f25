// The adaptive binary arithmetic (MQ) decoder with its one-byte contexts, and
// the integer and symbol-ID decoding procedures built on it.
//
// A context byte holds the probability state index in bits 0-6 and the more
// probable symbol in bit 7; a state transition is one XOR with the table row.
#pragma once

#include <cstdint>

#include "filters/jbig2/jbig2_cursor.h"

namespace vex {

struct QeEntry {
  uint16_t qe;
  uint8_t mpsXor;  // index ^ NMPS
  uint8_t lpsXor;  // index ^ NLPS ^ (SWITCH << 7)
};

extern const QeEntry kQeTable[47];

struct MqDecoder {
  uint32_t c;
  uint32_t a;
  int32_t ct;
  const uint8_t* ptr;  // the byte last taken into c
  const uint8_t* end;
  // Byte intakes made after the data ran out (the decoder then reads 0xFF),
  // and decisions decoded since then.
  uint32_t overrun;
  uint32_t pastEnd;
  // Integers and symbol IDs decoded, and how many the data can plausibly
  // code (a generous number per byte).
  uint32_t integers;
  uint32_t maxIntegers;
};

// Limits past the end of the data after which a procedure stops decoding.
// The decoder runs at most a few bytes ahead of the encoder, whose flush ends
// the data, so well-formed data needs a handful of byte intakes past the end
// and, as A loses at least 1 per decision between two shifts, fewer than
// 2^15 decisions per shift: some 2^20 decisions in all.
const uint32_t kMqMaxOverrun = 256;
const uint32_t kMqMaxPastEnd = 1u << 23;
// Integer decodings allowed per byte of data and in any case: a coded value
// costs well over 1/32 bit in real data, while damaged data in a confident
// state could loop over empty height classes or strips without end.
const uint32_t kMqIntegersPerByte = 256;
const uint32_t kMqIntegersBase = 1u << 16;

// INITDEC over the cursor's bytes; the decoder never reads past them. The
// cursor itself is not moved.
void mqInitDecoder(MqDecoder* d, const SegmentCursor* cursor);

void mqByteIn(MqDecoder* d);

inline bool mqExhausted(const MqDecoder* d) {
  return d->overrun > kMqMaxOverrun || d->pastEnd > kMqMaxPastEnd || d->integers > d->maxIntegers;
}

inline int mqDecode(MqDecoder* d, uint8_t* cx) {
  const QeEntry& e = kQeTable[*cx & 0x7F];
  const int mps = *cx >> 7;
  const uint32_t qe = e.qe;
  int decision;
  d->pastEnd += d->overrun != 0;
  d->a -= qe;
  if ((d->c >> 16) < qe) {
    if (d->a < qe) {
      decision = mps;
      *cx ^= e.mpsXor;
    } else {
      decision = 1 - mps;
      *cx ^= e.lpsXor;
    }
    d->a = qe;
  } else {
    d->c -= qe << 16;
    if (d->a & 0x8000) return mps;
    if (d->a < qe) {
      decision = 1 - mps;
      *cx ^= e.lpsXor;
    } else {
      decision = mps;
      *cx ^= e.mpsXor;
    }
  }
  do {
    if (d->ct == 0) mqByteIn(d);
    d->a <<= 1;
    d->c <<= 1;
    d->ct--;
  } while (!(d->a & 0x8000));
  return decision;
}

// Integer decoding with a 512-byte context set: returns 1 for OOB (value 0),
// else 0 with the value in *out.
int decodeArithInteger(uint8_t* contexts, MqDecoder* d, int64_t* out);

// Symbol ID decoding with 2^codeLength context bytes.
uint32_t decodeArithId(uint8_t* contexts, uint32_t codeLength, MqDecoder* d);

// The integer context sets of the text region and symbol dictionary
// procedures, 512 bytes each.
enum : int {
  IA_DH, IA_DW, IA_EX, IA_AI, IA_DT, IA_FS, IA_DS, IA_IT, IA_RI, IA_RDW, IA_RDH, IA_RDX, IA_RDY, IA_COUNT
};

struct ArithIntContexts {
  uint8_t sets[IA_COUNT][512];
};

}  // namespace vex
