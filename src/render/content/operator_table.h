// The operator table: the 73 operator names of content streams in strcmp
// order, each with its handler or none. A token stores the index, and
// everything that selects operators by number uses these indices.
#pragma once

#include <cstdint>

namespace vex {

class PdfResources;
class RenderDevice;
struct OperatorToken;

// 0 to go on; any other value stops the run with that value (1: malformed).
typedef int32_t (*OperatorHandler)(const OperatorToken* token, PdfResources* resources, RenderDevice* device);

struct OperatorEntry {
  const char* name;
  OperatorHandler handler;  // null: recognised and dropped at compilation
};

constexpr int32_t kOperatorCount = 73;

// Indices that code selects by number.
enum : int32_t {
  OP_BDC = 4,
  OP_BI = 5,
  OP_BMC = 6,
  OP_EMC = 13,
  OP_d1 = 50,
};

extern const OperatorEntry kOperatorTable[kOperatorCount];

// Binary search; -1 when the name is not in the table.
int32_t findOperator(const char* name);

}  // namespace vex
