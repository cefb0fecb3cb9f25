#include "base/object_parser.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/io_stream.h"
#include "value_text.h"

using namespace vex;

namespace {

using Tokens = std::vector<std::string>;

struct Case {
  const char* text;
  Tokens expected;
};

TEST(ObjectParser, TokensAndValues) {
  const Case cases[] = {
      {"12 0 R", {"R:12/0"}},
      {"12 R", {"R:12/0"}},
      {"12 0 Rx", {"i:12", "i:0", "kw:Rx"}},
      {"-3 1 R +4 5 R -3 -1 R", {"R:-3/1", "R:4/5", "i:-3", "i:-1", "kw:R"}},
      {"123456789", {"i:123456789"}},
      // Integers 32 bits hold stay integers; past them the real of the
      // value, exact below 2^37 and the end of the range beyond (never a
      // wrapped or zeroed number).
      {"2147483647 2147483646 -2147483648", {"i:2147483647", "i:2147483646", "i:-2147483648"}},
      {"2147483648 4294967295 -4294967295", {"r:2147483648", "r:4294967295", "r:-4294967295"}},
      {"3000000000 +5000000000 1e10", {"r:3000000000", "r:5000000000", "r:10000000000"}},
      {"137438953471 137438953472 -137438953472", {"r:137438953471", "r:137438953472", "r:-137438953472"}},
      {"9007199254740993 1234567890123456789012345678901234567890",
       {"r:137438953472", "r:137438953472"}},
      {"1e39 -1e39 1e400 -1e400 1e-400", {"r:137438953472", "r:-137438953472", "r:137438953472",
                                           "r:-137438953472", "r:0"}},
      {"0000000000007 -000000000002", {"i:7", "i:-2"}},
      {"-2147483647", {"i:-2147483647"}},
      {"- + 7", {"i:0", "i:0", "i:7"}},
      {"1.5.2 3-4 3.0-4", {"r:1.5", "r:0.2", "i:3", "r:-4", "r:3"}},
      {"/A#42C /A%B / /a#4 /b#zz", {"n:414243", "n:412542", "n:", "n:6104", "n:62"}},
      {"/x{y}]", {"n:787b797d", "null!@]"}},
      {"(a(b)c) (a\\)b) (\\101) (a\\\r\nb) (\\q) (x\\\n\ny) (\\0053)",
       {"s:6128622963", "s:612962", "s:41", "s:6162", "s:71", "s:7879", "s:0533"}},
      {"(\\n\\r\\t\\b\\f\\(\\)\\\\)", {"s:0a0d09080c28295c"}},
      {"<48 65 6C> <414> <> < 4 1 >", {"s:48656c", "s:4140", "s:", "s:41"}},
      {"[1 2", {"[ i:1 i:2 ]"}},
      {"[1 } 2]", {"[ i:1 null! ]", "null!@}", "i:2", "null!@]"}},
      {"[1 % comment ]\n 2]", {"[ i:1 i:2 ]"}},
      {"<< /B 1 /A 2 /B 3 >>", {"{ n:41 i:2 n:42 i:3 }"}},
      {"<</A/B/C[]/D<<>>/E(x)>>", {"{ n:41 n:42 n:43 [ ] n:44 { } n:45 s:78 }"}},
      {"<< /A 1 2 /B 3 >> 4", {"{ n:41 i:1 n:42 i:3 }", "i:4"}},  // a non-name key is dropped
      {"<< /X 1 0 R 0 R /P 2 0 R >>", {"{ n:50 R:2/0 n:58 R:1/0 }"}},
      {"<< /A } /B 3 >>", {"{ n:41 null! n:42 i:3 }"}},
      {"<< /A 1\n7 0 obj\n<< /C 2 >>\nendobj", {"{ n:41 i:1 }", "{ n:43 i:2 }", "kw:endobj"}},  // never closed
      {"<< /A >>", {"{ n:41 null! }"}},
      // A dictionary where a key belongs: its entries are the outer one's
      // (a page dictionary opened twice), a later key replacing an earlier.
      {"<< << /A 1 /B 2 >>", {"{ n:41 i:1 n:42 i:2 }"}},
      {"<< << /A 1 >> >> 4", {"{ n:41 i:1 }", "i:4"}},
      {"<< /A 1 << /B 2 >> /C 3 >>", {"{ n:41 i:1 n:42 i:2 n:43 i:3 }"}},
      {"<< /B 1 << /B 2 /A << /C 3 >> >> >>", {"{ n:41 { n:43 i:3 } n:42 i:2 }"}},
      {"<< << /A 1\n7 0 obj\n<< /C 2 >>\nendobj", {"{ n:41 i:1 }", "{ n:43 i:2 }", "kw:endobj"}},
      {"false falsehood true null", {"false", "false", "kw:hood", "true", "null"}},
      {"endstream", {"kw:endstre", "kw:am"}},
      {"d0 d1 BT ET T* ' \"", {"kw:d0", "kw:d1", "kw:BT", "kw:ET", "kw:T*", "kw:'", "kw:\""}},
      {"{", {"null!@{"}},
      {"5 0 obj 7 endobj", {"i:7", "kw:endobj"}},
      {"5 0 obj % c\n << /K 1 >> endobj", {"{ n:4b i:1 }", "kw:endobj"}},
      {"12 .5", {"r:12", "r:0.5"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseAllText(c.text), c.expected) << c.text;
  }
}

// One value parsed from memory.
struct Parsed {
  PdfObject v;
  explicit Parsed(const std::string& text, const DecryptContext* ctx = nullptr) {
    MemoryInput in(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
    parseObject(&v, &in, ctx);
  }
  ~Parsed() { clearValue(&v); }
};

TEST(ObjectParser, RealsAreExactFixed26) {
  const struct {
    const char* text;
    Fixed26 value;
  } cases[] = {
      {"3.14159", 3 * FIXED26_ONE + 1 * 6710886 + 4 * 671088 + 1 * 67108 + 5 * 6710 + 9 * 671},
      {".5", 5 * 6710886},
      {"-.5", -5 * 6710886},
      {"-2.5", -(2 * FIXED26_ONE + 5 * 6710886)},
      {"1.123456789", FIXED26_ONE + 6710886 + 2 * 671088 + 3 * 67108 + 4 * 6710 + 5 * 671 + 6 * 67 + 7 * 6},
      {"12345678901.5", int64_t(12345678901) * FIXED26_ONE + 5 * 6710886},
      {"-3000000000.25", -(int64_t(3000000000) * FIXED26_ONE + 2 * 6710886 + 5 * 671088)},
      {"99999999999999999999.5", FIXED26_MAX},  // past the range: its end
  };
  for (const auto& c : cases) {
    Parsed p(c.text);
    ASSERT_EQ(p.v.kind, KIND_REAL) << c.text;
    EXPECT_EQ(p.v.real, c.value) << c.text;
  }
}

// Tokens that straddle window refills, at every alignment around the edge.
TEST(ObjectParser, TokensAcrossWindowRefills) {
  std::string longName(100, 'N');
  std::string longString(3000, 's');
  std::string nameHex = "n:";
  for (int i = 0; i < 100; i++) nameHex += "4e";
  nameHex += "41";
  for (int pad = 1930; pad <= 2010; pad += 3) {
    std::string text = std::string(pad, ' ') + "/" + longName + "#41 (" + longString +
                       "\\101) <4142 43> 12 0 R 3.5 [1 2] <</K 5>>";
    Tokens got = parseAllText(text);
    ASSERT_EQ(got.size(), 7u) << pad;
    EXPECT_EQ(got[0], nameHex) << pad;
    EXPECT_EQ(got[1].size(), 2 + 2 * 3001u) << pad;
    EXPECT_EQ(got[2], "s:414243");
    EXPECT_EQ(got[3], "R:12/0") << pad;
    EXPECT_EQ(got[4], "r:3.5");
    EXPECT_EQ(got[5], "[ i:1 i:2 ]");
    EXPECT_EQ(got[6], "{ n:4b i:5 }");
  }
}

std::string hexOf(const std::string& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Names and strings whose lengths sit at the steps where the byte block
// grows (by 32 bytes, then by half) keep every byte and end in a NUL.
TEST(ObjectParser, NamesAndStringsAcrossGrowthSteps) {
  for (size_t n : {1u, 31u, 32u, 33u, 64u, 65u, 4095u, 4096u, 4097u, 6144u, 6145u, 20000u}) {
    SCOPED_TRACE(n);
    std::string bytes;
    for (size_t i = 0; i < n; ++i) bytes += static_cast<char>('a' + i % 26);
    Tokens got = parseAllText("/" + bytes + " (" + bytes + ")");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "n:" + hexOf(bytes));
    EXPECT_EQ(got[1], "s:" + hexOf(bytes));
  }
  Tokens empty = parseAllText("/ ()");
  ASSERT_EQ(empty.size(), 2u);
  EXPECT_EQ(empty[0], "n:");
}

// Parsed arrays live as long as the document: short ones keep no spare
// room, and still grow when edited.
TEST(ObjectParser, ArraysKeepNoSpareRoom) {
  for (const char* text : {"[1 2 3 4]", "[1 2 3 4 5 6 7 8 9]", "[0 0 612 792 [1] (x) /N 2 0 R]"}) {
    Parsed p(text);
    ASSERT_EQ(p.v.kind, KIND_ARRAY) << text;
    EXPECT_EQ(p.v.array->capacity, p.v.array->count) << text;
    ASSERT_TRUE(arrayAppendInt(p.v.array, 7));
    EXPECT_EQ(p.v.array->items[p.v.array->count - 1].intValue, 7);
  }
}

// Dictionary keys of every length class (held locally, just past that
// room, far past it, escapes at the edge), repeated keys and keys across
// window refills read as the same names a value would be.
TEST(ObjectParser, DictionaryKeysOfEveryLength) {
  for (size_t n : {0u, 1u, 126u, 127u, 128u, 129u, 300u, 5000u}) {
    SCOPED_TRACE(n);
    std::string key(n, 'k');
    const std::string escaped = key.substr(0, n > 0 ? n - 1 : 0) + "#41#42";
    const std::string escapedBytes = key.substr(0, n > 0 ? n - 1 : 0) + "AB";
    Tokens got = parseAllText("<< /" + key + " 1 /" + escaped + " (v) /" + key + " 2 >>");
    ASSERT_EQ(got.size(), 1u);
    std::string plain = "n:" + hexOf(key) + " i:2", other = "n:" + hexOf(escapedBytes) + " s:76";
    EXPECT_EQ(got[0], key < escapedBytes ? "{ " + plain + " " + other + " }" : "{ " + other + " " + plain + " }");
  }
  for (int pad = 1990; pad <= 2006; ++pad) {
    Tokens got = parseAllText(std::string(pad, ' ') + "<</Ab#43d 1/Q 2>>");
    ASSERT_EQ(got.size(), 1u) << pad;
    EXPECT_EQ(got[0], "{ n:41624364 i:1 n:51 i:2 }") << pad;
  }
}

// Keys out of order are entered at the end and sorted once when the
// dictionary closes: the result is the sorted dictionary that sorted
// insertion made, a repeated key keeping its last value, wherever the first
// out-of-order key comes and whether the dictionary is closed or cut short.
TEST(ObjectParser, DictionaryKeysInAnyOrder) {
  const struct {
    const char* text;
    const char* dict;
  } cases[] = {
      {"<< /a 1 /b 2 /c 3 >>", "{ n:61 i:1 n:62 i:2 n:63 i:3 }"},
      {"<< /c 3 /b 2 /a 1 >>", "{ n:61 i:1 n:62 i:2 n:63 i:3 }"},
      {"<< /a 1 /a 2 /b 3 /b 4 >>", "{ n:61 i:2 n:62 i:4 }"},
      // A repeat of an earlier key before any key out of order...
      {"<< /a 1 /c 2 /a 3 /d 4 >>", "{ n:61 i:3 n:63 i:2 n:64 i:4 }"},
      // ... and after one.
      {"<< /b 1 /a 2 /b 3 /a 4 /c 5 /a 6 >>", "{ n:61 i:6 n:62 i:3 n:63 i:5 }"},
      {"<< /b 1 /a 2 /b [3] /a << /x 1 >> >>", "{ n:61 { n:78 i:1 } n:62 [ i:3 ] }"},
      // Never closed: sorted all the same.
      {"<< /z 1 /y 2 /x 3", "{ n:78 i:3 n:79 i:2 n:7a i:1 }"},
      // A nested dictionary out of order inside an ordered one.
      {"<< /a << /q 1 /p 2 >> /b 3 >>", "{ n:61 { n:70 i:2 n:71 i:1 } n:62 i:3 }"},
  };
  for (const auto& c : cases) {
    Tokens got = parseAllText(c.text);
    ASSERT_FALSE(got.empty()) << c.text;
    EXPECT_EQ(got[0], c.dict) << c.text;
  }
  // Many keys in a shuffled order, some twice: sorted, each found.
  std::string text = "<<";
  const int32_t n = 20000;
  for (int32_t i = 0; i < n + 100; ++i) {
    const int32_t k = static_cast<int32_t>((int64_t{i} * 7919) % n);
    text += " /K" + std::to_string(100000 + k) + " " + std::to_string(i);
  }
  text += " >>";
  MemoryInput in(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
  PdfObject v;
  parseObject(&v, &in, nullptr);
  ASSERT_EQ(v.kind, KIND_DICT);
  ASSERT_EQ(v.dict->count, n);
  for (int32_t i = 1; i < n; ++i) EXPECT_LT(strcmp(v.dict->entries[i - 1]->key(), v.dict->entries[i]->key()), 0);
  // The first hundred keys came twice (i and n + i): the later value stays.
  const PdfObject* first = dictFind(v.dict, "K100000");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->intValue, n);
  clearValue(&v);
}

int nestingDepth(const PdfObject& v) {
  int depth = 0;
  const PdfObject* p = &v;
  for (;;) {
    if (p->kind == KIND_ARRAY && p->array->count > 0) p = &p->array->items[0];
    else if (p->kind == KIND_DICT && p->dict->count > 0) p = &p->dict->entries[0]->value;
    else break;
    depth++;
  }
  return depth;
}

TEST(ObjectParser, NestingIsCappedWithoutExhaustingTheStack) {
  const int n = 200000;
  {
    std::string text = std::string(n, '[') + std::string(n, ']') + " 7";
    MemoryInput in(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
    PdfObject v;
    parseObject(&v, &in, nullptr);
    EXPECT_EQ(nestingDepth(v), kMaxParseDepth);
    clearValue(&v);
    parseObject(&v, &in, nullptr);  // the text after the deep value is read normally
    EXPECT_EQ(valueText(v), "i:7");
  }
  {
    std::string text;
    for (int i = 0; i < n; i++) text += "<</A(x>>)[";
    PdfObject v;
    MemoryInput in(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
    parseObject(&v, &in, nullptr);
    EXPECT_LE(nestingDepth(v), kMaxParseDepth);
    clearValue(&v);
  }
  {
    // Dictionaries opened where keys belong, far past the cap: read in
    // bounded nesting, one dictionary without nested values.
    std::string text;
    for (int i = 0; i < n; i++) text += "<< ";
    text += "/A 1 >>";
    PdfObject v;
    MemoryInput in(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
    parseObject(&v, &in, nullptr);
    EXPECT_EQ(v.kind, KIND_DICT);
    EXPECT_LE(nestingDepth(v), 1);
    clearValue(&v);
  }
  {
    std::string text;
    for (int i = 0; i < n; i++) text += "1 0 obj ";
    text += "9";
    EXPECT_LE(parseAllText(text).size(), static_cast<size_t>(n));  // finishes, no overflow
  }
}

// An array is as long as the data that holds it: well past 65,536 items
// (an InkList of 100,000 numbers, 20,000 quads), inside a dictionary, with
// the object after it read normally.
TEST(ObjectParser, LongArraysAreReadWhole) {
  for (const int n : {65536, 65537, 100000, 160000}) {
    std::string text = "<</InkList [[";
    for (int i = 0; i < n; i++) text += std::to_string(i % 1000) + " ";
    text += "]] /After 5>> 7";
    MemoryInput in(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
    PdfObject v;
    parseObject(&v, &in, nullptr);
    ASSERT_EQ(v.kind, KIND_DICT) << n;
    const PdfObject* ink = dictFind(v.dict, "InkList");
    ASSERT_TRUE(ink != nullptr && ink->kind == KIND_ARRAY && ink->array->count == 1) << n;
    const PdfArray* path = ink->array->items[0].array;
    ASSERT_EQ(path->count, n);
    EXPECT_EQ(path->items[0].intValue, 0);
    EXPECT_EQ(path->items[n - 1].intValue, (n - 1) % 1000);
    const PdfObject* after = dictFind(v.dict, "After");
    EXPECT_TRUE(after != nullptr && after->kind == KIND_INT && after->intValue == 5) << n;
    clearValue(&v);
    parseObject(&v, &in, nullptr);
    EXPECT_EQ(valueText(v), "i:7");
    clearValue(&v);
  }
}

// A stream object parsed from a MemoryStream (the length check needs a source).
struct StreamCase {
  std::string file;
  MemoryStream source;
  PdfObject v;
  explicit StreamCase(const std::string& text, int64_t at = 0)
      : file(text), source(file.data(), static_cast<int64_t>(file.size())) {
    StreamInput in(&source, at);
    parseObject(&v, &in, nullptr);
  }
  ~StreamCase() { clearValue(&v); }
  int64_t offsetOf(const char* marker) const { return static_cast<int64_t>(file.find(marker)); }
};

TEST(ObjectParser, StreamLengthIsCheckedAndMeasuredAgain) {
  const struct {
    const char* length;
    const char* data;
    const char* eol;
    int64_t expected;
  } cases[] = {
      {"3", "abc", "\n", 3},
      {"10", "abc", "\n", 3},        // too long
      {"1000000", "abc", "\n", 3},   // far past the end of the file
      {"2", "abc", "\n", 3},         // too short: "endstream" is not right after it
      {"-5", "abc", "\n", 3},
      {"10", "abc", "\r\n", 3},
      {"10", "abc", "\r", 3},
      {"10", "abc", "", 3},
      {"10", "\n", "", -1},          // nothing but the end of line: empty
      {"0", "abc", "\n", 3},         // 0 with data before "endstream": measured
      {"0", "\n", "", -1},           // 0 and "endstream" at once: empty
  };
  for (const auto& c : cases) {
    std::string text = std::string("5 0 obj << /Length ") + c.length + " /DL 10.6 >> stream\nMARK" +
                       (c.data + 1) + c.eol + "endstream\nendobj\n";
    text.replace(text.find("MARK"), 4, std::string(1, c.data[0]));
    StreamCase s(text);
    ASSERT_EQ(s.v.kind, KIND_STREAM) << c.length;
    EXPECT_EQ(s.v.stream->dataLength, c.expected) << c.length << " " << c.data;
    EXPECT_EQ(s.v.stream->dataOffset, static_cast<int64_t>(text.find("stream\n") + 7));
    EXPECT_EQ(s.v.stream->objNum, 5);
    EXPECT_EQ(s.v.stream->decodedSizeHint, 11);
    EXPECT_EQ(s.v.stream->source, &s.source);
    EXPECT_EQ(valueText(*dictFind(&s.v.stream->dict, "Length")), std::string("i:") + c.length);
  }
}

// The end of the keyword's line: LF, CR LF or a lone CR (as some writers end
// it); with the right Length the data starts after it either way.
TEST(ObjectParser, StreamDataStartsAfterTheKeywordLine) {
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    const std::string text = std::string("5 0 obj << /Length 4 >> stream") + eol + "x\x9c\r\n\nendstream\nendobj\n";
    StreamCase s(text);
    ASSERT_EQ(s.v.kind, KIND_STREAM) << eol;
    EXPECT_EQ(s.v.stream->dataOffset, static_cast<int64_t>(text.find('x'))) << eol;
    EXPECT_EQ(s.v.stream->dataLength, 4) << eol;
  }
}

TEST(ObjectParser, StreamLengthByReferenceIsMeasuredOnRequest) {
  StreamCase s("7 0 obj <</Length 99 0 R>> stream\r\nhello\r\nendstream endobj");
  ASSERT_EQ(s.v.kind, KIND_STREAM);
  EXPECT_EQ(s.v.stream->dataLength, 0);  // the reference is the loader's to resolve
  // The loader finds that object 99 does not exist and measures instead.
  s.source.seek(0, 3);
  ASSERT_EQ(measureStreamData(s.v.stream), Status::ok);
  EXPECT_EQ(s.v.stream->dataLength, 5);
  EXPECT_EQ(s.source.tell(), 3);  // the source's position is kept

  PdfStream none;
  EXPECT_EQ(measureStreamData(&none), Status::failed);
}

TEST(ObjectParser, BrokenStreamsGiveNull) {
  // No "endstream" after a wrong length.
  StreamCase a("5 0 obj << /Length 50 >> stream\nabc");
  EXPECT_EQ(a.v.kind, KIND_NULL);
  // The input ends right after "stream".
  StreamCase b("5 0 obj << /Length 3 >> stream");
  EXPECT_EQ(b.v.kind, KIND_NULL);
  // A memory input has no source to check the length against.
  Parsed c("5 0 obj << /Length 3 >> stream\nabc\nendstream endobj");
  EXPECT_EQ(c.v.kind, KIND_NULL);
}

// Data of every size around the window edges, measured by the scan.
TEST(ObjectParser, EndstreamFoundAcrossWindows) {
  for (int size : {1, 1960, 1965, 1970, 1975, 1980, 1985, 1990, 1995, 2000, 2005, 3950, 3961, 3966, 3975}) {
    std::string data(static_cast<size_t>(size), 'x');
    for (size_t i = 0; i < data.size(); i += 7) data[i] = 'e';  // near misses of the keyword
    StreamCase s("1 0 obj <</Length 1>> stream\n" + data + "\nendstream");
    ASSERT_EQ(s.v.kind, KIND_STREAM) << size;
    EXPECT_EQ(s.v.stream->dataLength, size) << size;
  }
}

// Without "endstream" the data ends at "endobj" or at the next object
// header, not in a later object's stream; "obj" inside the data that is no
// header does not end it. Also across window edges.
TEST(ObjectParser, MissingEndstreamStopsAtEndobjOrNextHeader) {
  struct Case {
    const char* after;  // what follows "abc" + end of line
    int64_t expected;
  } cases[] = {
      {"endobj\n6 0 obj <</Length 3>> stream\nxyz\nendstream endobj", 3},
      {"6 0 obj <</Length 3>> stream\nxyz\nendstream endobj", 3},
      {"12345 65535 obj\n(x)\nendobj", 3},
      {"x obj 12 obj 1 2objx\nendstream", 24},
  };
  for (const Case& c : cases) {
    StreamCase s(std::string("5 0 obj << /Length 50 >> stream\nabc\n") + c.after);
    ASSERT_EQ(s.v.kind, KIND_STREAM) << c.after;
    EXPECT_EQ(s.v.stream->dataLength, c.expected) << c.after;
  }
  for (int size : {1, 1940, 1950, 1960, 1965, 1970, 1975, 1980, 1990, 2000, 3930, 3950, 3966}) {
    std::string data(static_cast<size_t>(size), 'x');
    for (size_t i = 0; i < data.size(); i += 9) data[i] = 'o';
    for (const char* after : {"\nendobj\n", "\n1234567 0 obj\n"}) {
      StreamCase s("1 0 obj <</Length 1>> stream\n" + data + after + "9 0 obj <</Length 1>> stream\nq\nendstream");
      ASSERT_EQ(s.v.kind, KIND_STREAM) << size;
      EXPECT_EQ(s.v.stream->dataLength, size) << size << after;
    }
  }
}

// A source that pretends to be several GiB long: zeros except for the text
// placed far beyond 4 GiB.
class FarStream : public IoStream {
 public:
  FarStream(const std::string& t, int64_t at) : text(t), start(at) {}
  int64_t getSize() override { return start + static_cast<int64_t>(text.size()); }
  int64_t tell() override { return pos; }
  int seek(int origin, int64_t off) override {
    int64_t target = origin == 0 ? off : origin == 1 ? pos + off : getSize() + off;
    pos = target < 0 ? 0 : target > getSize() ? getSize() : target;
    return 1;
  }
  int64_t read(void* dest, int64_t n) override {
    int64_t k = 0;
    for (; k < n && pos < getSize(); k++, pos++) {
      static_cast<uint8_t*>(dest)[k] = pos >= start ? static_cast<uint8_t>(text[static_cast<size_t>(pos - start)]) : 0;
    }
    return k;
  }
  int64_t write(const void*, int64_t) override { return 0; }
  std::string text;
  int64_t start;
  int64_t pos = 0;
};

TEST(ObjectParser, OffsetsBeyondFourGiB) {
  const int64_t at = (int64_t(5) << 30) + 12345;  // 5 GiB
  FarStream far("3 0 obj <</Length 999>> stream\nabcd\nendstream endobj", at);
  StreamInput in(&far, at);
  EXPECT_EQ(in.consumed, far.getSize());
  PdfObject v;
  parseObject(&v, &in, nullptr);
  ASSERT_EQ(v.kind, KIND_STREAM);
  EXPECT_EQ(v.stream->dataOffset, at + 31);
  EXPECT_EQ(v.stream->dataLength, 4);
  ASSERT_EQ(measureStreamData(v.stream), Status::ok);
  EXPECT_EQ(v.stream->dataLength, 4);
  clearValue(&v);
}

// Reads text (a long string, then " 7" when closed) from memory and from a
// stream: the string's bytes are expected, held in no more room than they
// need, and the parse goes on after it.
void expectLongStringRead(std::string text, const std::string& expected, bool closed) {
  for (int fromStream = 0; fromStream < 2; ++fromStream) {
    SCOPED_TRACE(fromStream ? "stream" : "memory");
    MemoryStream source(text.data(), static_cast<int64_t>(text.size()));
    MemoryInput memory(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
    StreamInput stream(&source, 0);
    ParseBuffer* in = fromStream ? static_cast<ParseBuffer*>(&stream) : &memory;
    PdfObject v;
    parseObject(&v, in, nullptr);
    ASSERT_EQ(v.kind, KIND_STRING);
    ASSERT_EQ(static_cast<size_t>(v.length), expected.size());
    EXPECT_EQ(memcmp(v.bytes, expected.data(), expected.size()), 0);
    EXPECT_EQ(v.bytes[v.length], 0);
    if (closed) {
      EXPECT_LT(malloc_usable_size(v.bytes), expected.size() + 64);
      clearValue(&v);
      parseObject(&v, in, nullptr);
      EXPECT_EQ(valueText(v), "i:7");
    }
    clearValue(&v);
  }
}

// Long hex strings are given their room once, on the input's word of where
// the '>' lies; the value keeps no spare room (white space between the digits
// included), and the window reads on from the right place afterwards, from
// memory and from a stream alike.
TEST(ObjectParser, LongHexStringsKeepNoSpareRoom) {
  struct HexCase {
    const char* label;
    size_t bytes;
    bool spaced;     // a space after every digit pair
    bool oddDigit;   // one more digit before the '>'
    bool closed;     // the '>' is there at all
  };
  const HexCase cases[] = {
      {"plain", 200000, false, false, true},
      {"just past the threshold", 70000, false, false, true},
      {"spaced", 150000, true, false, true},
      {"odd digit", 100000, false, true, true},
      {"unclosed", 100000, false, false, false},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string expected;
    std::string text = "<";
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < c.bytes; ++i) {
      const uint8_t byte = static_cast<uint8_t>(i * 7 + i / 256);
      expected += static_cast<char>(byte);
      text += kDigits[byte >> 4];
      text += kDigits[byte & 15];
      if (c.spaced) text += ' ';
    }
    if (c.oddDigit) {
      text += 'a';
      expected += '\xA0';
    }
    if (c.closed) text += "> 7";
    expectLongStringRead(std::move(text), expected, c.closed);
  }
}

// Long literal strings are given their room once, up to the parenthesis that
// closes them: escaped parentheses and backslashes never close, nested ones
// do only in pairs, and escapes (which make the bytes fewer than the text)
// leave no spare room either. An escape whose backslash ends one piece of
// the look-ahead and its byte starts the next (the three-byte pattern below
// meets every piece boundary in time) is still one escape.
TEST(ObjectParser, LongLiteralStringsKeepNoSpareRoom) {
  struct LiteralCase {
    const char* label;
    const char* piece;     // the text repeated
    const char* decoded;   // the bytes it gives
    size_t repeats;
    bool closed;
  };
  const LiteralCase cases[] = {
      {"plain", "abcdefgh", "abcdefgh", 25000, true},
      {"just past the threshold", "x", "x", 70000, true},
      {"balanced parentheses", "(a)((b))", "(a)((b))", 25000, true},
      {"escaped parentheses", "\\)x", ")x", 70000, true},
      {"escaped backslashes before a pair", "\\\\()", "\\()", 40000, true},
      {"octal and line escapes", "\\101\\\nz\\n", "Az\n", 40000, true},
      {"unclosed", "ab(", "ab(", 40000, false},
  };
  for (const LiteralCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string text = "(";
    std::string expected;
    for (size_t i = 0; i < c.repeats; ++i) {
      text += c.piece;
      expected += c.decoded;
    }
    if (c.closed) text += ") 7";
    expectLongStringRead(std::move(text), expected, c.closed);
  }
}

}  // namespace
