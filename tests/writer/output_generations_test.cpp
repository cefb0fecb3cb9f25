// The generations of a full rewrite: the generation read from an object
// header, and references brought in line with the generations the copy
// writes (a reference to an object the copy lacks becomes null).
#include "writer/output_generations.h"

#include <gtest/gtest.h>

#include <string>

#include "base/io_stream.h"
#include "base/object_parser.h"
#include "base/parse_buffer.h"
#include "base/pdf_value.h"
#include "value_text.h"

using namespace vex;

namespace {

TEST(OutputGenerations, HeaderGeneration) {
  const struct {
    const char* text;
    int32_t gen;
  } cases[] = {
      {"12 3 obj\n<< >>", 3},
      {"7\r\n65535\tobj", 65535},
      {"  9\f2 obj", 2},      // white space before and form feed between
      {"5 65536 obj", 0},     // beyond the largest generation
      {"5 1234567 obj", 0},   // six digits are read at most: 123456
      {"garbage", 0},
      {"", 0},
      {"31", 0},              // the input ends inside the header
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    MemoryStream s(reinterpret_cast<uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
    EXPECT_EQ(headerGeneration(&s, 0), c.gen);
  }
  MemoryStream none(nullptr, 0);
  EXPECT_EQ(headerGeneration(&none, 40), 0);  // past the end
}

TEST(OutputGenerations, ReferencesTakeTheGenerationsOfTheCopy) {
  OutputGenerations gens;
  ASSERT_TRUE(gens.reset(10));
  gens.list(2, 5);
  gens.list(3, 0);
  gens.list(4, -1);  // a repaired entry without a header: 0
  gens.list(12, 1);  // beyond the table: ignored
  EXPECT_TRUE(gens.listed(2));
  EXPECT_FALSE(gens.listed(0));
  EXPECT_FALSE(gens.listed(5));
  EXPECT_FALSE(gens.listed(12));
  EXPECT_EQ(gens.gen(4), 0);

  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"2 0 R", "R:2/5"},
      {"3 7 R", "R:3/0"},
      {"4 2 R", "R:4/0"},
      {"5 0 R", "null"},   // not in the copy
      {"0 0 R", "null"},
      {"12 1 R", "null"},  // beyond the table
      {"[1 2 0 R [5 0 R /A] << /K 3 1 R >>]", "[ i:1 R:2/5 [ null n:41 ] { n:4b R:3/0 } ]"},
      {"<< /P 2 9 R /Q << /R [3 3 R] >> /N 9 0 R >>", "{ n:4e null n:50 R:2/5 n:51 { n:52 [ R:3/0 ] } }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string text = c.in;
    MemoryInput in(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
    PdfValue v;
    parseObject(v.get(), &in, nullptr);
    gens.alignReferences(v.get());
    EXPECT_EQ(valueText(*v.get()), c.out);
  }
}

}  // namespace
