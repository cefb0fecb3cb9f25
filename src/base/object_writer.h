// The object writer: PdfObject values as compact PDF syntax into an IoStream.
// No line breaks inside objects, dictionary entries without separators,
// strings always hexadecimal, names escaped outside A-Z a-z 0-9 + - _.
// It also records where a signature dictionary's ByteRange and Contents
// values begin and reserves 64 bytes for the ByteRange value.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"

namespace vex {

class EncryptorBase;
class IoStream;

// A null context means: no wrapping, no encryption. Nested values are written
// with a copy whose wrap is 0, so every string and stream of an object is
// encrypted with that object's number and generation.
struct WriteContext {
  int32_t objNum;
  int32_t gen;
  int32_t wrap;  // non-zero: write "N G obj\n" ... "\nendobj\n" around the value
  EncryptorBase* encryptor;
};

// The ByteRange value and its padding fill exactly this many bytes.
constexpr int32_t kByteRangeSlot = 64;

// Each returns true when every byte reached the output; false after a short
// write or, for a stream, when its data could not be read into memory (the
// stream is then not written at all and the output position is unchanged).
bool writeObject(PdfObject* value, IoStream* out, const WriteContext* ctx);
bool writeArray(PdfArray* array, IoStream* out, const WriteContext* ctx);
// Stores byteRangePos and contentsPos of a signature dictionary.
bool writeDictionary(PdfDict* dict, IoStream* out, const WriteContext* ctx);
// Sets an existing Length entry to the size of the data written.
bool writeStream(PdfStream* stream, IoStream* out, const WriteContext* ctx);

}  // namespace vex
