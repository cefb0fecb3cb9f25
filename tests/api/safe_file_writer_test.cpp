// The whole-or-nothing file writer: a complete file appears only after a
// successful commit; refused targets, failed writes, abandoned writers and
// oversized filter data leave the target as it was and no temporary file.
#include "api/safe_file_writer.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "filters/stream_filter.h"
#include "test_support.h"

using namespace vex;
using testsupport::readFile;
using testsupport::scratchDir;
using testsupport::writeFile;

namespace {

std::string dirFor(const char* name) {
  const std::string d = scratchDir() + "/" + name;
  mkdir(d.c_str(), 0755);
  return d;
}

// Names in dir other than . and ..
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
    }
    closedir(d);
  }
  return out;
}

std::string contents(const std::string& path) {
  std::vector<uint8_t> b;
  if (!readFile(path, b)) return "<missing>";
  return std::string(b.begin(), b.end());
}

}  // namespace

TEST(SafeFileWriter, CommitReplacesOnlyWhenComplete) {
  const std::string dir = dirFor("commit");
  const std::string target = dir + "/out.bin";
  ASSERT_TRUE(writeFile(target, std::string("old")));
  chmod(target.c_str(), 0640);
  {
    SafeFileWriter w;
    ASSERT_TRUE(w.begin(target.c_str()));
    EXPECT_TRUE(w.writeAll("new ", 4));
    EXPECT_TRUE(w.writeAll("bytes", 5));
    EXPECT_EQ(w.tell(), 9);
    EXPECT_EQ(contents(target), "old") << "nothing reaches the target before the commit";
    EXPECT_EQ(entries(dir).size(), 2u);
    EXPECT_TRUE(w.commit());
  }
  EXPECT_EQ(contents(target), "new bytes");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permission bits";
  EXPECT_EQ(entries(dir), std::vector<std::string>{"out.bin"});
}

TEST(SafeFileWriter, FailuresLeaveTheTargetAndNoTemporaryFile) {
  const std::string dir = dirFor("failures");
  const std::string target = dir + "/keep.bin";
  ASSERT_TRUE(writeFile(target, std::string("keep")));
  {
    // Dropped without a commit.
    SafeFileWriter w;
    ASSERT_TRUE(w.begin(target.c_str()));
    EXPECT_TRUE(w.writeAll("partial", 7));
  }
  {
    // A failed seek poisons the file: the commit refuses it.
    SafeFileWriter w;
    ASSERT_TRUE(w.begin(target.c_str()));
    EXPECT_TRUE(w.writeAll("partial", 7));
    EXPECT_EQ(w.seek(SEEK_FROM_START, -5), 0);
    EXPECT_TRUE(w.failed());
    EXPECT_FALSE(w.commit());
  }
  {
    SafeFileWriter w;
    EXPECT_FALSE(w.writeAll(nullptr, 3));
    EXPECT_FALSE(w.commit()) << "nothing begun";
  }
  EXPECT_EQ(contents(target), "keep");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"keep.bin"});

  // Targets refused at the start.
  struct Case {
    std::string path;
    const char* why;
  };
  const std::vector<Case> refused = {
      {"", "empty path"},
      {dir + "/missing/x.bin", "missing folder"},
      {target + "/x.bin", "a file as folder"},
      {dir, "a folder"},
  };
  for (const Case& c : refused) {
    SafeFileWriter w;
    EXPECT_FALSE(w.begin(c.path.c_str())) << c.why;
  }
  SafeFileWriter none;
  EXPECT_FALSE(none.begin(nullptr));
  // A file this process holds open (as a document holds the file it reads).
  FILE* held = std::fopen(target.c_str(), "rb");
  ASSERT_NE(held, nullptr);
  {
    SafeFileWriter w;
    EXPECT_FALSE(w.begin(target.c_str())) << "a file open in this process";
  }
  std::fclose(held);
  EXPECT_EQ(entries(dir), std::vector<std::string>{"keep.bin"});
}

namespace {

// Delivers count bytes of value in pieces of at most step.
class CountingFilter : public StreamFilter {
 public:
  CountingFilter(int64_t count, int32_t step) : StreamFilter(nullptr, 0, 1), left_(count), step_(step) {}
  int32_t read(uint8_t* dst, int32_t n) override {
    int64_t k = n < step_ ? n : step_;
    if (k > left_) k = left_;
    std::memset(dst, 'z', static_cast<size_t>(k));
    left_ -= k;
    return static_cast<int32_t>(k);
  }

 private:
  int64_t left_;
  int32_t step_;
};

}  // namespace

TEST(SafeFileWriter, FilterDataWholeOrRefused) {
  const std::string dir = dirFor("filter");
  const std::string target = dir + "/data.bin";
  // Past the 20 MiB an older writer cut embedded files at.
  const int64_t big = (int64_t(21) << 20) + 3;
  {
    SafeFileWriter w;
    ASSERT_TRUE(w.begin(target.c_str()));
    CountingFilter f(big, 100000);
    EXPECT_TRUE(w.writeFilter(&f, big));
    EXPECT_TRUE(w.commit());
  }
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, big);
  {
    SafeFileWriter w;
    ASSERT_TRUE(w.begin(target.c_str()));
    CountingFilter f(1000, 7);
    EXPECT_FALSE(w.writeFilter(&f, 999)) << "more than allowed is refused, not cut";
    EXPECT_FALSE(w.commit());
  }
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, big);
  EXPECT_EQ(entries(dir), std::vector<std::string>{"data.bin"});
}
