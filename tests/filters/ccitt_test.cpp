// CCITT fax decoding: bi-level TIFFs recoded by libtiff (Group 4, Group 3
// one- and two-dimensional, with and without EOL fill) against the uncoded
// rows, hand-built rows for the corner cases, and hostile parameters.
#include <gtest/gtest.h>

#include <random>

#include "filter_test_util.h"
#include "filters/ccitt_fax_filter.h"
#include "test_support.h"

using namespace vex;

using namespace filtertest;

namespace {

// Bits given as text ("0101 1..."; spaces ignored), packed most significant
// bit first.
Bytes bits(const std::string& text) {
  Bytes out;
  int n = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

struct Fax {
  CcittFaxFilter f;
  Fax(const Bytes& data, int k, int columns, bool align = false, bool blackIs1 = true, int rows = 0)
      : f(memCopy(data), static_cast<int32_t>(data.size()), 0) {
    f.init(k, columns, rows, align, blackIs1);
  }
  // One row of n bytes; empty when the read fails.
  Bytes row(int32_t n) {
    Bytes b(static_cast<size_t>(n), 0xAA);
    int32_t got = f.read(b.data(), n);
    if (got == 0) return Bytes();
    EXPECT_EQ(got, n);
    return b;
  }
};

}  // namespace

TEST(Ccitt, TiffRecodingsMatchUncodedRows) {
  if (!testsupport::haveTool("tiffcp")) GTEST_SKIP() << "tiffcp missing";
  struct Mode {
    const char* option;
    int k;
  } modes[] = {{"g4", -1}, {"g3", 0}, {"g3:2d", 1}, {"g3:fill", 0}, {"g3:2d:fill", 1}};
  std::string dir = testsupport::scratchDir();
  int rowsCompared = 0;
  for (const char* name : {"ccitt_text_1728", "ccitt_halftone_1000", "ccitt_text_2479", "ccitt_runs_2479"}) {
    std::string src = testsupport::fixturePath(std::string("filters/") + name + ".tif");
    std::string plain = dir + "/" + name + "_none.tif";
    ASSERT_EQ(testsupport::runCommand("tiffcp -c none -r 1000000 " + src + " " + plain), 0);
    TiffImage ref;
    ASSERT_TRUE(readTiff(plain, ref));
    ASSERT_EQ(ref.strips.size(), 1u);
    const size_t rowBytes = (ref.width + 7) / 8;
    ASSERT_EQ(ref.strips[0].size(), rowBytes * ref.height);
    for (const Mode& m : modes) {
      std::string coded = dir + "/" + name + "_" + std::to_string(m.k + 1) + m.option + ".tif";
      ASSERT_EQ(testsupport::runCommand(std::string("tiffcp -r 1000000 -c ") + m.option + " " + src + " " + coded), 0);
      TiffImage img;
      ASSERT_TRUE(readTiff(coded, img));
      ASSERT_EQ(img.strips.size(), 1u);
      ASSERT_EQ(img.fillOrder, 1u);
      ASSERT_EQ((img.t4Options & 1) != 0, m.k > 0) << m.option;
      // TIFF's fill bits align the EOLs, which the EOL search copes with; they
      // are not the PDF's EncodedByteAlign (which aligns the row data). Min-is-
      // white rows hold black as 1: BlackIs1.
      bool blackIs1 = img.photometric == 0;
      // Every other file is decoded with BlackIs1 false and compared inverted.
      bool invert = rowsCompared % 2 == 1;
      Fax fax(img.strips[0], m.k, static_cast<int>(img.width), false, invert ? !blackIs1 : blackIs1);
      for (uint32_t y = 0; y < img.height; ++y) {
        Bytes got = fax.row(static_cast<int32_t>(rowBytes));
        ASSERT_EQ(got.size(), rowBytes) << name << " " << m.option << " row " << y;
        Bytes want(ref.strips[0].begin() + static_cast<long>(y * rowBytes),
                   ref.strips[0].begin() + static_cast<long>((y + 1) * rowBytes));
        if (invert)
          for (auto& b : want) b = static_cast<uint8_t>(~b);
        // Bits after the last column carry no pixels.
        if (img.width % 8) {
          uint8_t mask = static_cast<uint8_t>(0xFF << (8 - img.width % 8));
          got.back() &= mask;
          want.back() &= mask;
        }
        ASSERT_EQ(got, want) << name << " " << m.option << " row " << y;
        ++rowsCompared;
      }
    }
  }
  EXPECT_GT(rowsCompared, 1000);
}

TEST(Ccitt, OneDimensionalRowsWithAndWithoutEols) {
  // Columns 16: a white row, then white 3, black 10, white 3.
  const std::string row1 = "101010", row2 = "1000 0000100 1000";
  const std::string eol = "000000000001";
  const Bytes wantRow1{0x00, 0x00}, wantRow2{0x1F, 0xF8};
  for (const std::string& text : {row1 + row2, eol + row1 + eol + row2 + eol, "0000" + eol + row1 + eol + row2}) {
    Fax fax(bits(text), 0, 16);
    EXPECT_EQ(fax.row(2), wantRow1) << text;
    EXPECT_EQ(fax.row(2), wantRow2) << text;
  }
  // EncodedByteAlign: every row starts on a byte boundary.
  Fax aligned(bits("10011 000 0111 0010"), 0, 8, true);  // white 8 | white 2, black 6
  EXPECT_EQ(aligned.row(1), Bytes{0x00});
  EXPECT_EQ(aligned.row(1), Bytes{0x3F});
  EXPECT_EQ(aligned.row(1), Bytes());  // input used up
}

TEST(Ccitt, BlackIs1AndReadSizes) {
  // Columns 16: white 0, black 1, white 15.
  Bytes data = bits("00110101 010 110101");
  Fax black0(data, 0, 16, false, false);
  Bytes b(4, 0xAA);
  EXPECT_EQ(black0.f.read(b.data(), 4), 2);  // only the decoded row, no padding
  EXPECT_EQ(b, (Bytes{0x7F, 0xFF, 0xAA, 0xAA}));
  EXPECT_EQ(black0.f.read(b.data(), 4), 0);
  Fax black1(data, 0, 16, false, true);
  EXPECT_EQ(black1.row(2), (Bytes{0x80, 0x00}));
  // Reads of any size cut the same byte stream: here 1, 2 and 4 bytes over
  // three rows of white 2, black 12, white 2.
  Fax sized(bits("0111 0000111 0111 0111 0000111 0111 0111 0000111 0111"), 0, 16);
  Bytes one(1), two(2), four(4, 0xAA);
  EXPECT_EQ(sized.f.read(one.data(), 1), 1);
  EXPECT_EQ(one, Bytes{0x3F});
  EXPECT_EQ(sized.f.read(two.data(), 2), 2);
  EXPECT_EQ(two, (Bytes{0xFC, 0x3F}));
  EXPECT_EQ(sized.f.read(four.data(), 4), 3);
  EXPECT_EQ(four, (Bytes{0xFC, 0x3F, 0xFC, 0xAA}));
}

TEST(Ccitt, RowsAndEndOfBlockEndTheData) {
  // A few hundred bytes of Group 4 white rows (one V0 code each) used to
  // decode to as much as the caller asked for; now the data ends at Rows.
  Bytes whiteRows(300, 0xFF);
  for (int rows : {1, 7, 2400}) {
    Fax fax(whiteRows, -1, 1728, false, false, rows);
    Bytes all(1 << 20);
    EXPECT_EQ(fax.f.read(all.data(), static_cast<int32_t>(all.size())), rows * 216) << rows;
  }
  // Without Rows the input bounds the rows: one bit per row at least.
  Fax unbounded(whiteRows, -1, 1728);
  Bytes all(1 << 20);
  EXPECT_EQ(unbounded.f.read(all.data(), static_cast<int32_t>(all.size())), 2400 * 216);

  // Group 4: one V0 code, an all-white row, then EOFB: the data ends there.
  Fax g4(bits("1 000000000001 000000000001"), -1, 20, false, false);
  EXPECT_EQ(g4.row(3), (Bytes{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(g4.row(3), Bytes());
  EXPECT_EQ(g4.row(3), Bytes());
  // One-dimensional: the RTC (EOLs in a row) ends it.
  Fax g3(bits("000000000001 10011 000000000001 000000000001 000000000001 10011"), 0, 8);
  EXPECT_EQ(g3.row(1), Bytes{0x00});
  EXPECT_EQ(g3.row(1), Bytes());
  // Ten zero bits and a 1 that no EOL skip takes and no run code starts:
  // once white rows that read no input came without end.
  Fax stuck(bits("10011 0000000000 10 10011"), 0, 8);
  EXPECT_EQ(stuck.row(1), Bytes{0x00});
  Bytes rest(4096);
  EXPECT_EQ(stuck.f.read(rest.data(), 4096), 0);
  // Mixed: an EOL tagged 1 followed by another EOL.
  Fax g32d(bits("000000000001 1 10011 000000000001 1 000000000001 1 10011"), 1, 8);
  EXPECT_EQ(g32d.row(1), Bytes{0x00});
  EXPECT_EQ(g32d.row(1), Bytes());
}

TEST(Ccitt, Group4UncompressedModeAndMixedMode) {
  // Uncompressed mode: "1" black, "01" white+black, "000001" five whites,
  // exit "0000001" + colour bit 0. The next row copies it with V0 codes,
  // which needs the transitions recorded inside uncompressed mode.
  Fax unc(bits("0000001111 1 01 000001 00000010  11111"), -1, 8);
  EXPECT_EQ(unc.row(1), Bytes{0xA0});
  EXPECT_EQ(unc.row(1), Bytes{0xA0});

  // Mixed mode: the first row must be one-dimensional.
  Fax mixed(bits("000000000001 0 1 000000000001 1 10011"), 1, 8);
  EXPECT_EQ(mixed.row(1), Bytes());
  Fax mixedOk(bits("000000000001 1 10011 000000000001 0 1"), 1, 8);
  EXPECT_EQ(mixedOk.row(1), Bytes{0x00});
  EXPECT_EQ(mixedOk.row(1), Bytes{0x00});  // V0 on the white row
}

TEST(Ccitt, HostileParametersAndData) {
  Bytes data = bits("1111 1111 1111");
  for (int columns : {0, -5, CcittFaxFilter::kMaxColumns + 1, INT32_MAX}) {
    Fax fax(data, -1, columns);
    Bytes b(16);
    EXPECT_EQ(fax.f.read(b.data(), 16), 0) << columns;
  }
  // The widest row accepted still works.
  Fax wide(bits("1"), -1, CcittFaxFilter::kMaxColumns);
  EXPECT_EQ(wide.row(CcittFaxFilter::kMaxColumns / 8).size(), static_cast<size_t>(CcittFaxFilter::kMaxColumns / 8));

  // Random data in every mode and several widths: reads end, nothing breaks.
  std::mt19937 rng(5);
  for (int round = 0; round < 60; ++round) {
    Bytes junk(1 + rng() % 400);
    for (auto& b : junk) b = static_cast<uint8_t>(rng() % 3 ? rng() : 0);
    int k = static_cast<int>(rng() % 3) - 1;
    int columns = 1 + static_cast<int>(rng() % 3000);
    Fax fax(junk, k, columns, rng() % 2, rng() % 2);
    int32_t rowBytes = (columns + 7) / 8;
    for (int y = 0; y < 200 && !fax.row(rowBytes).empty(); ++y) {
    }
  }
}
