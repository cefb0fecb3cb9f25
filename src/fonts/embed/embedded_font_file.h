// The source font of a font the engine made for its own text: the open font
// file, the subsetter over it, the face's GSUB table, the characters used
// and the text each used glyph stands for (read by the ToUnicode writer and
// the width table at flush), and the encoding of Unicode text into runs.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/io_stream.h"
#include "base/status.h"
#include "fonts/embed/code_range_set.h"
#include "fonts/embed/encoded_text.h"
#include "fonts/embed/truetype_subsetter.h"
#include "fonts/gsub/gsub_table.h"

namespace vex {

class FontFace;

// The UTF-16 text one glyph stands for: inside the entry up to four units,
// else in an owned array.
struct GlyphTextEntry {
  static constexpr uint16_t kInlineUnits = 4;

  uint16_t glyph = 0;
  uint16_t unitCount = 0;
  union {
    uint16_t inlineUnits[kInlineUnits];
    uint16_t* units;
  };

  GlyphTextEntry() : inlineUnits{0, 0, 0, 0} {}
  ~GlyphTextEntry() { freeUnits(); }
  GlyphTextEntry(GlyphTextEntry&& o) noexcept;
  GlyphTextEntry& operator=(GlyphTextEntry&& o) noexcept;
  GlyphTextEntry(const GlyphTextEntry&) = delete;
  GlyphTextEntry& operator=(const GlyphTextEntry&) = delete;

  const uint16_t* text() const { return unitCount <= kInlineUnits ? inlineUnits : units; }
  // Replaces the text; false when memory runs out (the entry is then empty).
  [[nodiscard]] bool setText(const uint16_t* src, uint16_t n);

 private:
  void freeUnits();
};

// Code points as UTF-16 for the glyph text: pairs from U+10000 to U+10FFFF,
// one unit 0 past U+10FFFF, every other value one unit. dest holds 2 * n
// units; returns the units written.
int32_t codePointsToUtf16(const uint32_t* src, int32_t n, uint16_t* dest);

// What a flush writes, counted: the glyphs used, the characters used and
// the glyphs given a text. The three only grow while the record is open, so
// equal counts mean that nothing was added in between.
struct EmbeddingCounts {
  int32_t glyphs = -1;
  int64_t chars = -1;
  int32_t texts = -1;
  bool operator==(const EmbeddingCounts&) const = default;
};

class EmbeddedFontFile {
 public:
  int32_t openFlag = 0;
  int32_t collection = 0;
  uint32_t embedFlags = 0;  // 0x01 bold, 0x02 italic, 0x08 embed, 0x10 vertical
  FileStream source;
  TrueTypeSubsetter subsetter;
  GsubTable gsub;
  CodeRangeSet usedChars;
  GrowArray<GlyphTextEntry> glyphTexts;  // sorted by glyph, one per glyph
  // The counts the last flush wrote (none yet: -1 each). A flush with the
  // same counts would write the same objects again: the font's text, new
  // content or not, needs nothing new.
  EmbeddingCounts flushed;

  EmbeddedFontFile() { init(); }
  ~EmbeddedFontFile() { destroy(); }
  EmbeddedFontFile(const EmbeddedFontFile&) = delete;
  EmbeddedFontFile& operator=(const EmbeddedFontFile&) = delete;

  // A closed, empty record.
  void init();
  // Opens the font file (a collection is told by its header, not its name)
  // and reads its GSUB table and its tables; false when the file cannot be
  // opened. A file the subsetter cannot read still opens: encoding then
  // gives nothing.
  bool open(const char* path, int32_t faceIndex);
  void release();
  void destroy() { release(); }
  bool isOpen() const { return openFlag != 0; }

  // Null when the subsetter holds no font or the text is empty (or memory
  // ran out). Free the result with freeEncodedText.
  EncodedText* encodeText(const uint16_t* text, int32_t length, bool singleLine);
  // The counts of what is recorded now.
  EmbeddingCounts counts() const;
  // Total advance (thousandths of an em) of the text as one line; records
  // glyph use exactly as encodeText does.
  uint32_t measureText(const uint16_t* text, int32_t length);

  // Records the text of a glyph unless it already has one.
  Status addGlyphText(uint16_t glyph, const uint32_t* chars, int32_t n);
  // The entry of a glyph, or null.
  const GlyphTextEntry* findGlyphText(uint16_t glyph) const;

  Status encodeRunHorizontal(GlyphRun* run);
  Status encodeRunVertical(GlyphRun* run);

 private:
  int32_t glyphTextIndex(uint16_t glyph) const;
  Status addRecord(GlyphRun* run, uint16_t glyph, int32_t first, int32_t count);
};

// Writes the subset font program: through writeSubsetFont with a styled
// face, else through writeSubsetFontRaw, with the used-character set.
Status writeEmbeddedFontFile(EmbeddedFontFile* file, IoStream* out, FontFace* face);

}  // namespace vex
