// Running calculator functions: the operand stack machine and its 40
// operators. Integers wrap in 32 bits, reals are single precision; every
// operand count, stack room and divisor is checked before it is used.
#include <cmath>
#include <numbers>

#include "color/functions/postscript_function.h"

namespace vex {

namespace {

bool isNumber(const PsValue& v) { return v.type == PS_INT || v.type == PS_REAL; }
// The caller checks isNumber first, since a boolean's value is not a float's bits. Integers beyond
// 2^24 may round: 16777217 becomes 16777216.
float asReal(const PsValue& v) { return v.type == PS_INT ? static_cast<float>(v.value) : v.real(); }
// The sum is made in unsigned arithmetic because signed overflow is undefined in C++. 2147483647 +
// 1 gives -2147483648.
int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t wrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t wrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
// A NaN fails both comparisons and passes through as a NaN.
float fromDouble(double d) {
  if (d > 3.4028234663852886e38) return HUGE_VALF;
  if (d < -3.4028234663852886e38) return -HUGE_VALF;
  return static_cast<float>(d);
}

// The angle is reduced in degrees, where fmod is exact, before the rounded value of pi comes in:
// 720090 degrees becomes exactly 90.
double radians(float degrees) { return std::fmod(static_cast<double>(degrees), 360.0) * (std::numbers::pi / 180.0); }

// One operator on the stack; false on an error (the program stops).
class Machine {
 public:
  // The machine keeps no state but this reference, so the machines of nested blocks all work on
  // one stack.
  explicit Machine(PsStack* stack) : s_(*stack) {}

  // A false result does not restore the stack. Some operators fail before popping anything, while
  // copy and roll have already removed their counts. evaluate takes its outputs from what is left.
  bool apply(int32_t op) {
    switch (op) {
      case PS_TRUE: return push(PsValue::fromBool(true));
      case PS_FALSE: return push(PsValue::fromBool(false));
      case PS_DUP: return need(1) && push(top());
      // The comma expression makes the result true; the new depth alone would read as false when
      // the last entry is popped.
      case PS_POP: return need(1) && (--s_.depth, true);
      case PS_EXCH:
        if (!need(2)) return false;
        std::swap(s_.items[s_.depth - 1], s_.items[s_.depth - 2]);
        return true;
      case PS_COPY: return copy();
      case PS_INDEX: return index();
      case PS_ROLL: return roll();
      case PS_ADD:
      case PS_SUB:
      case PS_MUL: return arithmetic(op);
      // The result is real even for two integers: 7 2 div gives 3.5.
      case PS_DIV: return binaryReal([](float a, float b) { return a / b; });
      case PS_IDIV:
      case PS_MOD: return integerDivision(op);
      case PS_NEG:
      case PS_ABS: return negOrAbs(op);
      case PS_CEILING: return rounding(ceilf);
      case PS_FLOOR: return rounding(floorf);
      case PS_TRUNCATE: return rounding(truncf);
      // Halves go up, toward positive infinity: 2.5 gives 3 and -2.5 gives -2, where roundf would
      // give -3.
      case PS_ROUND: return rounding([](float x) { return floorf(x + 0.5f); });
      case PS_CVI: return cvi();
      case PS_CVR:
        if (!need(1) || !isNumber(top())) return false;
        top() = PsValue::fromReal(asReal(top()));
        return true;
      case PS_SQRT: return unaryReal([](float x) { return fromDouble(std::sqrt(double(x))); });
      case PS_LN: return unaryReal([](float x) { return fromDouble(std::log(double(x))); });
      case PS_LOG: return unaryReal([](float x) { return fromDouble(std::log10(double(x))); });
      case PS_SIN: return unaryReal([](float x) { return fromDouble(std::sin(radians(x))); });
      case PS_COS: return unaryReal([](float x) { return fromDouble(std::cos(radians(x))); });
      case PS_ATAN: return binaryReal([](float num, float den) {
        double angle = std::atan2(double(num), double(den)) * (180.0 / std::numbers::pi);
        // atan2 gives -180 to 180 degrees, and the operator's range is 0 up to but not including
        // 360: num -1 and den 0 give -90, hence 270.
        if (angle < 0) angle += 360.0;
        const float f = fromDouble(angle);
        // A tiny negative angle plus 360 can round to 360 as a float, which is the same direction
        // as 0.
        return f >= 360.0f ? 0.0f : f;
      });
      case PS_EXP: return binaryReal([](float base, float e) { return powf(base, e); });
      case PS_EQ:
      case PS_NE: return equality(op == PS_EQ);
      case PS_GE:
      case PS_GT:
      case PS_LE:
      case PS_LT: return ordering(op);
      case PS_AND:
      case PS_OR:
      case PS_XOR: return logical(op);
      case PS_NOT:
        if (!need(1)) return false;
        // An integer has its bits inverted, so 5 gives -6; a boolean is flipped. The type stays as
        // it was.
        top().value = top().type == PS_INT ? ~top().value : top().value == 0 ? 1 : 0;
        return true;
      case PS_BITSHIFT: return bitshift();
      default: return false;
    }
  }

  bool push(PsValue v) {
    if (s_.depth >= kPsStackSize) return false;
    s_.items[s_.depth++] = v;
    return true;
  }

 private:
  bool need(int32_t n) const { return s_.depth >= n; }
  PsValue& top() { return s_.items[s_.depth - 1]; }
  PsValue& below() { return s_.items[s_.depth - 2]; }

  bool copy() {
    if (!need(1) || top().type != PS_INT) return false;
    const int32_t n = top().value;
    --s_.depth;
    if (n <= 0) return true;
    // Both the source entries and the room above are checked before anything is written, so a copy
    // is whole or not made. The stack 1 2 3 with a count of 2 becomes 1 2 3 2 3.
    if (n > s_.depth || n > kPsStackSize - s_.depth) return false;
    for (int32_t i = 0; i < n; ++i) s_.items[s_.depth + i] = s_.items[s_.depth - n + i];
    s_.depth += n;
    return true;
  }

  bool index() {
    if (!need(1) || top().type != PS_INT) return false;
    const int32_t n = top().value;
    // n counts from the entry just below n itself.
    if (n < 0 || n > s_.depth - 2) return false;
    // The result replaces n, so no room is needed. With 10 20 30 1 the depth is 4 and entry 4 - 2
    // - 1 = 1 is read, which is 20; n = 0 would give 30.
    top() = s_.items[s_.depth - 2 - n];
    return true;
  }

  bool roll() {
    if (!need(2) || top().type != PS_INT || below().type != PS_INT) return false;
    const int32_t j = top().value, n = below().value;
    s_.depth -= 2;
    if (n < 1) return true;
    if (n > s_.depth) return false;
    // Reducing j first keeps i + shift below 2n, and C++ gives the remainder j's sign, hence the
    // correction. For n = 3, j = -1 becomes 2 and turns 1 2 3 into 2 3 1; j = 1 gives 3 1 2.
    int32_t shift = j % n;
    if (shift < 0) shift += n;
    if (shift == 0) return true;
    // Rotate the top n entries shift places toward the top.
    PsValue* group = s_.items + s_.depth - n;
    // The group is built aside because moving in place would overwrite entries not yet read. n is
    // at most the stack depth, so it fits.
    PsValue moved[kPsStackSize];
    for (int32_t i = 0; i < n; ++i) moved[(i + shift) % n] = group[i];
    for (int32_t i = 0; i < n; ++i) group[i] = moved[i];
    return true;
  }

  bool arithmetic(int32_t op) {
    if (!need(2) || !isNumber(top()) || !isNumber(below())) return false;
    // Copies, not references: the result is written over a's slot.
    const PsValue b = top(), a = below();
    --s_.depth;
    // Only two integers give an integer. With one real operand the other is converted, so 1 and
    // 0.5 add up to 1.5.
    if (a.type == PS_INT && b.type == PS_INT) {
      top() = PsValue::fromInt(op == PS_ADD   ? wrapAdd(a.value, b.value)
                               : op == PS_SUB ? wrapSub(a.value, b.value)
                                              : wrapMul(a.value, b.value));
      return true;
    }
    const float x = asReal(a), y = asReal(b);
    top() = PsValue::fromReal(op == PS_ADD ? x + y : op == PS_SUB ? x - y : x * y);
    return true;
  }

  template <typename F>
  bool binaryReal(F f) {
    if (!need(2) || !isNumber(top()) || !isNumber(below())) return false;
    // Both operands are read before the pop, and the one pushed first is passed to f first.
    const float b = asReal(top()), a = asReal(below());
    --s_.depth;
    top() = PsValue::fromReal(f(a, b));
    return true;
  }

  template <typename F>
  bool unaryReal(F f) {
    if (!need(1) || !isNumber(top())) return false;
    top() = PsValue::fromReal(f(asReal(top())));
    return true;
  }

  bool integerDivision(int32_t op) {
    if (!need(2) || top().type != PS_INT || below().type != PS_INT) return false;
    const int32_t b = top().value, a = below().value;
    // Tested before the pop, so a zero divisor leaves both operands on the stack.
    if (b == 0) return false;
    --s_.depth;
    // The one quotient 32 bits cannot hold wraps, as the other integer
    // operators do; its remainder is 0.
    if (a == INT32_MIN && b == -1) {
      top() = PsValue::fromInt(op == PS_IDIV ? INT32_MIN : 0);
    } else {
      // C++ division truncates toward zero and the remainder takes the dividend's sign: -7 and 2
      // give -3 and -1.
      top() = PsValue::fromInt(op == PS_IDIV ? a / b : a % b);
    }
    return true;
  }

  bool negOrAbs(int32_t op) {
    if (!need(1) || !isNumber(top())) return false;
    PsValue& v = top();
    if (v.type == PS_INT) {
      // -2147483648 has no positive counterpart in 32 bits, so both operators leave it unchanged.
      if (op == PS_NEG || v.value < 0) v.value = wrapSub(0, v.value);
    } else {
      v = PsValue::fromReal(op == PS_NEG ? -v.real() : fabsf(v.real()));
    }
    return true;
  }

  template <typename F>
  bool rounding(F f) {
    if (!need(1) || !isNumber(top())) return false;
    // An integer is already whole and stays one; passing it through a float could change large
    // values.
    if (top().type == PS_REAL) top() = PsValue::fromReal(f(top().real()));
    return true;
  }

  bool cvi() {
    if (!need(1) || !isNumber(top())) return false;
    if (top().type == PS_REAL) {
      // The fraction goes first, so 3.9 gives 3 and -3.9 gives -3. The range test is written as a
      // negation so that a NaN, which fails every comparison, is rejected too.
      const float f = truncf(top().real());
      // No integer stands for a real beyond 32 bits or for a non-number.
      if (!(f >= -2147483648.0f && f < 2147483648.0f)) return false;
      top() = PsValue::fromInt(static_cast<int32_t>(f));
    }
    return true;
  }

  bool equality(bool equal) {
    if (!need(2)) return false;
    const PsValue b = top(), a = below();
    --s_.depth;
    bool same;
    // Two integers are compared exactly, not as floats. A boolean and an integer are compared by
    // value, so true equals 1.
    if (isNumber(a) && isNumber(b) && (a.type == PS_REAL || b.type == PS_REAL)) {
      same = asReal(a) == asReal(b);
    } else {
      same = a.value == b.value;
    }
    // For ne, equal is false, which inverts the result. A NaN is therefore eq to nothing and ne to
    // every number.
    top() = PsValue::fromBool(same == equal);
    return true;
  }

  bool ordering(int32_t op) {
    if (!need(2) || !isNumber(top()) || !isNumber(below())) return false;
    const PsValue b = top(), a = below();
    --s_.depth;
    bool r;
    // As floats 16777217 and 16777216 would be equal, so two integers are compared as integers.
    // Booleans have no order and were rejected above.
    if (a.type == PS_INT && b.type == PS_INT) {
      r = op == PS_GE ? a.value >= b.value : op == PS_GT ? a.value > b.value : op == PS_LE ? a.value <= b.value
                                                                                             : a.value < b.value;
    } else {
      const float x = asReal(a), y = asReal(b);
      r = op == PS_GE ? x >= y : op == PS_GT ? x > y : op == PS_LE ? x <= y : x < y;
    }
    top() = PsValue::fromBool(r);
    return true;
  }

  bool logical(int32_t op) {
    if (!need(2)) return false;
    const PsValue b = top(), a = below();
    --s_.depth;
    PsValue& r = top();
    if (op == PS_AND) {
      // Two integers are combined bit by bit, so 6 and 3 give 2. Any other pair gives a boolean.
      if (a.type == PS_INT && b.type == PS_INT) r = PsValue::fromInt(a.value & b.value);
      else r = PsValue::fromBool(a.value != 0 && b.value != 0);
    } else if (op == PS_OR) {
      // The result keeps a's type.
      r.value = b.type == PS_INT ? (a.value | b.value) : (a.value != 0 || b.value != 0) ? 1 : 0;
    } else {
      // The slot keeps a's type; two booleans are 0 or 1, and so is their exclusive or.
      r.value = a.value ^ b.value;
    }
    return true;
  }

  bool bitshift() {
    if (!need(2) || top().type != PS_INT) return false;
    const int32_t shift = top().value;
    --s_.depth;
    PsValue& v = top();
    const uint32_t bits = static_cast<uint32_t>(v.value);
    // C++ leaves shifts by 32 or more undefined, so counts that large are answered without
    // shifting.
    if (shift >= 32) {
      v.value = 0;
    } else if (shift > 0) {
      v.value = static_cast<int32_t>(bits << shift);
    } else if (shift <= -32) {
      v.value = v.value < 0 ? -1 : 0;
    } else if (shift < 0) {
      // A negative count shifts right and keeps the sign: -8 shifted by -1 gives -4. Here -shift
      // is 1 to 31, so the negation cannot overflow.
      v.value >>= -shift;
    }
    return true;
  }

  PsStack& s_;
};

}  // namespace

// Runs from start to that block's PS_END_BLOCK, calling itself for the block a conditional picks.
// The compiler's nesting limit also bounds this recursion.
Status PostScriptFunction::runBlock(int32_t start, PsStack* stack) const {
  Machine machine(stack);
  int32_t at = start;
  // A program without an end, or a jump outside it, leaves the loop and fails instead of reading
  // past the array.
  while (at >= 0 && at < program.size()) {
    const PsInstruction& ins = program[at];
    switch (ins.kind) {
      case PS_INSTR_INT: {
        if (!machine.push(PsValue::fromInt(ins.value))) return Status::failed;
        ++at;
        break;
      }
      case PS_INSTR_REAL: {
        if (!machine.push(PsValue{PS_REAL, ins.value})) return Status::failed;
        ++at;
        break;
      }
      case PS_INSTR_OPERATOR: {
        if (ins.value == PS_END_BLOCK) return Status::ok;
        if (ins.value == PS_IF || ins.value == PS_IFELSE) {
          if (stack->depth < 1) return Status::failed;
          // The condition is popped before the block runs, so the block sees only what lay below
          // it. A nonzero integer counts as true.
          const bool taken = stack->items[--stack->depth].value != 0;
          if (taken) {
            VEX_TRY(runBlock(at + 3, stack));
          } else if (ins.value == PS_IFELSE) {
            VEX_TRY(runBlock(program[at + 1].value, stack));
          }
          // Whichever block ran, or none, execution goes on after the last one. The two slots
          // behind the conditional are data and are never stepped onto.
          at = program[at + 2].value;
          break;
        }
        if (!machine.apply(ins.value)) return Status::failed;
        ++at;
        break;
      }
      default: return Status::failed;
    }
  }
  return Status::failed;
}

Status PostScriptFunction::run(PsStack* stack) const { return runBlock(0, stack); }

void PostScriptFunction::evaluate(const Fixed26* in, Fixed26* out) const {
  if (outputCount == 0) return;
  PsStack stack;
  for (int32_t i = 0; i < inputCount; ++i) {
    // At most 16 inputs go onto an empty stack of 127 entries, so no room check is needed. Input 0
    // lies deepest.
    stack.items[stack.depth++] = PsValue::fromReal(fixedToFloat(clampInput(i, in[i])));
  }
  // After an error the outputs come from the stack as the error left it.
  (void)run(&stack);
  // The top entry is the last output, so they are filled backwards. With three outputs and only
  // 0.2 0.7 on the stack, out[2] is 0.7, out[1] is 0.2 and out[0] is 0, each then clamped to
  // Range. Entries left below are ignored.
  for (int32_t j = outputCount - 1; j >= 0; --j) {
    float f = 0;
    if (stack.depth > 0) {
      const PsValue& v = stack.items[--stack.depth];
      f = v.type == PS_INT ? static_cast<float>(v.value) : v.type == PS_REAL ? v.real() : 0.0f;
    }
    // Non-numbers and magnitudes beyond Fixed26 saturate, then clamp.
    out[j] = clampOutput(j, fixedFromFloat(f));
  }
}

}  // namespace vex
