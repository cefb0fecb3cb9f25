/*
 * Compares the filter name with those of the handler kind; a null name gives -2, and kinds other
 * than 2 expect "Standard".
 */
#include "security/refusal_code.h"

#include <cstring>

namespace vex {

int32_t securityRefusalCode(int32_t handlerKind, const char* filter) {
  if (!filter) return -2;
  if (handlerKind == 2) {
    return std::strcmp(filter, "Adobe.PubSec") == 0 || std::strcmp(filter, "Adobe.PPKLite") == 0 ||
                   std::strcmp(filter, "Entrust.PPKEF") == 0
               ? -1
               : -2;
  }
  return std::strcmp(filter, "Standard") == 0 ? -1 : -2;
}

}  // namespace vex
