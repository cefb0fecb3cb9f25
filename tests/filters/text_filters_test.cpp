// ASCII85, ASCIIHex and RunLength: the worked examples, round trips of data
// encoded by Python, and PackBits strips written by libtiff.
#include <gtest/gtest.h>

#include "filter_test_util.h"
#include "filters/ascii85_filter.h"
#include "filters/ascii_hex_filter.h"
#include "filters/run_length_filter.h"
#include "test_support.h"

using namespace vex;

using namespace filtertest;

namespace {

template <typename F>
Bytes decodeWith(const Bytes& in, int32_t chunk = 1000) {
  F f(memCopy(in), static_cast<int32_t>(in.size()), 0);
  f.rewind();
  return drain(&f, chunk);
}

}  // namespace

TEST(Ascii85, WorkedExamples) {
  struct Case {
    std::string in;
    Bytes out;
  } cases[] = {
      {"87cURDZ~>", fromString("Hello")},
      {"z", Bytes(4, 0)},
      {"zz~>", Bytes(8, 0)},
      {"!!~>", Bytes(1, 0)},
      {"!~>", Bytes()},
      {"!!!!!", Bytes(4, 0)},
      {std::string(" 8 7\tc\nU\rR\fD\0Z~>", 16), fromString("Hello")},  // white space anywhere
      {"87cURDZ", fromString("Hello")},               // no end mark: the input ends it
      {"87cUR~>garbage", fromString("Hell")},
      {"87cUR\xFF" "DZ", fromString("Hell")},         // 0xFF ends like "~"
      {"  \n ", Bytes()},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeWith<Ascii85Filter>(fromString(c.in)), c.out) << c.in;

  // A vertical tab inside a group counts as a digit (11 - 33, modulo 2^32).
  Bytes vt = decodeWith<Ascii85Filter>(fromString("!!!!\v~>"));
  uint32_t v = static_cast<uint32_t>(11 - 33);
  EXPECT_EQ(vt, (Bytes{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                       static_cast<uint8_t>(v)}));
}

TEST(AsciiHex, WorkedExamples) {
  EXPECT_EQ(decodeWith<AsciiHexFilter>(fromString("4a 6B>7")), (Bytes{0x4A, 0x6B, 0x70}));
  EXPECT_EQ(decodeWith<AsciiHexFilter>(fromString("")), Bytes());
  EXPECT_EQ(decodeWith<AsciiHexFilter>(fromString("zz>>")), Bytes());
  EXPECT_EQ(decodeWith<AsciiHexFilter>(fromString("0\n0f\tF")), (Bytes{0x00, 0xFF}));
}

TEST(RunLength, WorkedExamples) {
  Bytes in{0x02, 0x61, 0x62, 0x63, 0xFE, 0x78, 0x80, 0x00, 0x41};
  EXPECT_EQ(decodeWith<RunLengthFilter>(in), (Bytes{0x61, 0x62, 0x63, 0x78, 0x78, 0x78}));
  Bytes noEnd{0x02, 0x61, 0x62, 0x63, 0xFE, 0x78};
  EXPECT_EQ(decodeWith<RunLengthFilter>(noEnd), (Bytes{0x61, 0x62, 0x63, 0x78, 0x78, 0x78}));
  // Cut inside a literal run: the declared length still counts; a repeat
  // run without its byte, likewise.
  EXPECT_EQ(decodeWith<RunLengthFilter>(Bytes{0x03, 0x61}), (Bytes{0x61, 0, 0, 0}));
  EXPECT_EQ(decodeWith<RunLengthFilter>(Bytes{0x81}).size(), 128u);

  // A read of exactly the current run returns it and has decoded the next.
  RunLengthFilter f(memCopy(in), static_cast<int32_t>(in.size()), 0);
  f.rewind();
  uint8_t buf[8];
  EXPECT_EQ(f.read(buf, 3), 3);
  const uint8_t* afterFirst = f.cursor;
  EXPECT_EQ(afterFirst, f.data + 6);  // the repeat run was read already
  EXPECT_EQ(f.read(buf, 8), 3);
  EXPECT_EQ(f.read(buf, 8), 0);
}

// Random data encoded by Python's base64.a85encode (Adobe framing) and by
// binascii.hexlify, decoded back.
TEST(TextFilters, PythonRoundTrips) {
  if (testsupport::runCommand("/usr/bin/python3 -c 1") != 0) GTEST_SKIP() << "python3 missing";
  std::string dir = testsupport::scratchDir();
  for (int seed = 1; seed <= 6; ++seed) {
    std::string raw = dir + "/a85_" + std::to_string(seed) + ".bin";
    std::string script =
        "import base64,binascii,random,sys\n"
        "r=random.Random(" + std::to_string(seed) + ")\n"
        "n=r.choice([0,1,2,3,4,5,97,1000,4099])\n"
        "d=bytes(r.choice([0,0,0,0,r.randrange(256)]) for _ in range(n))\n"
        "open(sys.argv[1],'wb').write(d)\n"
        "open(sys.argv[1]+'.a85','wb').write(base64.a85encode(d,adobe=True,wrapcol=" +
        std::to_string(seed * 13) + "))\n"
        "open(sys.argv[1]+'.hex','wb').write(binascii.hexlify(d)+b'>')\n";
    std::string py = dir + "/gen.py";
    ASSERT_TRUE(testsupport::writeFile(py, script));
    ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " + py + " " + raw), 0);
    Bytes want, a85, hex;
    ASSERT_TRUE(testsupport::readFile(raw, want));
    ASSERT_TRUE(testsupport::readFile(raw + ".a85", a85));
    ASSERT_TRUE(testsupport::readFile(raw + ".hex", hex));
    // Python's Adobe framing starts with "<~", which PDF data does not carry.
    ASSERT_GE(a85.size(), 2u);
    a85.erase(a85.begin(), a85.begin() + 2);
    EXPECT_EQ(decodeWith<Ascii85Filter>(a85, 7), want) << "seed " << seed;
    EXPECT_EQ(decodeWith<AsciiHexFilter>(hex, 5), want) << "seed " << seed;
  }
}

TEST(RunLength, PackBitsStripsMatchUncodedStrips) {
  if (!testsupport::haveTool("tiffcp")) GTEST_SKIP() << "tiffcp missing";
  std::string dir = testsupport::scratchDir();
  for (const char* name : {"tiff_gray8", "tiff_rgb16"}) {
    std::string src = testsupport::fixturePath(std::string("filters/") + name + ".tif");
    std::string plain = dir + "/" + name + "_none.tif", packed = dir + "/" + name + "_pb.tif";
    ASSERT_EQ(testsupport::runCommand("tiffcp -B -c none -r 5 " + src + " " + plain), 0);
    ASSERT_EQ(testsupport::runCommand("tiffcp -B -c packbits -r 5 " + src + " " + packed), 0);
    TiffImage ref, img;
    ASSERT_TRUE(readTiff(plain, ref));
    ASSERT_TRUE(readTiff(packed, img));
    ASSERT_EQ(img.compression, 32773u);
    ASSERT_EQ(img.strips.size(), ref.strips.size());
    for (size_t s = 0; s < img.strips.size(); ++s)
      EXPECT_EQ(decodeWith<RunLengthFilter>(img.strips[s], 100), ref.strips[s]) << name << " strip " << s;
  }
}
