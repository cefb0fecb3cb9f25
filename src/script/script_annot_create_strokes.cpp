// The strokes of "vertices" (Polygon, PolyLine) and "gestures" (Ink): an
// array of number arrays, read into engine blocks first (sized in 64 bits
// and bounded before anything is allocated or walked), then turned into a
// path with no engine call.
#include "script/script_annot_create_parts.h"
#include "script/script_annot_props.h"

namespace vex {

namespace {

// Above any count that is taken: a length is clamped here so that it stays
// over the bound without overflowing the sums.
constexpr int64_t kBeyond = 2 * kMaxCreatePoints + 2;

// A length property as a count: 0 for NaN and numbers below 1, fractions
// cut, kBeyond for anything larger.
int64_t lengthOf(duk_context* ctx, duk_idx_t obj) {
  duk_get_prop_string(ctx, obj, "length");
  const double v = duk_to_number(ctx, -1);
  duk_pop(ctx);
  if (!(v >= 1)) return 0;
  return v >= static_cast<double>(kBeyond) ? kBeyond : static_cast<int64_t>(v);
}

duk_ret_t pushZeroedBlock(duk_context* ctx, void* size) {
  duk_push_fixed_buffer(ctx, *static_cast<duk_size_t*>(size));
  return 1;
}

// A zeroed engine block of size bytes on the stack top; null, with the
// error in its place, when the engine cannot give it (no engine error
// leaves here).
void* pushBlockOrNull(duk_context* ctx, duk_size_t size) {
  if (duk_safe_call(ctx, pushZeroedBlock, &size, 0, 1) != DUK_EXEC_SUCCESS) return nullptr;
  return duk_get_buffer(ctx, -1, nullptr);
}

// One appended node (or curve) checked: a path whose growth failed is left
// with no nodes.
bool grew(const PathData& path) { return path.count > 0 && path.nodes != nullptr; }

}  // namespace

Status readStrokesProp(const PropReader& r, const char* key, StrokeNumbers* out) {
  duk_context* ctx = r.ctx;
  *out = StrokeNumbers();
  duk_get_prop_string(ctx, r.obj, key);
  const duk_idx_t outer = duk_normalize_index(ctx, -1);
  if (!duk_is_object(ctx, outer)) {
    duk_pop(ctx);
    return Status::ok;
  }
  const int64_t strokes = lengthOf(ctx, outer);
  if (strokes > kMaxCreatePoints) {
    duk_pop(ctx);
    return Status::limit;
  }
  auto* counts = static_cast<int64_t*>(pushBlockOrNull(ctx, static_cast<duk_size_t>(strokes) * sizeof(int64_t) + 1));
  if (counts == nullptr) {
    duk_pop_2(ctx);
    return Status::noMemory;
  }
  // First the sizes: whole pairs of each stroke; holes and elements that
  // are no objects hold none.
  int64_t total = 0;
  for (int64_t i = 0; i < strokes; i++) {
    duk_get_prop_index(ctx, outer, static_cast<duk_uarridx_t>(i));
    counts[i] = duk_is_object(ctx, -1) ? lengthOf(ctx, -1) / 2 : 0;
    duk_pop(ctx);
    total += counts[i];  // each at most kBeyond / 2: no overflow before the test
    if (total > kMaxCreatePoints) {
      duk_pop_2(ctx);
      return Status::limit;
    }
  }
  auto* pairs = static_cast<Fixed26*>(pushBlockOrNull(ctx, static_cast<duk_size_t>(total) * 2 * sizeof(Fixed26) + 1));
  if (pairs == nullptr) {
    duk_pop_3(ctx);
    return Status::noMemory;
  }
  // Then the numbers (missing elements, NaN and numbers out of range: 0).
  Fixed26* at = pairs;
  for (int64_t i = 0; i < strokes; i++) {
    if (counts[i] == 0) continue;
    duk_get_prop_index(ctx, outer, static_cast<duk_uarridx_t>(i));
    // A getter may have put something else there since: its numbers are 0.
    const bool object = duk_is_object(ctx, -1);
    for (int64_t k = 0; k < 2 * counts[i]; k++) {
      double v = 0;
      if (object) {
        duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(k));
        v = duk_to_number(ctx, -1);
        duk_pop(ctx);
      }
      *at++ = fixedOrDefault(v, 0);
    }
    duk_pop(ctx);
  }
  duk_remove(ctx, outer);  // the two blocks stay on the stack
  out->pairs = pairs;
  out->strokePairs = counts;
  out->strokes = strokes;
  return Status::ok;
}

bool buildStrokePath(const StrokeNumbers& s, StrokeShape shape, PathData& path) {
  const bool ink = shape == StrokeShape::ink;
  const Fixed26* v = s.pairs;
  for (int64_t i = 0; i < s.strokes; i++) {
    const int64_t n = s.strokePairs[i];
    if (n == 0) continue;
    pathMoveTo(path, v[0], v[1]);
    if (!grew(path)) return false;
    // An ink stroke of one point: a line to itself, which the round caps
    // draw as a dot.
    for (int64_t k = ink && n == 1 ? 0 : 1; k < n; k++) {
      pathLineTo(path, v[2 * k], v[2 * k + 1]);
      if (ink) smoothPathTail(path);
      if (!grew(path)) return false;
    }
    if (shape == StrokeShape::closed) {
      pathClose(path);
      if (!grew(path)) return false;
    }
    v += 2 * n;
  }
  return true;
}

}  // namespace vex
