// Deleting operators from content text, and the text-code walk that every
// text-showing slot uses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/content/operator_table.h"
#include "render/content/remove_operators.h"
#include "render/text/text_codes.h"

using namespace vex;

namespace {

const int32_t kMarked[] = {OP_BDC, OP_BMC, OP_EMC, -1};

std::string removed(std::string text, const int32_t* ops = kMarked) {
  const int32_t n = removeContentOperators(text.data(), static_cast<uint32_t>(text.size()), ops);
  return n >= 0 && static_cast<size_t>(n) <= text.size() ? text.substr(0, static_cast<size_t>(n)) : "bad";
}

}  // namespace

TEST(RemoveOperators, Cases) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"/P <</MCID 1>> BDC 0 0 m EMC", " 0 0 m "},
      {"/Figure BMC BI /W 1 /H 1 ID x EI Q EMC", " BI /W 1 /H 1 ID x EI Q "},
      {"q 1 2 foo /T BMC Q", "q  Q"},  // operands of an unknown keyword go with the next listed operator
      {"0 0 m l", "0 0 m l"},           // nothing listed: unchanged
      {"/A BMC null EMC", "/A BMC null EMC"},  // a null operand: unchanged
      {"", ""},
  };
  for (const auto& k : cases) EXPECT_EQ(removed(k.text), k.expected) << k.text;
  std::string ops33;
  for (int i = 0; i < 33; ++i) ops33 += "1 ";
  EXPECT_EQ(removed("/A BMC " + ops33 + "w EMC"), "/A BMC " + ops33 + "w EMC");
  // Far more than 64 occurrences.
  std::string many, kept;
  for (int i = 0; i < 500; ++i) {
    many += "/S" + std::to_string(i) + " BMC " + std::to_string(i) + " w EMC\n";
  }
  const std::string out = removed(many);
  EXPECT_EQ(out.find("BMC"), std::string::npos);
  EXPECT_EQ(out.find("EMC"), std::string::npos);
  EXPECT_NE(out.find(" 499 w"), std::string::npos);
}

namespace {

// A font that reports codes of zero bytes, like a CIDFont dictionary used
// directly as a font.
bool zeroByteCodes(PdfFont*, const uint8_t*, int32_t, int32_t* used, uint32_t* code, uint32_t* unicode, uint16_t*,
                   int32_t* unitCount) {
  *used = 0;
  *code = 0;
  *unicode = 0;
  *unitCount = 0;
  return true;
}

bool twoByteCodes(PdfFont*, const uint8_t* b, int32_t remaining, int32_t* used, uint32_t* code, uint32_t* unicode,
                  uint16_t* units, int32_t* unitCount) {
  *used = 2;
  *code = remaining >= 2 ? static_cast<uint32_t>(b[0] << 8 | b[1]) : b[0];
  *unicode = *code;
  units[0] = static_cast<uint16_t>(*code);
  *unitCount = 1;
  return true;
}

}  // namespace

TEST(TextCodeWalk, AlwaysMovesAndStops) {
  const uint8_t text[] = {0, 32, 32, 65, 66};
  TextCode c;
  TextCodeWalk zero(nullptr, text, 5, zeroByteCodes);
  int n = 0;
  while (zero.next(&c) && n < 100) ++n;
  EXPECT_EQ(n, 5);  // one byte per step
  TextCodeWalk two(nullptr, text, 5, twoByteCodes);
  std::vector<uint32_t> codes;
  std::vector<bool> spaces;
  while (two.next(&c)) {
    codes.push_back(c.code);
    spaces.push_back(c.singleSpace);
  }
  // 0x0020 is a two-byte code of value 32: no word spacing; the last byte
  // alone cannot hold a two-byte code and ends the walk.
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x0020, 0x2041}));
  EXPECT_EQ(spaces, (std::vector<bool>{false, false}));
  // Without the font classes, decoding is not available: nothing is walked.
  TextCodeWalk none(nullptr, text, 5);
  EXPECT_FALSE(none.next(&c));
}
