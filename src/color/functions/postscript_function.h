// Calculator functions (FunctionType 4): a program in a small subset of
// PostScript, compiled once into a flat instruction array with resolved
// jumps, and run on a fixed operand stack of 127 entries without
// allocating. Errors (stack overflow or underflow, wrong operand types,
// division by zero) stop the program; the outputs are then taken from the
// stack as it stands.
#pragma once

#include <bit>
#include <cstdint>

#include "base/grow_array.h"
#include "color/functions/pdf_function.h"

namespace vex {

enum PsInstructionKind : int32_t {
  PS_INSTR_INT = 1,
  PS_INSTR_REAL = 2,   // value holds the float's bits
  PS_INSTR_JUMP = 3,   // an instruction index, in the two slots after if/ifelse
  PS_INSTR_OPERATOR = 4,
};

// Operator codes: the index in the sorted operator table, then the three the
// compiler makes.
enum PsOperator : int32_t {
  PS_ABS, PS_ADD, PS_AND, PS_ATAN, PS_BITSHIFT, PS_CEILING, PS_COPY, PS_COS, PS_CVI, PS_CVR,
  PS_DIV, PS_DUP, PS_EQ, PS_EXCH, PS_EXP, PS_FALSE, PS_FLOOR, PS_GE, PS_GT, PS_IDIV,
  PS_INDEX, PS_LE, PS_LN, PS_LOG, PS_LT, PS_MOD, PS_MUL, PS_NE, PS_NEG, PS_NOT,
  PS_OR, PS_POP, PS_ROLL, PS_ROUND, PS_SIN, PS_SQRT, PS_SUB, PS_TRUE, PS_TRUNCATE, PS_XOR,
  PS_OPERATOR_COUNT,
  PS_IF = 40,
  PS_IFELSE = 41,
  PS_END_BLOCK = 42,
};

struct PsInstruction {
  int32_t kind;
  int32_t value;
};

enum PsValueType : int32_t { PS_BOOL = 0, PS_INT = 1, PS_REAL = 2 };

// One operand: a boolean (0 or 1), a 32-bit integer or a float's bits.
struct PsValue {
  int32_t type;
  int32_t value;
  float real() const { return std::bit_cast<float>(value); }
  static PsValue fromReal(float f) { return {PS_REAL, std::bit_cast<int32_t>(f)}; }
  static PsValue fromInt(int32_t i) { return {PS_INT, i}; }
  static PsValue fromBool(bool b) { return {PS_BOOL, b ? 1 : 0}; }
};

constexpr int32_t kPsStackSize = 127;
// Conditionals nest at most this deep; compiling and running recurse once
// per level.
constexpr int32_t kMaxPsNesting = 100;
// Program text read at most.
constexpr int32_t kPsTextLimit = 0x2000000;

struct PsStack {
  PsValue items[kPsStackSize];
  int32_t depth = 0;
};

// A token of program text: "{", "}", a number (a run of digits, '-' and
// '.') or a name (a run of ASCII letters and digits).
struct PsToken {
  const uint8_t* start = nullptr;
  int32_t length = 0;
  bool is(const char* text) const;
};

// Skips white space and comments and reads the next token at *pos. False at
// the end of the text, or at a byte no token starts with.
bool readPsToken(const uint8_t* text, int32_t length, int32_t* pos, PsToken* token);

// The operator code of a name, or -1.
int32_t psOperatorCode(const PsToken& name);

class PostScriptFunction : public PdfFunction {
 public:
  PostScriptFunction() : PdfFunction(FUNCTION_POSTSCRIPT) {}
  Status load(const PdfObject* source, PdfDocument* doc, FunctionBudget* budget) override;
  void evaluate(const Fixed26* in, Fixed26* out) const override;

  // Compiles program text that starts with "{" (after white space); text
  // after the outer block's closing brace is ignored. At most
  // instructionLimit instructions are made.
  Status compile(const uint8_t* text, int32_t length, int64_t instructionLimit);
  // Runs the program on the stack (the inputs already pushed). failed at
  // the first error, with the stack as the error left it.
  Status run(PsStack* stack) const;

  GrowArray<PsInstruction> program;

 private:
  Status compileBlock(const uint8_t* text, int32_t length, int32_t* pos, int32_t nesting, int64_t limit);
  Status append(int32_t kind, int32_t value, int64_t limit);
  Status runBlock(int32_t start, PsStack* stack) const;
};

}  // namespace vex
