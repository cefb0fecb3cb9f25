// Deleting chosen operators with their operands from content text held in
// memory, used to strip marked content before a form's content is stored
// again.
#pragma once

#include <cstdint>

namespace vex {

// Deletes every occurrence of the listed operators (operator-table indices
// ended by -1) together with their operands, in place, and returns the new
// length. The text is left as it is, and its length returned, when nothing
// matched, when it does not tokenize (a null operand, 33 operands) or when
// memory runs out. Any number of occurrences can be deleted.
int32_t removeContentOperators(char* text, uint32_t length, const int32_t* operators);

}  // namespace vex
