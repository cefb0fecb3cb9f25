// Test helpers: a canonical token text of PdfObject values (the same form
// tests/fixtures/parser/qpdf_canon.py prints for qpdf's view of an object),
// parsing helpers and a token comparison that takes numbers by value.
#pragma once

#include <string>
#include <vector>

#include "base/pdf_object.h"

namespace vex {

// null true false i:N r:X s:HEX n:HEX R:N/G [ ... ] { key value ... } stream { ... };
// a keyword is kw:TEXT and the parser's unrecognised-token null is null!.
std::string valueText(const PdfObject& v);

// Every object of the text, parsed one after another from a MemoryInput.
std::vector<std::string> parseAllText(const std::string& pdfText);

// Token-wise comparison; i: and r: tokens compare as numbers (within 2e-6,
// and an integer beyond 32 bits against its 32-bit wrap, which is how the
// parser reads ten-digit numbers). Returns "" when equal, else a description.
std::string compareValueText(const std::string& ours, const std::string& theirs);

}  // namespace vex
