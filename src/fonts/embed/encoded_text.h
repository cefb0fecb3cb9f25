// Unicode text encoded for an embedded font: lines, direction runs and the
// glyph records of each run (with ligatures standing for several
// characters), made by EmbeddedFontFile::encodeText and read by the text-show
// writer. Counts are 32-bit so that no line is too long to count.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/mem_block.h"

namespace vex {

struct GlyphRecord {
  uint16_t glyph = 0;
  uint16_t advance = 0;    // thousandths of an em
  uint16_t charCount = 0;  // characters the glyph stands for (> 1: ligature)
  const uint32_t* chars = nullptr;  // the first of them, inside EncodedText::codePoints
};

struct GlyphRun {
  int32_t glyphCount = 0;
  uint16_t rightToLeft = 0;  // 1 for a run of Hebrew or Arabic letters
  int32_t charCount = 0;
  int32_t totalAdvance = 0;  // thousandths of an em
  const uint32_t* chars = nullptr;
  GrowArray<GlyphRecord> records;  // glyphCount of them
};

struct EncodedLine {
  int32_t runCount = 0;
  int32_t charCount = 0;
  const uint32_t* chars = nullptr;
  GrowArray<GlyphRun> runs;  // runCount of them
};

struct EncodedText {
  MemBlock<uint32_t> codePoints;  // zero-terminated
  int32_t count = 0;
  int32_t lineCount = 0;
  GrowArray<EncodedLine> lines;  // lineCount of them
};

// Frees what encodeText returned (null allowed).
void freeEncodedText(EncodedText* text);

// True for the right-to-left letters: U+0580-U+079F, U+FB50-U+FDFF and
// U+FE70-U+FEFF.
bool isRtlLetter(uint32_t c);

// Text split into lines (every run of CR and LF one break; with singleLine
// each CR and LF a space) and each line into direction runs; no glyphs yet.
// Null for no text or a zero length, or when memory runs out.
EncodedText* splitTextLines(const uint16_t* text, int32_t length, bool singleLine);

}  // namespace vex
