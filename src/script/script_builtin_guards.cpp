#include "script/script_builtin_guards.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "script/script_binding.h"
#include "script/script_run_state.h"

namespace vex {

namespace {

enum Guarded : duk_int_t { kIndexOf, kLastIndexOf, kIncludes, kSplit, kReplace, kSort };

struct GuardedBuiltin {
  const char* owner;  // the global constructor whose prototype holds it
  const char* name;
  duk_int_t length;   // the function's "length", as the engine's
  const char* stashKey;
};

const GuardedBuiltin kGuarded[] = {
    {"String", "indexOf", 1, "vexEngineIndexOf"}, {"String", "lastIndexOf", 1, "vexEngineLastIndexOf"},
    {"String", "includes", 1, "vexEngineIncludes"}, {"String", "split", 2, "vexEngineSplit"},
    {"String", "replace", 2, "vexEngineReplace"},  {"Array", "sort", 1, "vexEngineSort"},
};

// The engine's RegExp objects carry this internal class.
constexpr duk_int_t kRegExpClass = 11;

// Below this many byte comparisons a scan ends within a few milliseconds:
// it runs without being walked first.
constexpr double kFreeScanWork = double(int64_t{1} << 24);
// Bytes compared and positions passed between two looks at the clock.
constexpr int64_t kWorkBetweenLooks = int64_t{1} << 20;
constexpr int64_t kCompareBlock = 4096;

bool isRegExp(duk_context* ctx, duk_idx_t idx) {
  if (!duk_is_object(ctx, idx)) return false;
  duk_inspect_value(ctx, idx);
  duk_get_prop_string(ctx, -1, "class");
  const bool regexp = duk_is_number(ctx, -1) && duk_get_int(ctx, -1) == kRegExpClass;
  duk_pop_2(ctx);
  return regexp;
}

// The byte offset of character `chars` of the engine's string bytes (a
// character starts at every byte that is no continuation byte).
int64_t byteOffsetOf(const uint8_t* bytes, int64_t length, int64_t chars) {
  int64_t p = 0;
  for (int64_t seen = 0; p < length; p++) {
    if ((bytes[p] & 0xC0) != 0x80) {
      if (seen == chars) return p;
      seen++;
    }
  }
  return length;
}

// Walks the scan the engine's string search makes: from byte `from`,
// forward or backward, every position holding the search's first byte with
// room for the whole search is compared, up to the first match (or past
// every match with `every`, as split goes on after each). False once the
// run's time is out.
bool walkScan(ScriptBudget& budget, const uint8_t* hay, int64_t n, const uint8_t* q, int64_t m, int64_t from,
              bool backwards, bool every) {
  int64_t work = 0;
  for (int64_t p = from; p >= 0 && p < n;) {
    work++;
    if (hay[p] == q[0] && n - p >= m) {
      int64_t same = 0;
      while (same < m) {
        const int64_t block = std::min(kCompareBlock, m - same);
        work += block;
        if (std::memcmp(hay + p + same, q + same, static_cast<size_t>(block)) != 0) break;
        same += block;
      }
      if (same == m) {
        if (!every) return true;
        p += m;
        continue;
      }
    }
    if (work >= kWorkBetweenLooks) {
      work = 0;
      if (!budget.affords(0)) return false;
    }
    p += backwards ? -1 : 1;
  }
  return true;
}

// The search of the string at hayIdx for the string at needleIdx from
// character `fromChar`: when its scan may be long, it is walked first, and
// the engine's scan (about as long again) runs only when both fit the
// budget. Throws the timeout otherwise.
void affordScan(duk_context* ctx, duk_idx_t hayIdx, duk_idx_t needleIdx, int64_t fromChar, bool backwards,
                bool every) {
  duk_size_t n = 0, m = 0;
  const auto* hay = reinterpret_cast<const uint8_t*>(duk_get_lstring(ctx, hayIdx, &n));
  const auto* q = reinterpret_cast<const uint8_t*>(duk_get_lstring(ctx, needleIdx, &m));
  if (hay == nullptr || q == nullptr || m == 0 || m > n) return;
  if (double(n - m + 1) * double(m) <= kFreeScanWork) return;
  ScriptRunState* run = runStateOf(ctx);
  if (run == nullptr) return;
  const int64_t from = byteOffsetOf(hay, static_cast<int64_t>(n), fromChar);
  const int64_t start = ScriptBudget::now();
  const bool walked = walkScan(run->budget, hay, static_cast<int64_t>(n), q, static_cast<int64_t>(m),
                               backwards ? std::min(from, static_cast<int64_t>(n - 1)) : from, backwards, every);
  if (!walked || !run->budget.affords(ScriptBudget::now() - start)) duk_range_error(ctx, "execution timeout");
}

// ToInteger of a number, clamped to [0, length]; NaN gives nanAs.
int64_t clampedPosition(double v, int64_t length, int64_t nanAs) {
  if (std::isnan(v)) return nanAs;
  if (v <= 0) return 0;
  if (v >= static_cast<double>(length)) return length;
  return static_cast<int64_t>(v);
}

// The engine's function for the guard running now, called on the coerced
// values: [this arg0 arg1] at the top -> its result.
duk_ret_t callEngine(duk_context* ctx, duk_int_t which, duk_idx_t args) {
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, kGuarded[which].stashKey);
  duk_remove(ctx, -2);
  duk_insert(ctx, -(args + 2));
  duk_call_method(ctx, args);
  return 1;
}

// The string builtins: the values are coerced here, in the order the
// engine coerces them, so that what the engine's function is then given
// coerces to itself (a toString or valueOf of the script's runs once).
duk_ret_t guardedStringSearch(duk_context* ctx) {
  const duk_int_t which = duk_get_current_magic(ctx);
  duk_set_top(ctx, 2);
  duk_push_this(ctx);  // 2
  if (!duk_is_null_or_undefined(ctx, 2)) {
    duk_to_string(ctx, 2);
    switch (which) {
      case kIndexOf:
      case kLastIndexOf: {
        duk_to_string(ctx, 0);
        const double position = duk_to_number(ctx, 1);
        const int64_t length = static_cast<int64_t>(duk_get_length(ctx, 2));
        const bool last = which == kLastIndexOf;
        affordScan(ctx, 2, 0, clampedPosition(position, length, last ? length : 0), last, false);
        break;
      }
      case kIncludes:
        if (isRegExp(ctx, 0)) break;  // refused by the engine
        duk_to_string(ctx, 0);
        affordScan(ctx, 2, 0,
                   clampedPosition(duk_to_number(ctx, 1), static_cast<int64_t>(duk_get_length(ctx, 2)), 0), false,
                   false);
        break;
      case kSplit:
        if (!duk_is_undefined(ctx, 1) && duk_to_uint32(ctx, 1) == 0) break;
        if (duk_is_undefined(ctx, 0) || isRegExp(ctx, 0)) break;
        duk_to_string(ctx, 0);
        affordScan(ctx, 2, 0, 0, false, true);
        break;
      case kReplace:
        if (isRegExp(ctx, 0)) break;
        duk_to_string(ctx, 0);
        if (!duk_is_function(ctx, 1)) duk_to_string(ctx, 1);
        affordScan(ctx, 2, 0, 0, false, false);
        break;
      default:
        break;
    }
  }
  duk_dup(ctx, 2);
  duk_dup(ctx, 0);
  duk_dup(ctx, 1);
  return callEngine(ctx, which, 2);
}

// The engine's comparison of two values when no compare function is given
// (it sees only values present and not undefined): their strings, byte by
// byte in the engine's encoding (code point order), the shorter first.
duk_ret_t compareAsStrings(duk_context* ctx) {
  duk_size_t n1 = 0, n2 = 0;
  const char* a = duk_to_lstring(ctx, 0, &n1);
  const char* b = duk_to_lstring(ctx, 1, &n2);
  const int c = std::memcmp(a, b, std::min(n1, n2));
  duk_push_int(ctx, c < 0 ? -1 : c > 0 ? 1 : n1 < n2 ? -1 : n1 > n2 ? 1 : 0);
  return 1;
}

// A sort without a compare function is given the engine's own comparison
// as one: every comparison is then a call, where the run's time is checked.
duk_ret_t guardedSort(duk_context* ctx) {
  duk_set_top(ctx, 1);
  duk_push_this(ctx);
  if (duk_is_undefined(ctx, 0)) {
    duk_push_c_function(ctx, compareAsStrings, 2);
  } else {
    duk_dup(ctx, 0);
  }
  return callEngine(ctx, kSort, 1);
}

}  // namespace

void installBuiltinGuards(duk_context* ctx) {
  for (duk_int_t k = 0; k < static_cast<duk_int_t>(sizeof(kGuarded) / sizeof(kGuarded[0])); k++) {
    const GuardedBuiltin& g = kGuarded[k];
    duk_get_global_string(ctx, g.owner);
    duk_get_prop_string(ctx, -1, "prototype");
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -2, g.name);
    duk_put_prop_string(ctx, -2, g.stashKey);
    duk_pop(ctx);
    duk_push_c_function(ctx, k == kSort ? guardedSort : guardedStringSearch, DUK_VARARGS);
    duk_set_magic(ctx, -1, k);
    // The engine's length and name, so that scripts see the builtin they knew.
    duk_push_string(ctx, "length");
    duk_push_int(ctx, g.length);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
    duk_push_string(ctx, "name");
    duk_push_string(ctx, g.name);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
    duk_put_prop_string(ctx, -2, g.name);
    duk_pop_2(ctx);
  }
}

}  // namespace vex
