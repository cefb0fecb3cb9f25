/*
 * Reads the generation from an object's header in a file, and rewrites the references inside
 * values to the generations recorded for output. The table is sized by reset, filled through list
 * and then consulted by the recursive align. Listing must be complete before any value is aligned,
 * because a reference to an unlisted number is turned into null.
 */
#include "writer/output_generations.h"

#include "base/io_stream.h"

namespace vex {

namespace {

// Deeper values are left as they are: the parser never makes them.
constexpr int32_t kMaxNesting = 512;

bool isHeaderSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f'; }

}  // namespace

int32_t headerGeneration(IoStream* s, int64_t offset) {
  char buf[48];
  if (s == nullptr || !s->seek(SEEK_FROM_START, offset)) return 0;
  const int64_t n = s->read(buf, sizeof buf - 1);
  if (n <= 0) return 0;
  buf[n] = 0;
  const char* p = buf;
  const char* end = buf + n;
  while (p < end && isHeaderSpace(*p)) p++;
  while (p < end && *p >= '0' && *p <= '9') p++;
  while (p < end && isHeaderSpace(*p)) p++;
  int32_t gen = 0;
  int digits = 0;
  // Six digits are enough to see that a number is above 65535 and too few to overflow: 65536 is
  // read whole and gives 0.
  while (p < end && *p >= '0' && *p <= '9' && digits < 6) {
    gen = gen * 10 + (*p++ - '0');
    digits++;
  }
  return gen <= 65535 ? gen : 0;
}

bool OutputGenerations::reset(int64_t count) {
  gens_.clear();
  if (count < 0 || count > INT32_MAX || !gens_.reserve(count)) return false;
  for (int64_t i = 0; i < count; i++) {
    if (!gens_.append(-1)) return false;
  }
  return true;
}

// References are changed but not followed, so objects that refer to each other in a circle cause
// no recursion; depth counts nested containers only.
void OutputGenerations::align(PdfObject* value, int32_t depth) const {
  if (value == nullptr || depth > kMaxNesting) return;
  switch (value->kind) {
    case KIND_REF:
      if (listed(value->objNum)) {
        value->gen = gen(value->objNum);
      } else {
        // Number 0 and negative numbers are never listed, so references to them end here too.
        clearValue(value);
      }
      break;
    case KIND_ARRAY:
      if (value->array != nullptr) {
        for (int32_t i = 0; i < value->array->count; i++) align(&value->array->items[i], depth + 1);
      }
      break;
    case KIND_DICT:
      if (value->dict != nullptr) {
        for (int32_t i = 0; i < value->dict->count; i++) align(&value->dict->entries[i]->value, depth + 1);
      }
      break;
    case KIND_STREAM:
      if (value->stream != nullptr) {
        PdfDict* d = &value->stream->dict;
        for (int32_t i = 0; i < d->count; i++) align(&d->entries[i]->value, depth + 1);
      }
      break;
    default:
      break;
  }
}

}  // namespace vex
