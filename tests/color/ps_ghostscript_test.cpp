// Calculator programs against Ghostscript: every operator's examples and
// 200 random well-typed programs run on both, their whole operand stacks
// compared (types exactly, reals within float tolerance).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "color/functions/postscript_function.h"
#include "test_support.h"

using namespace vex;
using namespace vex::testsupport;

namespace {

// Runs the same calculator programs on Ghostscript and on PostScriptFunction and compares the
// stacks they leave. The programs are either fixed bodies or the output of ProgramMaker, which
// follows the type and largest magnitude of each stack item while it writes the text. compareAll
// hands the whole batch to a single Ghostscript run that prints one line per program, then lets
// matches run each program locally against the line with the same index. Both tests are skipped
// when gs isn't installed.
struct Program {
  std::vector<float> inputs;
  std::string body;
};

// Nine significant digits are enough to restore any float exactly. The added .0 makes whole
// numbers read as reals: 1 becomes 1.0, which matters because types are compared too.
std::string realText(float f) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
  std::string s = buf;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// Ghostscript's stack after each program, one line each ("ERR" on an error).
std::vector<std::string> ghostscript(const std::vector<Program>& programs) {
  std::string ps;
  for (const Program& p : programs) {
    // Clearing first keeps the values of one program out of the next one's result.
    ps += "clear { ";
    for (float x : p.inputs) ps += realText(x) + " ";
    // stopped catches an error, so a failing program prints ERR and the script goes on. Otherwise
    // the stack is gathered into an array and printed from the bottom up, the order in which
    // matches walks it. The line break is printed in both cases, which keeps lines and programs in
    // step even when a stack is empty.
    ps += p.body +
          " } stopped { clear (ERR) = } { count array astore { ==only ( ) print } forall (\\n) print } ifelse\n";
  }
  const std::string file = scratchDir() + "/programs.ps";
  EXPECT_TRUE(writeFile(file, ps));
  std::string out;
  EXPECT_EQ(runCommand("gs -q -dNODISPLAY -dBATCH -dNOPAUSE -dSAFER " + shellQuote(file), &out), 0);
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Our stack for the same program, in Ghostscript's notation.
bool matches(const Program& p, const std::string& gsLine, std::string* why) {
  PostScriptFunction f;
  const std::string text = "{ " + p.body + " }";
  if (f.compile(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
                kMaxFunctionInstructions) != Status::ok) {
    *why = "does not compile";
    // Failing to compile is a mismatch even where Ghostscript reports ERR; only an error while
    // running can agree with that.
    return false;
  }
  PsStack stack;
  // Pushed as reals, like the realText values in the script.
  for (float x : p.inputs) stack.items[stack.depth++] = PsValue::fromReal(x);
  if (f.run(&stack) != Status::ok) {
    *why = "error";
    return gsLine == "ERR";
  }
  std::istringstream in(gsLine);
  std::vector<std::string> theirs;
  for (std::string t; in >> t;) theirs.push_back(t);
  // An ERR line counts as one value here. If our stack also holds one value, the comparison below
  // still fails, as ERR is neither a boolean nor an integer and has none of the characters that
  // mark a real.
  if (static_cast<int32_t>(theirs.size()) != stack.depth) {
    *why = "depth " + std::to_string(stack.depth);
    return false;
  }
  for (int32_t i = 0; i < stack.depth; ++i) {
    const PsValue v = stack.items[i];
    const std::string& t = theirs[i];
    if (v.type == PS_BOOL) {
      // The comma operator stores the reason first and then returns false.
      if (t != (v.value ? "true" : "false")) return *why = "bool at " + std::to_string(i), false;
    } else if (v.type == PS_INT) {
      if (t != std::to_string(v.value)) return *why = "int at " + std::to_string(i), false;
    } else {
      // A real is recognised by its point, its exponent, or the n in inf and nan; plain digits
      // mean that Ghostscript left an integer.
      if (t.find_first_of(".en") == std::string::npos) return *why = "type at " + std::to_string(i), false;
      const double theirsValue = std::strtod(t.c_str(), nullptr);
      const double ours = v.real();
      // The tolerance is 1e-5 up to magnitude 1 and relative above it, so 1000 may differ by 0.01.
      // Writing the test as a negated <= makes a NaN on either side fail.
      if (!(std::abs(ours - theirsValue) <= 1e-5 * std::max(1.0, std::abs(theirsValue)))) {
        return *why = "value at " + std::to_string(i) + ": " + realText(v.real()), false;
      }
    }
  }
  return true;
}

void compareAll(const std::vector<Program>& programs) {
  const auto lines = ghostscript(programs);
  // Must stop the function on a difference, because the loop indexes lines by program number.
  ASSERT_EQ(lines.size(), programs.size());
  int agreed = 0;
  for (size_t i = 0; i < programs.size(); ++i) {
    std::string why;
    const bool ok = matches(programs[i], lines[i], &why);
    EXPECT_TRUE(ok) << programs[i].body << "\n  gs: " << lines[i] << "\n  ours: " << why;
    agreed += ok;
  }
  ::testing::Test::RecordProperty("agreed", agreed);
}

TEST(PsAgainstGhostscript, OperatorExamples) {
  if (!haveTool("gs")) GTEST_SKIP() << "ghostscript not installed";
  const char* bodies[] = {
      "3 abs -3 abs -2.5 abs",
      "1 2 add 1.5 2 add 0.1 0.2 add",
      "12 10 and true false and true true and",
      "1 1 atan -1 0 atan 0 1 atan 1 -1 atan -1 -1 atan 3 4 atan",
      "1 3 bitshift 16 -2 bitshift 5 0 bitshift",
      "1.2 ceiling -1.2 ceiling 3 ceiling -0.5 ceiling",
      "1 2 3 2 copy 0 copy",
      "0 cos 60 cos 180 cos 45.5 cos",
      "2.7 cvi -2.7 cvi 5 cvi 1000000.5 cvi",
      "3 cvr 2.5 cvr",
      "1 4 div 3 2 div -7 0.5 div",
      "5 dup 2.5 dup",
      "1 1.0 eq 2 3 eq true true eq 1.5 1.5 eq",
      "1 2 exch",
      "2 0.5 exp 3 2 exp 10 -1 exp 2.5 1.5 exp",
      "false",
      "1.7 floor -1.7 floor 4 floor",
      "2 1 ge 1 1 ge 1.5 2 ge 2 1.5 ge",
      "2 1 gt 1.0 1 gt",
      "7 2 idiv -7 2 idiv 7 -2 idiv",
      "1 2 3 1 index 0 index",
      "1 2 le 2.0 2 le 3 2.5 le",
      "10 ln 1 ln 0.5 ln",
      "100 log 2 log",
      "1 2 lt 3 2 lt 1.5 1.6 lt",
      "7 3 mod -7 3 mod 7 -3 mod",
      "3 4 mul 1.5 2 mul 0.1 0.3 mul",
      "1 2 ne 1 1.0 ne",
      "3 neg -2.5 neg",
      "true not 5 not false not -1 not",
      "12 10 or false true or false false or",
      "1 2 pop",
      "1 2 3 3 1 roll 4 5 6 3 -1 roll 7 8 2 5 roll",
      "1.5 round -1.5 round 2.4 round -2.6 round 7 round",
      "30 sin 90 sin 270 sin -45 sin",
      "16 sqrt 2 sqrt 0.25 sqrt",
      "5 3 sub 1.5 3 sub",
      "true",
      "2.7 truncate -2.7 truncate 3 truncate",
      "12 10 xor true false xor true true xor",
      "0.7 dup 0.5 gt { pop 1 } { pop 0 } ifelse 0.3 dup 0.5 gt { pop 1 } { pop 0 } ifelse",
      "0.7 dup 0.5 gt { pop 1 } if 0.3 dup 0.5 gt { pop 1 } if",
      "1 2 lt { 3 4 lt { 10 } { 20 } ifelse } { 30 } ifelse",
  };
  std::vector<Program> programs;
  for (const char* b : bodies) programs.push_back({{}, b});
  // The inputs are pushed as reals before the program runs.
  programs.push_back({{0.25f, 0.75f}, "exch 2 mul add"});
  // Worked through: 0.1 0.2 0.3 rolls to 0.3 0.1 0.2, mul leaves 0.3 0.02, and add gives 0.32.
  programs.push_back({{0.1f, 0.2f, 0.3f}, "3 1 roll mul add"});
  compareAll(programs);
}

// Random programs that stay well typed and within the ranges where both
// machines agree by definition (no 32-bit overflow, no division by zero, no
// logarithm of a non-positive number).
class ProgramMaker {
 public:
  explicit ProgramMaker(uint32_t seed) : rng_(seed) {}

  // The stack model and the text start afresh for each program, but the generator runs on, so a
  // program depends on all those made before it from the same seed.
  Program make() {
    Program p;
    stack_.clear();
    text_.clear();
    const int inputs = 1 + pick(3);
    for (int i = 0; i < inputs; ++i) {
      // Values go from 0 to 0.9999, within the bound of 1 recorded below.
      p.inputs.push_back(static_cast<float>(pick(10000)) / 10000.0f);
      stack_.push_back({REAL, 1});
    }
    const int steps = 4 + pick(18);
    // A step whose operator doesn't fit the current stack adds nothing, so the program may have
    // fewer operations than steps.
    for (int i = 0; i < steps; ++i) step(2);
    p.body = text_;
    return p;
  }

 private:
  enum Type { INT, REAL, BOOL };
  struct Item {
    Type type;
    double bound;  // largest magnitude it can have
  };

  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  void emit(const std::string& s) { text_ += (text_.empty() ? "" : " ") + s; }
  Item& top(int below = 0) { return stack_[stack_.size() - 1 - below]; }
  // The depth is tested first, so top is not asked for an item that isn't there.
  bool numeric(int below = 0) { return static_cast<int>(stack_.size()) > below && top(below).type != BOOL; }
  void push(Type t, double b) { stack_.push_back({t, b}); }
  void pop(int n = 1) { stack_.resize(stack_.size() - n); }

  void pushConstant() {
    if (pick(2) == 0) {
      const int k = pick(41) - 20;
      emit(std::to_string(k));
      push(INT, std::abs(k));
    } else {
      char buf[16];
      const double x = (pick(2001) - 1000) / 100.0;
      // Two fixed decimals always include a point, so even 3 is written 3.00 and stays a real.
      std::snprintf(buf, sizeof buf, "%.2f", x);
      emit(buf);
      push(REAL, std::abs(x));
    }
  }

  // One operation; nesting bounds the conditionals inside conditionals.
  void step(int nesting) {
    const int depth = static_cast<int>(stack_.size());
    // An empty stack must get a constant, since the cases below read the top item without
    // checking. The cap of 12 keeps these extra constants from piling up.
    if (depth == 0 || (depth < 12 && pick(5) == 0)) return pushConstant();
    switch (pick(14)) {
      case 0:  // abs, neg
        if (!numeric()) break;
        emit(pick(2) ? "abs" : "neg");
        return;
      case 1:  // rounding keeps the type
        if (!numeric()) break;
        emit(std::vector<const char*>{"floor", "ceiling", "round", "truncate"}[pick(4)]);
        // Rounding moves a value by at most 1.
        top().bound += 1;
        return;
      case 2:  // conversions
        if (!numeric()) break;
        // The bound makes sure that the converted value fits in 32 bits; a larger real is left as
        // it is.
        if (top().type == REAL && top().bound < 1e6) {
          emit("cvi");
          top().type = INT;
        } else if (top().type == INT) {
          emit("cvr");
          top().type = REAL;
        }
        return;
      case 3: {  // functions of one real
        if (!numeric()) break;
        const int f = pick(5);
        // abs, with 1 added for the logarithms, keeps the arguments valid: -4 becomes 5 before ln.
        emit(std::vector<const char*>{"abs sqrt", "abs 1 add ln", "abs 1 add log", "sin", "cos"}[f]);
        top() = {REAL, f == 0 ? std::sqrt(top().bound) + 1 : f < 3 ? std::log(top().bound + 1) + 1 : 1};
        return;
      }
      case 4: {  // add, sub, mul
        if (!numeric() || !numeric(1)) break;
        // Copies, not references, since pop and push below reuse these slots.
        const Item b = top(), a = top(1);
        const int op = pick(3);
        const double bound = op == 2 ? a.bound * b.bound : a.bound + b.bound;
        const bool ints = a.type == INT && b.type == INT;
        // Integers stay far below the 32-bit limit. Two with bounds of 2000 could multiply to
        // 4,000,000, so nothing is emitted for them.
        if (bound > (ints ? 1e6 : 1e12)) break;
        emit(std::vector<const char*>{"add", "sub", "mul"}[op]);
        pop(2);
        push(ints ? INT : REAL, bound);
        return;
      }
      case 5: {  // div, atan with a positive divisor
        if (!numeric() || !numeric(1)) break;
        const bool isDiv = pick(2);
        // The divisor is at least 0.5, so a quotient is at most twice the dividend: a bound of 10
        // becomes 20. For atan the bound is a full circle in degrees.
        const double bound = isDiv ? top(1).bound / 0.5 : 360;
        emit(isDiv ? "abs 0.5 add div" : "abs 0.5 add atan");
        pop(2);
        push(REAL, bound);
        return;
      }
      case 6:  // idiv, mod
        if (top().type != INT || depth < 2 || top(1).type != INT) break;
        emit(pick(2) ? "abs 1 add idiv" : "abs 1 add mod");
        // Only the divisor leaves the model. It is at least 1, so neither quotient nor remainder
        // exceeds the dividend, whose type and bound stay valid.
        pop();
        return;
      case 7:  // exp of a positive base
        if (!numeric() || top().bound > 100) break;
        emit("abs 0.5 add " + std::string(pick(2) ? "2" : "-1.5") + " exp");
        // The square covers the exponent 2, and the added 3 covers -1.5, whose largest result is
        // 0.5 to the power -1.5, about 2.83.
        top() = {REAL, std::pow(top().bound + 0.5, 2) + 3};
        return;
      case 8: {  // comparisons
        if (!numeric() || !numeric(1)) break;
        emit(std::vector<const char*>{"eq", "ne", "ge", "gt", "le", "lt"}[pick(6)]);
        pop(2);
        push(BOOL, 1);
        return;
      }
      case 9: {  // logic on booleans or integers
        if (depth >= 2 && top().type == top(1).type && top().type != REAL) {
          emit(std::vector<const char*>{"and", "or", "xor"}[pick(3)]);
          const Item b = top();
          pop();
          // Combining bits can set every bit below the next power of two, which twice the larger
          // bound plus 1 covers: 5 xor 10 is 15, within 21.
          top().bound = std::max(top().bound, b.bound) * 2 + 1;
        } else if (top().type != REAL) {
          emit("not");
          // For an integer, not gives -n - 1, one more in magnitude at most.
          top().bound += 1;
        }
        return;
      }
      case 10:  // shifts of non-negative integers
        if (top().type != INT || top().bound > 1e5) break;
        emit("abs " + std::to_string(pick(9) - 4) + " bitshift");
        // Shifts go from -4 to 4 places, so a value grows by at most 2^4.
        top().bound *= 16;
        return;
      case 11: {  // stack operators
        const int op = pick(5);
        if (op == 0 && depth < 14) {
          emit("dup");
          stack_.push_back(top());
        } else if (op == 1 && depth >= 2) {
          emit("exch");
          std::swap(top(), top(1));
        } else if (op == 2 && depth >= 2) {
          emit("pop");
          pop();
        } else if (op == 3 && depth < 12) {
          const int n = 1 + pick(std::min(depth, 3));
          emit(std::to_string(n) + " copy");
          // The vector grows with each round, so the same offset from the end reaches the next
          // item: for a b and n = 2 it copies a, then b.
          for (int i = 0; i < n; ++i) stack_.push_back(stack_[stack_.size() - n]);
        } else if (op == 4) {
          const int n = pick(depth);
          emit(std::to_string(n) + " index");
          stack_.push_back(stack_[stack_.size() - 1 - n]);
        }
        return;
      }
      case 12: {  // roll
        if (depth < 2) break;
        // Between 2 items and the smaller of 5 and the whole stack.
        const int n = 2 + pick(std::min(depth - 1, 4));
        const int j = pick(7) - 3;
        emit(std::to_string(n) + " " + std::to_string(j) + " roll");
        std::vector<Item> group(stack_.end() - n, stack_.end());
        // Brings a negative or large count into 0 to n - 1: j = -3 with n = 2 gives 1. The loop
        // then mirrors the operator on the model, writing from a copy because source and target
        // overlap.
        const int shift = ((j % n) + n) % n;
        for (int i = 0; i < n; ++i) stack_[stack_.size() - n + (i + shift) % n] = group[i];
        return;
      }
      case 13:  // conditionals over a value the blocks keep the type of
        // Running out of nesting ends the recursion. Two numbers are needed: one is used up by the
        // comparison, the other is what the blocks change.
        if (nesting == 0 || !numeric() || !numeric(1)) break;
        conditional(nesting);
        return;
    }
  }

  void conditional(int nesting) {
    // a b -> a (b compared with a constant) -> a bool
    emit("0.5 gt");
    pop();
    push(BOOL, 1);
    const Item value = top(1);
    // Writes one block into text_ and hands it back as a string, then restores both text and
    // model. Each branch therefore starts from the same stack, and the caller can put braces
    // around the result. The operations offered keep the value's type, so the model holds
    // whichever branch runs.
    auto block = [&]() {
      std::string saved = text_;
      text_.clear();
      std::vector<Item> before = stack_;
      pop();  // the boolean is gone when the block runs
      const std::vector<const char*> ints = {"abs", "neg", "2 mul", "3 sub", "1 add"};
      const std::vector<const char*> reals = {"abs", "neg", "2 mul", "0.5 add", "floor", "sin"};
      const bool isInt = value.type == INT;
      emit(isInt ? ints[pick(5)] : reals[pick(6)]);
      // A nested conditional over a fresh pair keeps the stack's shape.
      if (nesting > 1 && pick(3) == 0) {
        // The inner conditional uses up the 2 and may change the 1, which the pop then removes, so
        // the outer value is back on top.
        emit("1 2");
        push(INT, 1);
        push(INT, 2);
        conditional(nesting - 1);
        emit("pop");
        pop();
      }
      const std::string body = text_;
      text_ = saved;
      stack_ = before;
      return body;
    };
    const std::string first = block();
    if (pick(2)) {
      emit("{ " + first + " } if");
    } else {
      // The second block is built while the argument is evaluated, so text_ is already restored
      // when emit appends to it.
      emit("{ " + first + " } { " + block() + " } ifelse");
    }
    pop();
    // Covers every operation in a block, and an if that isn't taken: from 10, doubling gives 20
    // and subtracting 3 gives at most 13 in magnitude, both within 23.
    top().bound = top().bound * 2 + 3;
  }

  std::mt19937 rng_;
  std::vector<Item> stack_;
  std::string text_;
};

TEST(PsAgainstGhostscript, RandomPrograms) {
  if (!haveTool("gs")) GTEST_SKIP() << "ghostscript not installed";
  // The fixed seed gives the same 200 programs on each run, so a reported mismatch can be
  // repeated.
  ProgramMaker maker(2024);
  std::vector<Program> programs;
  for (int i = 0; i < 200; ++i) programs.push_back(maker.make());
  compareAll(programs);
}

}  // namespace
