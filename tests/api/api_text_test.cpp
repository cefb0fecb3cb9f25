// The text holders of the API layer: PDF text strings of each encoding,
// UTF-8 and UTF-16 input, the empty and null cases, and text whose UTF-8 is
// three times as long as its PDFDocEncoding bytes (never cut).
#include "api/api_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/byte_string.h"

using namespace vex;

namespace {

ByteString bytes(const std::string& s) {
  return ByteString{static_cast<int32_t>(s.size()), reinterpret_cast<uint8_t*>(const_cast<char*>(s.data()))};
}

}  // namespace

TEST(ApiText, Utf8FromPdfStrings) {
  struct Case {
    std::string pdf;
    std::string utf8;
  };
  const Case cases[] = {
      {"Plain", "Plain"},
      {std::string("\xFE\xFF\x00G\x00r\x00\xFC\x00\xDF\x00"
                   "e",
                   12),
       "Grüße"},
      {"\xEF\xBB\xBFZ\xC3\xBCrich", "Zürich"},
      // PDFDocEncoding 0x80 (bullet) is three bytes of UTF-8 each.
      {std::string(40, '\x80'),
       [] {
         std::string s;
         for (int i = 0; i < 40; i++) s += "\xE2\x80\xA2";
         return s;
       }()},
      {"", ""},
  };
  for (const Case& c : cases) {
    const ByteString s = bytes(c.pdf);
    Utf8Text t;
    t.setFromPdfString(&s);
    ASSERT_NE(t.get(), nullptr) << c.utf8;
    EXPECT_EQ(std::string(t.get(), static_cast<size_t>(t.length())), c.utf8);
  }
  Utf8Text t;
  t.setFromPdfString(nullptr);
  EXPECT_EQ(t.get(), nullptr);
  EXPECT_TRUE(t.empty());
  t.setFromCString("again");
  EXPECT_STREQ(t.get(), "again");
  EXPECT_EQ(t.length(), 5);
  t.setFromCString(nullptr);
  EXPECT_EQ(t.get(), nullptr);
}

TEST(ApiText, Utf16FromPdfStringsAndUtf8) {
  const std::string pdf(
      "\xFE\xFF\x00"
      "A\xD8\x3D\xDE\x00",
      8);
  const ByteString s = bytes(pdf);
  Utf16Text t;
  t.setFromPdfString(&s);
  ASSERT_EQ(t.length(), 3);
  EXPECT_EQ(t.get()[0], u'A');
  EXPECT_EQ(t.get()[1], 0xD83D);
  EXPECT_EQ(t.get()[2], 0xDE00);
  EXPECT_EQ(t.get()[3], 0);
  t.setFromUtf8("h\xC3\xA9");
  ASSERT_EQ(t.length(), 2);
  EXPECT_EQ(t.get()[1], 0xE9);
  t.setFromUtf8(nullptr);
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.get(), nullptr);
}
