/*
 * Converts between script values and the native numbers, points, rectangles, colours and texts of
 * annotations. The property readers take a PropReader, fetch a key, convert it through the number
 * helpers and leave the value stack at the height they found it. A value that is absent or cannot
 * be used generally falls back to what the caller passed in, so a partly filled array changes just
 * the parts it gives. Fetching and converting can run script code that throws or alters the
 * document, so callers should hold nothing native across a read. The push functions go the other
 * way and leave their result on the stack.
 */
#include "script/script_annot_props.h"

#include <cmath>

#include "base/utf.h"
#include "color/spaces/device_spaces.h"
#include "script/script_doc_ref.h"
#include "script/script_heap.h"

namespace vex {

namespace {

// Case is folded for ASCII letters alone; the strings must end together to be equal.
bool sameNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// A colour component as a byte: clamped to 0..1 (NaN counts 0), times 255,
// truncated toward zero.
int32_t componentByte(double v) {
  if (!(v > 0)) v = 0;
  if (v > 1) v = 1;
  return static_cast<int32_t>(v * 255);
}

// Element index of the array at arr: present (not undefined) and its number.
bool elementNumber(duk_context* ctx, duk_idx_t arr, duk_uarridx_t index, double* out) {
  // A null element counts as present and converts to 0; undefined alone, or a missing element, is
  // absent.
  duk_get_prop_index(ctx, arr, index);
  const bool present = !duk_is_undefined(ctx, -1);
  *out = present ? duk_to_number(ctx, -1) : 0;
  duk_pop(ctx);
  return present;
}

// More points than a run's heap could hold in numbers cannot come from a
// real array: only a made-up length (an object with "length": 1e18) gets
// there, and it would be allocated and walked for nothing.
constexpr uint64_t kMaxPoints = ScriptHeapMemory::kLimit / (2 * sizeof(double));

// Runs inside duk_safe_call with the byte count as its one argument; the buffer it returns takes
// that argument's place.
duk_ret_t pushPointBlock(duk_context* ctx, void*) {
  const auto bytes = static_cast<duk_size_t>(duk_get_number(ctx, -1));
  duk_push_fixed_buffer(ctx, bytes);
  return 1;
}

}  // namespace

// Scales by 2^26 and cuts toward zero: 1.5 gives 100663296. On false, *out is left untouched,
// which fixedOrDefault relies on.
bool fixedFromScriptNumber(double value, Fixed26* out) {
  if (value != value) return false;
  // Single precision first, as every coordinate of the system passes.
  const float f = static_cast<float>(value);
  const float v = f * 67108864.0f;
  // The bounds are -2^63, which fits, and 2^63, which does not. Testing before the cast matters
  // because converting an out-of-range float is undefined.
  if (!(v < 9223372036854775808.0f && v >= -9223372036854775808.0f)) return false;  // also inf
  *out = static_cast<Fixed26>(v);
  return true;
}

Fixed26 fixedOrDefault(double value, Fixed26 fallback) {
  Fixed26 v = fallback;
  return fixedFromScriptNumber(value, &v) ? v : fallback;
}

int32_t intOrDefaultOf(double value, int32_t fallback) {
  // The bounds are open and one beyond the integer range because the cast cuts fractions:
  // 2147483647.9 still gives 2147483647.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return fallback;  // NaN too
  return static_cast<int32_t>(value);
}

// A double holds 53 bits, so values beyond 2^53 units may lose their lowest bits.
double scriptNumberOf(Fixed26 value) { return static_cast<double>(value) * (1.0 / 67108864.0); }

// True also for an inherited key and for one whose value is undefined, so a caller still has to
// handle the NaN that readNumberProp then gives.
bool hasProp(const PropReader& r, const char* key) { return duk_has_prop_string(r.ctx, r.obj, key) != 0; }

// NaN stands for absent and for not a number alike; it fails comparisons such as v >= 0 and makes
// intOrDefaultOf return its fallback. A null value reads as 0.
double readNumberProp(const PropReader& r, const char* key) {
  duk_context* ctx = r.ctx;
  duk_get_prop_string(ctx, r.obj, key);
  const double v = duk_is_undefined(ctx, -1) ? NAN : duk_to_number(ctx, -1);
  duk_pop(ctx);
  return v;
}

// The array is a space name followed by components from 0 to 1. G and RGB overwrite just the bytes
// given and keep the alpha of start: ["RGB", 1, 0.5] on 0xFF112233 gives 0xFFFF7F33.
uint32_t readColorProp(const PropReader& r, const char* key, uint32_t start) {
  duk_context* ctx = r.ctx;
  if (!hasProp(r, key)) return start;
  const duk_idx_t top = duk_get_top(ctx);
  duk_get_prop_string(ctx, r.obj, key);
  const duk_idx_t arr = duk_get_top_index(ctx);
  if (!duk_is_object(ctx, arr)) {
    duk_set_top(ctx, top);
    return start;
  }
  duk_get_prop_index(ctx, arr, 0);
  // A missing name is treated as "T", which matches no space below, so start comes back unchanged.
  const char* name = duk_is_undefined(ctx, -1) ? "T" : duk_to_string(ctx, -1);
  enum { kOther, kG, kRgb, kCmyk } space = kOther;
  if (sameNoCase(name, "G")) space = kG;
  else if (sameNoCase(name, "RGB")) space = kRgb;
  else if (sameNoCase(name, "CMYK")) space = kCmyk;
  uint32_t word = start;
  double v[4] = {0, 0, 0, 0};
  bool present[4] = {false, false, false, false};
  const int32_t n = space == kG ? 1 : space == kRgb ? 3 : space == kCmyk ? 4 : 0;
  // Components sit one place after their index because element 0 is the name. The name's string is
  // owned by the stack, so the space is settled before duk_set_top drops it.
  for (int32_t i = 0; i < n; i++) present[i] = elementNumber(ctx, arr, static_cast<duk_uarridx_t>(i + 1), &v[i]);
  duk_set_top(ctx, top);
  const auto setByte = [&word](int32_t shift, int32_t byte) {
    word = (word & ~(0xFFu << shift)) | (static_cast<uint32_t>(byte) << shift);
  };
  switch (space) {
    case kG:
      if (present[0]) {
        const int32_t g = componentByte(v[0]);
        setByte(16, g);
        setByte(8, g);
        setByte(0, g);
      }
      break;
    case kRgb:
      for (int32_t i = 0; i < 3; i++) {
        if (present[i]) setByte(16 - 8 * i, componentByte(v[i]));
      }
      break;
    case kCmyk: {
      uint8_t bgra[4];
      // Unlike the other spaces, CMYK replaces the whole word, alpha included, and a missing
      // component counts as 0.
      cmykToBgra(componentByte(v[0]), componentByte(v[1]), componentByte(v[2]), componentByte(v[3]), bgra);
      word = (static_cast<uint32_t>(bgra[3]) << 24) | (static_cast<uint32_t>(bgra[2]) << 16) |
             (static_cast<uint32_t>(bgra[1]) << 8) | bgra[0];
      break;
    }
    case kOther:
      break;
  }
  return word;
}

// Success with *out untouched means there was no object or not one whole pair; the caller cannot
// tell these apart from an empty list.
Status readPointListProp(const PropReader& r, const char* key, GrowArray<FixedPoint>* out) {
  duk_context* ctx = r.ctx;
  const duk_idx_t top = duk_get_top(ctx);
  duk_get_prop_string(ctx, r.obj, key);
  const duk_idx_t arr = duk_get_top_index(ctx);
  if (!duk_is_object(ctx, arr)) {
    duk_set_top(ctx, top);
    return Status::ok;
  }
  // An odd last number is dropped: five numbers make two points.
  const uint64_t count = static_cast<uint64_t>(duk_get_length(ctx, arr)) / 2;
  if (count == 0) {
    duk_set_top(ctx, top);
    return Status::ok;
  }
  if (count > kMaxPoints) {
    duk_set_top(ctx, top);
    return Status::limit;
  }
  // The converted pairs go into a block of the engine heap first: reading
  // may run the script's getters, which may throw, and then nothing of ours
  // must be in the way. The block is asked for in a protected call so that a
  // refused allocation is a refusal, not a script error.
  duk_push_number(ctx, static_cast<double>(count * sizeof(FixedPoint)));
  // Success leaves the buffer on top and failure leaves the error value; either is removed by
  // duk_set_top.
  if (duk_safe_call(ctx, pushPointBlock, nullptr, 1, 1) != DUK_EXEC_SUCCESS) {
    duk_set_top(ctx, top);
    return Status::noMemory;
  }
  // A fixed buffer does not move, so this pointer stays valid through the getters below as long as
  // the buffer remains on the stack.
  auto* block = static_cast<FixedPoint*>(duk_get_buffer(ctx, -1, nullptr));
  for (uint64_t i = 0; i < count; i++) {
    double x = 0, y = 0;
    elementNumber(ctx, arr, static_cast<duk_uarridx_t>(2 * i), &x);
    elementNumber(ctx, arr, static_cast<duk_uarridx_t>(2 * i + 1), &y);
    block[i] = FixedPoint{fixedOrDefault(x, 0), fixedOrDefault(y, 0)};
  }
  Status s = Status::ok;
  // The native list grows only now, after the last element was read. A failed growth empties it,
  // so no partial list is returned.
  if (!out->reserve(static_cast<int64_t>(count)) || !out->appendRange(block, static_cast<int32_t>(count))) {
    out->clear();
    s = Status::noMemory;
  }
  duk_set_top(ctx, top);
  return s;
}

// Each coordinate falls back by itself: [5] sets x and keeps start.y. setProps starts from (-1,
// -1) and so sees a missing coordinate as negative.
FixedPoint readPointProp(const PropReader& r, const char* key, FixedPoint start) {
  duk_context* ctx = r.ctx;
  const duk_idx_t top = duk_get_top(ctx);
  duk_get_prop_string(ctx, r.obj, key);
  if (duk_is_object(ctx, -1)) {
    double v = 0;
    if (elementNumber(ctx, -1, 0, &v)) start.x = fixedOrDefault(v, start.x);
    if (elementNumber(ctx, -1, 1, &v)) start.y = fixedOrDefault(v, start.y);
  }
  duk_set_top(ctx, top);
  return start;
}

FixedRect readRectProp(const PropReader& r, const char* key, FixedRect start) {
  duk_context* ctx = r.ctx;
  const duk_idx_t top = duk_get_top(ctx);
  duk_get_prop_string(ctx, r.obj, key);
  if (duk_is_object(ctx, -1)) {
    // The pointers lead into the by-value parameter, so edges are replaced one by one in the order
    // x0, y0, x1, y1. They are not sorted.
    Fixed26* parts[4] = {&start.x0, &start.y0, &start.x1, &start.y1};
    for (duk_uarridx_t i = 0; i < 4; i++) {
      double v = 0;
      if (elementNumber(ctx, -1, i, &v)) *parts[i] = fixedOrDefault(v, *parts[i]);
    }
  }
  duk_set_top(ctx, top);
  return start;
}

void pushColorArray(duk_context* ctx, uint32_t word) {
  duk_push_array(ctx);
  // Above 0xFFFFFF means the alpha byte is not 0. The alpha itself is not written: 0x80FF0000
  // gives ["RGB", 1, 0, 0], while 0x00FF0000 gives ["T"].
  if (word > 0xFFFFFFu) {
    duk_push_string(ctx, "RGB");
    duk_put_prop_index(ctx, -2, 0);
    for (duk_uarridx_t i = 0; i < 3; i++) {
      duk_push_number(ctx, static_cast<double>((word >> (16 - 8 * i)) & 0xFF) / 255.0);
      duk_put_prop_index(ctx, -2, i + 1);
    }
  } else {
    duk_push_string(ctx, "T");
    duk_put_prop_index(ctx, -2, 0);
  }
}

void pushAnnotText(duk_context* ctx, const ByteString* text) {
  if (text == nullptr) duk_push_null(ctx);
  else pushPdfText(ctx, text);
}

const uint16_t* pushTextUnitsOf(duk_context* ctx, duk_idx_t idx) { return pushUtf16Of(ctx, idx); }

bool pdfTextOfUnits(const uint16_t* units, ByteString* out) {
  // *out is not written here, so the caller must pass a fresh ByteString, as setAnnotText does.
  if (units == nullptr || units[0] == 0) return true;  // the empty text: {0, null}
  utf16ToPdfString(out, units, true);
  return out->bytes != nullptr;
}

}  // namespace vex
