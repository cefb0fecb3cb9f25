#include "fonts/simple/simple_font.h"

#include <cstring>

#include <ft2build.h>
#include FT_ADVANCES_H

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/services/resource_registry.h"
#include "fonts/face/font_face.h"
#include "fonts/outline/glyph_path.h"
#include "fonts/outline/std_outlines.h"
#include "fonts/pdf/face_select.h"
#include "fonts/pdf/font_descriptor.h"
#include "fonts/pdf/substitute_family.h"
#include "fonts/simple/simple_encoding.h"
#include "fonts/tables/dingbats.h"
#include "fonts/tables/std_metrics.h"

namespace vex {

namespace {

constexpr uint32_t kVertTag = 0x76657274;  // "vert"

Fixed26 thousandths(Fixed26 v) { return fixedMul(v, kThousandth); }

// A face registered under the font's own name draws it, and measures it
// when the font gives no widths: no standard font stands in then.
bool faceOfNameRegistered(PdfDocument* doc, const char* name) {
  if (doc == nullptr || doc->resources == nullptr || name == nullptr) return false;
  char path[1024];
  int32_t index = -1;
  doc->resources->findFontFile(name, path, sizeof path, &index);
  return path[0] != 0;
}

// The standard width of code k, which the font's encoding names `name`
// (null: nothing). ZapfDingbats's record names its codes through Mac Roman
// while its widths go by the font's own glyph names (a1 to a191): a name of
// the record's table stands for the dingbat at its code there (at k itself
// when the name is the table's own for k: 0xCA is a150, not Mac Roman's
// second "space").
bool stdCodeWidth(const StdFontMetrics* m, int32_t k, const char* name, int32_t* width) {
  if (m != stdFontMetrics(kStdZapfDingbats) || m->builtInEncoding == nullptr) return stdGlyphWidth(m, name, width);
  if ((name == nullptr || name == m->builtInEncoding[k]) && stdGlyphWidth(m, dingbatsNameOfCode(k), width))
    return true;
  if (stdGlyphWidth(m, name, width)) return true;  // a name of the font's own ("a109", "space")
  for (int32_t c = 0; name != nullptr && c < 256; ++c) {
    if (m->builtInEncoding[c] != nullptr && std::strcmp(m->builtInEncoding[c], name) == 0)
      return stdGlyphWidth(m, dingbatsNameOfCode(c), width);
  }
  return false;
}

}  // namespace

bool PdfSimpleFont::loadCommon() {
  if (dict.kind != KIND_DICT) return false;
  if (readBaseFont(this, dict.dict) == 0) return false;
  firstChar = static_cast<uint16_t>(readCharCode(document, dict.dict, "FirstChar", 0));
  lastChar = static_cast<uint16_t>(readCharCode(document, dict.dict, "LastChar", 255));
  readFontDescriptorOf(this, dict.dict);
  int32_t stdIndex = stdFontAliasIndex(baseFontName());
  // A font without a program of its own that names no standard font still
  // draws in the standard font of its family and style when nothing of its
  // name is registered (a serif stays a serif, a bold stays bold).
  if (stdIndex < 0 && !descriptor.embedded() && !faceOfNameRegistered(document, baseFontName()))
    stdIndex = substituteStdIndex(baseFontName(), descriptor.flags, descriptor.italicAngle);
  requireStdFontOutlines(stdIndex);
  stdMetrics = stdFontMetrics(stdIndex);
  return true;
}

void PdfSimpleFont::readWidths(const char* const* names, Fixed26 missing) {
  const PdfObject* w = dictFind(dict.dict, "Widths");
  if (w != nullptr) {
    PdfValue arr;
    resolveInto(document, arr.get(), w);
    if (arr->kind != KIND_ARRAY || arr->array->count <= 0) return;
    const int32_t n = arr->array->count < 256 ? arr->array->count : 256;
    for (int32_t i = 0; i < n; ++i) {
      PdfValue item;
      resolveInto(document, item.get(), &arr->array->items[i]);
      Fixed26 v = 0;
      if (item->kind == KIND_INT) v = fixedFromInt(item->intValue);
      else if (item->kind == KIND_REAL) v = item->real;
      widths[i] = thousandths(v);
    }
    hasWidthsArray = true;
    if (stdMetrics != nullptr) {
      for (int32_t k = firstChar; k <= lastChar && k <= 255; ++k) {
        int32_t width = 0;
        const char* name = names != nullptr ? names[k] : nullptr;
        stdAdvances[k] = stdCodeWidth(stdMetrics, k, name, &width) ? thousandths(fixedFromInt(width)) : 0;
      }
    }
    return;
  }
  if (stdMetrics == nullptr) {
    for (Fixed26& v : widths) v = FIXED26_HALF;
    return;
  }
  for (int32_t k = firstChar; k <= lastChar && k <= 255; ++k) {
    int32_t width = 0;
    const char* name = names != nullptr ? names[k] : nullptr;
    // A code the font's encoding leaves unnamed (a TrueType font naming
    // Courier without an Encoding) measures as the standard font's own
    // encoding names it.
    if (name == nullptr && stdMetrics->builtInEncoding != nullptr) name = stdMetrics->builtInEncoding[k];
    bool known = stdCodeWidth(stdMetrics, k, name, &width);
    // Files that name code 32 .notdef (or nothing) still space their words.
    if (!known && k == 32 && (name == nullptr || std::strcmp(name, ".notdef") == 0))
      known = stdGlyphWidth(stdMetrics, "space", &width);
    widths[k - firstChar] = known ? thousandths(fixedFromInt(width)) : missing;
  }
}

void PdfSimpleFont::widthsFromFace() {
  if (face == nullptr || face->ftFace == nullptr || stdMetrics != nullptr || dictFind(dict.dict, "Widths") != nullptr)
    return;
  const FT_Face f = face->ftFace;
  if (f->units_per_EM == 0) return;
  for (int32_t k = firstChar; k <= lastChar && k <= 255; ++k) {
    uint32_t g = codeGlyphs[k];
    if (g == 0 && codeUnicodes[k] != 0) g = faceGlyph(codeUnicodes[k]);
    FT_Fixed advance = 0;
    if (g == 0 || FT_Get_Advance(f, g, FT_LOAD_NO_SCALE, &advance) != 0) continue;
    const int64_t w = static_cast<int64_t>(advance) * 1000 / f->units_per_EM;
    if (w >= 0 && w <= 65536) widths[k - firstChar] = thousandths(fixedFromInt(static_cast<int32_t>(w)));
  }
}

void PdfSimpleFont::getCharMetrics(uint32_t code, CharMetrics* m) {
  *m = CharMetrics{};
  if (code < firstChar || code > lastChar) {
    m->advance = thousandths(descriptor.missingWidth);
    return;
  }
  const uint32_t i = code - firstChar;
  m->advance = i < 256 ? widths[i] : 0;
}

void PdfSimpleFont::fitToWidth(int32_t code, Fixed26 substituteAdvance, GlyphPathBuilder* builder) const {
  if (!hasWidthsArray || descriptor.embedded() || code < firstChar || code > lastChar || substituteAdvance <= 0) return;
  const int32_t i = code - firstChar;
  const Fixed26 width = i < 256 ? widths[i] : 0;
  if (width <= 0 || width >= substituteAdvance) return;
  builder->scaleX = fixedMul(builder->scaleX, fixedDiv(width, substituteAdvance));
}

int32_t PdfSimpleFont::nextUsedCode(int32_t code) {
  for (int32_t k = code < 0 ? 0 : code + 1; k <= 255; ++k) {
    if (codeGlyphs[k] != 0) return k;
  }
  return 0;
}

uint16_t PdfSimpleFont::faceGlyph(uint32_t v) const {
  if (face == nullptr || face->ftFace == nullptr) return 0;
  uint16_t g = static_cast<uint16_t>(FT_Get_Char_Index(face->ftFace, v));
  if (g != 0 && face->vertical) {
    const uint16_t alt = gsubSingleSubst(g, &face->gsub, kVertTag);
    if (alt != 0) g = alt;
  }
  return g;
}

uint16_t PdfSimpleFont::glyphByName(const char* name) const {
  if (name == nullptr || face == nullptr || face->ftFace == nullptr) return 0;
  return static_cast<uint16_t>(FT_Get_Name_Index(face->ftFace, name));
}

bool PdfSimpleFont::encodingConforms() const {
  if (dictFind(dict.dict, "ToUnicode") != nullptr) return true;
  PdfValue enc;
  resolveInto(document, enc.get(), dictFind(dict.dict, "Encoding"));
  const char* name = enc->kind == KIND_NAME ? enc->name : nullptr;
  PdfValue base;
  if (enc->kind == KIND_DICT) {
    resolveInto(document, base.get(), dictFind(enc->dict, "BaseEncoding"));
    if (base->kind == KIND_NAME) name = base->name;
  }
  if (name == nullptr) return false;
  static const char* const kNames[] = {"MacRomanEncoding", "MacExpertEncoding", "WinAnsiEncoding", "Identity-H",
                                       "Identity-V"};
  for (const char* n : kNames) {
    if (std::strcmp(name, n) == 0) return true;
  }
  return false;
}

}  // namespace vex
