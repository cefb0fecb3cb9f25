#include "fonts/simple/type1_font.h"

#include <cstring>

#include "base/io_stream.h"
#include "base/object_parser.h"
#include "base/object_writer.h"
#include "base/parse_buffer.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "fonts/face/font_face.h"
#include "fonts/outline/glyph_path.h"
#include "fonts/outline/std_outlines.h"
#include "fonts/pdf/face_select.h"
#include "fonts/simple/copy_simple_font.h"
#include "fonts/simple/simple_encoding.h"
#include "fonts/tables/dingbats.h"
#include "fonts/tables/encodings.h"
#include "fonts/tables/glyph_names.h"
#include "fonts/tables/std_metrics.h"

namespace vex {

namespace {

// The text of ZapfDingbats without a program or a map of its own: each code
// reads as the dingbat it shows, by its Differences name ("a20" is U+2714)
// or, where Encoding names none, by the font's built-in code. (The outlines
// stay found by code; only the text changes.)
void dingbatTexts(const SimpleEncoding& enc, uint16_t codeTexts[256][4]) {
  for (int32_t k = 0; k < 256; ++k) {
    const char* name = enc.differences[k].get();
    if (name == nullptr && enc.baseTable != nullptr) name = enc.baseTable[k];
    const uint32_t u = name != nullptr ? dingbatsUnicodeOfName(name) : dingbatsUnicodeOfCode(k);
    if (u == 0) continue;
    codeTexts[k][0] = static_cast<uint16_t>(u);
    codeTexts[k][1] = 0;
  }
}

// The program's own encoding: the name of each code's glyph through the
// first Adobe charmap the face has (else Apple Roman); the Unicode charmap is
// selected afterwards. True when an Adobe charmap gave it: the program's
// encoding is then complete, and a code it leaves out is undefined.
bool builtInEncoding(FontFace* face, MemBlock<char> (&names)[256], const char* (&table)[256]) {
  FT_Face f = face->ftFace;
  const bool adobe = FT_Select_Charmap(f, FT_ENCODING_ADOBE_CUSTOM) == 0 ||
                     FT_Select_Charmap(f, FT_ENCODING_ADOBE_EXPERT) == 0 ||
                     FT_Select_Charmap(f, FT_ENCODING_ADOBE_STANDARD) == 0;
  if (!adobe) (void)FT_Select_Charmap(f, FT_ENCODING_APPLE_ROMAN);
  for (uint32_t k = 0; k < 256; ++k) {
    table[k] = nullptr;
    const FT_UInt g = FT_Get_Char_Index(f, k);
    if (g == 0) continue;
    char name[256] = {};
    if (FT_Get_Glyph_Name(f, g, name, sizeof name) != 0 || name[0] == 0) continue;
    const size_t n = strnlen(name, sizeof name - 1);
    if (!names[k].allocate(n + 1)) continue;
    std::memcpy(names[k].get(), name, n);
    names[k][n] = 0;
    table[k] = names[k].get();
  }
  (void)FT_Select_Charmap(f, FT_ENCODING_UNICODE);
  return adobe;
}

const char* const* firstCharmapTable(FontFace* face) {
  FT_Face f = face->ftFace;
  if (f == nullptr) return standardEncodingTable;
  if (FT_Select_Charmap(f, FT_ENCODING_APPLE_ROMAN) == 0) return macRomanEncodingTable;
  if (FT_Select_Charmap(f, FT_ENCODING_MS_SYMBOL) == 0) return symbolEncodingTable;
  if (FT_Select_Charmap(f, FT_ENCODING_ADOBE_STANDARD) == 0) return standardEncodingTable;
  if (FT_Select_Charmap(f, FT_ENCODING_ADOBE_EXPERT) == 0) return expertEncodingTable;
  return standardEncodingTable;
}

// The name a face gives one glyph, or "".
void glyphName(FontFace* face, uint32_t glyph, char* out, uint32_t size) {
  out[0] = 0;
  if (face == nullptr || face->ftFace == nullptr || glyph == 0) return;
  if (FT_Get_Glyph_Name(face->ftFace, glyph, out, size) != 0) out[0] = 0;
  out[size - 1] = 0;
}

// The code of a glyph name in a standard font's own encoding, 0 when it has
// none.
uint32_t builtInCodeOf(const StdFontMetrics* metrics, const char* name) {
  if (name == nullptr || metrics->builtInEncoding == nullptr) return 0;
  for (uint32_t c = 1; c < 256; ++c) {
    const char* n = metrics->builtInEncoding[c];
    if (n != nullptr && std::strcmp(n, name) == 0) return c;
  }
  return 0;
}

}  // namespace

void PdfFontType1::load() {
  if (!loadCommon()) return;
  SimpleEncoding enc;
  readSimpleEncoding(document, dict.dict, false, &enc);
  MemBlock<char> builtInNames[256];
  const char* builtIn[256] = {};
  const char* const* base = nullptr;
  const bool embedded = descriptor.embedded();
  bool builtInComplete = false;
  int32_t bold = 0, italic = 0;
  if (embedded) {
    if (descriptor.embeddedFace->ftFace != nullptr)
      builtInComplete = builtInEncoding(descriptor.embeddedFace, builtInNames, builtIn);
    base = builtIn;
  } else if (stdMetrics == nullptr) {
    selectFace(this, &bold, &italic);
    base = face != nullptr ? firstCharmapTable(face) : standardEncodingTable;
  } else {
    base = stdMetrics->builtInEncoding;
    if (!stdMetrics->outline.loaded() && selectFace(this, &bold, &italic) != nullptr) {
      if (stdMetrics->builtInEncoding == symbolEncodingTable) flags |= TYPE1_BY_NAME;
      else flags &= ~TYPE1_BY_NAME;
    }
  }
  mergeBase(&enc, base);
  readWidths(enc.names, FIXED26_HALF);
  selectFace(this, &bold, &italic);
  const StdOutlineSlot* slot = stdMetrics != nullptr ? &stdMetrics->outline : nullptr;
  for (int32_t k = 0; k < 256; ++k) {
    const char* name = enc.names[k];
    uint32_t u = 0;
    uint32_t g = 0;
    if (embedded) {
      if (name == nullptr) {
        // A code that the Encoding entry and the program's own encoding both
        // leave undefined is .notdef: the program's Unicode charmap would
        // draw the code's Latin-1 letter instead ("agrave" for 0xE0).
        if (!(builtInComplete && enc.baseTable == nullptr)) g = faceGlyph(static_cast<uint32_t>(k));
      } else {
        u = glyphNameToUnicode(name);
        g = glyphByName(name);
      }
    } else if ((flags & TYPE1_BY_NAME) != 0) {
      u = glyphNameToUnicode(name);
      g = glyphByName(name);
    } else if (face == nullptr) {
      // The text comes from the name whether or not there is a glyph.
      u = glyphNameToUnicode(name);
      // The Symbol outlines are keyed by the font's own codes: a name the
      // Differences put elsewhere is found at its built-in code.
      // ZapfDingbats's outlines are keyed by the characters of the Mac Roman
      // names of its codes: a dingbat's name ("a109", the spade) is found at
      // the code the font shows it at, not read as a number.
      if (stdMetrics == stdFontMetrics(kStdZapfDingbats) && name != nullptr) {
        const int32_t c = dingbatsCodeOfName(name);
        if (c >= 0) u = glyphNameToUnicode(stdMetrics->builtInEncoding[c]);
      }
      if (slot != nullptr && slot->loaded())
        g = stdMetrics == stdFontMetrics(kStdSymbol) ? stdOutlineKey(slot, builtInCodeOf(stdMetrics, name))
                                                     : stdOutlineKey(slot, u);
    } else if (name != nullptr) {
      u = glyphNameToUnicode(name);
      g = glyphByName(name);
      if (g == 0 && face->hasUnicodeCharmap) g = faceGlyph(u);
    }
    codeUnicodes[k] = static_cast<uint16_t>(u);
    codeGlyphs[k] = static_cast<uint16_t>(g);
    // A code the encoding leaves undefined shows nothing from the standard
    // outlines, as .notdef does (the outline at the code's own number would
    // be some unrelated glyph).
    notdefCodes[k] = name != nullptr ? std::strcmp(name, ".notdef") == 0 : !embedded && face == nullptr;
    // Neither a code named .notdef nor one undefined in a complete built-in
    // encoding stands for a character; code 32 stays the space that takes
    // word spacing (files name it .notdef and still space their words).
    noCharacter[k] = k != 32 && (name != nullptr ? notdefCodes[k] : embedded && builtInComplete && enc.baseTable == nullptr);
  }
  const bool mapped = buildCodeTexts(document, dict.dict, codeUnicodes, enc.names, codeTexts);
  if (!mapped && !embedded && stdMetrics != nullptr && stdMetrics == stdFontMetrics(kStdZapfDingbats))
    dingbatTexts(enc, codeTexts);
  widthsFromFace();
  flags |= FONT_FLAG_LOADED;
}

int32_t PdfFontType1::decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                                     uint16_t text[4], int32_t* textLength) {
  *consumed = 0;
  *unicode = 0;
  *textLength = 0;
  text[0] = 0;
  if (bytes == nullptr || remaining <= 0) return 0;
  const int32_t k = bytes[0];
  *consumed = 1;
  *unicode = codeUnicodes[k];
  const int32_t n = codeTextLength(codeTexts[k]);
  if (n == 0 && noCharacter[k]) return k;
  if (n == 0) {
    text[0] = static_cast<uint16_t>(k);
    text[1] = 0;
    *textLength = 1;
    return k;
  }
  for (int32_t i = 0; i < n; ++i) text[i] = codeTexts[k][i];
  if (n < 4) text[n] = 0;
  *textLength = n;
  // A ToUnicode entry that only says "replacement character" is worth less
  // than the glyph's own name.
  if (n == 1 && text[0] == 0xFFFD && codeUnicodes[k] != 0) text[0] = codeUnicodes[k];
  return k;
}

void PdfFontType1::getGlyphPath(int32_t code, int32_t unicode, GlyphPathBuilder* builder) {
  if (code < 0 || code > 255) return;
  if (face != nullptr) {
    const bool equalsBold = (flags & FONT_FLAG_BOLD_EQUALS) != 0 && unicode == 0x3D;
    const int32_t italicBit = (flags & FONT_FLAG_ITALIC) != 0, verticalBit = (flags & FONT_FLAG_VERTICAL) != 0;
    if (equalsBold) setFaceStyle(face, 1, italicBit, verticalBit);
    if (descriptor.embedded()) {
      int32_t bearings[2] = {0, 0};
      outlineToPathType1(loadFaceGlyph(face, codeGlyphs[code], bearings), bearings, builder);
    } else {
      uint32_t g = 0;
      if ((flags & TYPE1_BY_NAME) == 0 && face->hasUnicodeCharmap) g = faceGlyph(static_cast<uint32_t>(unicode) & 0xFFFF);
      if (g == 0) g = codeGlyphs[code];
      fitToWidth(code, faceGlyphAdvance(face, g), builder);
      outlineToPath(getFaceGlyphOutline(face, g), builder);
    }
    if (equalsBold) setFaceStyle(face, (flags & FONT_FLAG_BOLD) != 0, italicBit, verticalBit);
    return;
  }
  const StdOutlineSlot* slot = stdMetrics != nullptr ? &stdMetrics->outline : nullptr;
  if (slot == nullptr || !slot->loaded()) return;
  if (notdefCodes[code]) return;
  uint16_t key = 0;
  if (stdMetrics == stdFontMetrics(kStdSymbol)) {
    key = codeGlyphs[code];
    if (key == 0) key = stdOutlineKey(slot, static_cast<uint32_t>(code));
  } else {
    key = stdOutlineKey(slot, static_cast<uint32_t>(unicode));
    if (key == 0) key = static_cast<uint16_t>(code);
  }
  fitToWidth(code, stdAdvances[code], builder);
  outlineToPath(stdOutlineGlyph(slot, key), builder);
}

int32_t PdfFontType1::codeToUnicode(int32_t code) { return code >= 0 && code < 256 ? codeUnicodes[code] : 0; }

namespace {

// The CharSet string of the descriptor as a list of names.
void readCharSet(PdfDocument* doc, const PdfDict* fontDict, PdfArray* out) {
  PdfValue desc;
  resolveInto(doc, desc.get(), dictFind(fontDict, "FontDescriptor"));
  if (desc->kind != KIND_DICT) return;
  PdfValue cs;
  resolveInto(doc, cs.get(), dictFind(desc->dict, "CharSet"));
  if (cs->kind != KIND_STRING || cs->bytes == nullptr) return;
  MemoryInput input(cs->bytes, cs->length);
  for (int32_t guard = 0; guard < 65536; ++guard) {
    PdfValue item;
    parseObject(item.get(), &input, 0);
    if (item->kind != KIND_NAME) break;
    if (!arrayAppend(out, item.get())) break;
  }
}

bool listHas(const PdfArray* list, const char* name) {
  for (int32_t i = 0; i < list->count; ++i) {
    if (list->items[i].kind == KIND_NAME && std::strcmp(list->items[i].name, name) == 0) return true;
  }
  return false;
}

}  // namespace

bool PdfFontType1::charSetNames(PdfArray* names, bool unique) {
  SimpleEncoding enc;
  readSimpleEncoding(document, dict.dict, false, &enc);
  if (enc.baseTable == nullptr) return false;
  for (int32_t k = 0; k < 256; ++k) {
    char own[255];
    glyphName(face, faceGlyph(static_cast<uint32_t>(k)), own, sizeof own);
    const char* candidates[3] = {enc.baseTable[k], enc.differences[k].get(), own[0] != 0 ? own : nullptr};
    for (const char* n : candidates) {
      if (n == nullptr) continue;
      if (unique && listHas(names, n)) continue;
      if (!arrayAppendName(names, n)) return false;
    }
  }
  return true;
}

int32_t PdfFontType1::charSetCode() {
  PdfArray charSet;
  readCharSet(document, dict.dict, &charSet);
  PdfArray names;
  if (!charSetNames(&names, false)) return 0x60308000;
  for (int32_t i = 0; i < names.count; ++i) {
    if (!listHas(&charSet, names.items[i].name)) return 0x60305000;
  }
  return 0;
}

int32_t PdfFontType1::checkConformance() {
  if (dict.kind != KIND_DICT) return 1;
  if ((flags & TYPE1_CHARSET_FIXED) == 0) {
    const int32_t c = charSetCode();
    if (c != 0) return c;
  }
  if (!encodingConforms()) return 0x60308000;
  return PdfFont::checkConformance();
}

int32_t PdfFontType1::fixConformance(int32_t code) {
  if (code != 0x60305000 || dict.kind != KIND_DICT) return 0;
  PdfArray names;
  if (!charSetNames(&names, true)) return 0;
  PdfValue desc;
  resolveInto(document, desc.get(), dictFind(dict.dict, "FontDescriptor"));
  if (desc->kind != KIND_DICT || objectRef.objNum == 0) return 0;
  GrowableMemoryStream text;
  for (int32_t i = 0; i < names.count; ++i) writeObject(&names.items[i], &text, nullptr);
  if (!dictSetString(desc->dict, "CharSet", text.data, static_cast<int32_t>(text.end)) ||
      !dictSetDict(dict.dict, "FontDescriptor", desc->dict) ||
      !storeObjectCopy(document, objectRef.objNum, objectRef.gen, &dict))
    return 0;
  // The repair counts only when the test now passes on what was written.
  if (charSetCode() != 0) return 0;
  flags |= TYPE1_CHARSET_FIXED;
  return 1;
}

PdfFont* PdfFontType1::copyToDocument(PdfDocument* target, ObjectNumberMap* map) {
  return copySimpleFont(this, target, map);
}

}  // namespace vex
