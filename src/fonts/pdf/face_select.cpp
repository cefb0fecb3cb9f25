/*
 * Finds the font program that draws a PDF font, and maps font names to the 14 standard fonts.
 * selectFace tries its sources in a fixed order: a face already chosen, the embedded program, a
 * face registered under the font's name or its stripped form, the standard-font outlines, a
 * registered URW face, the host's substitute and finally the default face. Later steps depend on
 * what earlier ones leave behind: the stripped endings give the style, and the ordering set for a
 * Chinese name steers the substitute and the default. The result is kept in the font's face,
 * ordering and flags, which later calls read back.
 */
#include "fonts/pdf/face_select.h"

#include <cstring>

#include "base/mem_block.h"
#include "document/file/pdf_document.h"
#include "document/services/font_services.h"
#include "document/services/resource_registry.h"
#include "fonts/face/font_face.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/pdf/substitute_family.h"
#include "fonts/pdf_font.h"
#include "fonts/tables/std_metrics.h"

namespace vex {

namespace {

// Indexes run 0-3 for Courier, 4-7 for Helvetica, 8 for Symbol, 9-12 for Times and 13 for
// ZapfDingbats. Within a family the order is regular, bold, bold italic, italic, so
// "Arial,BoldItalic" is 4 + 2 = 6. Symbol has one face, so its styled names give 8 too.
struct StdFontAlias {
  const char* name;
  int32_t index;
};

// Sorted by strcmp.
const StdFontAlias kStdFontAliases[] = {
    {"Arial", 4}, {"Arial,Bold", 5}, {"Arial,BoldItalic", 6}, {"Arial,Italic", 7}, {"Arial-Bold", 5},
    {"Arial-BoldItalic", 6}, {"Arial-BoldItalicMT", 6}, {"Arial-BoldMT", 5}, {"Arial-Italic", 7},
    {"Arial-ItalicMT", 7}, {"ArialMT", 4}, {"ArialNarrow", 4}, {"ArialNarrow-Bold", 5},
    {"ArialNarrow-BoldItalic", 6}, {"ArialNarrow-Italic", 7}, {"Bodoni", 9}, {"Bodoni MT", 9},
    {"Bodoni,Bold", 10}, {"Bodoni,BoldItalic", 11}, {"Bodoni,Italic", 12}, {"Bodoni-Bold", 10},
    {"Bodoni-BoldItalic", 11}, {"Bodoni-Italic", 12}, {"BodoniMT", 9}, {"Calibri", 4}, {"Calibri,Bold", 5},
    {"Calibri,BoldItalic", 6}, {"Calibri,Italic", 7}, {"Calibri-Bold", 5}, {"Calibri-BoldItalic", 6},
    {"Calibri-BoldOblique", 6}, {"Calibri-Italic", 7}, {"Calibri-Oblique", 7}, {"Courier", 0},
    {"Courier New", 0}, {"Courier New,Bold", 1}, {"Courier New,BoldItalic", 2}, {"Courier New,Italic", 3},
    {"Courier New-Bold", 1}, {"Courier New-BoldItalic", 2}, {"Courier New-Italic", 3}, {"Courier,Bold", 1},
    {"Courier,BoldItalic", 2}, {"Courier,Italic", 3}, {"Courier-Bold", 1}, {"Courier-BoldOblique", 2},
    {"Courier-Oblique", 3}, {"CourierNew,Bold", 1}, {"CourierNew,BoldItalic", 2}, {"CourierNew,Italic", 3},
    {"CourierNew-Bold", 1}, {"CourierNew-BoldItalic", 2}, {"CourierNew-Italic", 3},
    {"CourierNewPS-BoldItalicMT", 2}, {"CourierNewPS-BoldMT", 1}, {"CourierNewPS-ItalicMT", 3},
    {"CourierNewPSMT", 0}, {"Frutiger", 0}, {"Frutiger,Bold", 1}, {"Frutiger,BoldItalic", 2},
    {"Frutiger,Italic", 3}, {"Frutiger-Bold", 1}, {"Frutiger-BoldOblique", 2}, {"Frutiger-Italic", 3},
    {"Garamond", 9}, {"Garamond,Bold", 10}, {"Garamond,BoldItalic", 11}, {"Garamond,Italic", 12},
    {"Garamond-Bold", 10}, {"Garamond-BoldItalic", 11}, {"Garamond-Italic", 12}, {"Helvetica", 4},
    {"Helvetica,Bold", 5}, {"Helvetica,BoldItalic", 6}, {"Helvetica,Italic", 7}, {"Helvetica-Bold", 5},
    {"Helvetica-BoldItalic", 6}, {"Helvetica-BoldOblique", 6}, {"Helvetica-Italic", 7},
    {"Helvetica-Oblique", 7}, {"Symbol", 8}, {"Symbol,Bold", 8}, {"Symbol,BoldItalic", 8},
    {"Symbol,Italic", 8}, {"Tahoma", 4}, {"Tahoma,Bold", 5}, {"Tahoma,BoldItalic", 6}, {"Tahoma,Italic", 7},
    {"Tahoma-Bold", 5}, {"Tahoma-BoldItalic", 6}, {"Tahoma-BoldItalicMT", 6}, {"Tahoma-BoldMT", 5},
    {"Tahoma-Italic", 7}, {"Tahoma-ItalicMT", 7}, {"TahomaMT", 4}, {"Times", 9}, {"Times New Roman", 9},
    {"Times New Roman,Bold", 10}, {"Times New Roman,BoldItalic", 11}, {"Times New Roman,Italic", 12},
    {"Times New Roman-Bold", 10}, {"Times New Roman-BoldItalic", 11}, {"Times New Roman-Italic", 12},
    {"Times-Bold", 10}, {"Times-BoldItalic", 11}, {"Times-Italic", 12}, {"Times-Roman", 9},
    {"TimesNewRoman", 9}, {"TimesNewRoman,Bold", 10}, {"TimesNewRoman,BoldItalic", 11},
    {"TimesNewRoman,Italic", 12}, {"TimesNewRoman-Bold", 10}, {"TimesNewRoman-BoldItalic", 11},
    {"TimesNewRoman-Italic", 12}, {"TimesNewRomanPS", 9}, {"TimesNewRomanPS-Bold", 10},
    {"TimesNewRomanPS-BoldItalic", 11}, {"TimesNewRomanPS-BoldItalicMT", 11}, {"TimesNewRomanPS-BoldMT", 10},
    {"TimesNewRomanPS-Italic", 12}, {"TimesNewRomanPS-ItalicMT", 12}, {"TimesNewRomanPSMT", 9},
    {"TimesNewRomanPSMT,Bold", 10}, {"TimesNewRomanPSMT,BoldItalic", 11}, {"TimesNewRomanPSMT,Italic", 12},
    {"ZapfDingbats", 13},
};

// Maps a name to the one to ask the document for. These tables are scanned from the start, so
// unlike kStdFontAliases they need no order.
struct NameAlias {
  const char* name;
  const char* target;
};

// Chinese family names in GBK bytes.
const NameAlias kChineseAliases[] = {
    {"\xCB\xCE\xCC\xE5", "SimSun"},
    {"\xD0\xC2\xCB\xCE\xCC\xE5", "NSimSun"},
    {"\xBA\xDA\xCC\xE5", "SimHei"},
    {"\xBF\xAC\xCC\xE5", "KaiTi"},
    {"\xBF\xAC\xCC\xE5_GB2312", "KaiTi"},
    {"\xB7\xC2\xCB\xCE", "FangSong"},
    {"\xB7\xC2\xCB\xCE_GB2312", "FangSong"},
    {"\xC1\xA5\xCA\xE9", "LiSu"},
};

// selectFace looks here only after stripping endings, so styled names need no entries:
// "TimesNewRomanPS-BoldMT" loses "MT", "Bold" with its hyphen, then "PS", and arrives as
// "TimesNewRoman".
const NameAlias kLatinAliases[] = {
    {"CourierNew", "Courier New"},
    {"Times-Roman", "Times"},
    {"TimesNewRoman", "Times"},
};

template <size_t N>
const char* aliasTarget(const NameAlias (&table)[N], const char* name) {
  for (const NameAlias& a : table) {
    if (std::strcmp(a.name, name) == 0) return a.target;
  }
  return nullptr;
}

void setOrdering(PdfFont* font, const char* ordering) {
  // strncpy adds no terminator when the text fills the field, so the last byte is set separately.
  std::strncpy(font->ordering, ordering, sizeof font->ordering - 1);
  font->ordering[sizeof font->ordering - 1] = 0;
}

bool isSeparator(char c) { return c == ' ' || c == ',' || c == '-'; }

// Strips one ending (and the separators before it) when at least `before`
// characters precede it.
bool stripEnding(const char* name, size_t* n, const char* ending, size_t before) {
  const size_t e = std::strlen(ending);
  // The length test also keeps *n - e from wrapping below zero. With before = 1 a font named just
  // "Bold" keeps its name (4 < 5), but ",Bold" passes and then loses its comma, leaving length 0.
  if (*n < e + before || std::memcmp(name + *n - e, ending, e) != 0) return false;
  *n -= e;
  while (*n > 0 && isSeparator(name[*n - 1])) --*n;
  return true;
}

// Clears both bits before setting either, so no style survives from an earlier selection.
void setStyleFlags(PdfFont* font, int32_t bold, int32_t italic) {
  font->flags &= ~(FONT_FLAG_BOLD | FONT_FLAG_ITALIC);
  if (bold) font->flags |= FONT_FLAG_BOLD;
  if (italic) font->flags |= FONT_FLAG_ITALIC;
}

// The registered name of the face a standard font's outlines are made from.
const char* stdFontFaceName(const StdFontMetrics* metrics) {
  for (int32_t i = 0; i < kStdFontFileCount; ++i) {
    // Compares addresses, not contents: metrics must be the very object stdFontMetrics hands out,
    // otherwise the result is null.
    if (stdFontMetrics(i) == metrics) return stdFontFiles()[i].urwName;
  }
  return nullptr;
}

bool isCjkOrdering(const char* ordering) {
  for (const char* o : {"GB1", "CNS1", "Japan1", "Korea1"}) {
    if (std::strcmp(ordering, o) == 0) return true;
  }
  return false;
}

}  // namespace

// Binary search by strcmp, so a new alias must be inserted in byte order (space, comma, hyphen,
// then letters) or it and its neighbours may not be found. The match is exact and case-sensitive;
// null and unknown names give -1.
int32_t stdFontAliasIndex(const char* name) {
  if (name == nullptr) return -1;
  int32_t lo = 0, hi = static_cast<int32_t>(sizeof kStdFontAliases / sizeof kStdFontAliases[0]) - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int c = std::strcmp(name, kStdFontAliases[mid].name);
    if (c == 0) return kStdFontAliases[mid].index;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return -1;
}

int32_t isTrickyFontFamily(const char* name) {
  if (name == nullptr) return 0;
  static const char* const kFamilies[] = {"DFKaiSho-SB",   "DFKaiShu",           "DFKai-SB", "HuaTianKaiTi?",
                                          "HuaTianSongTi?", "Ming(for ISO10646)", "MingLiU",  "PMingLiU",
                                          "MingLi43"};
  for (const char* f : kFamilies) {
    // A substring match, so a subset prefix or a style ending does not hide the family:
    // "ABCDEF+MingLiU" gives 1. The question marks in the list are literal characters, not
    // wildcards.
    if (std::strstr(name, f) != nullptr) return 1;
  }
  return 0;
}

FontFace* openSubstituteFont(PdfDocument* doc, const char* ordering, const char* name, int32_t style,
                             int32_t* outStyle) {
  *outStyle = 0;
  if (doc == nullptr || doc->fontProvider == nullptr || name == nullptr || doc->resources == nullptr) return nullptr;
  MemBlock<char> path;
  if (!doc->fontProvider->getExtFont(ordering, name, style, &path, outStyle) || !path || path[0] == 0) return nullptr;
  // The provider's style word holds two things: bits 0 and 1 are bold and italic, read by
  // selectFace, and the bits from 8 up go to openFontFile. A value of 0x103 passes 1 here and
  // means bold italic.
  FontFace* face = doc->resources->openFontFile(path.get(), *outStyle >> 8);
  // A face object without a FreeType face cannot draw, so it is given back and reported as null,
  // which lets selectFace go on to the default font.
  if (face != nullptr && face->ftFace == nullptr) {
    doc->resources->freeFontFace(face);
    return nullptr;
  }
  return face;
}

FontFace* selectFace(PdfFont* font, int32_t* outBold, int32_t* outItalic) {
  *outBold = *outItalic = 0;
  // An earlier choice stands; its style is read back from the flags that setStyleFlags stored with
  // it.
  if (font->face != nullptr) {
    *outBold = (font->flags & FONT_FLAG_BOLD) != 0;
    *outItalic = (font->flags & FONT_FLAG_ITALIC) != 0;
    return font->face;
  }
  FontDescriptor& d = font->descriptor;
  if (d.embeddedFace != nullptr) {
    font->face = d.embeddedFace;
    const char* base = font->baseFontName();
    // Skips seven characters, the length of a subset prefix such as "ABCDEF+". The length test
    // comes first so that base + 7 stays inside the string.
    const bool anastasia = base != nullptr && std::strlen(base) >= 8 && std::strcmp(base + 7, "Anastasia") == 0;
    if (anastasia && font->face->hasUnicodeCharmap) font->flags |= FONT_FLAG_BOLD_EQUALS;
    else font->flags &= ~FONT_FLAG_BOLD_EQUALS;
    setStyleFlags(font, 0, 0);
    return font->face;
  }
  PdfDocument* doc = font->document;
  const char* base = font->baseFontName();
  int32_t bold = 0, italic = 0;
  FontFace* found = nullptr;
  if (base != nullptr && doc != nullptr) found = doc->acquireFace(base);
  if (found != nullptr) {
    // Only membership in the table matters here, since the face was already found under the full
    // name.
    if (aliasTarget(kChineseAliases, base) != nullptr) setOrdering(font, "GB1");
  } else if (base != nullptr) {
    size_t n = std::strlen(base);
    // Endings may come in any order and number, and each round removes one: "Arial-BoldItalic"
    // loses "Italic", then "Bold" and the hyphen. Each removal shortens n, so the loop ends.
    for (;;) {
      if (stripEnding(base, &n, "Bold", 1)) bold = 1;
      else if (stripEnding(base, &n, "Italic", 1)) italic = 1;
      else if (n >= 3 && (stripEnding(base, &n, "MT", 1) || stripEnding(base, &n, "PS", 1))) {
      } else break;
    }
    const char* start = base;
    // Tested after the endings are gone, with n >= 8 so that at least one character remains.
    // "ABCDEF+Arial-Bold" is 17 long, 12 after "-Bold" goes, and 5 after the prefix: "Arial".
    if (n >= 8 && base[6] == '+') {
      start += 7;
      n -= 7;
    }
    // The stripped name is a string of its own length: no fixed buffer to
    // overflow.
    MemBlock<char> stripped;
    if (n > 0 && doc != nullptr && stripped.allocate(n + 1)) {
      std::memcpy(stripped.get(), start, n);
      stripped[n] = 0;
      found = doc->acquireFace(stripped.get());
      if (found == nullptr) {
        if (const char* t = aliasTarget(kChineseAliases, stripped.get())) {
          setOrdering(font, "GB1");
          found = doc->acquireFace(t);
        } else if (const char* l = aliasTarget(kLatinAliases, stripped.get())) {
          found = doc->acquireFace(l);
        }
      }
    }
  }
  if (found == nullptr && font->stdMetrics != nullptr) {
    // Null is a normal result here: the loaded outlines serve the font. Its face stays null, so
    // the next call searches again.
    if (font->stdMetrics->outline.loaded()) {
      setStyleFlags(font, 0, 0);
      return nullptr;
    }
    // Without the outline files the standard font is drawn by the registered
    // face the files are made from, when the host registered it.
    const char* urw = stdFontFaceName(font->stdMetrics);
    if (urw != nullptr && doc != nullptr) found = doc->acquireFace(urw);
    // The index behind the URW name already carries the style, as 5 is the bold of 4, so the style
    // read from the name's endings is dropped.
    if (found != nullptr) bold = italic = 0;
  }
  // A font that names no standard font (a composite one, whose standard
  // font is not looked up, among them) takes the registered URW face of its
  // family and style where the host has it: Latin orderings only, the
  // collections have default faces of their own.
  if (found == nullptr && font->stdMetrics == nullptr && doc != nullptr && !isCjkOrdering(font->ordering)) {
    const int32_t index = substituteStdIndex(base, d.flags, d.italicAngle);
    // A negative index means no standard family fits; the range test guards the table access.
    if (index >= 0 && index < kStdFontFileCount) found = doc->acquireFace(stdFontFiles()[index].urwName);
    if (found != nullptr) bold = italic = 0;
  }
  if (found == nullptr) {
    const int32_t fixedPitch = (d.flags & DESC_FIXED_PITCH) != 0;
    // The style asked for uses other bits than the style returned: here 1 is fixed pitch and 2 is
    // vertical writing, so a fixed-pitch vertical font asks for 3.
    const int32_t style = fixedPitch | ((font->flags & FONT_FLAG_VERTICAL) != 0 ? 2 : 0);
    int32_t outStyle = 0;
    FontFace* sub = openSubstituteFont(doc, font->ordering, base, style, &outStyle);
    if (sub != nullptr) {
      // Kept in the descriptor as well, so a later call with the font's face unset would take the
      // embedded branch and report no bold or italic.
      d.embeddedFace = sub;
      found = sub;
      bold = outStyle & 1;
      italic = (outStyle >> 1) & 1;
    } else {
      // The default font leaves bold and italic as the name's endings gave them. Without a
      // document or its resources the result is null.
      found = doc != nullptr && doc->resources != nullptr ? doc->resources->defaultFont(font->ordering, fixedPitch)
                                                           : nullptr;
      if (base != nullptr && std::strncmp(base, "EU-", 3) == 0) font->flags |= FONT_FLAG_EU_DEFAULT;
      else font->flags &= ~FONT_FLAG_EU_DEFAULT;
    }
  }
  font->face = found;
  setStyleFlags(font, bold, italic);
  *outBold = bold;
  *outItalic = italic;
  return found;
}

}  // namespace vex
