// Test helpers over compiled content: a text dump of every operation in the
// form the pikepdf oracle script prints, and a parse of such dumps into
// tokens for comparison with a numeric tolerance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/content/compiled_content.h"

namespace vex {

namespace contenttest {

// One line per operation: "op:NAME" followed by its operands; numbers as
// "n:VALUE", names "/HEX", strings "s:HEX", arrays "[ ... ]", dictionaries
// "<< key value ... >>" in key order; an inline image as "op:BI d:<< ... >>
// data:HEX".
std::string dumpContent(const CompiledContent* content);
std::string dumpValue(const PdfObject* v);

// Compiles text held in memory; the result of parseContent in *result.
struct Compiled {
  CompiledContent content;
  int32_t result = 0;
  explicit Compiled(const std::string& text);
  ~Compiled() { freeCompiledContent(&content); }
};

// Compares two dumps line by line, numbers within 1e-4 (relative for large
// ones). Empty when equal, else a description of the first difference.
std::string compareDumps(const std::string& ours, const std::string& oracle);

std::string hex(const uint8_t* p, int64_t n);

}  // namespace contenttest

}  // namespace vex
