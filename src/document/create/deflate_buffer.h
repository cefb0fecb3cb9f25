// Compression of new stream data: every writer of a new or rewritten stream
// (forms, images, embedded files, cross-reference streams) deflates its bytes
// through this one routine so that all of them use the same zlib settings.
#pragma once

#include <cstdint>

namespace vex {

// The bytes compressed as a zlib stream (default level, 14-bit window,
// memory level 8, default strategy) in a new memAlloc block, followed by one
// zero byte that is not counted. *outLength receives the compressed size.
// Returns null with *outLength 0 when the block cannot be allocated, when
// zlib refuses, or for a negative length. Null data is taken as no bytes.
uint8_t* deflateBuffer(const uint8_t* data, int64_t length, int64_t* outLength);

}  // namespace vex
