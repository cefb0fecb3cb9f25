// Reading annotation properties from script objects (setProps and the
// creation of annotations by type) and the value forms Annot objects share:
// script numbers to Fixed26, colour words and arrays, texts in and out.
//
// Engine errors are longjmps: each reader finishes its engine calls (which
// may run a script's getters and throw) before it touches anything native,
// and leaves the stack as it found it. Numbers that are NaN or outside what
// a Fixed26 or an int holds never reach a conversion: the default stays.
#pragma once

#include <duktape.h>

#include <cstdint>

#include "base/byte_string.h"
#include "base/fixed26.h"
#include "base/geometry.h"
#include "base/grow_array.h"
#include "base/status.h"

namespace vex {

// One object whose named properties are read.
struct PropReader {
  duk_context* ctx;
  duk_idx_t obj;
};

// ---- Numbers ----
// The number in single precision times 2^26, truncated toward zero, into
// *out: false (out unchanged) for NaN and for values whose product is
// outside the signed 64-bit range.
[[nodiscard]] bool fixedFromScriptNumber(double value, Fixed26* out);
// The same with a default for the refused values.
Fixed26 fixedOrDefault(double value, Fixed26 fallback);
// The number truncated toward zero when it is an int32 after truncation;
// else the default (NaN, infinities, out of range).
int32_t intOrDefaultOf(double value, int32_t fallback);
// Fixed26 to a script number: the 64-bit integer as a double times 2^-26.
double scriptNumberOf(Fixed26 value);

// ---- Property readers (absent keys and elements leave the start value) ----
// Whether the object has the key (own or inherited).
bool hasProp(const PropReader& r, const char* key);
// The key's value as a number (duk_to_number); NaN when absent.
double readNumberProp(const PropReader& r, const char* key);
// A colour array over start: "G", "RGB" keep start's alpha; "CMYK" gives an
// opaque word; "T" and unknown names give start. Components are clamped to
// 0..1 (NaN counts 0) before they are scaled to bytes.
uint32_t readColorProp(const PropReader& r, const char* key, uint32_t start);
// Pairs x, y of a flat number array (length / 2 points; absent elements 0)
// into out, which must be empty. Sizes are computed in 64 bits: a length
// beyond what a run's heap could hold (Status::limit) or a failed allocation
// (Status::noMemory) is refused, out left empty. No key, or a value that is
// no object: ok and empty. A script error while the elements are read
// (a throwing getter) propagates before out is touched.
[[nodiscard]] Status readPointListProp(const PropReader& r, const char* key, GrowArray<FixedPoint>* out);
// [x, y], each replacing its part of start when present.
FixedPoint readPointProp(const PropReader& r, const char* key, FixedPoint start);
// [x0, y0, x1, y1], each replacing its part of start when present.
FixedRect readRectProp(const PropReader& r, const char* key, FixedRect start);

// ---- Colours ----
// A colour word as a script array: ["RGB", r, g, b] when the alpha byte is
// not 0, else ["T"]. Pushes the array.
void pushColorArray(duk_context* ctx, uint32_t word);

// ---- Texts ----
// Pushes an annotation text decoded for the engine, sized from the text;
// null for a null text (the kinds without texts).
void pushAnnotText(duk_context* ctx, const ByteString* text);
// The value at idx converted to a string, as UTF-16 units in a block left
// on the stack top (it goes with the next pop).
const uint16_t* pushTextUnitsOf(duk_context* ctx, duk_idx_t idx);
// The units as a PDF text string (FE FF, big-endian) into out, which must
// not own bytes: false when the block could not be made. No engine call.
[[nodiscard]] bool pdfTextOfUnits(const uint16_t* units, ByteString* out);

}  // namespace vex
