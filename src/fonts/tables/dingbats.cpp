#include "fonts/tables/dingbats.h"

#include <cstring>

#include "fonts/tables/dingbats_list.inc"

namespace vex {

namespace {

struct DingbatName {
  uint32_t unicode;
  const char* name;
};

// Sorted by the byte order of the names.
const DingbatName kByName[] = {DINGBATS_BY_NAME};
const uint16_t kByCode[256] = {DINGBATS_BY_CODE};

constexpr int32_t kByNameCount = static_cast<int32_t>(sizeof(kByName) / sizeof(kByName[0]));

}  // namespace

uint32_t dingbatsUnicodeOfName(const char* name) {
  if (name == nullptr) return 0;
  int32_t lo = 0, hi = kByNameCount - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int c = std::strcmp(name, kByName[mid].name);
    if (c == 0) return kByName[mid].unicode;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return 0;
}

uint32_t dingbatsUnicodeOfCode(int32_t code) { return code >= 0 && code < 256 ? kByCode[code] : 0; }

}  // namespace vex
