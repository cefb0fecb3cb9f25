#include "fonts/simple/truetype_font.h"

#include <cstring>

#include "base/pdf_value.h"
#include "base/utf.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/services/resource_registry.h"
#include "fonts/cmap/to_unicode_map.h"
#include "fonts/face/font_face.h"
#include "fonts/outline/glyph_path.h"
#include "fonts/outline/std_outlines.h"
#include "fonts/pdf/face_select.h"
#include "fonts/simple/copy_simple_font.h"
#include "fonts/simple/simple_encoding.h"
#include "fonts/tables/encodings.h"
#include "fonts/tables/glyph_names.h"
#include "fonts/tables/std_metrics.h"

namespace vex {

PdfFontTrueType::~PdfFontTrueType() {
  // The document's lookup counted a use for this font; it goes with the font.
  if (gbkUnicodeMap != nullptr && document != nullptr && document->resources != nullptr)
    document->resources->releaseUnicodeMap(gbkUnicodeMap);
  gbkUnicodeMap = nullptr;
}

bool PdfFontTrueType::selectCharmap(FT_Encoding encoding) {
  return face != nullptr && face->ftFace != nullptr && FT_Select_Charmap(face->ftFace, encoding) == 0;
}

void PdfFontTrueType::mapThroughUnicode(const SimpleEncoding& enc) {
  for (int32_t k = 0; k < 256; ++k) {
    const char* name = enc.names[k];
    if (name == nullptr) {
      codeUnicodes[k] = codeGlyphs[k] = 0;
      continue;
    }
    const uint32_t u = glyphNameToUnicode(name);
    codeUnicodes[k] = static_cast<uint16_t>(u);
    uint16_t g = face->hasUnicodeCharmap ? faceGlyph(u) : 0;
    if (g == 0) g = glyphByName(name);
    codeGlyphs[k] = g;
  }
}

void PdfFontTrueType::mapThroughBaseEncoding(const SimpleEncoding& enc, const char* const* base) {
  (void)selectCharmap(base == macRomanEncodingTable ? FT_ENCODING_APPLE_ROMAN : FT_ENCODING_ADOBE_EXPERT);
  for (int32_t k = 0; k < 256; ++k) {
    const char* name = enc.names[k];
    if (name == nullptr) {
      codeUnicodes[k] = codeGlyphs[k] = 0;
      continue;
    }
    codeUnicodes[k] = static_cast<uint16_t>(glyphNameToUnicode(name));
    int32_t j = 0;
    for (int32_t c = 0; c < 256; ++c) {
      if (base[c] != nullptr && std::strcmp(base[c], name) == 0) {
        j = c;
        break;
      }
    }
    uint16_t g = faceGlyph(static_cast<uint32_t>(j));
    if (g == 0) g = glyphByName(name);
    codeGlyphs[k] = g;
  }
}

void PdfFontTrueType::mapDirect(const char* const* names) {
  for (int32_t k = 0; k < 256; ++k) {
    const char* name = names != nullptr ? names[k] : macRomanEncodingTable[k];
    codeUnicodes[k] = static_cast<uint16_t>(glyphNameToUnicode(name));
    codeGlyphs[k] = faceGlyph(static_cast<uint32_t>(k));
  }
}

void PdfFontTrueType::mapThroughSymbolCmap(const char* const* names) {
  const bool symbolic = (descriptor.flags & DESC_SYMBOLIC) != 0;
  const StdOutlineSlot* slot = stdMetrics != nullptr ? &stdMetrics->outline : nullptr;
  // Without names, only the Symbol font itself reads its codes as the
  // Symbol encoding's letters; any other font's codes are what they say
  // ('A' at 0x41 is an A, not an Alpha), as other readers take them.
  const bool ownCodes = names == nullptr && stdMetrics != stdFontMetrics(kStdSymbol);
  for (int32_t k = 0; k < 256; ++k) {
    const char* name = names != nullptr ? names[k] : symbolEncodingTable[k];
    if (symbolic) {
      codeUnicodes[k] = static_cast<uint16_t>(ownCodes ? k : glyphNameToUnicode(name));
      uint16_t g = faceGlyph(static_cast<uint32_t>(k));
      // Symbol charmaps usually place the codes in the private area.
      for (uint32_t area : {0xF000u, 0xF100u, 0xF200u}) {
        if (g != 0) break;
        g = faceGlyph(static_cast<uint32_t>(k) + area);
      }
      codeGlyphs[k] = g;
    } else if (slot != nullptr && slot->loaded()) {
      const uint32_t u = glyphNameToUnicode(name);
      codeUnicodes[k] = static_cast<uint16_t>(u);
      codeGlyphs[k] = stdOutlineKey(slot, u);
    } else {
      codeUnicodes[k] = static_cast<uint16_t>(k);
      codeGlyphs[k] = static_cast<uint16_t>(k);
    }
  }
}

void PdfFontTrueType::mapByFaceCharmap(const char* const* names) {
  if (face == nullptr || face->ftFace == nullptr) {
    // No face to draw from: a code's text is still its glyph name's, and
    // the code itself where it has none.
    for (int32_t k = 0; k < 256; ++k) {
      const uint32_t u = names != nullptr ? glyphNameToUnicode(names[k]) : 0;
      codeUnicodes[k] = static_cast<uint16_t>(u != 0 ? u : static_cast<uint32_t>(k));
      codeGlyphs[k] = static_cast<uint16_t>(k);
    }
    return;
  }
  if (ordering[0] != 0 && selectCharmap(FT_ENCODING_UNICODE)) {
    flags |= TRUETYPE_TWO_BYTE;
    for (int32_t k = 0; k < 256; ++k) codeUnicodes[k] = codeGlyphs[k] = static_cast<uint16_t>(k);
    return;
  }
  const char* const* table = names;
  if (selectCharmap(FT_ENCODING_APPLE_ROMAN)) table = macRomanEncodingTable;
  else if (selectCharmap(FT_ENCODING_MS_SYMBOL)) table = symbolEncodingTable;
  else if (selectCharmap(FT_ENCODING_ADOBE_STANDARD)) table = standardEncodingTable;
  else if (selectCharmap(FT_ENCODING_ADOBE_EXPERT)) table = expertEncodingTable;
  const bool noCharmap = face->ftFace->num_charmaps == 0;
  for (int32_t k = 0; k < 256; ++k) {
    const char* name = table != nullptr ? table[k] : nullptr;
    codeUnicodes[k] = static_cast<uint16_t>(glyphNameToUnicode(name));
    codeGlyphs[k] = noCharmap ? glyphByName(name) : faceGlyph(static_cast<uint32_t>(k));
  }
}

void PdfFontTrueType::mapThroughStdOutlines(const char* const* names, bool undefinedEmpty) {
  const StdOutlineSlot* slot = &stdMetrics->outline;
  for (int32_t k = 0; k < 256; ++k) {
    const char* name = names[k];
    undefinedCodes[k] = undefinedEmpty && name == nullptr;
    if (undefinedCodes[k]) {
      codeUnicodes[k] = codeGlyphs[k] = 0;
      continue;
    }
    const uint32_t u = name != nullptr ? glyphNameToUnicode(name) : 0;
    codeUnicodes[k] = static_cast<uint16_t>(u != 0 ? u : static_cast<uint32_t>(k));
    codeGlyphs[k] = stdOutlineKey(slot, codeUnicodes[k]);
  }
}

void PdfFontTrueType::load() {
  if (!loadCommon()) return;
  int32_t bold = 0, italic = 0;
  selectFace(this, &bold, &italic);
  SimpleEncoding enc;
  readSimpleEncoding(document, dict.dict, true, &enc);
  // A font without a program and without /Encoding reads its codes in the
  // standard encoding unless it says it is symbolic (or is one of the
  // symbol faces).
  const bool noEncoding = enc.valueKind != KIND_NAME && enc.valueKind != KIND_DICT;
  const bool symbolFace = stdMetrics == stdFontMetrics(kStdSymbol) || stdMetrics == stdFontMetrics(kStdZapfDingbats);
  const bool standardCodes = noEncoding && !descriptor.embedded() && !symbolFace &&
                             ((descriptor.flags & DESC_SYMBOLIC) == 0 || stdMetrics != nullptr);
  mergeBase(&enc, standardCodes ? standardEncodingTable : nullptr);
  const bool haveArray = enc.valueKind == KIND_NAME || enc.valueKind == KIND_DICT;
  const char* const* names = haveArray ? enc.names : nullptr;
  const bool nonsymbolic = (descriptor.flags & DESC_NONSYMBOLIC) != 0;
  const bool symbolic = (descriptor.flags & DESC_SYMBOLIC) != 0;
  enum { kUnicode, kSymbol, kDone } route = kDone;
  // The Symbol and ZapfDingbats outlines are keyed by their own codes, not
  // by Unicode.
  const bool textOutlines = face == nullptr && stdMetrics != nullptr && stdMetrics->outline.loaded() &&
                            stdMetrics != stdFontMetrics(kStdSymbol) && stdMetrics != stdFontMetrics(kStdZapfDingbats);
  if (textOutlines) {
    mapThroughStdOutlines(enc.names, standardCodes);
  } else if (face == nullptr) {
    mapByFaceCharmap(enc.names);
  } else if (enc.valueKind == KIND_NAME) {
    if (enc.baseTable == macRomanEncodingTable || enc.baseTable == winAnsiEncodingTable || nonsymbolic) route = kUnicode;
    else if (symbolic) route = kSymbol;
    else if (enc.baseTable != nullptr) mapThroughBaseEncoding(enc, enc.baseTable);
    else mapByFaceCharmap(enc.names);
  } else {
    route = nonsymbolic ? kUnicode : kSymbol;
  }
  if (route == kUnicode) {
    if (selectCharmap(FT_ENCODING_UNICODE)) mapThroughUnicode(enc);
    else if (selectCharmap(FT_ENCODING_APPLE_ROMAN)) mapThroughBaseEncoding(enc, macRomanEncodingTable);
    else mapByFaceCharmap(enc.names);
  } else if (route == kSymbol) {
    if (selectCharmap(FT_ENCODING_MS_SYMBOL)) {
      mapThroughSymbolCmap(names);
    } else if (selectCharmap(FT_ENCODING_APPLE_ROMAN)) {
      mapDirect(names);
      // Without names, a code the face's Unicode charmap also holds reads as
      // that character, as other readers take it (the Mac Roman names would
      // read 0xAB as an acute accent, not U+00AB); glyphs stay Mac Roman's.
      if (names == nullptr && selectCharmap(FT_ENCODING_UNICODE)) {
        for (uint32_t k = 0x20; k < 256; ++k) {
          if (FT_Get_Char_Index(face->ftFace, k) != 0) codeUnicodes[k] = static_cast<uint16_t>(k);
        }
        (void)selectCharmap(FT_ENCODING_APPLE_ROMAN);
      }
    } else {
      mapByFaceCharmap(enc.names);
    }
  }
  if (haveArray) {
    // The glyph came through whichever charmap the face has; the text of a
    // code with a name is still the name's, as the file's encoding says.
    for (int32_t k = 0; k < 256; ++k) {
      const uint32_t u = glyphNameToUnicode(enc.names[k]);
      if (u != 0) codeUnicodes[k] = static_cast<uint16_t>(u);
    }
  }
  // A code named .notdef stands for no character; code 32 stays the space
  // that takes word spacing, as files that name it so still space words.
  for (int32_t k = 0; k < 256; ++k)
    noCharacter[k] = k != 32 && enc.names[k] != nullptr && std::strcmp(enc.names[k], ".notdef") == 0;
  readWidths(enc.names, 0);
  if (buildCodeTexts(document, dict.dict, codeUnicodes, names, codeTexts)) flags |= TRUETYPE_TO_UNICODE;
  else if (dictFind(dict.dict, "ToUnicode") == nullptr) flags &= ~TRUETYPE_TO_UNICODE;
  if (std::strcmp(ordering, "GB1") == 0) {
    if (gbkUnicodeMap == nullptr && document != nullptr) gbkUnicodeMap = document->getUnicodeMap("GBK-EUC-UCS2");
    flags |= TRUETYPE_TWO_BYTE;
    (void)selectCharmap(FT_ENCODING_UNICODE);
  }
  widthsFromFace();
  flags |= FONT_FLAG_LOADED;
}

namespace {

// The code length of the bytes by the code-space ranges of map and its
// parents (0 when none match within four bytes) and the code.
int32_t matchCodeSpace(const ToUnicodeMap* start, const uint8_t* bytes, int32_t remaining, uint32_t* code) {
  for (const ToUnicodeMap* m = start; m != nullptr; m = m->parent) {
    for (int32_t n = 1; n <= 4 && n <= remaining; ++n) {
      uint32_t v = 0;
      for (int32_t i = 0; i < n; ++i) v = v << 8 | bytes[i];
      int32_t depth = 0;
      for (const ToUnicodeMap* p = m; p != nullptr && depth < kMaxCMapDepth; p = p->parent, ++depth) {
        bool decided = false;
        for (int32_t r = 0; r < p->codeSpaceCount; ++r) {
          const CodeSpaceRange& c = p->codeSpaceRanges[r];
          if (c.lo <= v && v <= c.hi) {
            if (c.byteCount == n) {
              *code = v;
              return n;
            }
            decided = true;
            break;
          }
        }
        if (decided) break;
      }
    }
  }
  return 0;
}

}  // namespace

int32_t PdfFontTrueType::decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                                        uint16_t text[4], int32_t* textLength) {
  *consumed = 0;
  *unicode = 0;
  *textLength = 0;
  text[0] = 0;
  if (bytes == nullptr || remaining <= 0) return 0;
  if ((flags & TRUETYPE_TWO_BYTE) == 0) {
    const int32_t k = bytes[0];
    *consumed = 1;
    *unicode = codeUnicodes[k];
    const int32_t n = codeTextLength(codeTexts[k]);
    if (n > 0) {
      // Every unit of the code's text: a ligature's "fi" stays two letters
      // and a surrogate pair stays whole.
      for (int32_t i = 0; i < n; ++i) text[i] = codeTexts[k][i];
      if (n < 4) text[n] = 0;
      *textLength = n;
    } else if (noCharacter[k]) {
      // No character: the text stays empty.
    } else if ((flags & TRUETYPE_TO_UNICODE) != 0 && codeUnicodes[k] != 0) {
      text[0] = codeUnicodes[k];
      text[1] = 0;
      *textLength = 1;
    } else {
      text[0] = static_cast<uint16_t>(k);
      text[1] = 0;
      *textLength = 1;
    }
    return k;
  }
  // Two-byte codes; a string ending inside a code gives the rest of it.
  *consumed = remaining < 2 ? remaining : 2;
  const int32_t code = remaining < 2 ? bytes[0] : bytes[0] << 8 | bytes[1];
  if (gbkUnicodeMap == nullptr) {
    uint8_t utf8[3] = {bytes[0], remaining >= 2 ? bytes[1] : uint8_t{0}, 0};
    uint16_t units[4] = {};
    convertUtf8ToUtf16(reinterpret_cast<const char*>(utf8), units, 4);
    text[0] = units[0];
    text[1] = 0;
    *textLength = units[0] != 0 ? 1 : 0;
  } else {
    uint32_t v = 0;
    if (matchCodeSpace(gbkUnicodeMap, bytes, remaining, &v) > 0) {
      int32_t n = 0;
      gbkUnicodeMap->lookup(v, text, &n);
      *textLength = n;
    }
  }
  *unicode = text[0];
  return code;
}

void PdfFontTrueType::getCharMetrics(uint32_t code, CharMetrics* metrics) {
  if (code >= 256) {
    *metrics = CharMetrics{};
    metrics->advance = FIXED26_ONE;
    return;
  }
  PdfSimpleFont::getCharMetrics(code, metrics);
}

uint32_t PdfFontTrueType::caseOffset(int32_t u) const {
  if ((descriptor.flags & DESC_ALL_CAP) != 0) return u >= 'a' && u <= 'z' ? static_cast<uint32_t>(-0x20) : 0;
  if ((descriptor.flags & DESC_SMALL_CAP) != 0) return u >= 'A' && u <= 'Z' ? 0x20u : 0;
  return 0;
}

void PdfFontTrueType::getGlyphPath(int32_t code, int32_t unicode, GlyphPathBuilder* builder) {
  const uint32_t lookup = static_cast<uint32_t>(unicode) + caseOffset(unicode);
  if (face == nullptr) {
    const StdOutlineSlot* slot = stdMetrics != nullptr ? &stdMetrics->outline : nullptr;
    if (slot == nullptr || !slot->loaded() || (code >= 0 && code < 256 && undefinedCodes[code])) return;
    uint16_t key = stdOutlineKey(slot, lookup);
    if (key == 0) key = static_cast<uint16_t>(code);
    if (code >= 0 && code < 256) fitToWidth(code, stdAdvances[code], builder);
    outlineToPath(stdOutlineGlyph(slot, key), builder);
    return;
  }
  uint32_t g = 0;
  if (code >= 0 && code < 256) g = codeGlyphs[code];
  else if (face->hasUnicodeCharmap) g = faceGlyph(lookup & 0xFFFF);
  if (g == 0) {
    g = faceGlyph(static_cast<uint32_t>(code));
    if (g == 0 && code > 0x80 && face->hasUnicodeCharmap) g = faceGlyph(0xE000 + static_cast<uint32_t>(code % 16));
  }
  if (!descriptor.embedded()) fitToWidth(code, faceGlyphAdvance(face, g), builder);
  outlineToPath(getFaceGlyphOutline(face, g), builder);
}

int32_t PdfFontTrueType::codeToUnicode(int32_t code) {
  return code >= 0 && code < 256 ? codeTexts[code][0] : 0;
}

int32_t PdfFontTrueType::checkConformance() {
  if (dict.kind != KIND_DICT) return 1;
  PdfValue enc;
  resolveInto(document, enc.get(), dictFind(dict.dict, "Encoding"));
  const bool symbolic = (descriptor.flags & DESC_SYMBOLIC) != 0;
  if (!symbolic && enc->kind == KIND_NAME && std::strcmp(enc->name, "MacRomanEncoding") != 0 &&
      std::strcmp(enc->name, "WinAnsiEncoding") != 0)
    return 0x60307000;
  if (symbolic && dictFind(dict.dict, "Encoding") != nullptr) return 0x60307000;
  if (!encodingConforms()) return 0x60308000;
  return PdfFont::checkConformance();
}

PdfFont* PdfFontTrueType::copyToDocument(PdfDocument* target, ObjectNumberMap* map) {
  return copySimpleFont(this, target, map);
}

}  // namespace vex
