// Type 0 fonts: the encoding CMap and Unicode map read at load, character
// codes decoded through the code-space ranges, Unicode text by code (a
// ToUnicode stream) or by CID (the collection's built-in map), and glyphs
// found through the CIDToGIDMap, the face's Unicode charmap or the CID.
#include <cstring>
#include <new>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/services/resource_registry.h"
#include "filters/stream_filter.h"
#include "fonts/cmap/cmap.h"
#include "fonts/cmap/cmap_store.h"
#include "fonts/cmap/to_unicode_map.h"
#include "fonts/embed/embedded_font_file.h"
#include "fonts/face/font_face.h"
#include "fonts/gsub/gsub_table.h"
#include "fonts/outline/glyph_path.h"
#include "fonts/outline/std_outlines.h"
#include "fonts/pdf/cid_font.h"
#include "fonts/pdf/face_select.h"
#include "fonts/pdf/filter_input.h"
#include "fonts/pdf/font_descriptor.h"
#include "fonts/tables/std_metrics.h"

namespace vex {

namespace {

constexpr uint32_t kVertTag = 0x76657274;  // "vert"

// The reader of a stream value (a reference loaded), or null.
StreamFilter* openReader(PdfDocument* doc, const PdfObject* value) {
  if (doc == nullptr || value == nullptr || value->kind != KIND_STREAM) return nullptr;
  return doc->openStreamReader(value->stream);
}

}  // namespace

uint16_t jasmineThaiLetter(int32_t cid) {
  if (cid >= 110 && cid <= 114) return static_cast<uint16_t>(cid - 110 + 0x0E48);
  if (cid >= 132 && cid <= 189) return static_cast<uint16_t>(cid - 132 + 0x0E01);
  if (cid >= 192 && cid <= 200) return static_cast<uint16_t>(cid - 192 + 0x0E3F);
  if (cid >= 206 && cid <= 220) return static_cast<uint16_t>(cid - 206 + 0x0E4D);
  return 0;
}

PdfFontType0::PdfFontType0() {
  kind = FONT_KIND_TYPE0;
  flags = TYPE0_NOTHING_TO_FLUSH;
}

PdfFontType0::~PdfFontType0() { releaseMaps(); }

void PdfFontType0::releaseMaps() {
  GlobalResourcesBase* r = document != nullptr ? document->resources : nullptr;
  if (encodingCMap != nullptr) {
    if (r != nullptr) r->releaseCMap(encodingCMap);
    else delete encodingCMap;  // only a map this font parsed can exist without a registry
  }
  if (unicodeMap != nullptr) {
    if (r != nullptr) r->releaseUnicodeMap(unicodeMap);
    else delete unicodeMap;
  }
  // Only a registry hands out collection maps.
  if (collectionMap != nullptr && r != nullptr) r->releaseUnicodeMap(collectionMap);
  encodingCMap = nullptr;
  unicodeMap = nullptr;
  collectionMap = nullptr;
  glyphUnicodes.reset();
  glyphUnicodeCount = 0;
  unicodeIsCode = false;
  unicodeByCode = false;
}

void PdfFontType0::readEncoding(const PdfObject* value) {
  PdfValue enc;
  resolveInto(document, enc.get(), value);
  if (enc->kind == KIND_STREAM) {
    StreamFilter* reader = openReader(document, enc.get());
    if (reader == nullptr) return;
    CMap* map = new (std::nothrow) CMap();
    if (map != nullptr) {
      map->init();
      {
        FilterInput input(reader);
        parseCMap(map, &input);
      }
      if (map->parentName[0] != 0) map->parent = document->getCMap(map->parentName);
      encodingCMap = map;
      if (map->wMode != 0) flags |= FONT_FLAG_VERTICAL;
      else flags &= ~FONT_FLAG_VERTICAL;
    }
    delete reader;
    return;
  }
  if (enc->kind != KIND_NAME || enc->name == nullptr) return;
  if (std::strcmp(enc->name, "Identity-H") == 0) return;
  if (std::strcmp(enc->name, "Identity-V") == 0) {
    flags |= FONT_FLAG_VERTICAL;
    return;
  }
  encodingCMap = document != nullptr ? document->getCMap(enc->name) : nullptr;
  if (encodingCMap == nullptr) return;
  if (encodingCMap->wMode != 0) flags |= FONT_FLAG_VERTICAL;
  else flags &= ~FONT_FLAG_VERTICAL;
}

void PdfFontType0::readToUnicode() {
  const PdfObject* entry = dictFind(dict.dict, "ToUnicode");
  if (entry != nullptr) {
    PdfValue value;
    resolveInto(document, value.get(), entry);
    StreamFilter* reader = openReader(document, value.get());
    if (reader != nullptr) {
      if (entry->kind == KIND_REF) toUnicodeRef = ObjectRef{entry->objNum, entry->gen};
      ToUnicodeMap* map = new (std::nothrow) ToUnicodeMap();
      if (map != nullptr) {
        map->init();
        {
          FilterInput input(reader);
          parseToUnicode(map, &input);
        }
        if (map->parentName[0] != 0) map->parent = document->getUnicodeMap(map->parentName);
        if (map->ranges.empty() && map->singles.empty() && map->parent == nullptr) {
          // Nothing read (a stream that does not decode, or text without
          // mappings): the font reads as if it had no stream.
          delete map;
        } else {
          unicodeMap = map;
          unicodeByCode = true;
          collectionMap = collectionUnicodeMap();
        }
      }
      delete reader;
      if (unicodeMap != nullptr) return;
    } else if (value->kind == KIND_NAME && value->name != nullptr &&
               (std::strcmp(value->name, "Identity-H") == 0 || std::strcmp(value->name, "Identity-V") == 0)) {
      unicodeIsCode = true;
      return;
    }
  }
  unicodeMap = collectionUnicodeMap();
  unicodeByCode = false;
}

ToUnicodeMap* PdfFontType0::collectionUnicodeMap() {
  if (document == nullptr) return nullptr;
  if (ToUnicodeMap* m = document->getUnicodeMap(unicodeMapName)) return m;
  // A CIDSystemInfo that names no known collection (Identity, or nothing
  // usable): the encoding CMap's own collection says which character each
  // CID is, where the CMap (or the one it builds on) is a stored one.
  int32_t depth = 0;
  for (const CMap* m = encodingCMap; m != nullptr && depth < kMaxCMapDepth; m = m->parent, ++depth) {
    const char* name = cmapCollectionUnicodeMap(m->name);
    if (name == nullptr) name = cmapCollectionUnicodeMap(m->parentName);
    if (name != nullptr) return document->getUnicodeMap(name);
  }
  return nullptr;
}

void PdfFontType0::readGlyphUnicodes() {
  if (!descriptor.embedded() || face == nullptr || face->ftFace == nullptr || !face->hasUnicodeCharmap) return;
  FT_Face ft = face->ftFace;
  // Only read while the Unicode charmap is the face's current one: the
  // glyph lookups rely on that charmap staying selected.
  if (ft->charmap == nullptr || ft->charmap->encoding != FT_ENCODING_UNICODE || ft->num_glyphs <= 0) return;
  const int32_t n = ft->num_glyphs > 0xFFFF ? 0xFFFF : static_cast<int32_t>(ft->num_glyphs);
  if (!glyphUnicodes.allocateZeroed(static_cast<size_t>(n))) return;
  FT_UInt glyph = 0;
  // The lowest character wins where several share a glyph.
  for (FT_ULong c = FT_Get_First_Char(ft, &glyph); glyph != 0; c = FT_Get_Next_Char(ft, c, &glyph)) {
    if (glyph < static_cast<FT_UInt>(n) && glyphUnicodes[glyph] == 0 && c <= 0x10FFFF) glyphUnicodes[glyph] = static_cast<uint32_t>(c);
  }
  glyphUnicodeCount = n;
}

int32_t PdfFontType0::glyphText(int32_t cid, uint16_t text[4]) const {
  if (glyphUnicodeCount == 0) return -1;
  int32_t glyph = cid;
  if (cidToGidCount > 0) glyph = cid >= 0 && cid < cidToGidCount ? cidToGid[cid] : -1;
  const uint32_t u = glyph >= 0 && glyph < glyphUnicodeCount ? glyphUnicodes[glyph] : 0;
  if (u == 0 || (u >= 0xD800 && u <= 0xDFFF)) {
    text[0] = 0;
    return 0;
  }
  if (u < 0x10000) {
    text[0] = static_cast<uint16_t>(u);
    text[1] = 0;
    return 1;
  }
  text[0] = static_cast<uint16_t>(0xD800 + ((u - 0x10000) >> 10));
  text[1] = static_cast<uint16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
  text[2] = 0;
  return 2;
}

void PdfFontType0::load() {
  if (dict.kind != KIND_DICT) return;
  releaseMaps();
  {
    PdfValue enc;
    resolveInto(document, enc.get(), dictFind(dict.dict, "Encoding"));
    encodingCollection = enc->kind == KIND_NAME ? cmapCollectionUnicodeMap(enc->name) : nullptr;
  }
  PdfCidFont::load();
  if (readBaseFont(this, dict.dict) == 0) return;
  {
    const int32_t stdIndex = stdFontAliasIndex(baseFontName());
    requireStdFontOutlines(stdIndex);
    stdMetrics = stdFontMetrics(stdIndex);
  }
  readEncoding(dictFind(dict.dict, "Encoding"));
  readToUnicode();
  if (unicodeMap == nullptr && !unicodeIsCode) readGlyphUnicodes();
  flags |= FONT_FLAG_LOADED;
  const char* base = baseFontName();
  if (base != nullptr && std::strstr(base, "JasmineUPC") != nullptr) flags |= TYPE0_JASMINE;
  else flags &= ~TYPE0_JASMINE;
}

namespace {

// Whether a code-space range of the chain from start (at most kMaxCMapDepth
// maps) holds code as a code of that many bytes. Ranges of other lengths do
// not count even where their values overlap: <20> and <0000>-<19FF> make the
// byte 20 a one-byte code and 00 20 a two-byte one.
bool codeSpaceHolds(const CMap* start, uint32_t code, int32_t bytes) {
  int32_t depth = 0;
  for (const CMap* m = start; m != nullptr && depth < kMaxCMapDepth; m = m->parent, ++depth) {
    for (int32_t r = 0; r < m->codeSpaceCount; ++r) {
      const CodeSpaceRange& c = m->codeSpaceRanges[r];
      if (c.byteCount == bytes && c.lo <= code && code <= c.hi) return true;
    }
  }
  return false;
}

}  // namespace

int32_t PdfFontType0::decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                                     uint16_t text[4], int32_t* textLength) {
  *consumed = 0;
  *unicode = 0;
  *textLength = 0;
  text[0] = 0;
  if (bytes == nullptr || remaining <= 0) return 0;
  uint32_t code = 0;
  int32_t cid = 0;
  if (encodingCMap == nullptr) {
    // Two-byte identity codes; a string that ends inside one gives its last
    // byte alone.
    *consumed = remaining >= 2 ? 2 : 1;
    code = remaining >= 2 ? static_cast<uint32_t>(bytes[0] << 8 | bytes[1]) : bytes[0];
    cid = static_cast<int32_t>(code);
  } else {
    bool matched = false;
    int32_t depth = 0;
    for (const CMap* m = encodingCMap; m != nullptr && depth < kMaxCMapDepth && !matched; m = m->parent, ++depth) {
      uint32_t v = 0;
      for (int32_t n = 1; n <= 4 && n <= remaining; ++n) {
        v = v << 8 | bytes[n - 1];
        if (codeSpaceHolds(m, v, n)) {
          *consumed = n;
          code = v;
          cid = m->lookup(v, n);
          matched = true;
          break;
        }
      }
    }
    if (!matched) {
      // No range takes the bytes: one byte, that byte as CID.
      *consumed = 1;
      code = bytes[0];
      cid = bytes[0];
    }
  }

  // The Unicode value that picks a glyph of a substitute face when the code
  // has no text (the code itself, as the map's lookup leaves it).
  int32_t glyphUnicode = -1;
  if (unicodeIsCode) {
    text[0] = static_cast<uint16_t>(code);
    text[1] = 0;
    *textLength = 1;
  } else if (unicodeMap != nullptr) {
    // A ToUnicode stream maps character codes; the collection's maps CIDs.
    if (!unicodeMap->lookup(unicodeByCode ? code : static_cast<uint32_t>(cid), text, textLength) && unicodeByCode &&
        (collectionMap == nullptr || !collectionMap->lookup(static_cast<uint32_t>(cid), text, textLength))) {
      // A code the stream leaves out: the collection's text for its CID,
      // else no character at all rather than the code read as Unicode.
      glyphUnicode = static_cast<int32_t>(code & 0xFFFF);
      text[0] = 0;
      *textLength = 0;
    }
    if ((flags & FONT_FLAG_EU_DEFAULT) != 0) {
      const uint32_t c2 = remaining >= 2 ? static_cast<uint32_t>(bytes[0] << 8 | bytes[1]) : 0;
      // The fixed letters below stand even for codes the map left out.
      if (*textLength == 0) {
        text[1] = 0;
        *textLength = 1;
      }
      if (c2 == 0xD2A1 || c2 == 0xDDF0 || c2 == 0xD2C1) {
        text[0] = c2 == 0xD2A1 ? 0x3000 : c2 == 0xDDF0 ? 0x0027 : 0x00D7;
        *unicode = text[0];
        return cid;
      }
      if (c2 >= 0xD4A1 && c2 <= 0xD4FA) {
        text[0] = static_cast<uint16_t>(c2 - 0xD480);
      } else if (text[0] == 0x9104 || text[0] == 0x90FE) {
        text[0] = text[0] == 0x9104 ? 0x005F : 0x002E;
        *unicode = text[0];
        return cid;
      }
    }
  } else if ((*textLength = glyphText(cid, text)) >= 0) {
    // Neither map: the embedded program's own charmap names the glyph's
    // character, and a glyph it leaves out has none (the CID stays the
    // value that picks a glyph).
    glyphUnicode = cid;
  } else {
    text[0] = static_cast<uint16_t>(cid);
    text[1] = 0;
    *textLength = 1;
  }
  *unicode = glyphUnicode >= 0 ? glyphUnicode : text[0];
  if (text[0] >= 0xE000 && text[0] <= 0xF8FF && (flags & TYPE0_JASMINE) != 0) text[0] = jasmineThaiLetter(cid);
  return cid;
}

int32_t PdfFontType0::glyphOf(int32_t cid, int32_t unicode) {
  if (face == nullptr) return -1;
  if (descriptor.embedded()) {
    if (cidToGidCount == 0) return cid;
    if (cid >= 0 && cid < cidToGidCount) return cidToGid[cid];
  }
  if (face->hasUnicodeCharmap == 0 || face->ftFace == nullptr) return cid;
  uint32_t u = static_cast<uint32_t>(unicode);
  if ((descriptor.flags & DESC_ALL_CAP) != 0) {
    if (u >= 'a' && u <= 'z') u -= 0x20;
  } else if ((descriptor.flags & DESC_SMALL_CAP) != 0) {
    if (u >= 'A' && u <= 'Z') u += 0x20;
  }
  uint32_t g = 0;
  if (u == 0x22EF) {
    g = FT_Get_Char_Index(face->ftFace, 0x2026);
  } else if (u == static_cast<uint32_t>(cid) && unicodeMap == nullptr && encodingCMap == nullptr && !unicodeIsCode) {
    // Nothing says which character the CID is: it numbers the glyphs of
    // the producer's program, the best guess for a face of the same name.
    // A ToUnicode that names each code itself does say it.
    return cid;
  } else {
    g = FT_Get_Char_Index(face->ftFace, u & 0xFFFF);
  }
  if (g != 0 && face->vertical != 0) {
    const uint16_t alt = gsubSingleSubst(static_cast<uint16_t>(g), &face->gsub, kVertTag);
    if (alt != 0) g = alt;
  }
  if (g != 0) return static_cast<int32_t>(g);
  // A face standing in for the font's own program is reached through the
  // character only: the CID numbers the glyphs of a program the file does
  // not hold, so a character the face lacks is its .notdef (not drawn).
  return descriptor.embedded() ? cid : 0;
}

void PdfFontType0::getGlyphPath(int32_t cid, int32_t unicode, GlyphPathBuilder* builder) {
  if (face != nullptr) {
    const uint32_t glyph = static_cast<uint32_t>(glyphOf(cid, unicode)) & 0xFFFF;
    // A stand-in face's .notdef (often a crossed box) is not drawn for a
    // character it lacks: the font's own program would have drawn the
    // character, not a box.
    if (glyph == 0 && !descriptor.embedded()) return;
    // A face standing in for the font's own program is narrowed to the
    // advance W gives the CID where its glyph is wider, so that a narrow
    // family keeps its glyphs apart (horizontal writing only).
    if (!descriptor.embedded() && (flags & FONT_FLAG_VERTICAL) == 0) {
      CharMetrics m;
      getCharMetrics(static_cast<uint32_t>(cid), &m);
      const Fixed26 own = faceGlyphAdvance(face, glyph);
      if (m.advance > 0 && own > m.advance) builder->scaleX = fixedMul(builder->scaleX, fixedDiv(m.advance, own));
    }
    outlineToPath(getFaceGlyphOutline(face, glyph), builder);
    return;
  }
  const StdOutlineSlot* slot = stdMetrics != nullptr ? &stdMetrics->outline : nullptr;
  if (slot == nullptr || !slot->loaded()) return;
  uint16_t key = stdOutlineKey(slot, static_cast<uint32_t>(unicode));
  if (key == 0) key = static_cast<uint16_t>(cid);
  outlineToPath(stdOutlineGlyph(slot, key), builder);
}

int32_t PdfFontType0::nextUsedCode(int32_t code) {
  if (face == nullptr || face->ftFace == nullptr) return 0;
  FT_UInt glyph = 0;
  const FT_ULong next = code != 0 ? FT_Get_Next_Char(face->ftFace, static_cast<FT_ULong>(code), &glyph)
                                  : FT_Get_First_Char(face->ftFace, &glyph);
  return static_cast<int32_t>(next);
}

}  // namespace vex
