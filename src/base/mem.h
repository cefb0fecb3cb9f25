// Allocation wrappers for every plain memory block of the engine (text, byte
// buffers, item and entry tables). Blocks from these functions are released
// with memFree only; objects with virtual operations use new and delete.
#pragma once

#include <cstddef>

namespace vex {

// New uninitialised block, or null when memory is exhausted.
void* memAlloc(size_t size);

// Resizes a block, keeping its contents up to the smaller size. A null block
// is allocated as by memAlloc. On failure returns null and the old block stays
// valid and owned by the caller.
void* memRealloc(void* block, size_t size);

// Zero-filled block of count * size bytes, or null (also when the product
// does not fit in size_t).
void* memCalloc(size_t count, size_t size);

// Releases a block; null is allowed.
void memFree(void* block);

}  // namespace vex
