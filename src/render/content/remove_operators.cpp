/*
 * Scans content text token by token without changing it and gathers the byte ranges to delete in a
 * list. Operands are counted until an operator ends them, and a listed operator turns the stretch
 * since the last segment boundary into a range. The ranges are closed up only after the whole
 * scan, so every early return leaves the text as it was.
 */
#include "render/content/remove_operators.h"

#include <cstring>

#include "base/grow_array.h"
#include "base/object_parser.h"
#include "base/parse_buffer.h"
#include "render/content/compiled_content.h"
#include "render/content/inline_image_reader.h"
#include "render/content/operator_table.h"

namespace vex {

namespace {

inline bool isSkippable(uint8_t c) { return c == 0 || (c >= 9 && c <= 13) || c == 32; }

bool listed(const int32_t* operators, int32_t index) {
  // The list is short (three entries in practice); it is bounded by the
  // table size in case its -1 is missing.
  for (int32_t i = 0; i < kOperatorCount + 1 && operators[i] != -1; ++i)
    if (operators[i] == index) return true;
  return false;
}

struct Cut {
  int64_t start;
  int64_t end;
};

}  // namespace

int32_t removeContentOperators(char* text, uint32_t length, const int32_t* operators) {
  const int32_t unchanged = static_cast<int32_t>(length);
  if (text == nullptr || operators == nullptr || length == 0 || length > INT32_MAX) return unchanged;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  MemoryInput in(bytes, length);
  GrowArray<Cut> cuts;
  int64_t segmentStart = 0;
  int32_t pending = 0;
  for (;;) {
    if (!skipContentSpace(&in)) break;
    PdfObject v;
    parseObject(&v, &in, nullptr);
    if (v.kind == KIND_KEYWORD && strcmp(v.keyword, "BI") == 0) {
      InlineImage image;
      const InlineImageRead r = readInlineImage(&in, false, &image);
      if (r == InlineImageRead::noMemoryFirst || r == InlineImageRead::noMemoryGrow) return unchanged;
      if (r == InlineImageRead::ended) break;
      // The next segment starts past the image, so no range reaches back into its data bytes.
      segmentStart = in.offset();
      pending = 0;
    } else if (v.kind == KIND_KEYWORD) {
      const int32_t index = findOperator(v.keyword);
      if (index >= 0 && kOperatorTable[index].handler != nullptr) {
        const int64_t after = in.offset();
        if (listed(operators, index)) {
          int64_t end = after;
          // One white-space byte consumed after the operator stays, so that the neighbours do not
          // run together: if after is 9 in "q /A BMC Q", the range is 2 to 8 and both spaces
          // remain between q and Q.
          if (end > 0 && isSkippable(bytes[end - 1])) --end;
          if (!cuts.append(Cut{segmentStart, end})) return unchanged;
        }
        segmentStart = after;
      }
      pending = 0;
    } else if (v.kind == KIND_NULL) {
      return unchanged;
    } else {
      clearValue(&v);
      if (pending == kMaxOperands) return unchanged;
      ++pending;
    }
  }
  if (cuts.empty()) return unchanged;
  int64_t newLength = length;
  // Back to front, so that the offsets of earlier ranges stay valid: with ranges 2-8 and 10-14 in
  // 20 bytes, the later one leaves 16 bytes and the earlier one then leaves 10.
  for (int32_t i = cuts.size() - 1; i >= 0; --i) {
    const Cut c = cuts[i];
    if (c.end <= c.start || c.end > newLength) continue;
    memmove(text + c.start, text + c.end, static_cast<size_t>(newLength - c.end));
    newLength -= c.end - c.start;
  }
  return static_cast<int32_t>(newLength);
}

}  // namespace vex
