#include "base/io_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/mem.h"
#include "test_support.h"

using namespace vex;

// A small quarantine: the 50 MB test frees many large blocks as its buffer
// grows, and the default quarantine makes each of them cost fresh pages.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}

namespace {

using testsupport::scratchDir;

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

std::string scratchFile(const std::string& name, const std::vector<uint8_t>& content) {
  const std::string path = scratchDir() + "/" + name;
  EXPECT_TRUE(testsupport::writeFile(path, content.data(), content.size()));
  return path;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
  std::vector<uint8_t> v;
  EXPECT_TRUE(testsupport::readFile(path, v));
  return v;
}

// ---- FileStream ----

TEST(FileStream, OpenModes) {
  const std::string path = scratchFile("modes.bin", randomBytes(10, 1));
  FileStream s;
  EXPECT_EQ(s.open(path.c_str(), 0), 2);  // no mode: nothing opened, path kept
  ASSERT_NE(s.path, nullptr);
  EXPECT_STREQ(s.path, path.c_str());
  EXPECT_EQ(s.open((path + ".missing").c_str(), 1), 2);
  EXPECT_STREQ(s.path, (path + ".missing").c_str());
  EXPECT_EQ(s.open(path.c_str(), 1), 0);
  EXPECT_EQ(s.open(path.c_str(), 3), 1);  // already open
  EXPECT_EQ(s.write("x", 1), 0);          // "rb" refuses writes
  s.close();
  EXPECT_EQ(s.path, nullptr);

  EXPECT_EQ(s.open(path.c_str(), 3), 0);  // read and write, existing file kept
  EXPECT_EQ(s.getSize(), 10);
  EXPECT_EQ(s.write("AB", 2), 2);
  s.close();
  EXPECT_EQ(s.open(path.c_str(), 15), 0);  // create or truncate
  EXPECT_EQ(s.getSize(), 0);
  s.close();
  FileStream none;
  EXPECT_EQ(none.open(nullptr, 1), 2);
  FileStream ctor(path.c_str(), 1);
  EXPECT_NE(ctor.file, nullptr);
}

TEST(FileStream, BaseOffsetAndSeekResults) {
  const std::vector<uint8_t> content = randomBytes(1000, 2);
  const std::string path = scratchFile("base.bin", content);
  FileStream s;
  ASSERT_EQ(s.open(path.c_str(), 1), 0);
  s.baseOffset = 100;
  EXPECT_EQ(s.getSize(), 900);
  EXPECT_EQ(s.seek(0, 0), 1);
  // Position 0 is file byte 100 (a read-only stream keeps its own position,
  // so the byte read shows it, not the C library's stream).
  uint8_t first = 0;
  EXPECT_EQ(s.read(&first, 1), 1);
  EXPECT_EQ(first, content[100]);
  EXPECT_EQ(s.seek(0, 0), 1);
  EXPECT_EQ(s.tell(), 0);

  struct Case {
    int origin;
    int64_t offset;
    int result;
    int64_t tellAfter;  // relative to the base; unchanged on failure
  } cases[] = {
      {0, 50, 1, 50},     {1, 25, 1, 75},        {1, -75, 1, 0},       {1, -1, 0, 0},
      {0, -1, 0, 0},      {2, 0, 1, 900},        {2, -900, 1, 0},      {2, -901, 0, 0},
      {2, 100, 1, 1000},  {0, 899, 1, 899},      {3, 0, 0, 899},       {-1, 0, 0, 899},
      {1, INT64_MAX, 0, 899}, {0, INT64_MIN, 0, 899}, {0, INT64_MAX, 0, 899},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.seek(c.origin, c.offset), c.result) << c.origin << "," << c.offset;
    EXPECT_EQ(s.tell(), c.tellAfter) << c.origin << "," << c.offset;
  }
  s.close();
  EXPECT_EQ(s.baseOffset, 0);  // close resets the base
  EXPECT_EQ(s.seek(0, 0), 0);  // no file
  EXPECT_EQ(s.read(nullptr, 10), 0);
  EXPECT_EQ(s.getSize(), 0);
}

// A stream with a base offset over a file with junk in front behaves, op for
// op, exactly like the same stream over the clean file: same results, same
// bytes read, same file content after writes.
TEST(FileStream, JunkInFrontReadsLikeTheCleanFile) {
  const std::vector<uint8_t> clean = randomBytes(300000, 3);
  std::vector<uint8_t> junked = randomBytes(1234, 4);
  junked.insert(junked.end(), clean.begin(), clean.end());
  const std::string cleanPath = scratchFile("clean.bin", clean);
  const std::string junkPath = scratchFile("junk.bin", junked);
  FileStream a, b;
  ASSERT_EQ(a.open(cleanPath.c_str(), 3), 0);
  ASSERT_EQ(b.open(junkPath.c_str(), 3), 0);
  b.baseOffset = 1234;
  ASSERT_EQ(a.seek(0, 0), 1);  // as the document opener does after setting the base
  ASSERT_EQ(b.seek(0, 0), 1);
  std::mt19937 rng(5);
  std::vector<uint8_t> ba(70000), bb(70000);
  for (int i = 0; i < 4000; ++i) {
    const int op = static_cast<int>(rng() % 6);
    if (op <= 1) {
      const int origin = static_cast<int>(rng() % 4);
      const int64_t off = static_cast<int64_t>(rng() % 700000) - 350000;
      ASSERT_EQ(a.seek(origin, off), b.seek(origin, off)) << i;
    } else if (op <= 3) {
      const int64_t n = rng() % 70000;
      const int64_t ra = a.read(ba.data(), n), rb = b.read(bb.data(), n);
      ASSERT_EQ(ra, rb) << i;
      ASSERT_EQ(memcmp(ba.data(), bb.data(), static_cast<size_t>(ra)), 0) << i;
    } else if (op == 4) {
      const std::vector<uint8_t> w = randomBytes(rng() % 3000, static_cast<uint32_t>(i));
      ASSERT_EQ(a.write(w.data(), static_cast<int64_t>(w.size())), b.write(w.data(), static_cast<int64_t>(w.size())));
    } else {
      ASSERT_EQ(a.getSize(), b.getSize()) << i;
    }
    ASSERT_EQ(a.tell(), b.tell()) << i;
  }
  a.close();
  b.close();
  const std::vector<uint8_t> ca = fileBytes(cleanPath), cb = fileBytes(junkPath);
  ASSERT_EQ(cb.size(), ca.size() + 1234);
  EXPECT_TRUE(std::equal(ca.begin(), ca.end(), cb.begin() + 1234));
}

// Positions past 2 GiB and 4 GiB, on a sparse file.
TEST(FileStream, PositionsPastFourGiB) {
  const std::string path = scratchDir() + "/sparse.bin";
  const int64_t size = 5LL << 30, mark = (9LL << 29) + 7;  // 5 GiB, 4.5 GiB + 7
  FileStream s;
  ASSERT_EQ(s.open(path.c_str(), 15), 0);
  if (ftruncate(fileno(s.file), size) != 0) GTEST_SKIP() << "no sparse 5 GiB file here";
  EXPECT_EQ(s.getSize(), size);
  ASSERT_EQ(s.seek(0, mark), 1);
  EXPECT_EQ(s.write("MARK", 4), 4);
  EXPECT_EQ(s.tell(), mark + 4);
  s.baseOffset = 3LL << 30;  // a base past 2^31 and a target past 2^32
  EXPECT_EQ(s.getSize(), size - (3LL << 30));
  ASSERT_EQ(s.seek(0, mark - (3LL << 30)), 1);
  char buf[5] = {};
  EXPECT_EQ(s.read(buf, 4), 4);
  EXPECT_STREQ(buf, "MARK");
  ASSERT_EQ(s.seek(2, -4), 1);
  EXPECT_EQ(s.tell(), size - (3LL << 30) - 4);
  EXPECT_EQ(s.seek(1, -(size - (3LL << 30))), 0);  // would land before the base
  s.close();
  unlink(path.c_str());
}

// A read-only stream reads through a window of its own: reads that start
// inside it, run across its end, reach past the file's end, or are larger
// than it give the file's bytes at the position, and the position follows.
TEST(FileStream, ReadOnlyWindowGivesTheFileBytes) {
  const int64_t size = 200000;  // three windows and a part
  const std::vector<uint8_t> content = randomBytes(static_cast<size_t>(size), 11);
  const std::string path = scratchFile("window.bin", content);
  FileStream s;
  ASSERT_EQ(s.open(path.c_str(), 1), 0);
  struct Case {
    int64_t at;
    int64_t count;
  } cases[] = {
      {0, 10},           {5, 20},          {65530, 20},  // across the first window's end
      {100, 65536},      {70000, 150000},  // as large as a window; larger, to the end
      {199990, 100},     {size, 5},        {size + 50, 5},  // short at the end; none past it
      {131072, 1},       {131071, 2},      {0, size},  // backwards, then all of it
      {150000, 9000},    {3, 8190},        {8193, 3},  // more than a first fill; across one's end
  };
  std::vector<uint8_t> buf(static_cast<size_t>(size) + 200);
  for (const Case& c : cases) {
    ASSERT_EQ(s.seek(0, c.at), 1) << c.at;
    const int64_t want = std::max<int64_t>(0, std::min<int64_t>(c.count, size - c.at));
    EXPECT_EQ(s.read(buf.data(), c.count), want) << c.at << "+" << c.count;
    if (want > 0) EXPECT_EQ(memcmp(buf.data(), content.data() + c.at, static_cast<size_t>(want)), 0) << c.at;
    EXPECT_EQ(s.tell(), c.at + want) << c.at;
  }
  // A parser's run of reads on through the file, as the fills grow.
  ASSERT_EQ(s.seek(0, 777), 1);
  for (int64_t at = 777; at < size; at += 2000) {
    const int64_t want = std::min<int64_t>(2000, size - at);
    ASSERT_EQ(s.read(buf.data(), 2000), want) << at;
    ASSERT_EQ(memcmp(buf.data(), content.data() + at, static_cast<size_t>(want)), 0) << at;
  }
  // Relative seeks from the window's position.
  ASSERT_EQ(s.seek(0, 1000), 1);
  ASSERT_EQ(s.read(buf.data(), 10), 10);
  ASSERT_EQ(s.seek(1, -5), 1);
  EXPECT_EQ(s.tell(), 1005);
  ASSERT_EQ(s.read(buf.data(), 1), 1);
  EXPECT_EQ(buf[0], content[1005]);
  ASSERT_EQ(s.seek(2, -1), 1);
  ASSERT_EQ(s.read(buf.data(), 1), 1);
  EXPECT_EQ(buf[0], content[static_cast<size_t>(size) - 1]);
  // Bytes appended after the window was filled are read when reached.
  {
    FILE* f = fopen(path.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    fputs("TAIL", f);
    fclose(f);
  }
  EXPECT_EQ(s.getSize(), size + 4);
  ASSERT_EQ(s.seek(0, size - 2), 1);
  char tail[7] = {};
  EXPECT_EQ(s.read(tail, 6), 6);
  EXPECT_EQ(std::string(tail + 2, 4), "TAIL");
  s.close();
  EXPECT_EQ(s.read(buf.data(), 1), 0);
  unlink(path.c_str());
}

TEST(FileStream, ShortWritesReportWhatWasWritten) {
  FileStream s;
  if (s.open("/dev/full", 15) != 0) GTEST_SKIP() << "/dev/full not available";
  // A small write only fills the buffer; the failure shows at the flush.
  EXPECT_EQ(s.write("abc", 3), 3);
  EXPECT_NE(s.flush(), 0);
  // A write larger than the buffer reaches the device and comes back short.
  const std::vector<uint8_t> big = randomBytes(1 << 20, 6);
  EXPECT_LT(s.write(big.data(), static_cast<int64_t>(big.size())), static_cast<int64_t>(big.size()));
}

// ---- MemoryStream ----

TEST(MemoryStream, EdgeCases) {
  uint8_t block[10];
  for (int i = 0; i < 10; ++i) block[i] = static_cast<uint8_t>('0' + i);
  MemoryStream s(block, 10);
  struct Case {
    int origin;
    int64_t offset;
    int64_t position;
  } seeks[] = {
      {2, 5, 10}, {1, -20, 0}, {0, 7, 7}, {2, -3, 7}, {9, 1, 7},  // unknown origin: unchanged
      {0, INT64_MAX, 10}, {1, INT64_MIN, 0}, {0, -1, 0},
  };
  for (const Case& c : seeks) {
    EXPECT_EQ(s.seek(c.origin, c.offset), 1);
    EXPECT_EQ(s.position, c.position) << c.origin << "," << c.offset;
  }
  s.seek(0, 8);
  EXPECT_EQ(s.write("ABCD", 4), 2);  // never grows
  EXPECT_EQ(memcmp(block + 8, "AB", 2), 0);
  EXPECT_EQ(s.position, 10);
  s.seek(0, 6);
  char buf[8] = {};
  EXPECT_EQ(s.read(buf, 8), 4);
  EXPECT_STREQ(buf, "67AB");

  s.baseOffset = 3;  // positions relative to the base
  EXPECT_EQ(s.getSize(), 7);
  s.seek(0, 0);
  EXPECT_EQ(s.position, 3);
  EXPECT_EQ(s.tell(), 0);

  s.close();
  EXPECT_EQ(s.getSize(), 0);
  EXPECT_EQ(s.read(buf, 4), 0);
  EXPECT_EQ(s.write("x", 1), 0);
  EXPECT_EQ(block[0], '0');  // nothing freed or touched
}

// ---- GrowableMemoryStream ----

TEST(GrowableMemoryStream, CapacityStepsSeeksAndReads) {
  GrowableMemoryStream s;
  const std::vector<uint8_t> bytes = randomBytes(20000, 7);
  struct Step {
    int64_t write;
    uint32_t end, capacity;
  } steps[] = {{0, 0, 0}, {1, 1, 8192}, {8192, 8193, 16384}, {8191, 16384, 16384}, {1, 16385, 24576}};
  int64_t at = 0;
  for (const Step& st : steps) {
    EXPECT_EQ(s.write(bytes.data() + at, st.write), st.write);
    at += st.write;
    EXPECT_EQ(s.end, st.end);
    EXPECT_EQ(s.capacity, st.capacity);
    EXPECT_EQ(s.position, st.end);
  }
  EXPECT_EQ(memcmp(s.data, bytes.data(), s.end), 0);
  s.close();
  EXPECT_EQ(s.data, nullptr);
  EXPECT_EQ(s.capacity, 0u);

  s.write("abcde", 5);
  struct Seek {
    uint32_t from;
    int origin;
    int64_t offset;
    uint32_t position;
  } seeks[] = {
      {0, 1, -1, 5},  {0, 1, 2, 2},  {2, 2, -1, 4}, {2, 0, 3, 3}, {2, 0, 9, 5},
      {2, 7, 1, 3},   // any other origin: relative to the current position
      {2, 0, (1LL << 32) + 1, 5},  {2, 2, INT64_MIN, 5},  // no 32-bit wrap into the buffer
  };
  for (const Seek& c : seeks) {
    s.position = c.from;
    EXPECT_EQ(s.seek(c.origin, c.offset), 1);
    EXPECT_EQ(s.position, c.position) << c.from << " " << c.origin << "," << c.offset;
  }
  char buf[16] = {};
  s.seek(0, 2);
  EXPECT_EQ(s.read(buf, 10), 3);
  EXPECT_STREQ(buf, "cde");
  EXPECT_EQ(s.read(buf, 10), 0);
  s.seek(0, 1);
  EXPECT_EQ(s.write("XY", 2), 2);  // overwrite inside
  EXPECT_EQ(s.end, 5u);
  EXPECT_EQ(s.write("ZZZ", 3), 3);  // runs past the end
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.data), s.end), "aXYZZZ");

  s.baseOffset = 2;
  EXPECT_EQ(s.getSize(), 4);
  s.seek(0, 0);
  EXPECT_EQ(s.tell(), 0);
  EXPECT_EQ(s.position, 2u);

  int64_t len = 0;
  uint8_t* taken = s.takeData(&len);
  EXPECT_EQ(len, 6);
  EXPECT_EQ(memcmp(taken, "aXYZZZ", 6), 0);
  EXPECT_EQ(s.data, nullptr);
  EXPECT_EQ(s.end, 0u);
  memFree(taken);
}

// Growth that a 32-bit capacity cannot hold is refused like an allocation
// failure (the stream empties, the write returns 0), instead of the rounding
// wrapping to a tiny buffer. The stream is dressed up as nearly 4 GiB full:
// the refusal must come before any byte is copied.
TEST(GrowableMemoryStream, GrowthPastFourGiBIsRefused) {
  struct Case {
    uint32_t position, capacity;
    int64_t write;
  } cases[] = {
      {0xFFFFE000u - 1, 0xFFFFE000u, 2},  // rounding would wrap to 0
      {0xFFFFF000u, 0xFFFFF000u, 0x1001},  // needed is exactly 2^32
      {0xFFFFFFFFu, 0xFFFFE000u, 1},
      {0, 0, INT64_MAX},
      {0, 0, 1LL << 33},
  };
  const std::vector<uint8_t> src(16);
  for (const Case& c : cases) {
    GrowableMemoryStream s;
    s.data = static_cast<uint8_t*>(memAlloc(16));
    s.position = s.end = c.position;
    s.capacity = c.capacity;
    EXPECT_EQ(s.write(src.data(), c.write), 0);
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(s.end, 0u);
    EXPECT_EQ(s.position, 0u);
    EXPECT_EQ(s.capacity, 0u);
    // Later writes start a new buffer.
    EXPECT_EQ(s.write("ok", 2), 2);
    EXPECT_EQ(s.capacity, 8192u);
  }
}

// A long run of small writes grows the buffer by half at least each time:
// 16 MiB in 4 KiB pieces moves it a few dozen times, not 2,048.
TEST(GrowableMemoryStream, SmallWritesGrowGeometrically) {
  GrowableMemoryStream s;
  const std::vector<uint8_t> piece = randomBytes(4096, 9);
  int growths = 0;
  uint32_t capacity = 0;
  for (int i = 0; i < 4096; ++i) {
    ASSERT_EQ(s.write(piece.data(), 4096), 4096);
    if (s.capacity != capacity) growths++;
    capacity = s.capacity;
    EXPECT_EQ(s.capacity % 8192, 0u);
  }
  EXPECT_EQ(s.end, 16u << 20);
  EXPECT_LE(growths, 32);
  EXPECT_LE(s.capacity, (16u << 20) + (16u << 20) / 2 + 8192);
  EXPECT_EQ(memcmp(s.data + (16u << 20) - 4096, piece.data(), 4096), 0);
}

// ---- 50 MB through both writers, checked with sha256sum ----

std::string sha256Of(const std::string& path) {
  std::string out;
  if (testsupport::runCommand("sha256sum " + testsupport::shellQuote(path), &out) != 0) return "";
  return out.substr(0, 64);
}

TEST(Streams, FiftyMegabytesKeepTheirSha256) {
  if (!testsupport::haveTool("sha256sum")) GTEST_SKIP() << "sha256sum missing";
  const size_t total = 50u << 20;
  const std::vector<uint8_t> data = randomBytes(total, 8);
  const std::string ref = scratchFile("ref.bin", data);
  const std::string want = sha256Of(ref);
  ASSERT_EQ(want.size(), 64u);

  // Writes of uneven sizes through both streams: many small ones first, then
  // large ones (each growth of the buffer copies it under the sanitizer).
  GrowableMemoryStream g;
  FileStream f;
  const std::string viaFile = scratchDir() + "/via_file.bin";
  ASSERT_EQ(f.open(viaFile.c_str(), 15), 0);
  std::mt19937 rng(9);
  for (size_t at = 0; at < total;) {
    const size_t n = std::min<size_t>(total - at, at < (1u << 20) ? 1 + rng() % 3000 : 1 + rng() % 3000000);
    ASSERT_EQ(g.write(data.data() + at, static_cast<int64_t>(n)), static_cast<int64_t>(n));
    ASSERT_EQ(f.write(data.data() + at, static_cast<int64_t>(n)), static_cast<int64_t>(n));
    at += n;
  }
  EXPECT_EQ(f.flush(), 0);
  EXPECT_EQ(g.getSize(), static_cast<int64_t>(total));
  EXPECT_EQ(g.capacity % 8192, 0u);
  EXPECT_EQ(f.getSize(), static_cast<int64_t>(total));
  f.close();
  EXPECT_EQ(sha256Of(viaFile), want);

  const std::string viaGrowable = scratchDir() + "/via_growable.bin";
  int64_t len = 0;
  uint8_t* bytes = g.takeData(&len);
  ASSERT_TRUE(testsupport::writeFile(viaGrowable, bytes, static_cast<size_t>(len)));
  memFree(bytes);
  EXPECT_EQ(sha256Of(viaGrowable), want);

  // And read back through a FileStream in uneven pieces.
  ASSERT_EQ(f.open(viaFile.c_str(), 1), 0);
  std::vector<uint8_t> back(total + 1);
  size_t got = 0;
  for (int64_t n; (n = f.read(back.data() + got, std::min<int64_t>(total + 1 - got, 1 + rng() % 300000))) > 0;)
    got += static_cast<size_t>(n);
  ASSERT_EQ(got, total);
  EXPECT_EQ(memcmp(back.data(), data.data(), total), 0);
  for (const std::string& p : {ref, viaFile, viaGrowable}) unlink(p.c_str());
}

}  // namespace
