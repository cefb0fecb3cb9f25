#include "base/object_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/io_stream.h"
#include "base/number_text.h"
#include "base/object_parser.h"
#include "base/value_crypt.h"
#include "test_support.h"
#include "value_text.h"

using namespace vex;

namespace {

// Takes the length from out.end rather than stopping at a terminator, so zero bytes in the output
// survive into the string.
std::string contents(GrowableMemoryStream& out) {
  return std::string(reinterpret_cast<const char*>(out.data), out.end);
}

// Returns whatever reached the stream even when the write failed; a caller that cares about the
// result passes ok.
std::string written(PdfObject* v, const WriteContext* ctx = nullptr, bool* ok = nullptr) {
  GrowableMemoryStream out;
  bool done = writeObject(v, &out, ctx);
  if (ok) *ok = done;
  return contents(out);
}

// Clears the held value at scope exit, which also covers the early return that a failed ASSERT
// makes.
struct Value {
  PdfObject v;
  Value() = default;
  ~Value() { clearValue(&v); }
};

TEST(ObjectWriter, ScalarsNamesAndStrings) {
  // Space, dot and bytes above ASCII become # plus two upper-case hex digits, while hyphen,
  // underscore and plus pass through. An empty name is still a lone slash.
  const struct {
    const char* name;
    const char* text;
  } names[] = {
      {"A B", "/A#20B"},
      {"F1.0", "/F1#2E0"},
      {"caf\xE9", "/caf#E9"},
      {"Helvetica-Bold", "/Helvetica-Bold"},
      {"A_B+C", "/A_B+C"},
      {"", "/"},
  };
  for (const auto& c : names) {
    Value n;
    setNameValue(&n.v, c.name);
    EXPECT_EQ(written(&n.v), c.text);
  }
  // Smaller magnitudes get more decimals: three for 1.5, four for 0.25, six for 0.005. Whole
  // values lose the point altogether.
  const struct {
    float value;
    const char* text;
  } reals[] = {{1.5f, "1.500"}, {0.005f, "0.005000"}, {100.0f, "100"}, {0.0f, "0"}, {-3.0f, "-3"}, {-0.25f, "-0.2500"}};
  for (const auto& c : reals) {
    Value r;
    setRealValue(&r.v, fixedFromFloat(c.value));
    EXPECT_EQ(written(&r.v), c.text);
  }
  // Reals past what a float holds keep their value; whole ones are written
  // as integers, so a reader needing an integer there still finds one.
  const struct {
    Fixed26 value;
    const char* text;
  } wide[] = {{int64_t(2147483647) * FIXED26_ONE, "2147483647"},
              {-int64_t(4294967295) * FIXED26_ONE, "-4294967295"},
              {int64_t(3000000000) * FIXED26_ONE + FIXED26_HALF, "3000000000.50"},
              {FIXED26_MAX, "137438953472"},
              {-FIXED26_MAX, "-137438953472"}};
  for (const auto& c : wide) {
    Value r;
    setRealValue(&r.v, c.value);
    EXPECT_EQ(written(&r.v), c.text);
  }
  // One value is reused from here on, so each setter also has to replace what the previous one
  // left behind.
  Value v;
  setStringValue(&v.v, "Hi", 2);
  EXPECT_EQ(written(&v.v), "<4869>");
  setStringValue(&v.v, "", 0);
  EXPECT_EQ(written(&v.v), "<>");
  // Spelled as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would not be an int expression.
  setIntValue(&v.v, -2147483647 - 1);
  EXPECT_EQ(written(&v.v), "-2147483648");
  // Any nonzero integer counts as true; 3 must not leak into the output as a number.
  setBoolValue(&v.v, 3);
  EXPECT_EQ(written(&v.v), "true");
  setRefValue(&v.v, 12, 1);
  EXPECT_EQ(written(&v.v), "12 1 R");
  clearValue(&v.v);
  EXPECT_EQ(written(&v.v), "null");
  v.v.kind = KIND_KEYWORD;
  // Eight bytes are the seven letters plus the terminating zero.
  memcpy(v.v.keyword, "endstre", 8);
  EXPECT_EQ(written(&v.v), "endstre");

  setIntValue(&v.v, 5);
  // The first two fields are the object and generation numbers, and the 1 asks for the obj/endobj
  // lines around the value. The fourth field is the encryptor, absent here.
  WriteContext wrap = {12, 0, 1, nullptr};
  EXPECT_EQ(written(&v.v, &wrap), "12 0 obj\n5\nendobj\n");
}

TEST(ObjectWriter, ContainersAreCompact) {
  Value a;
  PdfArray* arr = setArrayValue(&a.v);
  arrayAppendInt(arr, 1);
  arrayAppendName(arr, "A");
  arrayAppendString(arr, "x", 1);
  EXPECT_EQ(written(&a.v), "[1 /A <78>]");

  Value d;
  PdfDict* dict = setDictValue(&d.v);
  // Type is set before Rotate but comes out after it: the expected text has the keys in sorted
  // order. A space appears only where two tokens would otherwise run together, as in /Rotate 90
  // against /Type/Page.
  dictSetName(dict, "Type", "Page");
  dictSetInt(dict, "Rotate", 90);
  EXPECT_EQ(written(&d.v), "<</Rotate 90/Type/Page>>");

  Value pages;
  PdfDict* p = setDictValue(&pages.v);
  dictSetName(p, "Type", "Pages");
  PdfArray kids;
  arrayAppendRef(&kids, 4, 0);
  dictSetArray(p, "Kids", &kids);
  dictSetInt(p, "Count", 3);
  EXPECT_EQ(written(&pages.v), "<</Count 3/Kids[4 0 R]/Type/Pages>>");
}

// Numbers written with an exponent, or as the words nan and inf, are one
// value each, read back as a PDF number: the value where a real holds it,
// else 0. Other stray words inside a container are written as null, and
// formatReal writes no NaN or infinity.
TEST(ObjectWriter, NumbersOutOfSyntaxAreWrittenAsNumbers) {
  // An exponent too large for a real clamps to the maximum and one too small gives 0. An e without
  // digits is no exponent, so 1e reads as the number 1 followed by a stray word, giving "1 null";
  // 10endobj splits the same way.
  const struct {
    const char* text;
    const char* expected;
  } kCases[] = {
      {"[1e39]", "[137438953472]"},
      {"[2.5E2 -1e-3 -.5e1 +4e0]", "[250 -0.001000 -5 4]"},
      {"[1e99999 1e-99999]", "[137438953472 0]"},
      {"[nan inf -inf +Infinity NaN INF]", "[0 0 0 0 0 0]"},
      {"<</A 1e39/B nan/C 7>>", "<</A 137438953472/B 0/C 7>>"},
      {"[1 e 39 foo 1e 5]", "[1 null 39 null 1 null 5]"},
      {"[10endobj]", "[10 null]"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    MemoryInput in(reinterpret_cast<const uint8_t*>(c.text), static_cast<int64_t>(std::strlen(c.text)));
    Value v;
    parseObject(&v.v, &in, nullptr);
    EXPECT_EQ(written(&v.v), c.expected);
  }
  char text[64];
  for (float f : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()}) {
    formatReal(text, f);
    EXPECT_STREQ(text, "0.000000");
  }
}

// A stream record over data held in a MemoryStream.
struct StreamValue {
  // Must stay declared before source, whose initializer takes data's pointer and size. The stream
  // record in turn points at source, so an instance has to stay where it was built.
  std::string data;
  MemoryStream source;
  PdfObject v;
  StreamValue(const std::string& bytes, int64_t length, bool withLength = true)
      : data(bytes), source(data.data(), static_cast<int64_t>(data.size())) {
    v.kind = KIND_STREAM;
    v.stream = new PdfStream();
    // A deliberately wrong length: seeing the real count in the output proves that the writer
    // replaced it.
    if (withLength) dictSetInt(&v.stream->dict, "Length", 999);
    v.stream->source = &source;
    // Skips the two dots that callers put in front of their data, so a writer that ignored the
    // offset would show them.
    v.stream->dataOffset = 2;
    v.stream->dataLength = length;
  }
  ~StreamValue() { clearValue(&v); }
};

TEST(ObjectWriter, StreamsCopyOnlyTheBytesThatExist) {
  // The source holds six bytes and the data starts at 2, which leaves four: a length of 100 is cut
  // to 4, and a length of -1 counts as 0. Neither is treated as a failure.
  const struct {
    int64_t length;
    bool withLength;
    const char* text;
  } cases[] = {
      {3, true, "<</Length 3>>\nstream\nabc\nendstream"},
      {3, false, "<<>>\nstream\nabc\nendstream"},  // an absent Length stays absent
      {100, true, "<</Length 4>>\nstream\nabcd\nendstream"},  // only what the source holds
      {-1, true, "<</Length 0>>\nstream\n\nendstream"},
      {0, true, "<</Length 0>>\nstream\n\nendstream"},
  };
  for (const auto& c : cases) {
    StreamValue s("..abcd", c.length, c.withLength);
    bool ok = false;
    EXPECT_EQ(written(&s.v, nullptr, &ok), c.text) << c.length;
    EXPECT_TRUE(ok);
  }
  // Wrapped: header, dictionary, data, endstream, endobj.
  StreamValue s("..abcd", 2);
  WriteContext wrap = {7, 0, 1, nullptr};
  EXPECT_EQ(written(&s.v, &wrap), "7 0 obj\n<</Length 2>>\nstream\nab\nendstream\nendobj\n");

  // Without a source nothing at all is written, and that is reported.
  s.v.stream->source = nullptr;
  // Starts out true so that the check below can pass only if the failure was really stored.
  bool ok = true;
  EXPECT_EQ(written(&s.v, &wrap, &ok), "");
  EXPECT_FALSE(ok);
}

TEST(ObjectWriter, StreamReadFromTheOutputItself) {
  GrowableMemoryStream out;
  out.write("..abc..", 7);
  PdfObject v;
  v.kind = KIND_STREAM;
  v.stream = new PdfStream();
  // Source and destination are the same stream. Reading at offset 2 must not move the place where
  // the next write lands, and growing the buffer must not spoil the bytes being copied.
  v.stream->source = &out;
  v.stream->dataOffset = 2;
  v.stream->dataLength = 3;
  EXPECT_TRUE(writeObject(&v, &out, nullptr));
  EXPECT_EQ(contents(out), "..abc..<<>>\nstream\nabc\nendstream");
  clearValue(&v);
}

// An output that accepts only a fixed number of bytes.
class ShortStream : public GrowableMemoryStream {
 public:
  explicit ShortStream(int64_t room) : left(room) {}
  int64_t write(const void* src, int64_t n) override {
    // Accepts what still fits and returns that smaller count, then 0 once full. The writer can
    // notice the shortage only by comparing the returned count with the one it asked for.
    int64_t k = n < left ? n : left;
    left -= k;
    return k > 0 ? GrowableMemoryStream::write(src, k) : 0;
  }
  int64_t left;
};

TEST(ObjectWriter, ShortWritesAreReported) {
  StreamValue s("..abcdef", 6);
  dictSetName(&s.v.stream->dict, "Type", "XObject");
  // The full text is 50 bytes, and each limit stops it in a different place: 0 at the start, 5 and
  // 20 inside the dictionary (bytes 0-25), 37 inside the data (34-39) and 45 inside endstream.
  for (int64_t room : {0, 5, 20, 37, 45}) {
    ShortStream out(room);
    EXPECT_FALSE(writeObject(&s.v, &out, nullptr)) << room;
  }
  ShortStream out(1000);
  EXPECT_TRUE(writeObject(&s.v, &out, nullptr));
  PdfArray a;
  arrayAppendInt(&a, 1);
  // The array needs three bytes, "[1]", so it is the closing bracket that gets lost.
  ShortStream small(2);
  EXPECT_FALSE(writeArray(&a, &small, nullptr));
}

// An encryptor double with AES sizes: a 16-byte "IV" of the object number and
// the input padded to a whole block, each byte xored with the generation.
class BlockEncryptor : public ObjectEncryptor {
 public:
  std::vector<std::pair<int32_t, int32_t>> calls;
  // Sixteen bytes for the IV plus the input padded by 1 to 16 bytes: n = 2 gives 34 & ~15 = 32,
  // and n = 16 gives 48, a full extra block.
  int32_t outputLength(int32_t n) override { return (n + 32) & ~15; }
  bool encrypt(int32_t objNum, int32_t gen, const uint8_t* in, int32_t n, uint8_t* out,
               int32_t* outLength) override {
    calls.push_back({objNum, gen});
    int32_t size = outputLength(n);
    memset(out, objNum, 16);
    // Padding is zero before the xor, so it shows up as the generation itself. With generation 1,
    // "x" (0x78) becomes 79 followed by fifteen 01 bytes.
    for (int32_t i = 16; i < size; i++) out[i] = static_cast<uint8_t>((i - 16 < n ? in[i - 16] : 0) ^ gen);
    *outLength = size;
    return true;
  }
  const PdfDict* streamDict = nullptr;
  bool encryptStream(int32_t objNum, int32_t gen, const PdfDict* dict, const uint8_t* in, int32_t n,
                     uint8_t* out, int32_t* outLength) override {
    // Keeps the pointer so the test can check that the stream's own dictionary was passed, not a
    // copy.
    streamDict = dict;
    return encrypt(objNum, gen, in, n, out, outLength);
  }
};

TEST(ObjectWriter, EncryptsStringsAndStreamsWithTheObjectsNumbers) {
  BlockEncryptor enc;
  WriteContext ctx = {9, 1, 1, &enc};
  Value d;
  PdfDict* dict = setDictValue(&d.v);
  dictSetString(dict, "S", "Hi", 2);
  dictSetString(dict, "E", "", 0);
  PdfArray a;
  arrayAppendString(&a, "x", 1);
  dictSetArray(dict, "A", &a);
  std::string text = written(&d.v, &ctx);
  EXPECT_EQ(text,
            "9 1 obj\n<</A[<0909090909090909090909090909090979010101010101010101010101010101>]"
            "/E<>/S<0909090909090909090909090909090949680101010101010101010101010101>>>\nendobj\n");
  EXPECT_EQ(enc.calls.size(), 2u);  // the empty string is not encrypted
  for (auto& c : enc.calls) EXPECT_EQ(c, std::make_pair(9, 1));

  StreamValue s("..abc", 3);
  // With the wrapper flag at 0 no obj line is written, yet the numbers must still reach the
  // encryptor.
  WriteContext plain = {4, 0, 0, &enc};
  std::string st = written(&s.v, &plain);
  // Length has to be the encrypted size: 3 bytes become (3 + 32) & ~15 = 32. The total is 22 bytes
  // of header, 32 of data and 10 for the endstream line.
  EXPECT_EQ(st.substr(0, 22), "<</Length 32>>\nstream\n");
  EXPECT_EQ(st.size(), 22 + 32 + 10u);
  EXPECT_EQ(enc.streamDict, &s.v.stream->dict);  // the stream's own crypt filter can be chosen
  EXPECT_EQ(enc.calls.back(), std::make_pair(4, 0));
}

TEST(ObjectWriter, SignatureDictionaryReservesTheByteRangeSlot) {
  PdfDict sig;
  dictSetName(&sig, "Type", "Sig");
  PdfArray range;
  for (int i = 0; i < 4; i++) arrayAppendInt(&range, 0);
  dictSetArray(&sig, "ByteRange", &range);
  // Eight reserved bytes appear as sixteen hex zeros between angle brackets.
  dictReserveContents(&sig, 8);
  dictSetName(&sig, "Filter", "Adobe.PPKLite");

  GrowableMemoryStream out;
  out.write("%PDF-1.7\n", 9);
  out.baseOffset = 4;  // positions are relative to the base offset
  SignatureSlots slots;
  WriteContext signature = {0, 0, 0, nullptr, &slots};
  ASSERT_TRUE(writeDictionary(&sig, &out, &signature));
  std::string text = contents(out);
  ASSERT_GE(slots.byteRangePos, 0);
  // Adding 4 turns a recorded position back into an index into the text. The slot is 64 characters
  // wide, nine for the array and 55 spaces, which leaves room for longer numbers without moving
  // the bytes after it.
  std::string slot = text.substr(static_cast<size_t>(slots.byteRangePos + 4), 64);
  EXPECT_EQ(slot, "[0 0 0 0]" + std::string(55, ' '));
  EXPECT_EQ(text.substr(static_cast<size_t>(slots.byteRangePos + 4 + 64), 10), "/Contents ");
  EXPECT_EQ(text.substr(static_cast<size_t>(slots.contentsPos + 4), 18), "<0000000000000000>");
  EXPECT_EQ(text.substr(9, 13), "<</ByteRange ");  // every key is followed by a space here
  // Without slots the same dictionary is an ordinary one.
  GrowableMemoryStream plain;
  ASSERT_TRUE(writeDictionary(&sig, &plain, nullptr));
  EXPECT_EQ(contents(plain).substr(0, 13), "<</ByteRange[");

  // A value longer than the slot gets no padding.
  PdfArray big;
  // Six ten-digit numbers, five spaces and two brackets make 67 characters, three more than the
  // slot. The same slots record is filled again by this write, and out2 has no base offset set, so
  // nothing is added to its positions.
  for (int i = 0; i < 6; i++) arrayAppendInt(&big, 2000000000);
  dictSetArray(&sig, "ByteRange", &big);
  GrowableMemoryStream out2;
  ASSERT_TRUE(writeDictionary(&sig, &out2, &signature));
  std::string t2 = contents(out2);
  EXPECT_EQ(t2.substr(static_cast<size_t>(slots.byteRangePos), 67),
            "[2000000000 2000000000 2000000000 2000000000 2000000000 2000000000]");
  EXPECT_EQ(t2.substr(static_cast<size_t>(slots.byteRangePos) + 67, 10), "/Contents ");
  clearDict(&sig);
}

// Every byte in names (0x01-0xFF) and strings (0x00-0xFF).
void buildAllBytes(PdfDict* d) {
  std::string all;
  // Starts at 1 because names are passed as C strings, where a zero byte would end them. The b - 1
  // below still brings zero into the short strings, and the 256-byte string covers 0xFF.
  for (int b = 1; b < 256; b++) {
    all += static_cast<char>(b);
    std::string key = "K";
    key += static_cast<char>(b);
    std::string bytes = "s";
    bytes += static_cast<char>(b - 1);
    dictSetString(d, key.c_str(), bytes.data(), 2);
  }
  dictSetName(d, "Name", all.c_str());
  std::string every;
  for (int b = 0; b < 256; b++) every += static_cast<char>(b);
  dictSetString(d, "Every", every.data(), 256);
  PdfArray names;
  for (int b = 1; b < 256; b++) arrayAppendName(&names, std::string(1, static_cast<char>(b)).c_str());
  dictSetArray(d, "Names", &names);
}

TEST(ObjectWriter, EveryByteSurvivesWriteThenParse) {
  Value d;
  buildAllBytes(setDictValue(&d.v));
  // 255 keys beginning with K, plus Name, Every and Names.
  ASSERT_EQ(d.v.dict->count, 258);
  std::string text = written(&d.v);
  std::vector<std::string> back = parseAllText(text);
  // Exactly one parsed value means that no byte ended a token early and spilled the rest into a
  // second object.
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], valueText(d.v));
}

// A long string grows the output once to the size it needs rather than by
// steps that leave room to spare; the bytes are the same either way.
TEST(ObjectWriter, LongStringsGrowTheOutputOnce) {
  for (int32_t n : {70000, 1 << 20}) {
    SCOPED_TRACE(n);
    Value s;
    std::string bytes(static_cast<size_t>(n), '\0');
    // 13 is odd, so the low byte runs through all 256 values before it repeats.
    for (int32_t i = 0; i < n; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i * 13);
    ASSERT_TRUE(setStringValue(&s.v, bytes.data(), n));
    GrowableMemoryStream out;
    out.write("% ", 2);
    ASSERT_TRUE(writeObject(&s.v, &out, nullptr));
    // Two bytes of prefix, two hex digits per input byte and the two angle brackets: 140004 for n
    // = 70000.
    ASSERT_EQ(out.end, 2u + 2u * static_cast<uint32_t>(n) + 2u);
    EXPECT_LT(out.capacity, out.end + GrowableMemoryStream::kGrowStep);
    std::vector<std::string> back = parseAllText(contents(out).substr(2));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], valueText(s.v));
  }
}

// Writes a whole file from values: header, objects, xref table, trailer.
class PdfBuilder {
 public:
  // Call add for each object in number order, then finish once, since finish appends the table and
  // trailer to this same stream.
  GrowableMemoryStream out;
  std::vector<int64_t> offsets;

  PdfBuilder() { out.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 15); }
  void add(PdfObject* v) {
    // The offset is taken before writing, as the table must point at the object's first byte. Its
    // place in the list, counted from 1, becomes the object number.
    offsets.push_back(out.tell());
    WriteContext ctx = {static_cast<int32_t>(offsets.size()), 0, 1, nullptr};
    ASSERT_TRUE(writeObject(v, &out, &ctx));
  }
  std::string finish() {
    int64_t xref = out.tell();
    // The count is one higher than the number of objects because entry 0, the head of the free
    // list, is included; Size in the trailer follows the same rule.
    std::string t = "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (int64_t o : offsets) {
      // PDF fixes each entry at 20 bytes, so the space before the newline is part of the format.
      snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(o));
      t += line;
    }
    t += "trailer\n";
    out.write(t.data(), static_cast<int64_t>(t.size()));
    PdfDict trailer;
    dictSetInt(&trailer, "Size", static_cast<int32_t>(offsets.size() + 1));
    // Root is hard-wired to object 1, so the catalog must be the first value added.
    dictSetRef(&trailer, "Root", 1, 0);
    writeDictionary(&trailer, &out, nullptr);
    std::string tail = "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    out.write(tail.data(), static_cast<int64_t>(tail.size()));
    return contents(out);
  }
};

// Catalog, page tree, one page with a content stream.
std::string minimalPdf(PdfObject* extra) {
  PdfBuilder b;
  Value catalog, pages, page;
  dictSetName(setDictValue(&catalog.v), "Type", "Catalog");
  dictSetRef(catalog.v.dict, "Pages", 2, 0);
  if (extra) dictSetRef(catalog.v.dict, "Extra", 5, 0);
  PdfDict* p = setDictValue(&pages.v);
  dictSetName(p, "Type", "Pages");
  PdfArray kids;
  arrayAppendRef(&kids, 3, 0);
  dictSetArray(p, "Kids", &kids);
  dictSetInt(p, "Count", 1);
  PdfDict* pg = setDictValue(&page.v);
  dictSetName(pg, "Type", "Page");
  dictSetRef(pg, "Parent", 2, 0);
  FixedRect box = {0, 0, fixedFromInt(612), fixedFromInt(792)};
  dictSetRect(pg, "MediaBox", &box);
  dictSetRef(pg, "Contents", 4, 0);
  PdfDict resources;
  dictSetDict(pg, "Resources", &resources);
  // 17 is the length of the drawing commands without the two leading dots.
  StreamValue content("..0 0 m 100 100 l S", 17);
  b.add(&catalog.v);
  b.add(&pages.v);
  b.add(&page.v);
  b.add(&content.v);
  if (extra) b.add(extra);
  return b.finish();
}

TEST(ObjectWriter, MinimalPdfPassesQpdfAndPdfinfo) {
  if (!testsupport::haveTool("qpdf") || !testsupport::haveTool("pdfinfo")) GTEST_SKIP() << "qpdf or pdfinfo missing";
  std::string path = testsupport::scratchDir() + "/minimal.pdf";
  ASSERT_TRUE(testsupport::writeFile(path, minimalPdf(nullptr)));
  std::string check;
  EXPECT_EQ(testsupport::runCommand("qpdf --check " + testsupport::shellQuote(path), &check), 0) << check;
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  std::string info;
  EXPECT_EQ(testsupport::runCommand("pdfinfo " + testsupport::shellQuote(path), &info), 0);
  // These are the width and height of the MediaBox set in minimalPdf, so the rectangle survived
  // the fixed-point conversion and the writing.
  EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
}

TEST(ObjectWriter, QpdfReadsEveryByteBack) {
  if (!testsupport::haveTool("qpdf") || !testsupport::haveTool("python3")) GTEST_SKIP() << "qpdf or python3 missing";
  Value d;
  buildAllBytes(setDictValue(&d.v));
  std::string path = testsupport::scratchDir() + "/allbytes.pdf";
  ASSERT_TRUE(testsupport::writeFile(path, minimalPdf(&d.v)));
  std::string canon;
  ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " +
                                        testsupport::shellQuote(testsupport::fixturePath("parser/qpdf_canon.py")) +
                                        " " + testsupport::shellQuote(path),
                                    &canon),
            0);
  std::string line;
  for (size_t at = 0; at < canon.size();) {
    size_t end = canon.find('\n', at);
    std::string l = canon.substr(at, end - at);
    // Object 5 is the extra dictionary that minimalPdf adds last.
    if (l.rfind("5 0 ", 0) == 0) line = l;
    at = end == std::string::npos ? canon.size() : end + 1;
  }
  ASSERT_FALSE(line.empty()) << canon;
  // Starts looking after "5 0 ", so the next word is skipped as well and what remains is the value
  // text.
  std::string theirs = line.substr(line.find(' ', 4) + 1);
  EXPECT_EQ(compareValueText(valueText(d.v), theirs), "");
}

}  // namespace
