// The composite font classes: PdfCidFont holds what a descendant CIDFont
// says (W/DW widths, W2/DW2 vertical metrics, CIDToGIDMap, CIDSystemInfo,
// descriptor); PdfFontType0 extends it with the encoding CMap, the Unicode
// map, code-space decoding, glyph lookup, the conformance test and repair,
// and page import.
#pragma once

#include <cstdint>
#include <memory>

#include "base/grow_array.h"
#include "base/mem_block.h"
#include "fonts/pdf_font.h"

namespace vex {

struct CMap;
class EmbeddedFontFile;
class FontFace;
struct PdfDict;
struct ToUnicodeMap;

// Entry forms of W and W2.
enum : uint16_t {
  CID_ENTRY_LIST = 0,   // a first CID and one value per CID
  CID_ENTRY_RANGE = 1,  // a first CID, a last CID and one value for all
};

// One W entry.
struct CidWidthRange {
  uint16_t form = CID_ENTRY_LIST;
  uint16_t firstCid = 0;
  uint32_t lastCid = 0;
  MemBlock<Fixed26> widths;  // list form: lastCid - firstCid + 1 widths
  Fixed26 width = 0;         // range form
};

// One W2 entry.
struct CidVerticalRange {
  uint16_t form = CID_ENTRY_LIST;
  uint16_t firstCid = 0;
  uint32_t lastCid = 0;
  MemBlock<CharMetrics> metrics;  // list form
  CharMetrics metric;             // range form
};

// DW2 when it is absent: advance 1.0 downward, origin (0.5, 0.88).
constexpr Fixed26 kDefaultVerticalOriginY = 0x3851EB8;  // 0.88
inline CharMetrics defaultVerticalMetrics() { return CharMetrics{0, -FIXED26_ONE, FIXED26_ONE / 2, kDefaultVerticalOriginY}; }

// Largest CIDToGIDMap stream read.
constexpr int32_t kMaxCidToGidBytes = 0x1000000;

class PdfCidFont : public PdfFont {
 public:
  PdfCidFont() { kind = FONT_KIND_CID; }
  ~PdfCidFont() override;

  // A CIDFont used directly shows no text: CID 0, no text, and at least one
  // byte (two when there are two) used so that the callers' loops end.
  int32_t decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                         uint16_t text[4], int32_t* textLength) override;
  // W/DW, or W2/DW2 under vertical writing; the first entry holding the CID wins.
  void getCharMetrics(uint32_t cid, CharMetrics* metrics) override;
  // The glyph's width in horizontal writing (W, else DW).
  Fixed26 horizontalWidth(uint32_t cid) const;
  // Reads DescendantFonts[0] of the font's own dictionary.
  void load() override;

  // Empties what load read (the reload of fonts made for new text).
  void clearCidTables();

  Fixed26 defaultWidth = FIXED26_ONE;
  GrowArray<CidWidthRange> widthRanges;
  CharMetrics defaultVertical = defaultVerticalMetrics();
  GrowArray<CidVerticalRange> verticalRanges;
  MemBlock<uint16_t> cidToGid;
  int32_t cidToGidCount = 0;
  // "Registry-Ordering-UCS2": the built-in Unicode map of the collection.
  char unicodeMapName[128] = {};
  ObjectRef descendantRef{0, 0};
  // The Unicode map name of the collection of the stored CMap the Type 0
  // font encodes with ("Adobe-GB1-UCS2"), set before load; null when the
  // encoding is no stored CMap.
  const char* encodingCollection = nullptr;

 private:
  void readWidths(const PdfDict* descendant);
  void readVerticalMetrics(const PdfDict* descendant);
  void readCidToGid(const PdfDict* descendant);
  // Without a CIDToGIDMap, an OpenType program holding a CID-keyed CFF font
  // finds its glyphs through the CFF charset (FreeType takes glyph indexes
  // there, not CIDs).
  void mapCidsThroughCharset();
  void readSystemInfo(const PdfObject* info);
};

// Bits of flags that belong to the Type 0 class.
enum : uint32_t {
  TYPE0_JASMINE = 0x40,        // BaseFont contains "JasmineUPC": Thai letters for private-use text
  TYPE0_NOTHING_TO_FLUSH = 0x80,
};

class PdfFontType0 : public PdfCidFont {
 public:
  PdfFontType0();
  ~PdfFontType0() override;

  int32_t decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                         uint16_t text[4], int32_t* textLength) override;
  void load() override;
  void getGlyphPath(int32_t cid, int32_t unicode, GlyphPathBuilder* builder) override;
  int32_t nextUsedCode(int32_t code) override;
  int32_t codeToUnicode(int32_t code) override { return code; }
  int32_t checkConformance() override;
  int32_t fixConformance(int32_t code) override;
  PdfFont* copyToDocument(PdfDocument* target, ObjectNumberMap* map) override;

  // The text slots of fonts made for new text (type0_embed.cpp). A font
  // read from a file has no embedding record: it measures 0, writes
  // nothing and never flushes, so its objects are never rewritten.
  void setEmbedFlags(int32_t flags) override;
  Fixed26 textWidth(const uint16_t* text, int32_t length) override;
  Fixed26 verticalAdvance() override;
  Fixed26 charWidth(int32_t character) override;
  int32_t useGlyph(int32_t character) override;
  void writeText(const uint16_t* text, int32_t singleLine, IoStream* out) override;
  // Writes the subset program, CIDSet, widths, ToUnicode map and the
  // dictionaries (type0_flush.cpp): every object is built before the first
  // is stored, so a failure leaves the document as it was.
  Status flushEmbedding() override;
  // Gives the font its embedding record (fonts made by newFontCID only).
  void makeEmbeddable();
  // Gives a font of the file that an earlier session made for new text (an
  // embedded subset of the registered face, widths in W, texts in its
  // ToUnicode stream) its embedding record again, with every glyph W lists
  // and the text ToUnicode gives it recorded as written: text in those
  // glyphs then adds nothing, and new glyphs extend the subset at the next
  // flush for every content showing the font. False, and nothing changed,
  // for any other font, and when the registered face gives a glyph a width
  // other than W's (not the face the subset was made from).
  bool resumeEmbedding(int32_t style);
  bool hasEmbeddingRecord() const { return embeddedFile != nullptr; }

  // The glyph of a CID in the face (algorithm of the glyph lookup, without
  // drawing): -1 when the font has no face.
  int32_t glyphOf(int32_t cid, int32_t unicode);
  // Gives both maps back.
  void releaseMaps();

  std::unique_ptr<EmbeddedFontFile> embeddedFile;  // null for fonts read from a file
  ObjectRef toUnicodeRef{0, 0};
  CMap* encodingCMap = nullptr;        // none: two-byte identity encoding
  ToUnicodeMap* unicodeMap = nullptr;  // the ToUnicode stream's map, else the collection's
  // True when unicodeMap came from the font's ToUnicode stream (looked up by
  // character code); the collection's built-in maps are looked up by CID.
  bool unicodeByCode = false;
  // True when the ToUnicode entry is the name Identity-H or Identity-V: the
  // two-byte codes are the characters themselves.
  bool unicodeIsCode = false;
  // Beside a ToUnicode stream's map: the collection's built-in map, for the
  // codes the stream leaves out (none for Identity and unknown orderings).
  ToUnicodeMap* collectionMap = nullptr;
  // Without either map: the character the embedded program's Unicode
  // charmap gives each glyph (0 where none does), by glyph index; empty when
  // the program has no such charmap.
  MemBlock<uint32_t> glyphUnicodes;
  int32_t glyphUnicodeCount = 0;

 private:
  // The embedding record opened on the registered (or selected) source
  // font file; false when the font has no record or no source is found.
  bool openSource(bool loadFirst);
  bool findSourceFont(MemBlock<char>* path, int32_t* faceIndex);
  Status flushFont(FontFace* styledFace, bool vertical);
  // Reads the font again from the dictionaries just stored.
  void reload();
  void readEncoding(const PdfObject* encoding);
  void readToUnicode();
  // The built-in Unicode map of the font's collection: CIDSystemInfo's,
  // else the stored encoding CMap's (a counted use); null when neither is
  // known.
  ToUnicodeMap* collectionUnicodeMap();
  // Fills glyphUnicodes from the embedded program's Unicode charmap.
  void readGlyphUnicodes();
  // The text of a CID through glyphUnicodes: 0 units when the glyph has no
  // character, -1 when there is no table to ask.
  int32_t glyphText(int32_t cid, uint16_t text[4]) const;
  // The CIDSet bits of the embedded program (bit 7 of byte 0 is CID 0);
  // false when there is no program to derive them from.
  bool cidSetBits(MemBlock<uint8_t>* bits, int32_t* length) const;
};

// The UTF-16 value of a Thai letter of the JasmineUPC fonts by CID, 0 for
// CIDs outside 110-220 and the gaps.
uint16_t jasmineThaiLetter(int32_t cid);

}  // namespace vex
