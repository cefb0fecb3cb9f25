// Embedded files: a file read from a path becomes an embedded-file stream
// (deflated, with Size, MD5 CheckSum and dates in Params) and a
// filespec dictionary pointing at it (the PDF object naming the file).
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "document/create/new_objects.h"

namespace vex {

// The largest file embedded (the stream length counts in 32 bits).
constexpr int64_t kMaxEmbeddedFileBytes = INT32_MAX - 64;

// Fills stream record s of object ref with bytes (deflated) and the Params
// dictionary; false when the data could not be deflated or placed.
bool setEmbeddedFileData(PdfDocument* doc, ObjectRef ref, PdfStream* s, const uint8_t* bytes, int64_t length);

// A new embedded-file stream N and filespec N + 1 for the file at
// path; returns N + 1, or {0, 0} when the file cannot be read or the objects
// cannot be made.
ObjectRef newFileSpec(PdfDocument* doc, const char* path);
// The same; baseName receives the name's bytes (the part of the path after
// the last '/', ':' or '\').
ObjectRef newFileSpecWithName(PdfDocument* doc, const char* path, ByteString* baseName);

// The part of path after its last '/', ':' or '\'.
const char* fileBaseName(const char* path);

}  // namespace vex
