// Searching a page's characters for a key: the plain search (every start
// position, matches may overlap) and the blank-aware one (matches never
// overlap, blanks may be skipped), each exact or loose, optionally whole
// words only. The page is given as one UTF-16 unit per character record.
#pragma once

#include <cstdint>

#include "base/grow_array.h"

namespace vex {

struct SearchMatch {
  int32_t first;  // index of the first matched record
  int32_t end;    // index after the last matched record
};

// The matches of one search, in ascending order of their first index.
struct SearchResult {
  GrowArray<SearchMatch> matches;
  // Set when memory ran out: the matches found until then are kept and the
  // search stopped there.
  bool truncated = false;
};

// Every start position 0..count-n is tried. Whole words only when wholeWord
// is set and every key unit lies in 32..592; boundaries are blanks and the
// ends of the text.
void searchPlain(const uint16_t* page, int32_t count, const uint16_t* key, int32_t n, bool matchCase,
                 bool wholeWord, SearchResult& out);

// The blank-aware scan: two blanks match each other (line-end records after
// the page's blank are passed over), and with skipBlanks the page's blanks
// may be passed over between key units. An empty key matches nothing.
void searchBlanks(const uint16_t* page, int32_t count, const uint16_t* key, int32_t n, bool matchCase,
                  bool wholeWord, bool skipBlanks, SearchResult& out);

// Moves index to the start (direction < 0) or end (direction >= 0) of the
// word holding it. Word characters: U+00C0..U+024F, ASCII letters, digits.
// Indices <= 0 or >= count, and non-word characters, come back unchanged.
int32_t alignWord(const uint16_t* page, int32_t count, int32_t index, int32_t direction);

}  // namespace vex
