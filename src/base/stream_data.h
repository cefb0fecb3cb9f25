// Reading the raw (still encoded, still encrypted) data of a stream record
// from its source, for the writer and for every copy of a stream.
#pragma once

#include <cstdint>

#include "base/status.h"

namespace vex {

struct PdfStream;

// The largest raw data block read in one piece (lengths and the encryptor
// interface count in 32 bits).
constexpr int64_t kMaxRawStreamBytes = INT32_MAX - 64;

// Reads the stream's data: at most dataLength bytes at dataOffset, and never
// more than the source holds there. *data receives a memAlloc block with a
// NUL after the bytes (null when no byte was read) and *length the number of
// bytes actually read; a dataLength of 0 or less reads nothing. The source's
// position is restored afterwards, so the source may be the stream being
// written. Nothing is read or moved when it fails: failed without a source,
// limit for data too large to hold, noMemory.
Status readRawStreamData(const PdfStream* stream, uint8_t** data, int64_t* length);

}  // namespace vex
