// Page search and its matching rules on texts given as UTF-16 units: the
// plain search (overlapping matches), the blank-aware one, whole words,
// case, accent and Arabic equivalences, and word alignment.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "text/search/char_match.h"
#include "text/search/text_search.h"

namespace vex {
namespace {

std::u16string u(const char16_t* s) { return s; }

using Matches = std::vector<std::pair<int32_t, int32_t>>;

// Keeps the matches in the order the search reported them, so the expected lists check order as
// well as content.
Matches toPairs(const SearchResult& r) {
  Matches m;
  for (const SearchMatch& x : r.matches) m.emplace_back(x.first, x.end);
  return m;
}

// Lengths are counted in UTF-16 units, not characters, and so are the indices that come back.
Matches plain(const std::u16string& page, const std::u16string& key, bool matchCase, bool word) {
  SearchResult r;
  searchPlain(reinterpret_cast<const uint16_t*>(page.data()), static_cast<int32_t>(page.size()),
              reinterpret_cast<const uint16_t*>(key.data()), static_cast<int32_t>(key.size()), matchCase, word, r);
  return toPairs(r);
}

// Same shape as the plain helper with one more switch, skip, which lets a match run across blanks
// of the page.
Matches blanks(const std::u16string& page, const std::u16string& key, bool matchCase, bool word, bool skip) {
  SearchResult r;
  searchBlanks(reinterpret_cast<const uint16_t*>(page.data()), static_cast<int32_t>(page.size()),
               reinterpret_cast<const uint16_t*>(key.data()), static_cast<int32_t>(key.size()), matchCase, word,
               skip, r);
  return toPairs(r);
}

// Expected matches are half open: {4, 7} covers units 4, 5 and 6.
struct Case {
  const char* what;
  const char16_t* page;
  const char16_t* key;
  bool matchCase, word;
  Matches plainExpected;
};

// The end of a match counts units of the page, not of the key: the two-unit key lam, alef is found
// in a single ligature as {0, 1}. The same letters can match or not depending on matchCase, since
// the equivalence groups apply only when it is off.
TEST(TextSearch, PlainSearchCases) {
  const Case cases[] = {
      {"aa in aaa overlaps", u"aaa", u"aa", true, false, {{0, 2}, {1, 3}}},
      {"capital E acute against small", u"\u00e9cole", u"\u00c9COLE", false, false, {{0, 5}}},
      {"e matches e acute by its group", u"r\u00e9sum\u00e9", u"resume", false, false, {{0, 6}}},
      {"e circumflex is in no group", u"t\u00eate", u"tete", false, false, {}},
      {"match case is exact", u"Cat cat", u"cat", true, false, {{4, 7}}},
      {"comma is no word boundary", u"cat,", u"cat", false, true, {}},
      {"blank and line end bound a word", u"a cat\r\n", u"cat", false, true, {{2, 5}}},
      {"whole word, match case", u"cat cats cat", u"cat", true, true, {{0, 3}, {9, 12}}},
      {"key longer than the page", u"ab", u"abc", false, false, {}},
      {"ellipsis matches a full stop", u"wait\u2026", u"wait.", false, false, {{0, 5}}},
      {"dash group", u"a\u2013b", u"a-b", false, false, {{0, 3}}},
      {"Cyrillic case", u"\u0434\u043e\u043c", u"\u0414\u041e\u041c", false, false, {{0, 3}}},
      {"Latin Extended pair", u"\u0101", u"\u0100", false, false, {{0, 1}}},
      {"Arabic base letter finds its forms", u"\ufe91\ufe8e", u"\u0628\u0627", false, false, {{0, 2}}},
      // The two-unit key needs two page records to start at.
      {"lam and alef find their ligature", u"\ufefb ", u"\u0644\u0627", false, false, {{0, 1}}},
      {"a key ending in lam finds the ligature", u"\ufefb", u"\u0644", false, false, {{0, 1}}},
      {"Persian forms", u"\ufb58", u"\u067e", false, false, {{0, 1}}},
      {"Arabic with match case is exact", u"\ufe91", u"\u0628", true, false, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plain(c.page, c.key, c.matchCase, c.word), c.plainExpected) << c.what;
}

TEST(TextSearch, EmptyKeyInThePlainSearch) {
  // One empty match at each index 0..count; whole words only where blanks or
  // the text's ends border it.
  EXPECT_EQ(plain(u"ab", u"", false, false), (Matches{{0, 0}, {1, 1}, {2, 2}}));
  // Of the indices 0 to 3 only the outer two qualify: 1 has the letter on its right and 2 has it
  // on its left, while 0 and 3 lie between an end of the text and a blank.
  EXPECT_EQ(plain(u" a ", u"", true, true), (Matches{{0, 0}, {3, 3}}));
}

// These cases mark where this search parts from the plain one. After a match it goes on behind it,
// so "aa" is found once in "aaa" and not twice, and an empty key gives nothing instead of a match
// at each index.
TEST(TextSearch, BlankAwareSearchCases) {
  struct BlankCase {
    const char* what;
    const char16_t* page;
    const char16_t* key;
    bool matchCase, word, skip;
    Matches expected;
  };
  // The reported range can differ in length from the key. Skipping makes "ab" cover all three
  // units of "a b", and the blank in "a b" takes in both 13 and 10, giving {0, 4}. A leading blank
  // of the key is left out of the range: " cat" in "a cat" starts at 2, not at 1.
  const BlankCase cases[] = {
      {"aa in aaa does not overlap", u"aaa", u"aa", false, false, false, {{0, 2}}},
      {"skip blanks passes the page's blank", u"a b", u"ab", false, false, true, {{0, 3}}},
      {"without skipping the blank stops it", u"a b", u"ab", false, false, false, {}},
      {"leading blank of a whole word is skipped", u"a cat", u" cat", false, true, false, {{2, 5}}},
      {"a blank matches a line end and the pair is passed over", u"a\r\nb", u"a b", true, false, false, {{0, 4}}},
      {"plain mode reports past a leading blank", u"x  y", u" y", false, false, false, {{3, 4}}},
      {"whole word refuses a part", u"cats cat", u"cat", false, true, false, {{5, 8}}},
      {"loose case", u"ABC", u"abc", false, false, false, {{0, 3}}},
      {"empty key ends with no match", u"abc", u"", false, false, false, {}},
  };
  for (const BlankCase& c : cases)
    EXPECT_EQ(blanks(c.page, c.key, c.matchCase, c.word, c.skip), c.expected) << c.what;
}

// Several pairs are listed in both orders because the answer for one order does not settle the
// other. A letter is judged by the first group that holds it, so a change in the order of the
// groups can change results here.
TEST(TextSearch, CharacterRules) {
  struct Pair {
    char16_t k, c;
    bool loose;
  };
  const Pair pairs[] = {
      {u'A', u'a', true},        {u'a', u'A', true},        {u'\u00e0', u'\u00c0', true},
      {u'\u00c0', u'\u00e0', true}, {u'\u0139', u'\u013a', true}, {u'\u013a', u'\u0139', true},
      {u'\u0406', u'\u0456', true}, {u'\u0456', u'\u0406', true}, {u'N', u'\u00d1', true},
      {u'\u00d1', u'N', true},   {u'\u00dd', u'Y', false},  // the U group comes first and holds only U+00DD
      {u'Y', u'\u0178', true},   {u'\u2014', u'\u2014', true}, {u'\u2030', u'%', false},
      {u'E', u'\u00ca', false},  {u's', u'\u00df', true},
  };
  // The casts to int make a failure print the two codes as hex numbers, such as 59 178 for Y and
  // U+0178.
  for (const Pair& p : pairs)
    EXPECT_EQ(charsMatchLoose(p.k, p.c), p.loose) << std::hex << int(p.k) << " " << int(p.c);
}

// The indices are a 0, b 1, blank 2, c 3, e acute 4, d 5, comma 6, blank 7, 9 at 8 and z at 9, so
// n is 10. Accented letters and digits count as parts of a word, and the comma ends one. Index 0
// is a special case: it is not moved forward to 1 although the word goes on there.
TEST(TextSearch, AlignWord) {
  const std::u16string text = u"ab c\u00e9d, 9z";
  const auto* t = reinterpret_cast<const uint16_t*>(text.data());
  const int32_t n = static_cast<int32_t>(text.size());
  EXPECT_EQ(alignWord(t, n, 0, 1), 0);   // index 0 stays
  EXPECT_EQ(alignWord(t, n, 2, 1), 2);   // a blank stays
  EXPECT_EQ(alignWord(t, n, 4, 1), 5);   // c e-acute d: to d
  EXPECT_EQ(alignWord(t, n, 5, -1), 3);  // back to c
  EXPECT_EQ(alignWord(t, n, 8, 1), 9);   // 9z
  EXPECT_EQ(alignWord(t, n, n, -1), n);  // past the end stays
}

TEST(TextSearch, NullAndNegativeInputsFindNothing) {
  SearchResult r;
  searchPlain(nullptr, 0, nullptr, 0, false, false, r);
  EXPECT_EQ(r.matches.size(), 1);  // the one empty match of an empty page
  SearchResult r2;
  const uint16_t k[1] = {'a'};
  // The page is null but claims five units, so the search has to give up before it reads any of
  // them.
  searchPlain(nullptr, 5, k, 1, false, false, r2);
  searchBlanks(nullptr, 5, k, 1, false, false, false, r2);
  // A negative key length is not treated as an empty key, which would match at 0 and at 1 on this
  // one-unit page.
  searchPlain(k, 1, k, -1, false, false, r2);
  EXPECT_EQ(r2.matches.size(), 0);
}

}  // namespace
}  // namespace vex
