/*
 * Finds a key in a page of UTF-16 units by trying start positions from left to right and appending
 * each accepted index range to the caller's result. The plain scan moves on by one position after
 * a match, the blank-aware scan resumes where the match ended. Both test word boundaries after the
 * character walk, which supplies the end index, and both stop once the result cannot grow.
 * alignWord works on its own, with a different notion of a word.
 */
#include "text/search/text_search.h"

#include "text/search/char_match.h"

namespace vex {
namespace {

// One unit outside the range turns the whole-word test off for the entire search, so such a key
// also matches inside longer words.
bool keyAllowsWholeWord(const uint16_t* key, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (key[i] < 32 || key[i] > 592) return false;
  return true;
}

// Records a match; false (the search stops) when memory ran out.
bool record(SearchResult& out, int32_t first, int32_t end) {
  if (out.matches.append(SearchMatch{first, end})) return true;
  out.truncated = true;
  return false;
}

// The loose walk from page index i: the index after the last matched record,
// or -1. Never consumes more page records than key units, so i + n <= count
// keeps it inside the page.
int32_t matchKeyLoose(const uint16_t* page, int32_t i, const uint16_t* key, int32_t n) {
  int32_t j = 0;
  while (j < n) {
    const uint16_t k = key[j], c = page[i];
    if (charsMatchLoose(k, c)) {
      ++j;
    } else {
      const uint16_t k2 = j + 1 < n ? key[j + 1] : 0;
      const int32_t step = arabicFormsMatch(k, c, k2, j + 1 == n);
      if (step == 0) return -1;
      // A ligature uses up two key units for one page record, so a key of 3 units may end at i +
      // 2.
      j += step;
    }
    ++i;
  }
  return i;
}

bool matchesExact(const uint16_t* page, int32_t i, const uint16_t* key, int32_t n) {
  for (int32_t j = 0; j < n; ++j)
    if (page[i + j] != key[j]) return false;
  return true;
}

// The blank-aware walk from s over at most count - s records: the index
// after the last matched record, or -1.
int32_t matchKeyBlanks(const uint16_t* page, int32_t s, int32_t count, const uint16_t* key, int32_t n,
                       bool matchCase, bool skipBlanks) {
  int32_t i = s, j = 0;
  while (j < n) {
    if (i >= count) return -1;
    const uint16_t k = key[j], c = page[i];
    bool same = k == c;
    if (!same && !matchCase)
      same = charsMatchLoose(k, c) || arabicFormsMatch(k, c, j + 1 < n ? key[j + 1] : 0, j + 1 == n) > 0;
    if (same) {
      ++i, ++j;
    } else if (isBlankUnit(k) && isBlankUnit(c)) {
      ++i, ++j;
      while (i < count && page[i] >= 9 && page[i] <= 13) ++i;
    } else if (skipBlanks && isBlankUnit(c)) {
      ++i;
    } else {
      return -1;
    }
  }
  return i;
}

}  // namespace

void searchPlain(const uint16_t* page, int32_t count, const uint16_t* key, int32_t n, bool matchCase,
                 bool wholeWord, SearchResult& out) {
  // An empty key gets through here and matches at every index from 0 to count: 4 empty matches on
  // a page of 3 records when whole words are off.
  if (n < 0 || count < n || (n > 0 && key == nullptr) || (count > 0 && page == nullptr)) return;
  const bool words = wholeWord && keyAllowsWholeWord(key, n);
  for (int32_t i = 0; i <= count - n; ++i) {
    int32_t end;
    if (matchCase) {
      if (!matchesExact(page, i, key, n)) continue;
      end = i + n;
      if (words && end < count && !isBlankUnit(page[end])) continue;
    } else {
      end = matchKeyLoose(page, i, key, n);
      if (end < 0) continue;
      // The loose end can fall short of i + n, so the boundary is read at end itself. Punctuation
      // is no boundary: "cat" is not a whole word in "cat,".
      if (words && end < count && !isBlankUnit(page[end])) continue;
    }
    if (words && i > 0 && !isBlankUnit(page[i - 1])) continue;
    if (!record(out, i, end)) return;
  }
}

void searchBlanks(const uint16_t* page, int32_t count, const uint16_t* key, int32_t n, bool matchCase,
                  bool wholeWord, bool skipBlanks, SearchResult& out) {
  // An empty key would match without consuming a record and never advance.
  if (n <= 0 || key == nullptr || count < n || page == nullptr) return;
  const bool words = wholeWord && keyAllowsWholeWord(key, n);
  int32_t s = 0;
  // Each key unit takes at least one page record in this walk, so fewer than n remaining records
  // cannot hold a match.
  while (count - s >= n) {
    const int32_t end = matchKeyBlanks(page, s, count, key, n, matchCase, skipBlanks);
    if (end < 0) {
      ++s;
      continue;
    }
    if (!words) {
      if (!record(out, s + (isBlankUnit(page[s]) ? 1 : 0), end)) return;
      s = end;
      continue;
    }
    while (s < end && isBlankUnit(page[s])) ++s;
    const bool startsWord = s == 0 || isBlankUnit(page[s - 1]);
    const bool endsWord = end == count || isBlankUnit(page[end]);
    if (startsWord && endsWord) {
      if (!record(out, s, end)) return;
      s = end;
    } else {
      // A rejected match gives up one record only, so a match starting inside its span is still
      // tried.
      ++s;
    }
  }
}

namespace {
bool isWordUnit(uint16_t c) {
  if (c >= 192 && c <= 591) return true;
  // Clearing bit 0x20 folds 'q' (0x71) onto 'Q' (0x51). Digits are tested unfolded, because '0'
  // would become 0x10.
  const uint16_t upper = c & ~uint16_t{0x20};
  if (c < 128 && upper >= 'A' && upper <= 'Z') return true;
  return c >= '0' && c <= '9';
}
}  // namespace

int32_t alignWord(const uint16_t* page, int32_t count, int32_t index, int32_t direction) {
  if (page == nullptr || index <= 0 || index >= count || !isWordUnit(page[index])) return index;
  // The end is the last word character itself, not one past it: in "ab cd", index 3 moves to 4.
  if (direction >= 0) {
    while (index + 1 < count && isWordUnit(page[index + 1])) ++index;
  } else {
    while (index > 0 && isWordUnit(page[index - 1])) --index;
  }
  return index;
}

}  // namespace vex
