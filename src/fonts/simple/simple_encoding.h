// What the simple fonts (Type 1, TrueType, Type 3) share: the Encoding entry
// read into one glyph name per code (a base table merged with Differences),
// the per-code Unicode text (from a ToUnicode stream, or from the glyph
// names with ligatures, small capitals and oldstyle figures made plain), and
// the code-range reading of FirstChar and LastChar.
#pragma once

#include <cstdint>

#include "base/mem_block.h"
#include "base/pdf_object.h"

namespace vex {

class PdfDocument;
class PdfFont;

// The Encoding entry as read. names[] is the merged array once mergeBase ran.
struct SimpleEncoding {
  const char* names[256] = {};
  MemBlock<char> differences[256];  // copies of the Differences names
  PdfObjectKind valueKind = KIND_NULL;  // kind of the (resolved) Encoding value
  MemBlock<char> encodingName;          // the Encoding name, or the BaseEncoding name of a dictionary
  const char* const* baseTable = nullptr;  // the table a recognised name selects

  bool hasNames() const;
};

// Reads Encoding: a recognised name or BaseEncoding gives baseTable;
// Differences names are copied (codes 0-255, or 1-255 with trueType).
void readSimpleEncoding(PdfDocument* doc, const PdfDict* fontDict, bool trueType, SimpleEncoding* enc);
// names[k] = the Differences name at k, else entry k of the recognised
// table, else of defaultBase (which may be null).
void mergeBase(SimpleEncoding* enc, const char* const* defaultBase);

// The plain text of a Unicode value: up to three units (ligatures, small
// capitals and oldstyle figures made plain) or the value itself; zero-ended
// unless four units are used. Returns the unit count.
int32_t simplifiedText(uint32_t unicode, uint16_t out[4]);

// The text of a code from its encoding: the letters of its glyph name when
// the name stands for several ("f_f", "uni00660069") or the Unicode value
// is 0 ("a.sc"), else the value made plain by simplifiedText. Zero-ended
// unless four units are used; returns the unit count (0: no text).
int32_t encodedText(uint32_t unicode, const char* name, uint16_t out[4]);

// Per-code text of a Type 1 or TrueType font: from the ToUnicode stream when
// the dictionary has one that opens (true returned), else from the Unicode
// values and glyph names (names may be null) through encodedText; codes the
// stream leaves out get the latter too.
bool buildCodeTexts(PdfDocument* doc, const PdfDict* fontDict, const uint16_t codeUnicodes[256],
                    const char* const* names, uint16_t codeTexts[256][4]);

// FirstChar / LastChar as 16-bit values: an integer as it is, a real
// rounded, a reference resolved, any other kind 0; absent: fallback.
int32_t readCharCode(PdfDocument* doc, const PdfDict* fontDict, const char* key, int32_t fallback);

// The units of a per-code text up to its first zero (at most four).
int32_t codeTextLength(const uint16_t text[4]);

}  // namespace vex
