/*
 * Decides whether two UTF-16 units count as equal in a search, by fixed tables and ranges and
 * without any state. charsMatchLoose accepts equal characters and case pairs and leaves the rest
 * to accentEquivalent, which compares letters with their accented forms. arabicFormsMatch stands
 * apart and matches letters with their presentation forms; its result can be 2, when one ligature
 * covers two characters of the key. The order of the tests is part of the result, because the
 * first table row or rule that applies often settles the answer.
 */
#include "text/search/char_match.h"

#include <iterator>

namespace vex {
namespace {

// Groups of characters matching one another; each row ends at its first 0.
// Where a character stands in two rows, the first row holding either
// character of a pair decides.
constexpr uint16_t kAccentRows[15][8] = {
    {0x002D, 0x005F, 0x2013, 0x2014, 0, 0, 0, 0},
    {0x0041, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6},
    {0x0044, 0x00D0, 0x00F0, 0, 0, 0, 0, 0},
    {0x0045, 0x00C8, 0x00C9, 0x00CB, 0, 0, 0, 0},
    {0x0049, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0, 0, 0},
    {0x004F, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x0152, 0},
    {0x0055, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0, 0},
    {0x0059, 0x00DD, 0x0178, 0, 0, 0, 0, 0},
    {0x0061, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6},
    {0x0065, 0x00E8, 0x00E9, 0x00EB, 0, 0, 0, 0},
    {0x0069, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0, 0, 0},
    {0x006F, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x0153, 0},
    {0x0075, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0, 0},
    {0x0073, 0x00DF, 0x0161, 0, 0, 0, 0, 0},
    {0x0079, 0x00FD, 0x00FF, 0, 0, 0, 0, 0},
};

// Pairs matching in either direction before the table is consulted.
constexpr uint16_t kAccentPairs[][2] = {
    {0x2026, '.'},    {'!', 0x00A1},    {'?', 0x00BF},    {'C', 0x00C7}, {'N', 0x00D1},
    {'S', 0x0160},    {'Z', 0x017D},    {'c', 0x00E7},    {'n', 0x00F1}, {'z', 0x017E},
};

// A full row, such as that of the letter A, has no closing 0, so the bound of 8 ends the scan
// there.
bool rowHolds(const uint16_t* row, uint16_t u) {
  for (int i = 0; i < 8 && row[i] != 0; ++i)
    if (row[i] == u) return true;
  return false;
}

// A letter and the unbroken range of its presentation forms, both ends included.
struct FormRow {
  uint16_t base, first, last;
};

// Sorted by base letter and by form range alike.
constexpr FormRow kArabicForms[] = {
    {0x0628, 0xFE8F, 0xFE92}, {0x0629, 0xFE93, 0xFE94}, {0x062A, 0xFE95, 0xFE98}, {0x062B, 0xFE99, 0xFE9C},
    {0x062C, 0xFE9D, 0xFEA0}, {0x062D, 0xFEA1, 0xFEA4}, {0x062E, 0xFEA5, 0xFEA8}, {0x062F, 0xFEA9, 0xFEAA},
    {0x0630, 0xFEAB, 0xFEAC}, {0x0631, 0xFEAD, 0xFEAE}, {0x0632, 0xFEAF, 0xFEB0}, {0x0633, 0xFEB1, 0xFEB4},
    {0x0634, 0xFEB5, 0xFEB8}, {0x0635, 0xFEB9, 0xFEBC}, {0x0636, 0xFEBD, 0xFEC0}, {0x0637, 0xFEC1, 0xFEC4},
    {0x0638, 0xFEC5, 0xFEC8}, {0x0639, 0xFEC9, 0xFECC}, {0x063A, 0xFECD, 0xFED0}, {0x0641, 0xFED1, 0xFED4},
    {0x0642, 0xFED5, 0xFED8}, {0x0643, 0xFED9, 0xFEDC}, {0x0645, 0xFEE1, 0xFEE4}, {0x0646, 0xFEE5, 0xFEE8},
    {0x0647, 0xFEE9, 0xFEEC}, {0x0648, 0xFEED, 0xFEEE}, {0x0649, 0xFEEF, 0xFEF0}, {0x064A, 0xFEF1, 0xFEF4},
};

// Rows added here must keep base and form range ascending together, since the same binary search
// runs over either.
constexpr FormRow kPersianForms[] = {
    {0x067E, 0xFB56, 0xFB59}, {0x0686, 0xFB7A, 0xFB7D}, {0x0698, 0xFB8A, 0xFB8B}, {0x06A9, 0xFB8E, 0xFB91},
    {0x06AF, 0xFB92, 0xFB95}, {0x06C0, 0xFBA4, 0xFBA5}, {0x06CC, 0xFBFC, 0xFBFF},
};

// The row whose base is k (byBase) or whose form range holds k; null if none.
const FormRow* findFormRow(const FormRow* rows, int n, uint16_t k, bool byBase) {
  // A key lying between two rows ends the loop with lo above hi and gives null. Searching the 28
  // Arabic rows for form 0xFE9E visits rows 13, 6 and 2 and finds it in row 4, letter 0x062C.
  int lo = 0, hi = n - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const FormRow& r = rows[mid];
    if (byBase ? k == r.base : (k >= r.first && k <= r.last)) return &r;
    if (k < (byBase ? r.base : r.first))
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return nullptr;
}

// Alef forms with the lam-alef ligature pair made with that alef.
struct AlefGroup {
  // The letter itself, then its two presentation forms.
  uint16_t members[3];
  uint16_t ligature;  // the isolated form; ligature + 1 is the final form
};
constexpr AlefGroup kAlefGroups[] = {
    {{0x0622, 0xFE81, 0xFE82}, 0xFEF5},
    {{0x0623, 0xFE83, 0xFE84}, 0xFEF7},
    {{0x0625, 0xFE87, 0xFE88}, 0xFEF9},
    {{0x0627, 0xFE8D, 0xFE8E}, 0xFEFB},
};

const AlefGroup* alefGroupOf(uint16_t u) {
  for (const AlefGroup& g : kAlefGroups)
    for (uint16_t m : g.members)
      if (m == u) return &g;
  return nullptr;
}

bool isLam(uint16_t u) { return u == 0x0644 || (u >= 0xFEDD && u <= 0xFEE0); }
bool isLamAlef(uint16_t u) { return u >= 0xFEF5 && u <= 0xFEFC; }

// -1: the rule does not decide (try the next one).
int32_t lamAlefMatch(uint16_t k, uint16_t c, uint16_t k2, bool keyLast) {
  // An alef matches the forms of its own group and the ligature containing it: 0x0627 matches
  // 0xFEFC, which is 0xFEFB + 1. Alefs of different groups, such as 0x0623 and 0x0627, get -1 here
  // and end as no match in arabicFormsMatch.
  if (const AlefGroup* g = alefGroupOf(k)) {
    if (alefGroupOf(c) == g || c == g->ligature || c == g->ligature + 1) return 1;
    return -1;
  }
  if (!isLam(k)) return -1;
  if (isLamAlef(c)) {
    // The ligature covers two characters, so lam followed by the right alef gives 2: k = 0x0644
    // and k2 = 0x0627 against 0xFEFB. k2 is looked at before keyLast; a lam ending the key matches
    // the ligature alone and gives 1.
    const AlefGroup* g2 = alefGroupOf(k2);
    if (g2 != nullptr && (c == g2->ligature || c == g2->ligature + 1)) return 2;
    if (keyLast) return 1;
    return -1;
  }
  if (isLam(c)) return 1;
  return -1;
}

// Groups (first 0 ends a row) whose members all match one another.
constexpr uint16_t kArabicGroups[][4] = {
    {0x0624, 0xFE85, 0xFE86, 0},      {0x0621, 0xFE80, 0, 0},           {0x064B, 0x08F0, 0xFE70, 0xFE71},
    {0x064C, 0x08F1, 0xFE72, 0},      {0x064D, 0x08F2, 0xFE74, 0},      {0x064E, 0xFE76, 0xFE77, 0},
    {0x064F, 0xFE78, 0xFE79, 0},      {0x0650, 0xFE7A, 0xFE7B, 0},      {0x0651, 0xFE7C, 0xFE7D, 0},
    {0x0652, 0xFE7E, 0xFE7F, 0},      {0x0C9D, 0xFC5E, 0, 0},           {0x0C9E, 0xFC5F, 0, 0},
    {0x0C9F, 0xFC60, 0xFCF2, 0},      {0x0CA0, 0xFC61, 0xFCF3, 0},      {0x0CA1, 0xFC62, 0xFCF4, 0},
    {0xFE75, 0xFEFD, 0xFEFE, 0},      {0xFEF5, 0xFEF6, 0, 0},           {0xFEF7, 0xFEF8, 0, 0},
    {0xFEF9, 0xFEFA, 0, 0},           {0xFEFB, 0xFEFC, 0, 0},
};

bool groupHolds(const uint16_t* row, uint16_t u) {
  for (int i = 0; i < 4 && row[i] != 0; ++i)
    if (row[i] == u) return true;
  return false;
}

// Yeh with hamza: all its forms match one another, listed apart because its
// four forms do not fit the rows above.
bool yehHamza(uint16_t u) { return u == 0x0626 || (u >= 0xFE89 && u <= 0xFE8C); }

}  // namespace

bool accentEquivalent(uint16_t k, uint16_t c) {
  // The pairs must come before the range test below, which would otherwise refuse 0x2026 against a
  // full stop.
  for (const auto& p : kAccentPairs)
    if ((k == p[0] && c == p[1]) || (k == p[1] && c == p[0])) return true;
  if (k > 0x2020 || c > 0x2020) return k == c;
  for (const auto& row : kAccentRows) {
    const bool hk = rowHolds(row, k), hc = rowHolds(row, c);
    // A row holding just one of the two refuses the match at once: 0x00C0 against 0x00C9 fails at
    // the row of the letter A.
    if (hk || hc) return hk && hc;
  }
  return k == c;
}

bool charsMatchLoose(uint16_t k, uint16_t c) {
  if (k == c) return true;
  // Upper and lower case lie 32 apart in ASCII, in the Latin-1 letters and in the main Cyrillic
  // range, so the tests by 32 go both ways.
  if (k >= 'A' && k <= 'Z' && c == k + 32) return true;
  if (((k >= 'a' && k <= 'z') || (k >= 0x0430 && k <= 0x044F)) && c == k - 32) return true;
  if (k >= 0x0410 && k <= 0x042F && c == k + 32) return true;
  static constexpr uint16_t kCyrillicPairs[][2] = {{0x0406, 0x0456}, {0x0462, 0x0463}, {0x0472, 0x0473},
                                                   {0x0474, 0x0475}};
  for (const auto& p : kCyrillicPairs)
    if ((k == p[0] && c == p[1]) || (k == p[1] && c == p[0])) return true;
  if (k >= 0x00E0 && k <= 0x00FF && c == k - 32) return true;
  if (k >= 0x00C0 && k <= 0x00DF && c == k + 32) return true;
  // In these ranges an even code is paired with the odd one after it, as 0x0100 with 0x0101.
  if ((k >= 0x0100 && k <= 0x0137) || (k >= 0x014A && k <= 0x017E) || (k >= 0x0200 && k <= 0x02AF)) {
    if ((k % 2 == 0 && c == k + 1) || (k % 2 == 1 && c == k - 1)) return true;
  }
  // Here the odd code comes first, as 0x0141 with 0x0142, which is why this range is kept out of
  // the test above.
  if (k >= 0x0139 && k <= 0x0148) {
    if ((k % 2 == 1 && c == k + 1) || (k % 2 == 0 && c == k - 1)) return true;
  }
  // Case is not folded before this step, so 'a' against 0x00C0, differing in both case and accent,
  // does not match.
  return accentEquivalent(k, c);
}

// Returns 0 for no match, else how many key characters were matched. Plain equality is not tested:
// two equal characters outside the Arabic tables give 0, so a caller has to compare for equality
// itself.
int32_t arabicFormsMatch(uint16_t k, uint16_t c, uint16_t k2, bool keyLast) {
  const int32_t lamAlef = lamAlefMatch(k, c, k2, keyLast);
  // Only -1 goes on to the tables. Lam has no row in them, so a lam left undecided ends as 0.
  if (lamAlef >= 0) return lamAlef;
  if (yehHamza(k)) return yehHamza(c) ? 1 : 0;
  for (const auto& row : kArabicGroups)
    if (groupHolds(row, k)) return groupHolds(row, c) ? 1 : 0;
  const FormRow* row = nullptr;
  // The range of k tells whether it is a plain letter, searched by base, or a presentation form,
  // searched by range; outside these ranges row stays null.
  if (k >= 0x0622 && k <= 0x064A)
    row = findFormRow(kArabicForms, static_cast<int>(std::size(kArabicForms)), k, true);
  else if (k >= 0xFE81 && k <= 0xFEF4)
    row = findFormRow(kArabicForms, static_cast<int>(std::size(kArabicForms)), k, false);
  else if (k >= 0x067A && k <= 0x06CC)
    row = findFormRow(kPersianForms, static_cast<int>(std::size(kPersianForms)), k, true);
  else if (k >= 0xFB56 && k <= 0xFBFF)
    row = findFormRow(kPersianForms, static_cast<int>(std::size(kPersianForms)), k, false);
  if (row == nullptr) return 0;
  // Any form of the letter matches any other and the letter itself: k = 0xFE91 finds the row of
  // 0x0628, so 0x0628 and 0xFE8F to 0xFE92 all give 1.
  return (c == row->base || (c >= row->first && c <= row->last)) ? 1 : 0;
}

}  // namespace vex
