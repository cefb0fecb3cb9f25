// Passwords and keys held in ByteStrings are wiped before their memory is
// given back, so no copy of them outlives its owner in freed heap blocks.
#pragma once

#include <cstdint>

#include "base/byte_string.h"

namespace vex {

// Overwrites the bytes (OPENSSL_cleanse), frees them and leaves {0, null}.
void wipeByteString(ByteString* s);

// Replaces dest (wiping its old bytes) with a copy of n bytes; false when the
// copy could not be allocated (dest is then empty).
bool setSecretBytes(ByteString* dest, const void* data, int32_t n);

}  // namespace vex
