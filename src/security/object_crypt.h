// Per-object encryption of strings and stream data: the object key derived
// from the file key, and the RC4 and AES transforms of one string or stream.
// The security handlers decrypt through decryptObjectData, the encryptor
// encrypts through encryptObjectData.
#pragma once

#include <cstdint>

#include "base/byte_string.h"

namespace vex {

// The key for one object: for RC4 (1) and AES-128 (2) the first
// min(n + 5, 16) bytes of MD5 over the n-byte file key, the three low bytes
// of objNum and the two low bytes of gen (least significant first), and for
// AES-128 the four bytes "sAlT"; for AES-256 (3) the file key itself.
// Returns the key length, or 0 when the file key cannot serve the method
// (empty, or an AES key that is not 16, 24 or 32 bytes).
int32_t objectKey(int32_t method, const ByteString& fileKey, int32_t objNum, int32_t gen, uint8_t out[32]);

// Decrypts length bytes of an object's string or stream into output, which
// holds at least length + 1 bytes, writes a NUL after them and stores their
// count. May overwrite the first 16 input bytes.
// - method 0: a copy.
// - RC4: the same length.
// - AES: the first 16 bytes are the IV. Up to 15 bytes are copied unchanged;
//   16 to 31 bytes give nothing; otherwise the whole 16-byte blocks after the
//   IV are decrypted (a trailing partial block is dropped) and the padding
//   count in the last byte removed (a count above 16 leaves nothing).
// Returns false (count 0) only when the file key cannot serve the method.
bool decryptObjectData(int32_t method, const ByteString& fileKey, int32_t objNum, int32_t gen, uint8_t* input,
                       int32_t length, uint8_t* output, int32_t* outLength);

// Bytes encryptObjectData writes for length plain bytes: length for methods
// 0 and 1; for AES the IV and the padded ciphertext, (length + 32) & ~15.
// -1 when that does not fit a 32-bit count.
int32_t encryptedLength(int32_t method, int32_t length);

// Encrypts length bytes into output (encryptedLength bytes; it must not
// overlap the input). AES takes a
// fresh random IV from the system's cryptographic source for every call.
// Returns false (count 0) when the key cannot serve the method or no random
// IV could be had.
bool encryptObjectData(int32_t method, const ByteString& fileKey, int32_t objNum, int32_t gen, const uint8_t* input,
                       int32_t length, uint8_t* output, int32_t* outLength);

}  // namespace vex
