// Graphics-state parameter dictionaries (ExtGState resources) read once into
// a flat record in which every parameter the dictionary does not give keeps
// its "not set" marker; the gs operator later applies the fields that are
// set.
#pragma once

#include <cstdint>
#include <memory>

#include "base/fixed26.h"
#include "base/mem_block.h"
#include "document/services/color_services.h"

namespace vex {

class FormXObject;
class PdfDocument;
class PdfFontBase;
class PdfFunction;
struct PdfObject;

// -32768.0: line width and miter limit not set.
constexpr Fixed26 kGStateUnsetLength = -0x20000000000;
// 255: an 8-bit field not set.
constexpr uint8_t kGStateUnsetByte = 255;

// objNum (the first field, in the base) and gen are those of the
// dictionary when it was given as a reference, else 0.
struct ExtGState : ExtGStateBase {
  ExtGState();
  ~ExtGState();
  ExtGState(const ExtGState&) = delete;
  ExtGState& operator=(const ExtGState&) = delete;

  int32_t gen = 0;
  Fixed26 lineWidth = kGStateUnsetLength;   // LW
  Fixed26 miterLimit = kGStateUnsetLength;  // ML
  MemBlock<Fixed26> dash;                   // D's lengths; null: no dash given
  int32_t dashCount = 0;
  int32_t dashPhase = 0;                    // whole number
  uint8_t lineCap = kGStateUnsetByte;       // LC, truncated to 8 bits
  uint8_t lineJoin = kGStateUnsetByte;      // LJ
  uint8_t alphaIsShape = kGStateUnsetByte;  // AIS: 0 or 1
  uint8_t strokeOverprint = kGStateUnsetByte;  // OP
  uint8_t fillOverprint = kGStateUnsetByte;    // op
  uint8_t overprintMode = kGStateUnsetByte;    // OPM
  Fixed26 strokeAlpha = -FIXED26_ONE;  // CA; -1.0 not set
  Fixed26 fillAlpha = -FIXED26_ONE;    // ca
  PdfFontBase* font = nullptr;         // Font, given back with unloadFont
  Fixed26 fontSize = 0;
  int32_t blendMode = 0;               // BM: 1..16, 0 none given
  int32_t softMaskNone = 0;            // SMask /None
  std::unique_ptr<FormXObject> softMaskGroup;  // SMask's G, bound, loaded when used
  int32_t luminosity = 0;              // SMask's S: 1 Luminosity, 0 Alpha
  MemBlock<Fixed26> backdrop;          // SMask's BC
  int32_t backdropCount = 0;           // values in backdrop: readers take no more
  std::unique_ptr<PdfFunction> transfer;  // SMask's TR
  PdfDocument* fontDocument = nullptr;  // the document the font belongs to
};

// Every field back to "not set" (what it owns released first).
void initExtGState(ExtGState* state);
// Fills a freshly initialised record from a resource entry (a reference or
// a dictionary). A value that is not a dictionary leaves it as it is, apart
// from the reference's numbers.
void parseExtGState(ExtGState* state, PdfDocument* doc, const PdfObject* source);
// Releases the dash, font, soft-mask group, backdrop and transfer function.
void freeExtGState(ExtGState* state);

}  // namespace vex
