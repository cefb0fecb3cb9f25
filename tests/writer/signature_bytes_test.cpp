// The byte work of signing: the reserve sizes, the ByteRange arithmetic
// from byte 0, the Contents string that never outgrows its reserve, and the
// staging stream that keeps a failed update off the file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/io_stream.h"
#include "writer/signature_bytes.h"
#include "writer/signature_staging.h"

using namespace vex;

namespace {

std::string streamText(GrowableMemoryStream* s) {
  return std::string(reinterpret_cast<const char*>(s->data), s->end);
}

GrowableMemoryStream* filled(GrowableMemoryStream* s, const std::string& text, int64_t base) {
  s->write(text.data(), static_cast<int64_t>(text.size()));
  s->baseOffset = base;
  return s;
}

SizedBuffer* derOf(const std::string& bytes) {
  SizedBuffer* b = newSizedBuffer(static_cast<int32_t>(bytes.size()));
  std::memcpy(b->bytes(), bytes.data(), bytes.size());
  return b;
}

TEST(SignatureBytes, ReserveFollowsTheIdentitySizeAndTheTrial) {
  struct Case {
    int64_t size;
    int32_t reserve;
  };
  for (const Case& c : {Case{0, 8192}, Case{1, 8192}, Case{3000, 8192}, Case{4096, 8192}, Case{4097, 12288},
                        Case{8192, 12288}, Case{8193, 16384}}) {
    EXPECT_EQ(signatureReserve(c.size), c.reserve) << c.size;
  }
  EXPECT_EQ(reserveForTrial(8192, 3000), 8192);   // fits with room to spare
  EXPECT_EQ(reserveForTrial(8192, 7168), 8192);   // exactly 1024 spare
  EXPECT_EQ(reserveForTrial(8192, 7169), 12288);  // raised to the next 4096
  EXPECT_EQ(reserveForTrial(8192, 20000), 24576);
  EXPECT_EQ(reserveForTrial(8192, -1), 0);
}

TEST(SignatureBytes, ByteRangeCoversTheFileButTheContentsString) {
  int64_t r[4];
  ASSERT_TRUE(signatureByteRange(1000, 8192, 20000, r));
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 1000);
  EXPECT_EQ(r[2], 1000 + 16386);
  EXPECT_EQ(r[1] + 16386 + r[3], 20000);
  // 64-bit positions.
  ASSERT_TRUE(signatureByteRange(int64_t{5} << 30, 8192, (int64_t{5} << 30) + 20000, r));
  EXPECT_EQ(r[3], 20000 - 16386);
  EXPECT_FALSE(signatureByteRange(19000, 8192, 20000, r));  // the string would pass the end
  EXPECT_FALSE(signatureByteRange(-1, 8192, 20000, r));

  // Written from byte 0, into its padded slot, also for 64-bit values.
  GrowableMemoryStream s;
  filled(&s, "JUNK%PDF-[0 0 0 0]" + std::string(60, ' ') + "/x", 4);
  const int64_t big[4] = {0, int64_t{5} << 30, (int64_t{5} << 30) + 16386, 123456789012};
  ASSERT_TRUE(writeByteRangeValue(&s, 9, big));
  EXPECT_EQ(streamText(&s).substr(9, 39), "[0 5368709120 5368725506 123456789012] ");
  EXPECT_EQ(s.baseOffset, 4);  // the base offset comes back
}

TEST(SignatureBytes, ContentsIsUpperCaseHexAndNeverOutgrowsItsReserve) {
  const int32_t reserve = 8;
  const std::string slot = "<" + std::string(2 * reserve, '0') + ">";
  struct Case {
    std::string der;
    bool written;
    std::string text;
  };
  const Case kCases[] = {
      {"\x30\xab\x01", true, "<30AB01" + std::string(10, '0') + ">"},
      {std::string(8, '\xff'), true, "<FFFFFFFFFFFFFFFF>"},
      {std::string(9, '\x01'), false, slot},  // too large: nothing written
  };
  for (const Case& c : kCases) {
    GrowableMemoryStream s;
    filled(&s, "ab%PDF-" + slot + "tail", 2);
    SizedBuffer* der = derOf(c.der);
    EXPECT_EQ(writeSignatureContents(&s, 7, reserve, der), c.written);
    freeSizedBuffer(der);
    EXPECT_EQ(streamText(&s), "ab%PDF-" + c.text + "tail");
  }
  // Not the reserved string where it should be: nothing written.
  GrowableMemoryStream s;
  filled(&s, "ab%PDF-x" + slot + "tail", 2);
  SizedBuffer* der = derOf("\x30");
  EXPECT_FALSE(writeSignatureContents(&s, 7, reserve, der));
  freeSizedBuffer(der);
}

TEST(SignatureBytes, StagingKeepsTheFileUntilCommit) {
  GrowableMemoryStream file;
  filled(&file, "JJ%PDF-1.4 body", 2);
  {
    StagedAppendStream staged(&file, file.getSize());
    EXPECT_EQ(staged.getSize(), 13);
    ASSERT_TRUE(staged.seek(SEEK_FROM_START, 3));
    EXPECT_EQ(staged.write("X", 1), 0);  // earlier bytes are never written
    ASSERT_TRUE(staged.seek(SEEK_FROM_START, 13));
    EXPECT_EQ(staged.write(" update", 7), 7);
    EXPECT_EQ(staged.getSize(), 20);
    char back[12] = {0};
    ASSERT_TRUE(staged.seek(SEEK_FROM_START, 9));
    EXPECT_EQ(staged.read(back, 11), 11);  // across the file and the staged bytes
    EXPECT_EQ(std::string(back), "body update");
    staged.baseOffset = 0;  // from byte 0 of the file
    ASSERT_TRUE(staged.seek(SEEK_FROM_START, 0));
    EXPECT_EQ(staged.read(back, 2), 2);
    EXPECT_EQ(std::string(back, 2), "JJ");
  }
  EXPECT_EQ(streamText(&file), "JJ%PDF-1.4 body");  // not committed: as it was
  StagedAppendStream staged(&file, file.getSize());
  ASSERT_TRUE(staged.seek(SEEK_FROM_START, 13));
  ASSERT_EQ(staged.write(" update", 7), 7);
  ASSERT_TRUE(staged.commit());
  EXPECT_EQ(streamText(&file), "JJ%PDF-1.4 body update");
  EXPECT_EQ(file.baseOffset, 2);

  // A file that cannot take the bytes reports it.
  char block[8] = {'%', 'P', 'D', 'F', '-', '1', '.', '4'};
  MemoryStream fixed(block, sizeof block);
  StagedAppendStream onFixed(&fixed, 8);
  ASSERT_TRUE(onFixed.seek(SEEK_FROM_START, 8));
  ASSERT_EQ(onFixed.write("more", 4), 4);
  EXPECT_FALSE(onFixed.commit());
}

}  // namespace
