// The code an open call reports when the document's security handler refused
// it: -1 when the handler is the one the Encrypt dictionary names (a wrong
// password for "Standard"; no matching certificate for "Adobe.PubSec",
// "Adobe.PPKLite" or "Entrust.PPKEF"), -2 when the dictionary names a
// handler of another kind than the caller gave.
#pragma once

#include <cstdint>

namespace vex {

// handlerKind: 1 the standard (password) handler, 2 the public-key handler.
int32_t securityRefusalCode(int32_t handlerKind, const char* filterName);

}  // namespace vex
