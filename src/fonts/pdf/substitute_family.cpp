/*
 * Picks a standard font index from a font's name and descriptor values. The name is first looked
 * up in the standard-font table; failing that, symbol words rule a substitute out, and then words
 * and flags choose a family. Bold and italic are added last, as an offset to the family's first
 * index. Nothing is kept between calls.
 */
#include "fonts/pdf/substitute_family.h"

#include <cstring>

#include "fonts/pdf/face_select.h"
#include "fonts/pdf/font_descriptor.h"
#include "fonts/tables/std_metrics.h"

namespace vex {

namespace {

// Family words, matched in the lower-cased name.
const char* const kSymbolWords[] = {"symbol", "dingbat", "wingding", "webding", "marlett", "math"};
const char* const kFixedWords[] = {"courier", "mono", "consol", "typewriter", "fixed", "lucidaconsole"};
const char* const kSansWords[] = {"sans",  "arial",   "helvet",  "verdana", "tahoma",   "calibri", "segoe",
                                  "trebuchet", "futura", "frutiger", "univers", "myriad", "franklin", "gothic",
                                  "candara", "corbel",  "geneva"};
const char* const kSerifWords[] = {"times",      "roman",   "serif",     "georgia",  "garamond", "bodoni",
                                   "cambria",    "palatino", "bookman",  "antiqua",  "century",  "minion",
                                   "baskerville", "caslon", "constantia", "didot",   "schoolbook", "utopia",
                                   "charter",    "goudy",   "perpetua",  "rockwell", "cochin",   "bembo",
                                   "sabon",      "plantin", "janson",    "cmr",      "nimbusrom"};
const char* const kBoldWords[] = {"bold", "black", "heavy", "demi"};
const char* const kItalicWords[] = {"italic", "oblique", "slant", "kursiv"};

// Plain substring search, so the text must already be lower-cased like the words.
template <size_t N>
bool hasWord(const char* text, const char* const (&words)[N]) {
  for (const char* w : words) {
    if (std::strstr(text, w) != nullptr) return true;
  }
  return false;
}

}  // namespace

int32_t substituteStdIndex(const char* baseFont, int32_t descFlags, Fixed26 italicAngle) {
  if (baseFont == nullptr) return -1;
  const char* name = baseFont;
  // Skips a subset prefix: "ABCDEF+Arial" becomes "Arial". The length test keeps name[6] inside
  // the string and leaves at least one character after the plus sign.
  if (std::strlen(name) >= 8 && name[6] == '+') name += 7;
  const int32_t listed = stdFontAliasIndex(name);
  if (listed >= 0) return listed;
  // The words are looked for in a lower-cased copy without spaces, so that
  // "Times New Roman" and "TimesNewRoman" read alike; a longer name is cut.
  char lower[128];
  size_t n = 0;
  for (const char* p = name; *p != 0 && n + 1 < sizeof lower; ++p) {
    const char c = *p;
    if (c == ' ') continue;
    lower[n++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  lower[n] = 0;
  if (hasWord(lower, kSymbolWords)) return -1;
  int32_t family = -1;
  // The order settles names that match several lists: "mssansserif" holds both "sans" and "serif"
  // and becomes Helvetica because sans is tested first, while a fixed-pitch flag or word beats
  // both. With no match at all, only a purely symbolic font stays at -1.
  if ((descFlags & DESC_FIXED_PITCH) != 0 || hasWord(lower, kFixedWords)) family = kStdCourier;
  else if (hasWord(lower, kSansWords)) family = kStdHelvetica;
  else if (hasWord(lower, kSerifWords) || (descFlags & DESC_SERIF) != 0) family = kStdTimesRoman;
  else if ((descFlags & DESC_SYMBOLIC) == 0 || (descFlags & DESC_NONSYMBOLIC) != 0) family = kStdHelvetica;
  if (family < 0) return -1;
  // One sign is enough for each style. A "Georgia-BoldItalic" that the table does not list and
  // that has no fixed-pitch flag ends as kStdTimesRoman + 2.
  const bool bold = (descFlags & DESC_FORCE_BOLD) != 0 || hasWord(lower, kBoldWords);
  const bool italic = (descFlags & DESC_ITALIC) != 0 || italicAngle != 0 || hasWord(lower, kItalicWords);
  // Each family's four fonts follow in the order regular, bold, bold
  // italic, italic.
  const int32_t style = bold ? (italic ? 2 : 1) : (italic ? 3 : 0);
  return family + style;
}

}  // namespace vex
