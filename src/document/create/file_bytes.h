// Reading a whole file given by path into memory, for embedded files and
// new images.
#pragma once

#include <cstdint>

namespace vex {

// The file's bytes in a new memAlloc block (a NUL after them) and their
// count in *length. Reads in a loop until the end, so short reads are no
// problem; null when the file cannot be opened or read, or memory runs out.
// Files larger than maxLength bytes are refused.
uint8_t* readWholeFile(const char* path, int64_t maxLength, int64_t* length);

}  // namespace vex
