// PDF text strings: random Unicode text round-trips through the UTF-16BE and
// UTF-8 forms by all three decoders, PDFDocEncoding equals the published
// table (pikepdf's codec), and the edge cases of the three forms.
#include "base/pdf_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/byte_string.h"
#include "test_support.h"

namespace vex {
namespace {

// Pairs a ByteString with the vector that holds its bytes. The string only points into that
// vector, so the vector must outlive it and must not be resized after construction.
struct Str {
  std::vector<uint8_t> bytes;
  ByteString s;
  explicit Str(std::vector<uint8_t> b) : bytes(std::move(b)) {
    // Added before the pointer is taken, since push_back may move the buffer. The length leaves
    // this byte out.
    bytes.push_back(0);  // a string's bytes are followed by a zero byte
    s.length = static_cast<int32_t>(bytes.size() - 1);
    s.bytes = bytes.data();
  }
};

// Each further byte carries six bits: U+20AC becomes E2 82 AC. Surrogates are not rejected, so
// callers must not pass them.
void appendUtf8(std::vector<uint8_t>* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<uint8_t>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<uint8_t>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<uint8_t>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<uint8_t>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  }
}

TEST(PdfText, RandomUnicodeRoundTrips) {
  // The fixed seed gives the same texts on each run, so a reported round can be reproduced.
  std::mt19937 rng(20);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint32_t> cps(1 + rng() % 40);
    for (uint32_t& cp : cps) {
      do {
        // About one in four lies above U+FFFF and needs a surrogate pair. Zero is never drawn,
        // because the results are read back as C strings and would end there.
        cp = rng() % 4 == 0 ? 0x10000 + rng() % 0x100000 : 1 + rng() % 0xFFFF;
      } while (cp >= 0xD800 && cp <= 0xDFFF);
    }
    std::vector<uint16_t> units;
    std::vector<uint8_t> utf8;
    for (uint32_t cp : cps) {
      if (cp >= 0x10000) {
        // U+1F600 less 0x10000 is 0xF600; its upper bits give D83D and its lower ten DE00.
        units.push_back(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        units.push_back(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      } else {
        units.push_back(static_cast<uint16_t>(cp));
      }
      appendUtf8(&utf8, cp);
    }
    std::vector<uint8_t> be = {0xFE, 0xFF};
    for (uint16_t u : units) {
      be.push_back(static_cast<uint8_t>(u >> 8));
      be.push_back(static_cast<uint8_t>(u));
    }
    std::vector<uint8_t> marked = {0xEF, 0xBB, 0xBF};
    marked.insert(marked.end(), utf8.begin(), utf8.end());
    const std::string utf8Text(utf8.begin(), utf8.end());
    for (Str* s : {new Str(be), new Str(marked)}) {
      std::vector<uint16_t> out(s->bytes.size() + 4);
      const int32_t n = pdfTextToUtf16(&s->s, out.data(), static_cast<int32_t>(out.size()));
      ASSERT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + n), units) << round;
      // Two bytes of UTF-16 become at most three of UTF-8, so twice the input size is enough.
      std::vector<char> a(2 * s->bytes.size() + 8), b(2 * s->bytes.size() + 8);
      // One less than the buffer, leaving a byte for the terminating zero beyond the limit.
      const int32_t limit = static_cast<int32_t>(a.size()) - 1;
      EXPECT_EQ(pdfTextToUtf8(&s->s, a.data(), limit), static_cast<int32_t>(utf8.size()));
      EXPECT_EQ(std::string(a.data()), utf8Text);
      pdfTextToUtf8ViaUtf16(&s->s, b.data(), limit);
      EXPECT_EQ(std::string(b.data()), utf8Text);
      delete s;
    }
  }
}

TEST(PdfText, DocEncodingEqualsThePublishedTable) {
  std::string table;
  const std::string script =
      "import pikepdf\n"
      "for b in range(256):\n"
      "    try:\n"
      "        s = bytes([b]).decode('pdfdoc')\n"
      "    except Exception:\n"
      "        s = ''\n"
      "    print(b, ord(s) if len(s) == 1 else -1)\n";
  const std::string path = testsupport::scratchDir() + "/pdfdoc.py";
  ASSERT_TRUE(testsupport::writeFile(path, script));
  if (testsupport::runCommand("/usr/bin/python3 " + testsupport::shellQuote(path), &table) != 0) {
    GTEST_SKIP() << "pikepdf not available";
  }
  std::istringstream in(table);
  int byte, cp, rows = 0;
  while (in >> byte >> cp) {
    const char text[2] = {static_cast<char>(byte), 0};
    uint16_t out[2];
    // A limit of 1 here still yields the one character, whereas for pdfTextToUtf16 it leaves room
    // for the terminating zero alone. Byte 0 cannot be passed as a character of a C string, so it
    // goes in as empty text and is not compared.
    pdfDocBytesToUtf16(byte == 0 ? "" : text, out, 1);
    if (byte == 0) continue;
    int want = cp;
    // Control bytes other than CR and LF (the accents PDFDocEncoding puts at
    // 0x18-0x1F included), and the three undefined codes, become spaces.
    if (byte < 0x20 && byte != 0x0A && byte != 0x0D) want = 0x20;
    // The script prints -1 for a byte its codec cannot decode, which is expected as a space too.
    if (byte == 0x7F || byte == 0x9F || byte == 0xAD || cp < 0) want = 0x20;
    EXPECT_EQ(out[0], want) << "byte " << byte;
    ++rows;
  }
  // All bytes but 0 must have been compared; without this, empty or cut-off script output would
  // pass.
  EXPECT_EQ(rows, 255);
}

// An odd last byte after the FE FF mark is dropped. FF FE is not taken as a little-endian mark,
// nor EF BB without BF as a UTF-8 one: such bytes are read as PDFDocEncoding, where the zero byte
// becomes a space. A zero unit inside UTF-16BE text is kept, so results are compared by returned
// length.
TEST(PdfText, FormsAndLimits) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::u16string units;
  } cases[] = {
      {{0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}, u"AB"},
      {{0xFE, 0xFF, 0x00, 0x41, 0x00}, u"A"},
      {{0xFE, 0xFF}, u""},
      {{0xFF, 0xFE, 0x41, 0x00}, u"\u00FF\u00FEA "},
      {{0xEF, 0xBB, 0xBF, 0x41, 0xC3, 0xA9}, u"A\u00E9"},
      {{0xEF, 0xBB, 0x41}, u"\u00EF\u00BBA"},
      {{0x09, 0x41, 0x0D, 0x0A, 0x18, 0x80, 0xA0, 0xAD}, u" A\r\n \u2022\u20AC "},
      {{0xFE, 0xFF, 0x00, 0x41, 0x00, 0x00, 0x00, 0x42}, std::u16string(u"A\0B", 3)},
  };
  for (const Case& c : cases) {
    Str s(c.bytes);
    uint16_t out[32];
    const int32_t n = pdfTextToUtf16(&s.s, out, 32);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<size_t>(n)), c.units);
  }
  Str abc({'A', 'B', 'C', 'D', 'E'});
  uint16_t out[4];
  // The limit includes the terminating zero: 3 gives two characters and the zero at out[2].
  EXPECT_EQ(pdfTextToUtf16(&abc.s, out, 3), 2);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(pdfTextToUtf16(&abc.s, out, 1), 0);
  EXPECT_EQ(out[0], 0);

  // The UTF-8 form: copied by pdfTextToUtf8, decoded again by the other.
  Str bad({0xEF, 0xBB, 0xBF, 'a', 0xFF, 'b'});
  char a[16], b[16];
  EXPECT_EQ(pdfTextToUtf8(&bad.s, a, 15), 3);
  // The literal is split because b is a hex digit and would otherwise be read as part of the \x
  // escape.
  EXPECT_EQ(std::string(a), "a\xFF" "b");
  pdfTextToUtf8ViaUtf16(&bad.s, b, 15);
  EXPECT_STREQ(b, "a b");
  // Limits: a character that does not fit whole becomes one space.
  Str euro({0xFE, 0xFF, 0x00, 0x41, 0x20, 0xAC});
  // The euro sign needs three bytes, but after A only two of the limit are left.
  pdfTextToUtf8ViaUtf16(&euro.s, b, 3);
  EXPECT_STREQ(b, "A ");
  pdfTextToUtf8ViaUtf16(nullptr, b, 15);
  EXPECT_STREQ(b, "");
  pdfTextToUtf8ViaUtf16(&euro.s, nullptr, 15);  // no output: nothing happens
  ByteString empty;
  // Set beforehand so that the check fails unless the call writes the terminating zero itself.
  b[0] = 'x';
  pdfTextToUtf8ViaUtf16(&empty, b, 15);
  EXPECT_STREQ(b, "");
}

// The XML form of a text string: escaped, UTF-8, within the capacity and
// never ending inside an escape.
TEST(PdfText, XmlText) {
  Str doc({'A', '<', 'B', '&', '"', '\'', '>', 0x0A});
  Str wide({0xFE, 0xFF, 0x00, 0xE9, 0x00, 0x26});
  char out[64];
  // The size given here is the whole buffer, terminating zero included, unlike the limits passed
  // to the UTF-8 functions.
  pdfTextToXmlUtf8(&doc.s, out, sizeof out);
  EXPECT_STREQ(out, "A&lt;B&amp;&quot;&apos;&gt;&#x000A;");
  pdfTextToXmlUtf8(&wide.s, out, sizeof out);
  EXPECT_STREQ(out, "\xC3\xA9&amp;");
  // The result stops after five characters although B would still fit in twelve bytes, so a cut
  // can come earlier than the capacity alone requires.
  pdfTextToXmlUtf8(&doc.s, out, 12);
  EXPECT_STREQ(out, "A&lt;");
  pdfTextToXmlUtf8(nullptr, out, sizeof out);
  EXPECT_STREQ(out, "");
  out[0] = 'x';
  // A single byte has room for the terminating zero only, and it must still be written.
  pdfTextToXmlUtf8(&doc.s, out, 1);
  EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace vex
