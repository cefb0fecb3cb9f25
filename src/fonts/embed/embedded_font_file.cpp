/*
 * Opens a font file for embedding and turns UTF-16 text into glyph records with advances. Encoding
 * splits the text into lines and runs, maps each character to a glyph, applies GSUB substitutions
 * and appends the records to the run. On the way it gathers what the embedded subset needs: glyphs
 * marked in the subsetter, code points in usedChars, and the text of each glyph in glyphTexts. The
 * writer at the end reads the first two, so text must be encoded before the font is written.
 * Releasing or reopening drops everything gathered.
 */
#include "fonts/embed/embedded_font_file.h"

#include <cstdint>
#include <utility>

#include "base/regular_file.h"
#include "fonts/embed/subset_writer.h"
#include "fonts/sfnt/sfnt_file.h"

namespace vex {

GlyphTextEntry::GlyphTextEntry(GlyphTextEntry&& o) noexcept : glyph(o.glyph), unitCount(o.unitCount) {
  if (o.unitCount <= kInlineUnits) {
    for (uint16_t i = 0; i < kInlineUnits; ++i) inlineUnits[i] = o.inlineUnits[i];
  } else {
    units = o.units;
  }
  // freeUnits frees a block only for a count above kInlineUnits, so a zero count leaves the moved
  // block with a single owner.
  o.unitCount = 0;
}

GlyphTextEntry& GlyphTextEntry::operator=(GlyphTextEntry&& o) noexcept {
  if (this != &o) {
    // Must come before unitCount is overwritten, since the old count tells whether there is a heap
    // block to free.
    freeUnits();
    glyph = o.glyph;
    unitCount = o.unitCount;
    if (o.unitCount <= kInlineUnits) {
      for (uint16_t i = 0; i < kInlineUnits; ++i) inlineUnits[i] = o.inlineUnits[i];
    } else {
      units = o.units;
    }
    o.unitCount = 0;
  }
  return *this;
}

void GlyphTextEntry::freeUnits() {
  if (unitCount > kInlineUnits) memFree(units);
  unitCount = 0;
  for (uint16_t i = 0; i < kInlineUnits; ++i) inlineUnits[i] = 0;
}

// The old text is freed first, so src must not point into this entry. On a failed allocation the
// entry is left empty, with a count of 0.
bool GlyphTextEntry::setText(const uint16_t* src, uint16_t n) {
  freeUnits();
  uint16_t* dest = inlineUnits;
  if (n > kInlineUnits) {
    units = static_cast<uint16_t*>(memAlloc(static_cast<size_t>(n) * 2));
    if (units == nullptr) {
      inlineUnits[0] = 0;
      return false;
    }
    dest = units;
  }
  for (uint16_t i = 0; i < n; ++i) dest[i] = src[i];
  unitCount = n;
  return true;
}

// dest needs room for 2 * n units, as a code point above 0xFFFF takes two. Values past 0x10FFFF
// become a zero unit.
int32_t codePointsToUtf16(const uint32_t* src, int32_t n, uint16_t* dest) {
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t c = src[i];
    if (c >= 0x10000 && c <= 0x10FFFF) {
      // 0xD7C0 is 0xD800 less 0x40, the part that 0x10000 adds after the shift. For 0x1F600 the
      // shift gives 0x7D, so the pair is 0xD83D, 0xDE00.
      dest[k++] = static_cast<uint16_t>(0xD7C0 + (c >> 10));
      dest[k++] = static_cast<uint16_t>(0xDC00 | (c & 0x3FF));
    } else {
      dest[k++] = c > 0x10FFFF ? 0 : static_cast<uint16_t>(c);
    }
  }
  return k;
}

void EmbeddedFontFile::init() {
  release();
  // Cleared here and not in release(), so flags set before open() survive it.
  embedFlags = 0;
  (void)subsetter.init();
}

bool EmbeddedFontFile::open(const char* path, int32_t faceIndex) {
  release();
  // Only a regular file: a pipe put where the listed font was would hold
  // the open for good.
  if (!isRegularFile(path) || source.open(path, 1) != 0) {
    source.close();
    return false;
  }
  // Whether the file is a collection comes from its first four bytes.
  SfntFile sfnt;
  initSfntFile(&sfnt);
  (void)openSfntFile(&sfnt, &source);
  collection = sfnt.isCollection != 0 ? 1 : 0;
  // A plain font has one face, so faceIndex counts only for a collection. A font whose GSUB table
  // does not load still opens, without substitutions.
  if (loadGsubTable(&sfnt, collection ? faceIndex : 0, &gsub) == 0) freeGsubTable(&gsub);
  clearSfntFile(&sfnt);
  if (collection) {
    (void)subsetter.loadFace(&source, faceIndex);
  } else {
    (void)subsetter.load(&source);
  }
  // Set even when the subsetter could not load the font, as its status is ignored above;
  // encodeText checks hasFont() for that.
  openFlag = 1;
  return true;
}

void EmbeddedFontFile::release() {
  freeGsubTable(&gsub);
  glyphTexts.clear();
  usedChars.clear();
  flushed = EmbeddingCounts{};
  subsetter.release();
  source.close();
  openFlag = 0;
  collection = 0;
}

// Lower bound in a table sorted by glyph: with glyphs 3, 7, 9 it gives 1 for 7, 2 for 8 and 3 for
// 10. addGlyphText inserts at this index, which keeps the order.
int32_t EmbeddedFontFile::glyphTextIndex(uint16_t glyph) const {
  int32_t lo = 0, hi = glyphTexts.size();
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (glyphTexts[mid].glyph < glyph) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// The pointer is into the table, so it holds only until the next insertion or release.
const GlyphTextEntry* EmbeddedFontFile::findGlyphText(uint16_t glyph) const {
  const int32_t i = glyphTextIndex(glyph);
  return i < glyphTexts.size() && glyphTexts[i].glyph == glyph ? &glyphTexts[i] : nullptr;
}

Status EmbeddedFontFile::addGlyphText(uint16_t glyph, const uint32_t* chars, int32_t n) {
  const int32_t lo = glyphTextIndex(glyph);
  if (lo < glyphTexts.size() && glyphTexts[lo].glyph == glyph) return Status::ok;  // the first text stays
  if (n < 0) n = 0;
  // A glyph stands for a few characters; more than fit the unit count are
  // not kept.
  if (n > 0x7FFF) n = 0x7FFF;
  MemBlock<uint16_t> units;
  // The worst case is two units per character, 2 * 0x7FFF = 65534, which still fits the uint16_t
  // count. The extra unit keeps the request above zero when n is 0.
  if (!units.allocate(2 * static_cast<size_t>(n) + 1)) return Status::noMemory;
  const int32_t count = codePointsToUtf16(chars, n, units.get());
  GlyphTextEntry entry;
  entry.glyph = glyph;
  if (!entry.setText(units.get(), static_cast<uint16_t>(count))) return Status::noMemory;
  if (!glyphTexts.insertAt(lo, std::move(entry))) return Status::noMemory;
  return Status::ok;
}

namespace {

constexpr uint32_t kTagIsol = sfntTag("isol"), kTagInit = sfntTag("init"), kTagMedi = sfntTag("medi"),
                   kTagFina = sfntTag("fina"), kTagVert = sfntTag("vert");

// Ligature and contextual features in the order they are tried.
constexpr uint32_t kLigatureFeatures[] = {sfntTag("ccmp"), sfntTag("rlig"), sfntTag("calt"), sfntTag("liga")};

// Only the end of the run, a space or an ASCII digit ends a word; other punctuation counts as part
// of it.
bool endsWord(const uint32_t* chars, int32_t i, int32_t n) {
  if (i + 1 >= n) return true;
  const uint32_t next = chars[i + 1];
  return next == ' ' || (next >= '0' && next <= '9');
}

uint16_t clampCount(int32_t v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v)); }

}  // namespace

// One glyph record standing for `count` characters from `first`, with its
// text recorded and its advance added to the run.
Status EmbeddedFontFile::addRecord(GlyphRun* run, uint16_t glyph, int32_t first, int32_t count) {
  VEX_TRY(addGlyphText(glyph, run->chars + first, count));
  GlyphRecord rec;
  rec.glyph = glyph;
  rec.advance = subsetter.advanceWidth(glyph, embedFlags);
  rec.charCount = static_cast<uint16_t>(count);
  // Points into the run's own characters, so the record must not outlive them.
  rec.chars = run->chars + first;
  if (!run->records.append(rec)) return Status::noMemory;
  // Saturates: a run long enough to pass 2^31 thousandths is no real line.
  run->totalAdvance = run->totalAdvance > INT32_MAX - rec.advance ? INT32_MAX : run->totalAdvance + rec.advance;
  return Status::ok;
}

// Works in two passes. The first puts exactly one glyph per character into an array, so index i
// means the same in glyphs and in run->chars; the second looks for ligatures and contexts there
// and emits the records. An error leaves the run partly filled, and encodeText then discards the
// whole text.
Status EmbeddedFontFile::encodeRunHorizontal(GlyphRun* run) {
  run->glyphCount = 0;
  run->totalAdvance = 0;
  run->records.clear();
  const int32_t n = run->charCount;
  if (n <= 0) return Status::ok;
  // The glyphs of the run, ended by 0 as the ligature lookup wants.
  MemBlock<uint16_t> glyphs;
  if (!glyphs.allocate(static_cast<size_t>(n) + 1)) return Status::noMemory;
  // True while the previous letter took an initial or medial form. A three-letter word whose
  // glyphs have all the forms gets init, medi, fina.
  bool joined = false;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t c = run->chars[i];
    VEX_TRY(usedChars.add(c));
    uint16_t g = subsetter.glyphForCodePoint(c);
    // Marked even if a form replaces it below, so the subset keeps both the glyph the character
    // maps to and the one shown.
    subsetter.markGlyphUsed(g);
    // Joining forms: initial, medial and final inside a word, isolated for a
    // letter that stands alone.
    const bool wordEnd = endsWord(run->chars, i, n);
    uint16_t form = 0;
    if (!joined) {
      if (wordEnd) {
        form = gsubSingleSubst(g, &gsub, kTagIsol);
      } else if ((form = gsubSingleSubst(g, &gsub, kTagInit)) != 0) {
        joined = true;
      } else {
        form = gsubSingleSubst(g, &gsub, kTagIsol);
      }
    } else {
      if (wordEnd && (form = gsubSingleSubst(g, &gsub, kTagFina)) != 0) {
        joined = false;
      } else if ((form = gsubSingleSubst(g, &gsub, kTagMedi)) != 0) {
        joined = true;
      } else if ((form = gsubSingleSubst(g, &gsub, kTagFina)) != 0 ||
                 (form = gsubSingleSubst(g, &gsub, kTagIsol)) != 0) {
        // A letter with no medial form closes the group even inside a word, and the next letter
        // starts again with init.
        joined = false;
      } else {
        joined = false;
      }
    }
    if (form != 0) {
      g = form;
      subsetter.markGlyphUsed(g);
    }
    glyphs[i] = g;
  }
  glyphs[n] = 0;

  if (!run->records.reserve(n)) return Status::noMemory;
  for (int32_t i = 0; i < n;) {
    uint16_t glyph = glyphs[i];
    int32_t consumed = 1;
    // The first feature that matches wins. A three-glyph ligature at i = 0 gives one record for
    // three characters, and the loop goes on at 3.
    for (uint32_t tag : kLigatureFeatures) {
      uint16_t count = 0;
      const uint16_t lig = gsubLigature(glyphs.get() + i, &gsub, tag, &count);
      if (lig != 0 && count > 0 && count <= n - i) {
        glyph = lig;
        consumed = count;
        break;
      }
      // With n = 5 and i = 2 there are two glyphs before and two after. glyphs[i] is read again
      // because the lookup may change the array; one character is consumed.
      if (gsubChainContext(glyphs.get() + i, clampCount(i), clampCount(n - i - 1), &gsub, tag) != 0) {
        glyph = glyphs[i];
        break;
      }
    }
    // A ligature or contextual glyph was not seen by the first pass, and the subset would lack it
    // without this.
    subsetter.markGlyphUsed(glyph);
    VEX_TRY(addRecord(run, glyph, i, consumed));
    i += consumed;
  }
  run->glyphCount = run->records.size();
  return Status::ok;
}

// One record per character, with no joining forms or ligatures; only the vertical alternate of a
// glyph is looked up.
Status EmbeddedFontFile::encodeRunVertical(GlyphRun* run) {
  run->glyphCount = 0;
  run->totalAdvance = 0;
  run->records.clear();
  const int32_t n = run->charCount;
  if (n <= 0) return Status::ok;
  if (!run->records.reserve(n)) return Status::noMemory;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t c = run->chars[i];
    VEX_TRY(usedChars.add(c));
    uint16_t g = subsetter.glyphForCodePoint(c);
    subsetter.markGlyphUsed(g);
    if (g != 0) {
      const uint16_t vert = gsubSingleSubst(g, &gsub, kTagVert);
      if (vert != 0) {
        g = vert;
        subsetter.markGlyphUsed(g);
      }
    }
    VEX_TRY(addRecord(run, g, i, 1));
  }
  run->glyphCount = run->records.size();
  return Status::ok;
}

// Null means no font, a failed split or a failed run. The caller frees the result with
// freeEncodedText. Glyphs and characters noted before a failure stay noted.
EncodedText* EmbeddedFontFile::encodeText(const uint16_t* text, int32_t length, bool singleLine) {
  if (!subsetter.hasFont()) return nullptr;
  EncodedText* out = splitTextLines(text, length, singleLine);
  if (out == nullptr) return nullptr;
  const bool vertical = (embedFlags & 0x10) != 0;
  for (EncodedLine& line : out->lines) {
    for (GlyphRun& run : line.runs) {
      if (!isOk(vertical ? encodeRunVertical(&run) : encodeRunHorizontal(&run))) {
        freeEncodedText(out);
        return nullptr;
      }
    }
  }
  return out;
}

// Measuring is a full encoding, so the measured text also adds to the used glyphs and characters.
// A failure gives 0, the same as empty text.
uint32_t EmbeddedFontFile::measureText(const uint16_t* text, int32_t length) {
  EncodedText* encoded = encodeText(text, length, true);
  if (encoded == nullptr) return 0;
  uint64_t total = 0;
  for (const EncodedLine& line : encoded->lines) {
    for (const GlyphRun& run : line.runs) total += static_cast<uint32_t>(run.totalAdvance);
  }
  freeEncodedText(encoded);
  return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

EmbeddingCounts EmbeddedFontFile::counts() const {
  EmbeddingCounts c;
  c.glyphs = 0;
  for (int32_t g = 0; g < subsetter.numGlyphs(); ++g) c.glyphs += subsetter.isGlyphUsed(static_cast<uint16_t>(g)) ? 1 : 0;
  c.chars = 0;
  // Ranges include both ends, so 0x41 to 0x43 counts 3. Widening first keeps the full 32-bit range
  // from wrapping to 0.
  for (const CodeRange& r : usedChars.ranges) c.chars += static_cast<int64_t>(r.last) - r.first + 1;
  c.texts = glyphTexts.size();
  return c;
}

// A null face selects the raw writer; both take the same glyph marks and used characters.
Status writeEmbeddedFontFile(EmbeddedFontFile* file, IoStream* out, FontFace* face) {
  if (file == nullptr) return Status::failed;
  if (face != nullptr) return writeSubsetFont(&file->subsetter, out, face, &file->usedChars);
  return writeSubsetFontRaw(&file->subsetter, out, &file->usedChars);
}

}  // namespace vex
