// Calculator functions: the tokenizer, the compiled layout, the operators'
// worked examples, and every error a hostile program can provoke.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "color/functions/postscript_function.h"
#include "color_test_support.h"

using namespace vex;

namespace {

// Checks PostScript calculator functions at three levels: tokens, the compiled instruction list,
// and execution. Most cases go from text through compile and runProgram, which seeds a PsStack,
// runs the program and keeps what is left on the stack; only narrows that to a single value. The
// last test instead loads function objects from a small document with load and evaluates them with
// eval1 in Fixed26 numbers, so that the Domain and Range take part.
struct ProgramRun {
  Status status = Status::failed;
  std::vector<PsValue> stack;
};

Status compile(PostScriptFunction* f, const std::string& text, int64_t limit = kMaxFunctionInstructions) {
  return f->compile(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()), limit);
}

// Compiles text and runs it on the given operands.
ProgramRun runProgram(const std::string& text, const std::vector<PsValue>& operands = {}) {
  PostScriptFunction f;
  ProgramRun r;
  // A program that doesn't compile comes back as failed with an empty stack, so a case expecting
  // depth 0 covers load errors as well as run errors.
  if (compile(&f, text) != Status::ok) return r;
  PsStack stack;
  // The first operand ends up deepest, as if the program text had pushed them in order.
  for (const PsValue& v : operands) stack.items[stack.depth++] = v;
  r.status = f.run(&stack);
  // Copied whatever the status, because the error cases check the depth that a stopped program
  // leaves.
  r.stack.assign(stack.items, stack.items + stack.depth);
  return r;
}

PsValue real(float f) { return PsValue::fromReal(f); }
PsValue integer(int32_t i) { return PsValue::fromInt(i); }

// The single value a program leaves.
PsValue only(const std::string& text) {
  ProgramRun r = runProgram(text);
  EXPECT_EQ(r.status, Status::ok) << text;
  EXPECT_EQ(r.stack.size(), 1u) << text;
  // EXPECT doesn't end the function, and back() on an empty vector is undefined, so an empty stack
  // yields a filler value after the failures are reported.
  return r.stack.empty() ? PsValue{-1, 0} : r.stack.back();
}

std::unique_ptr<PdfFunction> load(TestDoc& t, int num) {
  // Goes through an indirect reference, so the function is looked up in the document by its object
  // number. The result is null when the function is refused.
  return std::unique_ptr<PdfFunction>(createFunction(parseValue(std::to_string(num) + " 0 R").get(), t.doc()));
}

double eval1(const PdfFunction& f, double x, int output = 0) {
  // Scales by 2^26, so 0.25 becomes 16777216. The cast drops any remaining fraction, which is why
  // inputs such as 0.3 are compared with a tolerance. Unused inputs stay 0.
  Fixed26 in[16] = {static_cast<Fixed26>(x * (1 << 26))}, out[16] = {};
  f.evaluate(in, out);
  return static_cast<double>(out[output]) / (1 << 26);
}

TEST(PsTokens, Kinds) {
  // The comment ends at the line break, and the lone plus makes readPsToken return false, so the
  // loop stops there. Neither 1.2.3 nor --5 is refused at this level; they come back as single
  // tokens.
  const std::string text = " {1.2.3 --5 .5 -.5%c\n abc12 } + %end";
  std::vector<std::string> tokens;
  int32_t pos = 0;
  PsToken t;
  while (readPsToken(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), &pos, &t)) {
    tokens.emplace_back(reinterpret_cast<const char*>(t.start), t.length);
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"{", "1.2.3", "--5", ".5", "-.5", "abc12", "}"}));
  EXPECT_EQ(psOperatorCode(PsToken{reinterpret_cast<const uint8_t*>("abs"), 3}), PS_ABS);
  EXPECT_EQ(psOperatorCode(PsToken{reinterpret_cast<const uint8_t*>("xor"), 3}), PS_XOR);
  EXPECT_EQ(psOperatorCode(PsToken{reinterpret_cast<const uint8_t*>("truncate"), 8}), PS_TRUNCATE);
  // The beginning of a name is no match. The word if has no operator code here, although the
  // compiler accepts it after a block.
  EXPECT_EQ(psOperatorCode(PsToken{reinterpret_cast<const uint8_t*>("ab"), 2}), -1);
  EXPECT_EQ(psOperatorCode(PsToken{reinterpret_cast<const uint8_t*>("if"), 2}), -1);
}

TEST(PsCompiler, ConditionalLayout) {
  PostScriptFunction f;
  // Text after the brace that closes the program is ignored.
  ASSERT_EQ(compile(&f, "{ dup 0.5 gt { pop 1 } { pop 0 } ifelse } trailing text"), Status::ok);
  // dup, 0.5, gt, ifelse, else-start, continuation, pop 1 end, pop 0 end, end, end.
  ASSERT_EQ(f.program.size(), 14);
  EXPECT_EQ(f.program[3].value, PS_IFELSE);
  EXPECT_EQ(f.program[4].kind, PS_INSTR_JUMP);
  // Slot 4 holds the index of the first else instruction and slot 5 the index where execution goes
  // on after either block. The first block fills slots 6 to 8 and the second 9 to 11, which gives
  // 9 and 12.
  EXPECT_EQ(f.program[4].value, 9);
  EXPECT_EQ(f.program[5].value, 12);
  EXPECT_EQ(f.program[8].value, PS_END_BLOCK);
  EXPECT_EQ(f.program[12].value, PS_END_BLOCK);
  EXPECT_EQ(f.program[13].value, PS_END_BLOCK);
  // Each text breaks one rule: missing braces, an unknown name, a character that starts no token,
  // a block without its conditional, the wrong number of blocks, or a comment that swallows the
  // closing brace.
  for (const char* bad : {"", "dup", "{ dup", "{ foo }", "{ 1 + 2 }", "{ { pop } }", "{ { pop } ifelse }",
                          "{ { pop } { pop } if }", "{ { pop } { pop } { pop } ifelse }", "{ dup % unclosed }",
                          "{ [ }"}) {
    PostScriptFunction g;
    EXPECT_NE(compile(&g, bad), Status::ok) << bad;
  }
}

TEST(PsCompiler, LimitsOnNestingAndSize) {
  // A depth of 2 gives { true { true { 1 } if } if }.
  auto nested = [](int depth) {
    std::string s = "{ ";
    for (int i = 0; i < depth; ++i) s += "true { ";
    s += "1";
    for (int i = 0; i < depth; ++i) s += " } if";
    return s + " }";
  };
  PostScriptFunction f;
  EXPECT_EQ(compile(&f, nested(kMaxPsNesting)), Status::ok);
  PsStack stack;
  EXPECT_EQ(f.run(&stack), Status::ok);
  // All the conditions are true, so only the innermost 1 is left.
  EXPECT_EQ(stack.depth, 1);
  EXPECT_EQ(compile(&f, nested(kMaxPsNesting + 1)), Status::limit);
  EXPECT_EQ(compile(&f, nested(100000)), Status::limit);
  // The end of a program takes two instructions, as the layout test shows. Seven numbers therefore
  // need 9 and exceed the limit, while six need exactly 8 and fit.
  EXPECT_EQ(compile(&f, "{ 1 2 3 4 5 6 7 }", 8), Status::limit);
  EXPECT_EQ(compile(&f, "{ 1 2 3 4 5 6 }", 8), Status::ok);
}

TEST(PsMachine, OperatorExamples) {
  // The comparison is exact and includes the type, so an integer of equal value fails.
  auto isReal = [](PsValue v, float f) { return v.type == PS_REAL && v.real() == f; };
  EXPECT_TRUE(isReal(only("{ 90 sin }"), 1.0f));
  EXPECT_TRUE(isReal(only("{ 1 1 atan }"), 45.0f));
  // Angles run from 0 up to 360, so this is 270 and not -90.
  EXPECT_TRUE(isReal(only("{ -1 0 atan }"), 270.0f));
  // Halves round upwards, towards positive infinity, on both sides of zero.
  EXPECT_TRUE(isReal(only("{ -1.5 round }"), -1.0f));
  EXPECT_TRUE(isReal(only("{ 1.5 round }"), 2.0f));
  EXPECT_EQ(only("{ -1.7 cvi }").value, -1);
  EXPECT_EQ(only("{ -1.7 cvi }").type, PS_INT);
  EXPECT_EQ(only("{ 1.0 1 eq }").type, PS_BOOL);
  EXPECT_EQ(only("{ 1.0 1 eq }").value, 1);
  // Equality accepts a boolean beside a number and compares the values; add and lt refuse the same
  // mix in the error cases.
  EXPECT_EQ(only("{ true 1 eq }").value, 1);
  EXPECT_EQ(only("{ true not }").value, 0);
  EXPECT_EQ(only("{ 5 not }").value, -6);
  EXPECT_EQ(only("{ 7 2 idiv }").value, 3);
  // The remainder takes the sign of the dividend: -7 = 2 x -3 - 1.
  EXPECT_EQ(only("{ -7 2 mod }").value, -1);
  EXPECT_TRUE(isReal(only("{ 7 2 div }"), 3.5f));
  EXPECT_EQ(only("{ 3 4 add }").type, PS_INT);
  EXPECT_TRUE(isReal(only("{ 3 4.0 add }"), 7.0f));
  EXPECT_TRUE(isReal(only("{ 2 10 exp }"), 1024.0f));
  EXPECT_EQ(only("{ 6 3 and }").value, 2);
  EXPECT_EQ(only("{ true false or }").value, 1);
  EXPECT_EQ(only("{ 6 3 xor }").value, 5);
  EXPECT_EQ(only("{ 1 4 bitshift }").value, 16);
  // Right shifts keep the sign: -16 / 4 = -4.
  EXPECT_EQ(only("{ -16 -2 bitshift }").value, -4);
  EXPECT_EQ(only("{ 3 2 ge }").value, 1);
  EXPECT_EQ(only("{ 2.5 3 lt }").value, 1);
  EXPECT_EQ(only("{ -5 abs }").value, 5);
  EXPECT_TRUE(isReal(only("{ 2.7 floor }"), 2.0f));
  EXPECT_TRUE(isReal(only("{ -2.7 ceiling }"), -2.0f));
  EXPECT_TRUE(isReal(only("{ -2.7 truncate }"), -2.0f));
  EXPECT_EQ(only("{ 4 ceiling }").type, PS_INT);
  // A positive count moves the top value to the bottom of the group, 1 2 3 to 3 1 2; the negative
  // count below gives 2 3 1.
  ProgramRun roll = runProgram("{ 3 1 roll }", {real(1), real(2), real(3)});
  ASSERT_EQ(roll.stack.size(), 3u);
  EXPECT_EQ(roll.stack[0].real(), 3.0f);
  EXPECT_EQ(roll.stack[1].real(), 1.0f);
  EXPECT_EQ(roll.stack[2].real(), 2.0f);
  ProgramRun back = runProgram("{ 3 -1 roll }", {real(1), real(2), real(3)});
  EXPECT_EQ(back.stack[0].real(), 2.0f);
  // Positions count from the top at the moment of the call: the first index turns 7 8 into 7 8 8,
  // so position 2 is then the 7.
  ProgramRun index = runProgram("{ 0 index 2 index }", {integer(7), integer(8)});
  ASSERT_EQ(index.stack.size(), 4u);
  EXPECT_EQ(index.stack[2].value, 8);
  EXPECT_EQ(index.stack[3].value, 7);
  ProgramRun copy = runProgram("{ 2 copy }", {integer(1), integer(2)});
  EXPECT_EQ(copy.stack.size(), 4u);
  // A negative count copies nothing and is no error.
  ProgramRun none = runProgram("{ 0 copy -3 copy }", {integer(1)});
  EXPECT_EQ(none.status, Status::ok);
  EXPECT_EQ(none.stack.size(), 1u);
}

TEST(PsMachine, ErrorsStopTheProgram) {
  std::string push200 = "{";
  for (int i = 0; i < 200; ++i) push200 += " 1";
  push200 += " }";
  struct Case {
    std::string text;
    size_t depth;  // what the error left
  } cases[] = {
      {push200, kPsStackSize},
      {"{ pop pop }", 0},
      {"{ 1 0 idiv }", 2},
      {"{ 1 0 mod }", 2},
      {"{ 1.5 2 idiv }", 2},
      {"{ true 1 add }", 2},
      {"{ 1 false lt }", 2},
      {"{ 1e10 }", 0},  // "e10" is no operator: the load fails
      {"{ 2147483647.0 10.0 mul cvi }", 1},
      {"{ -1 sqrt cvi }", 1},
      {"{ 1 2 5 copy }", 2},
      {"{ 1 2 3 index }", 3},
      {"{ 1 -1 index }", 2},
      {"{ 1 2 5 1 roll }", 2},
      {"{ 1 2 2.0 1 roll }", 4},
      {"{ if }", 0},
      {"{ { 1 } if }", 0},
      {"{ dup }", 0},
      {"{ exch }", 0},
  };
  // The depths show how far an operator gets before it stops. A zero divisor leaves both operands;
  // copy and roll have already taken their counts when the group turns out too large; index leaves
  // its argument in place; and roll with a real count leaves all four values.
  for (const Case& c : cases) {
    ProgramRun r = runProgram(c.text);
    EXPECT_NE(r.status, Status::ok) << c.text;
    EXPECT_EQ(r.stack.size(), c.depth) << c.text;
  }
  // A full stack takes no copy.
  std::string fill = "{";
  // The count 2 fills the last slot and is taken off again, leaving one slot free for two copies.
  // The copy is refused as a whole, not done in part.
  for (int i = 0; i < kPsStackSize - 1; ++i) fill += " 1";
  ProgramRun full = runProgram(fill + " 2 copy }");
  EXPECT_NE(full.status, Status::ok);
  EXPECT_EQ(full.stack.size(), size_t(kPsStackSize - 1));
}

TEST(PsMachine, IntegerEdges) {
  // The true quotient, 2^31, doesn't fit in 32 bits and wraps to the lowest value. In C++ this
  // division and its remainder are undefined, so the machine has to treat a divisor of -1 apart.
  EXPECT_EQ(only("{ -2147483648 -1 idiv }").value, INT32_MIN);
  EXPECT_EQ(only("{ -2147483648 -1 mod }").value, 0);
  EXPECT_EQ(only("{ -2147483648 abs }").value, INT32_MIN);
  EXPECT_EQ(only("{ -2147483648 neg }").value, INT32_MIN);
  EXPECT_EQ(only("{ 2147483647 1 add }").value, INT32_MIN);
  EXPECT_EQ(only("{ 65536 65536 mul }").value, 0);
  EXPECT_EQ(only("{ 1 31 bitshift }").value, INT32_MIN);
  // C++ leaves shifts by 32 or more undefined for a 32-bit value. Here they run to their natural
  // end: 0 to the left, and 0 or -1 to the right depending on the sign.
  EXPECT_EQ(only("{ 1 32 bitshift }").value, 0);
  EXPECT_EQ(only("{ 1 2147483647 bitshift }").value, 0);
  EXPECT_EQ(only("{ -8 -32 bitshift }").value, -1);
  // This count has no positive counterpart in 32 bits, so it can't simply be negated to get the
  // distance.
  EXPECT_EQ(only("{ 8 -2147483648 bitshift }").value, 0);
  EXPECT_EQ(only("{ 99999999999 }").type, PS_INT);  // digits wrap in 32 bits
  // A real token beyond a float's range is infinite, not undefined.
  const float big = only("{ " + std::string(60, '9') + ".0 }").real();
  EXPECT_TRUE(big > 3e38f);
  EXPECT_EQ(only("{ 1 0 div }").type, PS_REAL);
  EXPECT_TRUE(std::isinf(only("{ 1 0 div }").real()));
}

TEST(PostScriptFunction, PartExamples) {
  const std::string d1 = "/FunctionType 4 /Domain [0 1] ";
  TestDoc t({
      {1, streamBody(d1 + "/Range [0 1]", "{ }")},
      {2, streamBody(d1 + "/Range [0 1]", "{ 2 mul }")},
      {3, streamBody(d1 + "/Range [0 10]", "{ pop 2.0 }")},
      {4, streamBody(d1 + "/Range [0 10]", "{ pop 2 }")},
      {5, streamBody(d1 + "/Range [0 1]", "{ dup 0.5 gt { pop 1 } { pop 0 } ifelse }")},
      {6, streamBody(d1 + "/Range [0 1]", "{ dup 0.5 gt { pop 1 } if }")},
      {7, streamBody(d1 + "/Range [0 10]", "{ 1 2 }")},
      {8, streamBody(d1 + "/Range [0 1]", "{ pop 1 % the rest is a comment }")},
      {9, streamBody(d1 + "/Range [0 1]", "{ pop 1 } ")},
      {10, streamBody(d1 + "/Range [0 1]", "{ foo }")},
      {11, streamBody(d1, "{ }")},                                     // no Range
      {12, "<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>"},       // not a stream
      {13, streamBody(d1 + "/Range [-5 5]", "{ pop 1 0 div }")},
      {14, streamBody(d1 + "/Range [-5 5]", "{ pop -1 sqrt }")},
      {15, streamBody(d1 + "/Range [-5 5 -5 5 -5 5]", "{ pop 7 }")},   // fewer values than outputs
      {16, streamBody(d1 + "/Range [-5 5]", "{ pop true }")},
      {17, streamBody(d1 + "/Range [0 1]", "1 2 }")},
      {18, streamBody("/FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1]", "{ 3 1 roll }")},
  });
  auto identity = load(t, 1);
  ASSERT_NE(identity, nullptr);
  EXPECT_NEAR(eval1(*identity, 0.3), 0.3, 1e-6);
  EXPECT_NEAR(eval1(*identity, -2), 0.0, 1e-9);  // the input is clamped to the Domain
  EXPECT_NEAR(eval1(*load(t, 2), 0.25), 0.5, 1e-6);
  EXPECT_NEAR(eval1(*load(t, 2), 0.8), 1.0, 1e-9);  // the output is clamped to the Range
  EXPECT_NEAR(eval1(*load(t, 3), 0.1), 2.0, 1e-9);
  EXPECT_NEAR(eval1(*load(t, 4), 0.1), 2.0, 1e-9);
  auto ifelse = load(t, 5);
  EXPECT_EQ(eval1(*ifelse, 0.6), 1.0);
  // The comparison is strict and 0.5 is exact in both formats, so the else block runs.
  EXPECT_EQ(eval1(*ifelse, 0.5), 0.0);
  auto ifonly = load(t, 6);
  EXPECT_EQ(eval1(*ifonly, 0.6), 1.0);
  EXPECT_NEAR(eval1(*ifonly, 0.3), 0.3, 1e-6);
  // With more values than outputs, the topmost ones are used: 2, not 1.
  EXPECT_EQ(eval1(*load(t, 7), 0.3), 2.0);
  EXPECT_EQ(load(t, 8), nullptr);  // the comment swallowed the closing brace
  EXPECT_NE(load(t, 9), nullptr);
  for (int n : {10, 11, 12, 17}) EXPECT_EQ(load(t, n), nullptr) << n;
  EXPECT_EQ(eval1(*load(t, 13), 0.3), 5.0);   // infinity clamped
  EXPECT_EQ(eval1(*load(t, 14), 0.3), -5.0);  // not a number: the Range's bottom
  auto few = load(t, 15);
  // Outputs are filled from the last one backwards, so the single 7 goes to output 2, where the
  // Range cuts it to 5.
  EXPECT_EQ(eval1(*few, 0.3, 2), 5.0);
  EXPECT_EQ(eval1(*few, 0.3, 1), 0.0);  // no value left: 0
  EXPECT_EQ(eval1(*few, 0.3, 0), 0.0);
  // A boolean left as a result counts as 0, even when it is true.
  EXPECT_EQ(eval1(*load(t, 16), 0.3), 0.0);
  auto roll = load(t, 18);
  // Input 0 is pushed first, so 1/4 1/2 1 rolls to 1 1/4 1/2.
  Fixed26 in[16] = {FIXED26_ONE / 4, FIXED26_ONE / 2, FIXED26_ONE}, out[16] = {};
  roll->evaluate(in, out);
  EXPECT_EQ(out[0], FIXED26_ONE);
  EXPECT_EQ(out[1], FIXED26_ONE / 4);
  EXPECT_EQ(out[2], FIXED26_ONE / 2);
}

}  // namespace
