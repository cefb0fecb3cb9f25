// The object writer: PdfObject values as compact PDF syntax into an IoStream.
// No line breaks inside objects, dictionary entries without separators,
// strings always hexadecimal, names escaped outside A-Z a-z 0-9 + - _.
// Given signature slots, it writes the object's dictionary as a signature
// dictionary: it reserves 64 bytes for the ByteRange value and records where
// the ByteRange and Contents values begin.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"

namespace vex {

class IoStream;
class ObjectEncryptor;

// Where a signature dictionary's ByteRange and Contents values begin in the
// output (relative to its base offset); -1 until written.
struct SignatureSlots {
  int64_t byteRangePos = -1;
  int64_t contentsPos = -1;
};

// A null context means: no wrapping, no encryption. Nested values are written
// with a copy whose wrap is 0, so every string and stream of an object is
// encrypted with that object's number and generation. With signature slots,
// the outermost dictionary written is the signature dictionary (every key is
// followed by a space, ByteRange fills its slot, Contents is written plain);
// the values inside it are written as usual.
struct WriteContext {
  int32_t objNum;
  int32_t gen;
  int32_t wrap;  // non-zero: write "N G obj\n" ... "\nendobj\n" around the value
  ObjectEncryptor* encryptor;
  SignatureSlots* signature = nullptr;
};

// The ByteRange value and its padding fill exactly this many bytes.
constexpr int32_t kByteRangeSlot = 64;

// Each returns true when every byte reached the output; false after a short
// write or, for a stream, when its data could not be read into memory (the
// stream is then not written at all and the output position is unchanged).
bool writeObject(PdfObject* value, IoStream* out, const WriteContext* ctx);
bool writeArray(PdfArray* array, IoStream* out, const WriteContext* ctx);
bool writeDictionary(PdfDict* dict, IoStream* out, const WriteContext* ctx);
// Sets an existing Length entry to the size of the data written.
bool writeStream(PdfStream* stream, IoStream* out, const WriteContext* ctx);

}  // namespace vex
