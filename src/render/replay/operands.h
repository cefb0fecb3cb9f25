// The operand conventions every handler follows: numbers, integers, colour
// bytes and names read from a token's operands.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/pdf_object.h"
#include "render/content/compiled_content.h"
#include "render/device/gstate.h"

namespace vex {

// An integer as value x 2^26, a real as is, anything else 0.
inline Fixed26 numberOf(const PdfObject* v) {
  if (v == nullptr) return 0;
  if (v->kind == KIND_INT) return fixedFromInt(v->intValue);
  if (v->kind == KIND_REAL) return v->real;
  return 0;
}

inline bool isNumber(const PdfObject* v) { return v != nullptr && (v->kind == KIND_INT || v->kind == KIND_REAL); }

// An integer as is, a real rounded; false for other kinds (the operator is
// then ignored).
inline bool integerOf(const PdfObject* v, int32_t* out) {
  if (v == nullptr) return false;
  if (v->kind == KIND_INT) {
    *out = v->intValue;
    return true;
  }
  if (v->kind == KIND_REAL) {
    const int64_t r = fixedRound(v->real);
    *out = r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : static_cast<int32_t>(r);
    return true;
  }
  return false;
}

// 255 at 1.0 or more, 0 at 0 or less, else rounded; a non-number gives 0.
inline uint32_t colourByteOf(const PdfObject* v) { return isNumber(v) ? alphaByte(numberOf(v)) : 0; }

// A name's text or a string's bytes (NUL-terminated by the parser); null
// for anything else.
inline const char* nameOf(const PdfObject* v) {
  if (v == nullptr) return nullptr;
  if (v->kind == KIND_NAME) return v->name;
  if (v->kind == KIND_STRING) return reinterpret_cast<const char*>(v->bytes);
  return nullptr;
}

}  // namespace vex
