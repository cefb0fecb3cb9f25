// Content compilation: slots and tokens, dropped operators, operand limits,
// stray closers, inline images (counted and scanned data, the EI tests,
// broken dictionaries), the /Contents joiner and its refill boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "content_dump.h"
#include "filters/stream_filter.h"
#include "render/content/content_parser.h"
#include "render/content/operator_table.h"

using namespace vex;
using namespace vex::contenttest;

namespace {

std::vector<const OperatorToken*> tokens(const CompiledContent& c) {
  std::vector<const OperatorToken*> out;
  for (const OperatorChunk* k = c.firstOperators; k != nullptr; k = k->next)
    for (int32_t i = 0; i < k->count; ++i) out.push_back(&k->tokens[i]);
  return out;
}

const InlineImageItem* onlyImage(const Compiled& c) {
  if (c.content.images.size() != 1) return nullptr;
  return &c.content.images[0];
}

template <size_t N>
std::string bytes(const char (&a)[N]) {
  return std::string(a, N - 1);
}

std::string dataOf(const InlineImageItem* item) {
  return std::string(reinterpret_cast<const char*>(item->data), static_cast<size_t>(item->length));
}

}  // namespace

TEST(ContentParser, SlotsOfQCmQ) {
  Compiled c("q 1 0 0 1 10 20 cm Q");
  ASSERT_EQ(c.result, 0);
  auto t = tokens(c.content);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->op, findOperator("q"));
  EXPECT_EQ(t[0]->operandCount, 0);
  EXPECT_EQ(t[0]->firstOperand, 0);
  EXPECT_EQ(t[1]->op, findOperator("cm"));
  EXPECT_EQ(t[1]->operandCount, 6);
  EXPECT_EQ(t[1]->firstOperand, 0);
  EXPECT_EQ(t[2]->op, findOperator("Q"));
  EXPECT_EQ(t[2]->firstOperand, 6);
  EXPECT_EQ(dumpContent(&c.content), "op:q\nop:cm n:1 n:0 n:0 n:1 n:10 n:20\nop:Q\n");
}

TEST(ContentParser, OperandsStraddleChunks) {
  // Each "1 w" moves the start of the next operands by one slot; chunks hold
  // 32, 64, 128, 256, then 512 slots. The operands of cm straddle the end of
  // the first chunk, then the end of the first chunk of 512.
  const int32_t ends[] = {kFirstChunkSlots, 32 + 64 + 128 + 256 + 512};
  for (const int32_t end : ends) {
    SCOPED_TRACE(end);
    std::string text;
    for (int32_t i = 0; i < end - 2; ++i) text += "1 w ";
    text += "1 2 3 4 5 6 cm";
    Compiled c(text);
    ASSERT_EQ(c.result, 0);
    auto t = tokens(c.content);
    ASSERT_EQ(t.size(), static_cast<size_t>(end - 1));
    OperandWalk cm(t[end - 2]);
    ASSERT_EQ(cm.count(), 6);
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(cm.operand(k)->intValue, k);
    ASSERT_NE(c.content.firstOperands->next, nullptr);
    EXPECT_EQ(c.content.firstOperands->count, kFirstChunkSlots);
    EXPECT_EQ(c.content.firstOperands->next->capacity, 2 * kFirstChunkSlots);
    EXPECT_EQ(dumpContent(&c.content).substr(static_cast<size_t>(end - 2) * 9), "op:cm n:1 n:2 n:3 n:4 n:5 n:6\n");
  }
  // The token list itself spans chunks of up to 512.
  std::string many;
  for (int i = 0; i < 1500; ++i) many += std::to_string(i) + " w ";
  Compiled m(many);
  ASSERT_EQ(m.result, 0);
  auto mt = tokens(m.content);
  ASSERT_EQ(mt.size(), 1500u);
  OperandWalk last(mt[1499]);
  EXPECT_EQ(last.operand(1)->intValue, 1499);
}

TEST(ContentParser, DroppedOperatorsAndLimits) {
  const struct {
    const char* text;
    int32_t result;
    const char* dump;
  } cases[] = {
      {"1 2 3 foo 4 w", 0, "op:w n:4\n"},
      {"/Tag MP /Perceptual ri /P <<>> DP BX EX 2 J", 0, "op:J n:2\n"},
      {"null 1 w", kParseBadToken, ""},
      {"1 w >> 2 w > 3 w", 0, "op:w n:1\nop:w n:2\nop:w n:3\n"},
      {"1 w ) 2 w", kParseBadToken, "op:w n:1\n"},
      {"1 w >>", kParseBadToken, "op:w n:1\n"},
      {"% comment\n1 w %another\n%third\n2 w", 0, "op:w n:1\nop:w n:2\n"},
      {"1 w\0\0 2 w", 0, "op:w n:1\nop:w n:2\n"},
      {"0.5 .25 -3 +4 -.5 true [1 (a) /b] <</K 2>> (x\\)) <414> d0", 0, nullptr},
  };
  for (const auto& k : cases) {
    std::string text = k.text;
    if (strcmp(k.text, "1 w\0\0 2 w") == 0) text = std::string("1 w\0\0 2 w", 9);
    Compiled c(text);
    EXPECT_EQ(c.result, k.result) << k.text;
    if (k.dump != nullptr) {
      EXPECT_EQ(dumpContent(&c.content), k.dump) << k.text;
    }
  }
  Compiled v("0.5 .25 -3 +4 -.5 true [1 (a) /b] <</K 2>> (x\\)) <414> d0");
  EXPECT_EQ(dumpContent(&v.content),
            "op:d0 n:0.5 n:0.2499999 n:-3 n:4 n:-0.5 true [ n:1 s:61 /62 ] << /4b n:2 >> s:7829 s:4140\n");
  std::string ops32, ops33;
  for (int i = 0; i < 32; ++i) ops32 += "1 ";
  ops33 = ops32 + "1 ";
  Compiled a(ops32 + "w");
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(tokens(a.content).size(), 1u);
  EXPECT_EQ(tokens(a.content)[0]->operandCount, 32);
  Compiled b(ops33 + "w");
  EXPECT_EQ(b.result, kParseStopped);
}

TEST(ContentParser, Cancel) {
  CompiledContent c;
  std::atomic<int32_t> cancel{2};
  const std::string text = "1 w 2 w 3 w";
  EXPECT_EQ(parseContentText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()), &c,
                             &cancel),
            kParseStopped);
  EXPECT_EQ(countTokens(&c), 0);
  freeCompiledContent(&c);
}

TEST(ContentParser, InlineImageCountedData) {
  // Counted bytes are taken blindly, "EI" inside them included.
  std::string text = "q BI /W 4 /H 2 /CS /G /BPC 8 ID ";
  text += std::string("\x00" "EI Q" "\xff\x01\x02", 8);
  text += " EI Q";
  Compiled c(text);
  ASSERT_EQ(c.result, 0);
  const InlineImageItem* item = onlyImage(c);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(dataOf(item), std::string("\x00" "EI Q" "\xff\x01\x02", 8));
  EXPECT_EQ(dumpContent(&c.content).substr(0, 8), "op:q\nop:");
  auto t = tokens(c.content);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1]->op, OP_BI);
  EXPECT_EQ(t[2]->op, findOperator("Q"));
  // Keys stay as written.
  EXPECT_NE(dictFind(item->dict, "BPC"), nullptr);
}

TEST(ContentParser, InlineImageScannedData) {
  const struct {
    std::string text;
    std::string data;
    size_t tokenCount;
  } cases[] = {
      // Full key names: no counted length; EI followed by /P is still data.
      {"BI /Width 10 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 ID abcEI /P EI Q", "abcEI /P", 2},
      // "ID EI": length 0, not -1.
      {"BI /W 1 /H 1 /F /AHx ID EI Q", "", 2},
      // EI followed by binary bytes is data unless "n" follows after white space.
      {bytes("BI /L 0 ID x EI \x01\x02\x03\x04\x05\x06\x07\x08\x09 EI Q"),
       bytes("x EI \x01\x02\x03\x04\x05\x06\x07\x08\x09"), 2},
      // ... unless "n" follows after white space.
      {bytes("BI ID xy EI n (\x01\x02\x03\x04\x05\x06\x07) Tj"), "xy", 3},
      // A filter: scanned; CR LF after ID; a letter after EI ends it.
      {"BI /F /AHx /W 2 ID\r\n0a0bEI\nQ", "0a0", 2},
      // /L counts; a real is rounded.
      {"BI /L 2.4 /W 9 ID ABEI Q", "A", 2},
      // NUL bytes pad the operators after EI: they are white space, so the
      // image ends and the rest of the page is kept.
      {bytes("BI /W 31 /H 1 /CS /DeviceGray /IM true /BPC 1 ID\n\xaa\xaa\xaa\xaa\r\nEI \x00Q \x00q \x00 6 w Q"),
       bytes("\xaa\xaa\xaa\xaa\r"), 5},
      {bytes("BI /F /AHx ID 0a EI\n\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00Q"), "0a", 2},
      // ... but EI, NULs and then no operator is still data.
      {bytes("BI /F /AHx ID 0a EI \x00\x00/P EI Q"), bytes("0a EI \x00\x00/P"), 2},
      // "EI" glued to a NUL does not end the image.
      {bytes("BI /F /AHx ID 0aEI\x00Q 1b EI Q"), bytes("0aEI\x00Q 1b"), 2},
  };
  for (const auto& k : cases) {
    Compiled c(k.text);
    EXPECT_EQ(c.result, 0) << k.text;
    const InlineImageItem* item = onlyImage(c);
    ASSERT_NE(item, nullptr) << k.text;
    EXPECT_EQ(dataOf(item), k.data) << k.text;
    EXPECT_EQ(countTokens(&c.content), static_cast<int64_t>(k.tokenCount)) << k.text;
  }
}

TEST(ContentParser, BrokenInlineImagesAreDropped) {
  std::string many = "1 w BI";
  for (int i = 0; i < 20; ++i) many += " /K" + std::to_string(i) + " " + std::to_string(i);
  many += " ID abc EI 2 w";
  const struct {
    std::string text;
    std::string dump;
    int32_t result;
  } cases[] = {
      // More than 32 dictionary values: dropped, parsing goes on after EI.
      {many, "op:w n:1\nop:w n:2\n", 0},
      // A token that is no value inside the dictionary: dropped, no hang.
      {"1 w BI /W ) ) /H 2 ID abc EI 2 w", "op:w n:1\nop:w n:2\n", 0},
      // No ID before the end: dropped, the tokens before stay.
      {"1 w BI /W 2 /H )", "op:w n:1\n", 0},
      // No EI before the end.
      {"1 w BI /W 2 ID abcdef", "op:w n:1\n", 0},
      // Operands before BI are discarded.
      {"7 8 BI ID a EI 3 w", "op:BI d:<< >> data:61\nop:w n:3\n", 0},
  };
  for (const auto& k : cases) {
    Compiled c(k.text);
    EXPECT_EQ(c.result, k.result) << k.text;
    EXPECT_EQ(dumpContent(&c.content), k.dump) << k.text;
  }
}

TEST(ContentParser, HostileCountedLength) {
  // A counted length far beyond the data: the buffer grows only with what
  // arrives, the image is dropped when the input ends.
  const char* texts[] = {"BI /L 2147483647 ID abc EI Q", "BI /W 2147483647 /H 2147483647 /CS /CMYK /BPC 2147483647 ID abc EI Q",
                         "BI /Length 99999999999 ID abc EI Q"};
  for (const char* t : texts) {
    Compiled c(t);
    EXPECT_EQ(c.result, 0) << t;
    EXPECT_EQ(countTokens(&c.content), 0) << t;
  }
}

namespace {

// A reader over a string that hands out at most `chunk` bytes per read.
class StringReader : public StreamFilter {
 public:
  StringReader(const std::string& s, int32_t chunk)
      : StreamFilter(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size()), 1), chunk_(chunk) {}
  int32_t read(uint8_t* dst, int32_t n) override {
    int32_t k = n < chunk_ ? n : chunk_;
    if (k > remaining) k = remaining;
    memcpy(dst, cursor, static_cast<size_t>(k));
    cursor += k;
    remaining -= k;
    return k;
  }

 private:
  int32_t chunk_;
};

std::string compileReaders(const std::vector<std::string>& parts, int32_t chunk) {
  std::vector<StringReader*> readers;
  std::vector<StreamFilter*> list;
  for (const auto& p : parts) {
    readers.push_back(new StringReader(p, chunk));
    list.push_back(readers.back());
  }
  list.insert(list.begin() + static_cast<long>(list.size() / 2), nullptr);  // null entries are skipped
  CompiledContent c;
  const int32_t r = compileContentStreams(list.data(), static_cast<int32_t>(list.size()), &c, nullptr);
  std::string out = r == 0 ? dumpContent(&c) : "result " + std::to_string(r);
  freeCompiledContent(&c);
  for (auto* p : readers) delete p;
  return out;
}

}  // namespace

TEST(ContentsJoiner, ArrayJoinsWithSpaces) {
  EXPECT_EQ(compileReaders({"1 0 0 1 0 0", "cm"}, 4096), "op:cm n:1 n:0 n:0 n:1 n:0 n:0\n");
  EXPECT_EQ(compileReaders({"1 w", "2 w"}, 4096), "op:w n:1\nop:w n:2\n");
  CompiledContent c;
  EXPECT_EQ(compileContentStreams(nullptr, 3, &c, nullptr), 0);
  EXPECT_EQ(countTokens(&c), 0);
}

TEST(ContentsJoiner, StraddlingTwentyKilobytes) {
  // Long tokens of every kind placed so that many straddle the 2000-byte
  // refills; the same text split at white space into an array, and read in
  // odd-sized pieces, gives the same tokens.
  std::string text;
  int i = 0;
  while (text.size() < 20000) {
    text += std::to_string(i * 7 % 1000) + "." + std::to_string(i % 97) + " ";
    text += "/Name" + std::string(static_cast<size_t>(i % 40), 'x') + " ";
    text += "(" + std::string(static_cast<size_t>(i % 150), 'a' + i % 26) + ") ";
    text += "<" + std::string(static_cast<size_t>(2 * (i % 60)), 'f') + "> ";
    text += "[1 2 (x) /y] <</A [3 4] /B (z)>> ";
    text += i % 5 == 0 ? "BI /W 3 /H 1 /CS /RGB /BPC 8 ID 123456789 EI Q " : "";
    text += "%comment " + std::to_string(i) + "\n";
    text += i % 2 ? "Tj\n" : "TJ ";
    ++i;
  }
  const std::string whole = compileReaders({text}, 1 << 20);
  ASSERT_NE(whole.find("op:Tj "), std::string::npos);
  EXPECT_GT(std::count(whole.begin(), whole.end(), '\n'), 120);
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t k = 997; k < text.size(); k += 1499) {
    size_t cut = text.find("Tj\n", k);
    if (cut == std::string::npos) break;
    cut += 2;
    parts.push_back(text.substr(start, cut - start));
    start = cut + 1;
  }
  parts.push_back(text.substr(start));
  ASSERT_GT(parts.size(), 5u);
  EXPECT_EQ(compileReaders(parts, 1 << 20), whole);
  for (int32_t chunk : {1, 7, 333, 1999, 2000, 2001}) EXPECT_EQ(compileReaders({text}, chunk), whole) << chunk;
  Compiled mem(text);
  EXPECT_EQ(dumpContent(&mem.content), whole);
}
