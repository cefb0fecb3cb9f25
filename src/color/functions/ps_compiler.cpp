// Loading calculator functions: the tokenizer and the compiler that turns
// the program text into instructions, conditionals resolved to jumps.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "base/mem_block.h"
#include "base/number_text.h"
#include "base/pdf_object.h"
#include "color/functions/postscript_function.h"
#include "color/value_reading.h"

namespace vex {

namespace {

// Sorted by byte order: the index is the operator code.
constexpr const char* kOperatorNames[PS_OPERATOR_COUNT] = {
    "abs",  "add",  "and", "atan", "bitshift", "ceiling", "copy", "cos",  "cvi",  "cvr",
    "div",  "dup",  "eq",  "exch", "exp",      "false",   "floor", "ge",  "gt",   "idiv",
    "index", "le",  "ln",  "log",  "lt",       "mod",     "mul",  "ne",   "neg",  "not",
    "or",   "pop",  "roll", "round", "sin",    "sqrt",    "sub",  "true", "truncate", "xor"};

bool isWhite(uint8_t c) { return c == ' ' || (c >= 9 && c <= 13); }
// There is no plus sign and no exponent: "1e5" splits into the number 1 and the name e5, which is
// no operator, so compiling fails.
bool isNumberByte(uint8_t c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool isNameByte(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view viewOf(const PsToken& t) { return {reinterpret_cast<const char*>(t.start), size_t(t.length)}; }

// The C library's decimal conversion of a real token, kept to what a float
// holds (no digits: 0).
float realFromToken(const PsToken& t) {
  // from_chars leaves d alone when it finds no number, so "." or "--1." gives this 0. It also
  // stops at the first byte that does not fit: "1.2.3" gives 1.2.
  double d = 0;
  const char* first = reinterpret_cast<const char*>(t.start);
  const auto r = std::from_chars(first, first + t.length, d);
  if (r.ec == std::errc::result_out_of_range) d = first[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  // The bound is the largest finite float. Converting a double beyond a float's range is undefined
  // in C++, so such values become infinities before the cast.
  if (d > 3.4028234663852886e38) return HUGE_VALF;
  if (d < -3.4028234663852886e38) return -HUGE_VALF;
  return static_cast<float>(d);
}

}  // namespace

bool PsToken::is(const char* text) const { return viewOf(*this) == text; }

bool readPsToken(const uint8_t* text, int32_t length, int32_t* pos, PsToken* token) {
  int32_t p = *pos;
  for (;;) {
    while (p < length && isWhite(text[p])) ++p;
    if (p < length && text[p] == '%') {
      while (p < length && text[p] != '\r' && text[p] != '\n') ++p;
      // The line end is left for the white space loop, and the round starts again because another
      // comment may follow.
      continue;
    }
    break;
  }
  *pos = p;
  if (p >= length) return false;
  const int32_t start = p;
  // A brace is a token by itself, so "{{" gives two tokens and "}if" needs no space.
  if (text[p] == '{' || text[p] == '}') {
    ++p;
  } else if (isNumberByte(text[p])) {
    while (p < length && isNumberByte(text[p])) ++p;
  } else {
    while (p < length && isNameByte(text[p])) ++p;
  }
  // A byte such as '/' starts no run and leaves p in place. Without this test the caller would get
  // empty tokens forever.
  if (p == start) return false;
  // The token points into the program text and is not null-terminated, so the text must outlive
  // it.
  token->start = text + start;
  token->length = p - start;
  *pos = p;
  return true;
}

int32_t psOperatorCode(const PsToken& name) {
  const std::string_view key = viewOf(name);
  // Binary search, valid only while the table stays in byte order. For "dup" the probes are 19
  // (idiv), 9 (cvr), 14 (exp) and 11, which is PS_DUP. The words if and ifelse are not in the
  // table, so one without a block before it gives -1.
  int32_t lo = 0, hi = PS_OPERATOR_COUNT - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int c = key.compare(kOperatorNames[mid]);
    if (c == 0) return mid;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return -1;
}

Status PostScriptFunction::append(int32_t kind, int32_t value, int64_t limit) {
  if (program.size() >= limit) return Status::limit;
  return program.append(PsInstruction{kind, value}) ? Status::ok : Status::noMemory;
}

// Compiles from just after an opening brace through its matching closing brace and ends the block
// with PS_END_BLOCK. The recursive calls share pos and append to the same program, so nested
// blocks lie inline in the array.
Status PostScriptFunction::compileBlock(const uint8_t* text, int32_t length, int32_t* pos, int32_t nesting,
                                        int64_t limit) {
  // The outer block has nesting 0, so 100 levels of conditionals fit inside it.
  if (nesting > kMaxPsNesting) return Status::limit;
  PsToken t;
  for (;;) {
    if (!readPsToken(text, length, pos, &t)) return Status::failed;
    if (isNumberByte(t.start[0])) {
      // Only a point makes a number real: "3." is a real and "3" an integer.
      if (std::memchr(t.start, '.', t.length) != nullptr) {
        VEX_TRY(append(PS_INSTR_REAL, PsValue::fromReal(realFromToken(t)).value, limit));
      } else {
        // parseDecimal gets a null-terminated copy, since the token runs straight on into the rest
        // of the text.
        const std::string digits(viewOf(t));
        VEX_TRY(append(PS_INSTR_INT, parseDecimal(digits.c_str()), limit));
      }
    } else if (t.is("}")) {
      return append(PS_INSTR_OPERATOR, PS_END_BLOCK, limit);
    } else if (t.is("{")) {
      // Three slots: the conditional, the else block's start, the index after
      // the blocks; then the first block, and the second one for ifelse.
      const int32_t at = program.size();
      // Whether this is an if or an ifelse is known only after the blocks, so the slots are
      // reserved now and filled in later. They are addressed by index because appending may move
      // the array.
      for (int i = 0; i < 3; ++i) VEX_TRY(append(PS_INSTR_JUMP, 0, limit));
      VEX_TRY(compileBlock(text, length, pos, nesting + 1, limit));
      if (!readPsToken(text, length, pos, &t)) return Status::failed;
      if (t.is("{")) {
        const int32_t elseStart = program.size();
        VEX_TRY(compileBlock(text, length, pos, nesting + 1, limit));
        if (!readPsToken(text, length, pos, &t) || !t.is("ifelse")) return Status::failed;
        program[at] = {PS_INSTR_OPERATOR, PS_IFELSE};
        // In "{ true {1} {2} ifelse }" the conditional is at 1, the first block at 4 and 5, and
        // the second at 6 and 7. Slot 2 then holds 6, and slot 3 holds 8, where running goes on
        // after either block.
        program[at + 1] = {PS_INSTR_JUMP, elseStart};
      } else if (t.is("if")) {
        program[at] = {PS_INSTR_OPERATOR, PS_IF};
      } else {
        return Status::failed;
      }
      program[at + 2] = {PS_INSTR_JUMP, program.size()};
    } else {
      const int32_t code = psOperatorCode(t);
      if (code < 0) return Status::failed;
      VEX_TRY(append(PS_INSTR_OPERATOR, code, limit));
    }
  }
}

Status PostScriptFunction::compile(const uint8_t* text, int32_t length, int64_t instructionLimit) {
  // Jumps are absolute indices, so the program has to start empty.
  program.clear();
  int32_t pos = 0;
  PsToken t;
  if (!readPsToken(text, length, &pos, &t) || !t.is("{")) return Status::failed;
  // One more slot than the limit for the closing end-of-block.
  VEX_TRY(compileBlock(text, length, &pos, 0, instructionLimit - 1));
  // The outer block has already written its own end, so even "{}" makes two instructions, and an
  // instructionLimit of 1 returns limit.
  return append(PS_INSTR_OPERATOR, PS_END_BLOCK, instructionLimit);
}

Status PostScriptFunction::load(const PdfObject* source, PdfDocument* doc, FunctionBudget* budget) {
  if (source->kind != KIND_STREAM || source->stream == nullptr) return Status::failed;
  VEX_TRY(loadDomainAndRange(source, doc));
  // Range is required here because it gives the output count and the bounds evaluate clamps to.
  if (hasRange != 1) return Status::failed;
  MemBlock<uint8_t> text;
  int32_t length = 0;
  VEX_TRY(readStreamData(doc, source->stream, kPsTextLimit, source->stream->decodedSizeHint, &text, &length));
  VEX_TRY(compile(text.get(), length, budget->instructionsLeft));
  // compile never makes more than instructionsLeft instructions, so the budget cannot go below
  // zero.
  budget->instructionsLeft -= program.size();
  return Status::ok;
}

}  // namespace vex
