/*
 * Cleanses a buffer before freeing or refilling it; data passed to setSecretBytes must therefore
 * not point into dest.
 */
#include "security/secret_bytes.h"

#include <openssl/crypto.h>

namespace vex {

void wipeByteString(ByteString* s) {
  if (!s) return;
  if (s->bytes && s->length > 0) OPENSSL_cleanse(s->bytes, static_cast<size_t>(s->length));
  clearByteString(s);
}

bool setSecretBytes(ByteString* dest, const void* data, int32_t n) {
  wipeByteString(dest);
  return setByteString(dest, data, n);
}

}  // namespace vex
