// SASLprep of a password: the stringprep profile that revisions 5 and 6 of
// the standard security handler ask writers to apply to a UTF-8 password
// (map, normalise with NFKC, refuse prohibited and mixed-direction text).
#pragma once

#include <cstdint>

#include "base/byte_string.h"

namespace vex {

// The prepared form of a UTF-8 password into *out (its old bytes wiped).
// False, out empty, when the input is not well-formed UTF-8, is longer than
// kMaxSaslPrepInput bytes, holds a prohibited character or breaks the
// bidirectional rule. Unassigned code points pass (the stored-string rule
// does not apply to a password being checked). Work buffers are wiped.
bool saslPrep(const uint8_t* password, int32_t length, ByteString* out);

constexpr int32_t kMaxSaslPrepInput = 4096;

}  // namespace vex
