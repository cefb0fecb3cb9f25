/*
 * Runs the UTF-8, UTF-16 and UTF-32 converters, the two escaping converters and the small UTF-16
 * text routines through hand-written cases, then through all Unicode scalar values with iconv as
 * the judge, and last through random input. Source text mostly goes through Exact, and output
 * buffers get just the room that the limit calls for, so a read or write beyond either end is
 * visible to AddressSanitizer. In these tests a limit counts output units without the terminator,
 * and a converter's result is the index at which its terminator stands.
 */
#include "base/utf.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/byte_string.h"
#include "base/mem.h"

using namespace vex;

namespace {

using U16 = std::vector<uint16_t>;

// Copies text (without terminator) into an exactly sized heap block followed
// by its terminator, so that AddressSanitizer flags any read past it.
template <typename T>
struct Exact {
  // The members are initialised in declaration order, so size must stay declared before p: new
  // T[size] reads it.
  explicit Exact(const std::vector<T>& v) : size(v.size() + 1), p(new T[size]) {
    std::copy(v.begin(), v.end(), p);
    p[v.size()] = 0;
  }
  ~Exact() { delete[] p; }
  // The block has one owner; a copied Exact would delete p a second time.
  Exact(const Exact&) = delete;
  Exact& operator=(const Exact&) = delete;
  size_t size;
  T* p;
};

// Exact takes a vector and adds the terminator itself, so only the characters are copied here.
std::vector<char> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Converts src with room for limit bytes plus the terminator and returns the bytes written; n,
// when given, receives the raw result. A zero or negative limit leaves a buffer of one byte, for
// the terminator alone.
std::string toUtf8(const U16& src, int32_t limit, int32_t* n = nullptr) {
  Exact<uint16_t> in(src);
  std::vector<char> out(static_cast<size_t>(limit > 0 ? limit : 0) + 1, '\x7F');
  const int32_t r = utf16ToUtf8(in.p, out.data(), limit);
  if (n) *n = r;
  // The buffer was filled with 0x7F, so a zero here was put there by the converter and is not left
  // over from the vector's own initialisation.
  EXPECT_EQ(out[r], 0);
  return std::string(out.data(), r);
}

// The counterpart of toUtf8: limit counts UTF-16 units, and the 0x7777 fill serves the terminator
// check in the same way.
U16 toUtf16(const std::string& src, int32_t limit, int32_t* n = nullptr) {
  Exact<char> in(bytes(src));
  U16 out(static_cast<size_t>(limit > 0 ? limit : 0) + 1, 0x7777);
  const int32_t r = utf8ToUtf16(in.p, out.data(), limit);
  if (n) *n = r;
  EXPECT_EQ(out[r], 0);
  return U16(out.begin(), out.begin() + r);
}

// ---- The converters' documented behaviour, malformed input included ----

TEST(Utf, Utf16ToUtf8Cases) {
  // In the case {'a', 0x20AC, 'b'} with limit 3, the euro sign needs three bytes and two are left,
  // so a space is written and conversion stops: 'b' is not converted although a byte remains. For
  // {0xD800, 'A'} the expected bytes decode to U+10041, which is 0x10000 plus the low ten bits of
  // 'A'.
  struct Case {
    U16 in;
    int32_t limit;
    std::string out;
  } cases[] = {
      {{'a', 0xE9}, 2, "a "},                           // e-acute does not fit: space, end
      {{'a', 0xE9}, 3, "a\xC3\xA9"},
      {{'a', 0x20AC, 'b'}, 3, "a "},
      {{0xD83D, 0xDE00}, 4, "\xF0\x9F\x98\x80"},
      {{0xD83D, 0xDE00}, 3, " "},
      {{'x', 0xD83D}, 10, "x "},                        // high surrogate at the end
      {{0xD800, 'A'}, 10, "\xF0\x90\x81\x81"},           // partner taken unchecked
      {{0xDC00, 'A'}, 10, "\xED\xB0\x80" "A"},           // lone low surrogate: three bytes
      {{0xFFFF}, 10, "\xEF\xBF\xBF"},
      {{'a', 'b', 'c'}, 2, "ab"},                       // ends after limit bytes
      {{'a'}, 0, ""},
      {{'a'}, -5, ""},
  };
  for (const Case& c : cases) {
    int32_t n;
    EXPECT_EQ(toUtf8(c.in, c.limit, &n), c.out) << "limit " << c.limit;
    // The count must leave out the terminator and must be 0, not negative, for the limit of -5.
    EXPECT_EQ(n, static_cast<int32_t>(c.out.size()));
  }
  // The text starts as "zz" so that the zero checked below proves that a null source still
  // produces an empty, terminated result.
  char out[4] = "zz";
  EXPECT_EQ(utf16ToUtf8(nullptr, out, 3), 0);
  EXPECT_EQ(out[0], 0);
  const uint16_t a[] = {'a', 0};
  EXPECT_EQ(utf16ToUtf8(a, nullptr, 3), 0);
  EXPECT_EQ(convertUtf16ToUtf8(a, out, 3), 1);
}

TEST(Utf, Utf8ToUtf16Cases) {
  // Several results follow from plain bit masking. C0 AF gives (0 << 6) | 0x2F, which is '/'. C3
  // 'A' gives (3 << 6) | (0x41 & 0x3F) = 0xC1. F4 90 80 80 gives 0x110000; less 0x10000 that is
  // 0x100000, whose upper part 0x400 loses its top bit when masked to ten bits, leaving 0xD800 and
  // 0xDC00.
  struct Case {
    // Literals such as "\xC3" "A" are written in two pieces because a hex escape swallows all hex
    // digits that follow it, and 'A', 'a' and 'b' are hex digits.
    std::string in;
    int32_t limit;
    U16 out;
  } cases[] = {
      {"\xE2\x82", 10, {' '}},                          // cut short by the NUL
      {"ab\xC3", 10, {'a', 'b', ' '}},
      {"\xF0\x9F\x98", 10, {' '}},
      {"\xF0", 10, {' '}},
      {"\x80" "a", 10, {' ', 'a'}},                      // stray continuation: goes on
      {"\xFF\xF8" "b", 10, {' ', ' ', 'b'}},
      {"\xC3\xA9\xE2\x82\xAC", 10, {0xE9, 0x20AC}},
      {"\xF0\x9F\x98\x80", 10, {0xD83D, 0xDE00}},
      {"a\xF0\x9F\x98\x80", 2, {'a', ' '}},              // one unit of room for a pair
      {"abc", 2, {'a', 'b'}},
      {"\xC0\xAF", 10, {'/'}},                          // overlong forms decode as they are
      {"\xE0\x80\xAF", 10, {'/'}},
      {"\xED\xA0\x80\xED\xB0\x80", 10, {0xD800, 0xDC00}},  // encoded surrogates pass through
      {"\xC3" "A", 10, {0xC1}},                         // continuation not pattern-checked
      {"\xF4\x90\x80\x80", 10, {0xD800, 0xDC00}},        // above U+10FFFF: masked into a pair
      {"a", 0, {}},
  };
  for (const Case& c : cases) {
    int32_t n;
    EXPECT_EQ(toUtf16(c.in, c.limit, &n), c.out) << "input " << testing::PrintToString(c.in);
    EXPECT_EQ(n, static_cast<int32_t>(c.out.size()));
  }
  uint16_t out[2] = {9, 9};
  EXPECT_EQ(utf8ToUtf16(nullptr, out, 1), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(utf8ToUtf16("a", nullptr, 1), 0);
  EXPECT_EQ(convertUtf8ToUtf16("a", out, 1), 1);
}

TEST(Utf, Utf16AndUtf32Cases) {
  // Here limit counts code points, so a surrogate pair uses one place: 0xD83D 0xDE00 gives 0x10000
  // + (0x3D << 10) + 0x200 = 0x1F600.
  struct Case {
    U16 in;
    int32_t limit;
    std::vector<uint32_t> out;
  } cases[] = {
      {{'a', 0xD83D}, 10, {'a'}},  // high surrogate at the end: nothing for it
      {{0xD83D, 0xDE00, 'b'}, 10, {0x1F600, 'b'}},
      {{0xDC00, 'b'}, 10, {0xDC00, 'b'}},
      {{'a', 'b', 'c'}, 2, {'a', 'b'}},
  };
  for (const Case& c : cases) {
    Exact<uint16_t> in(c.in);
    // The limit is used unclamped because the cases in this test have positive limits.
    std::vector<uint32_t> out(c.limit + 1, 0x7777);
    const int32_t n = utf16ToUtf32(in.p, out.data(), c.limit);
    EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.begin() + n), c.out);
    EXPECT_EQ(out[n], 0u);
  }
  // UTF-32 values without a UTF-16 form become a space; a pair needs two units of room.
  struct Back {
    // 0x10FFFF is the largest value with a pair: less 0x10000 it is 0xFFFFF, ten one bits for each
    // half, hence 0xDBFF and 0xDFFF. A lone surrogate value such as 0xDC00 passes through as one
    // unit.
    std::vector<uint32_t> in;
    int32_t limit;
    U16 out;
  } back[] = {
      {{0x110000, 'a', 0xFFFFFFFF}, 10, {' ', 'a', ' '}},
      {{0x10FFFF}, 10, {0xDBFF, 0xDFFF}},
      {{'a', 0x1F600}, 2, {'a', ' '}},
      {{0xDC00}, 10, {0xDC00}},
  };
  for (const Back& c : back) {
    Exact<uint32_t> in(c.in);
    U16 out(c.limit + 1, 0x7777);
    const int32_t n = utf32ToUtf16(in.p, out.data(), c.limit);
    EXPECT_EQ(U16(out.begin(), out.begin() + n), c.out);
    EXPECT_EQ(out[n], 0);
  }
}

TEST(Utf, EscapingCases) {
  struct Case {
    bool xml;
    U16 in;
    // For the escaping converters the limit decides whether another character may start, not where
    // the output ends, so the result can be longer than limit. With limit 3, "ab" leaves one byte,
    // yet the four-byte emoji is written whole and 'c' is dropped.
    int32_t limit;
    std::string out;
  } cases[] = {
      {true, {'a', '<', 'b'}, 100, "a&lt;b"},
      {true, {'\t', '\n', '\r', '"', '&', '\'', '>'}, 100, " &#x000A;&#x000D;&quot;&amp;&apos;&gt;"},
      {true, {'a', 0xE9, 0xD83D, 0xDE00}, 100, "a\xC3\xA9\xF0\x9F\x98\x80"},
      {true, {'a', 0xD83D}, 100, "a"},                  // high surrogate at the end: text ends
      {true, {'a', '\n', 'b'}, 2, "a&#x000A;"},          // a started replacement is finished
      {false, {'a', ' ', 'b', '/', 'c'}, 100, "a%20b%2Fc"},
      {false, {'#', '%', '&', '+', '=', '?', '\t', 0xE9}, 100, "%23%25%26%2B%3D%3F\t\xC3\xA9"},
      {false, {'a', 'b', 0xD83D, 0xDE00, 'c'}, 3, "ab\xF0\x9F\x98\x80"},
      {false, {'a'}, 0, ""},
  };
  for (const Case& c : cases) {
    Exact<uint16_t> in(c.in);
    // Exactly the room the callers must provide.
    std::vector<char> out(static_cast<size_t>(c.limit) + (c.xml ? 8 : 4), '\x7F');
    // A character may start at byte limit - 1. The longest XML replacement, such as &#x000A;, has
    // 8 bytes and ends at limit + 7; the longest URL output is 4 bytes of UTF-8 and ends at limit
    // + 3. One more byte for the terminator gives the 8 and 4 added to the buffer size.
    const int32_t n = c.xml ? xmlEscapeUtf16(in.p, out.data(), c.limit)
                            : urlEscapeUtf16(in.p, out.data(), c.limit);
    EXPECT_EQ(std::string(out.data(), n), c.out);
    EXPECT_EQ(out[n], 0);
  }
  char out[8] = "zz";
  EXPECT_EQ(xmlEscapeUtf16(nullptr, out, 4), 0);
  EXPECT_EQ(out[0], 0);
  // The call before left a zero here; without this reset the last check would pass even if
  // urlEscapeUtf16 wrote nothing.
  out[0] = 'z';
  EXPECT_EQ(urlEscapeUtf16(nullptr, out, 4), 0);
  EXPECT_EQ(out[0], 0);
}

TEST(Utf, TextRoutines) {
  const uint16_t abc[] = {'a', 'b', 'c', 0}, abd[] = {'a', 'b', 0xFFFF, 0}, ab[] = {'a', 'b', 0};
  EXPECT_EQ(utf16Length(abc), 3);
  EXPECT_EQ(utf16Length(nullptr), 0);
  EXPECT_EQ(utf16Compare(nullptr, nullptr), 0);
  EXPECT_EQ(utf16Compare(abc, nullptr), 1);
  EXPECT_EQ(utf16Compare(nullptr, abc), -1);
  EXPECT_EQ(utf16Compare(abc, abc), 0);
  EXPECT_EQ(utf16Compare(abc, abd), 'c' - 0xFFFF);  // units compare unsigned
  // The result is the difference at the first unequal unit, and the shorter text takes part with
  // its terminator: 'c' - 0.
  EXPECT_EQ(utf16Compare(abc, ab), 'c');
  for (int32_t v : {0, -1, 42, INT32_MIN, INT32_MAX}) {
    // The longest value, -2147483648, has 11 characters, so 12 units just hold it with its
    // terminator.
    uint16_t out[12];
    const std::string want = std::to_string(v);
    ASSERT_EQ(intToUtf16(out, v), static_cast<int32_t>(want.size()));
    EXPECT_EQ(std::string(out, out + want.size()), want);
    EXPECT_EQ(out[want.size()], 0);
  }
}

TEST(Utf, PdfString) {
  // The second text ends in a lone high surrogate, which is expected as the plain bytes D8 3D:
  // units are written high byte first without checking pairs. The flag decides whether FE FF goes
  // in front.
  const uint16_t a[] = {'A', 0}, two[] = {0x20AC, 0xD83D, 0};
  struct Case {
    const uint16_t* src;
    bool flag;
    std::vector<uint8_t> want;
  } cases[] = {
      {a, true, {0xFE, 0xFF, 0x00, 0x41}},
      {a, false, {0x00, 0x41}},
      {two, false, {0x20, 0xAC, 0xD8, 0x3D}},
      {nullptr, true, {0xFE, 0xFF}},
      {nullptr, false, {}},
  };
  for (const Case& c : cases) {
    ByteString s;
    utf16ToPdfString(&s, c.src, c.flag);
    // Even an empty result must have a block, since the terminator at bytes[length] is read below.
    ASSERT_NE(s.bytes, nullptr);
    ASSERT_EQ(s.length, static_cast<int32_t>(c.want.size()));
    EXPECT_EQ(std::vector<uint8_t>(s.bytes, s.bytes + s.length), c.want);
    EXPECT_EQ(s.bytes[s.length], 0);
    memFree(s.bytes);
  }
}

// ---- Every Unicode scalar value against iconv(3) ----

template <typename To, typename From>
std::vector<To> iconvConvert(const char* to, const char* from, const std::vector<From>& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  // Allows four output bytes for each input byte plus 16 spare elements, so that iconv does not
  // stop for lack of room.
  std::vector<To> out(in.size() * 4 * sizeof(From) / sizeof(To) + 16);
  // iconv takes a non-const pointer to its input although it only reads from it, hence the
  // const_cast.
  char* ip = reinterpret_cast<char*>(const_cast<From*>(in.data()));
  size_t il = in.size() * sizeof(From);
  char* op = reinterpret_cast<char*>(out.data());
  size_t ol = out.size() * sizeof(To);
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  // Failure and input left unconverted both give an empty vector, which the caller rejects with
  // ASSERT_FALSE.
  if (r == static_cast<size_t>(-1) || il != 0) return {};
  // iconv has moved op past the last byte written, so its distance from the start, in elements, is
  // the length of the result.
  out.resize((reinterpret_cast<To*>(op)) - out.data());
  return out;
}

TEST(Utf, EveryScalarValueMatchesIconvAndRoundTrips) {
  // The byte order is named outright in the encodings, so that iconv's units can be compared as
  // native integers and no byte order mark is added.
  const bool little = [] {
    const uint16_t one = 1;
    return *reinterpret_cast<const uint8_t*>(&one) == 1;
  }();
  const char* u16 = little ? "UTF-16LE" : "UTF-16BE";
  const char* u32 = little ? "UTF-32LE" : "UTF-32BE";
  std::vector<uint32_t> scalars;  // U+0000 is the terminator, so it is left out
  for (uint32_t cp = 1; cp <= 0x10FFFF; ++cp)
    if (cp < 0xD800 || cp > 0xDFFF) scalars.push_back(cp);
  const std::vector<char> utf8 = iconvConvert<char>("UTF-8", u32, scalars);
  const U16 utf16 = iconvConvert<uint16_t>(u16, u32, scalars);
  ASSERT_FALSE(utf8.empty());
  ASSERT_FALSE(utf16.empty());
  const int32_t n8 = static_cast<int32_t>(utf8.size());
  const int32_t n16 = static_cast<int32_t>(utf16.size());
  const int32_t n32 = static_cast<int32_t>(scalars.size());

  Exact<char> in8(utf8);
  Exact<uint16_t> in16(utf16);
  Exact<uint32_t> in32(scalars);

  U16 got16(n16 + 1);
  // The limit equals the expected length, so a converter that needs even one unit of spare room
  // fails here.
  ASSERT_EQ(utf8ToUtf16(in8.p, got16.data(), n16), n16);
  EXPECT_TRUE(std::equal(utf16.begin(), utf16.end(), got16.begin())) << "UTF-8 -> UTF-16";

  std::vector<char> got8(n8 + 1);
  ASSERT_EQ(utf16ToUtf8(in16.p, got8.data(), n8), n8);
  EXPECT_TRUE(std::equal(utf8.begin(), utf8.end(), got8.begin())) << "UTF-16 -> UTF-8";

  std::vector<uint32_t> got32(n32 + 1);
  ASSERT_EQ(utf16ToUtf32(in16.p, got32.data(), n32), n32);
  EXPECT_TRUE(std::equal(scalars.begin(), scalars.end(), got32.begin())) << "UTF-16 -> UTF-32";

  // Clears the units left by the first conversion, which would otherwise satisfy the comparison
  // below even if utf32ToUtf16 wrote nothing.
  std::fill(got16.begin(), got16.end(), 0);
  ASSERT_EQ(utf32ToUtf16(in32.p, got16.data(), n16), n16);
  EXPECT_TRUE(std::equal(utf16.begin(), utf16.end(), got16.begin())) << "UTF-32 -> UTF-16";

  // The escaping converters give plain UTF-8 for everything they do not escape.
  std::vector<char> esc(n8 + 8);
  // U+0001 to U+007F take 127 units in UTF-16 and 127 bytes in UTF-8, so the offset 0x7F skips the
  // same characters in both texts.
  const int32_t ne = urlEscapeUtf16(in16.p + 0x7F, esc.data(), n8);  // from U+0080 on: nothing escaped
  EXPECT_EQ(std::string(esc.data(), ne), std::string(utf8.begin() + 0x7F, utf8.end()));
}

// ---- Random and damaged input: every converter stays inside its buffers ----

TEST(Utf, RandomInputStaysInsideBuffers) {
  // The fixed seed makes each run repeat the same sequence.
  std::mt19937 rng(99);
  for (int iter = 0; iter < 3000; ++iter) {
    const int len = static_cast<int>(rng() % 12);
    // Limits run from -1 to 12, so negative and zero limits come up as well.
    const int32_t limit = static_cast<int32_t>(rng() % 14) - 1;
    const int32_t room = limit > 0 ? limit : 0;
    std::vector<char> b(len);
    // About a quarter are lower-case letters and the rest bytes from 0x80 up. None is NUL, which
    // would end the text early.
    for (char& c : b) c = static_cast<char>(rng() % 4 == 0 ? 'a' + rng() % 26 : 0x80 + rng() % 0x80);
    U16 u(len);
    const uint16_t pool[] = {'a', '\n', '&', ' ', 0xE9, 0x20AC, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFF};
    for (uint16_t& x : u) x = pool[rng() % (sizeof pool / sizeof pool[0])];
    std::vector<uint32_t> w(len);
    // Setting the lowest bit keeps a full-range value from being 0, the terminator; the other
    // branch starts at 1 for the same reason.
    for (uint32_t& x : w) x = (rng() % 3 == 0) ? static_cast<uint32_t>(rng()) | 1 : 1 + rng() % 0x10FFFF;

    Exact<char> in8(b);
    Exact<uint16_t> in16(u);
    Exact<uint32_t> in32(w);
    auto* d16 = new uint16_t[room + 1];
    auto* d8 = new char[room + 1];
    auto* d32 = new uint32_t[room + 1];
    auto* dx = new char[room + 8];
    auto* du = new char[room + 4];
    // Only the lengths are compared from here on. Writes past the blocks, which have no spare
    // room, are left for AddressSanitizer to report.
    EXPECT_LE(utf8ToUtf16(in8.p, d16, limit), room);
    EXPECT_LE(utf16ToUtf8(in16.p, d8, limit), room);
    EXPECT_LE(utf16ToUtf32(in16.p, d32, limit), room);
    EXPECT_LE(utf32ToUtf16(in32.p, d16, limit), room);
    EXPECT_LE(xmlEscapeUtf16(in16.p, dx, limit), room + 7);
    EXPECT_LE(urlEscapeUtf16(in16.p, du, limit), room + 3);
    delete[] d16;
    delete[] d8;
    delete[] d32;
    delete[] dx;
    delete[] du;
  }
}

}  // namespace
