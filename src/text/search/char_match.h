// The loose character equivalences of page search: case folding over Latin,
// Latin-1, Latin Extended and Cyrillic, accent and punctuation groups, and
// the Arabic letter forms (presentation forms and lam-alef ligatures match
// their base letters).
#pragma once

#include <cstdint>

namespace vex {

// Rules 1 to 8 of the loose comparison: equal, case pairs, paired ranges,
// then accentEquivalent.
bool charsMatchLoose(uint16_t k, uint16_t c);

// The accent and punctuation groups (a fixed pair list, then the group table;
// the first group holding either character decides).
bool accentEquivalent(uint16_t k, uint16_t c);

// Arabic forms: 0 no match, 1 the key character matches c, 2 the key
// character and the next one (k2, 0 at the key's end) match the ligature c.
// keyLast says k is the key's last character.
int32_t arabicFormsMatch(uint16_t k, uint16_t c, uint16_t k2, bool keyLast);

// A blank separates words: codes 9..13 and 32.
inline bool isBlankUnit(uint32_t c) { return c == 32 || (c >= 9 && c <= 13); }

}  // namespace vex
