// vexdoc media: the listing of tests/fixtures/annots/media.pdf (made by
// make_media.py) names each annotation's media as the Page media calls do,
// and --extract writes the bytes pikepdf decodes from the same streams
// (tests/java/oracles/media_facts.py); a refused extraction leaves an
// existing file as it was.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace vex {
namespace {

using testsupport::fixturePath;
using testsupport::runCommand;
using testsupport::scratchDir;
using testsupport::shellQuote;
using testsupport::vexdocTool;

std::string bytesOf(const std::string& path) {
  std::vector<uint8_t> data;
  if (!testsupport::readFile(path, data)) return "<no file>";
  return std::string(data.begin(), data.end());
}

class MediaCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  }
  std::string run(const std::string& args, int* status = nullptr) {
    std::string out;
    const int s = runCommand(shellQuote(vexdocTool()) + " media " + args + " 2>/dev/null", &out);
    if (status != nullptr) *status = s;
    return out;
  }
};

TEST_F(MediaCommand, ListsEveryAnnotationsMedia) {
  const std::string out = run(shellQuote(fixturePath("annots/media.pdf")) + " --page 1");
  // {line start, text the line holds}
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0 type=18", "sound=\"vxsnd.dat\" rate=22050 channels=2 bits=16 encoding=1"},
      {"1 type=18", "sound=\"vxsnd.dat\" rate=0 channels=1 bits=8 encoding=0"},
      {"2 type=19", "movie=\"movie.mov\""},
      {"3 type=19", "movie=\"unix.mov\""},
      {"4 type=21", "movie=\"clip.mp4\""},
      {"5 type=25", ".u3d\""},
      {"6 type=26", "movie=\"clip one.mp4\" items=2 active=0"},
      {"  item 0 type=0", "asset=\"clip one.mp4\" source=\"clip one.mp4\" params=\"source=clip%20one.mp4&autoplay=1\""},
      {"  item 1 type=0", "asset=\"data.bin\" source=\"data.bin\""},
      {"7 type=26", "3d=\"model.u3d\" items=1"},
      {"8 type=26", "sound=\"tune.snd\" items=1"},
      {"9 type=17", "attachment=\"attached.bin\""},
  };
  std::string line;
  for (const auto& c : cases) {
    bool found = false;
    std::istringstream again(out);
    int block = -1;
    while (std::getline(again, line)) {
      if (line.rfind("  item", 0) != 0) block = std::atoi(line.c_str());
      if (line.rfind("  item", 0) == 0 && block != 6) continue;
      if (line.rfind(c.first, 0) == 0 && line.find(c.second) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << c.first << " ... " << c.second << "\n" << out;
  }
}

TEST_F(MediaCommand, ExtractWritesWhatPikepdfDecodes) {
  if (runCommand("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pikepdf";
  const std::string pdf = fixturePath("annots/media.pdf");
  const std::string dir = scratchDir() + "/media-oracle";
  std::string listing;
  ASSERT_EQ(runCommand("/usr/bin/python3 " + shellQuote(fixturePath("../java/oracles/media_facts.py")) +
                           " streams " + shellQuote(pdf) + " 0 " + shellQuote(dir),
                       &listing),
            0);
  // {annotation, pikepdf file}: the writer the tool picks for each kind.
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "0.sound"}, {2, "2.movie"}, {4, "4.movie"}, {5, "5.3d"}, {6, "6.asset-0"}, {7, "7.asset-2"},
      {8, "8.asset-3"}, {9, "9.attach"},
  };
  for (const auto& c : cases) {
    const std::string out = scratchDir() + "/extract-" + std::to_string(c.first);
    int status = 0;
    run(shellQuote(pdf) + " --page 1 --extract " + std::to_string(c.first) + " " + shellQuote(out), &status);
    EXPECT_EQ(status, 0) << c.first;
    EXPECT_EQ(bytesOf(out), bytesOf(dir + "/" + c.second)) << c.first;
  }
  // No media (a Sound without a stream, a Movie naming only an outside
  // file): failure, and a file already there is kept.
  for (int index : {1, 3}) {
    const std::string kept = scratchDir() + "/kept-" + std::to_string(index);
    ASSERT_EQ(runCommand("printf old > " + shellQuote(kept)), 0);
    int status = 0;
    run(shellQuote(pdf) + " --page 1 --extract " + std::to_string(index) + " " + shellQuote(kept), &status);
    EXPECT_NE(status, 0) << index;
    EXPECT_EQ(bytesOf(kept), "old") << index;
  }
  int status = 0;
  run(shellQuote(pdf) + " --page 1 --extract 99 " + shellQuote(scratchDir() + "/none"), &status);
  EXPECT_NE(status, 0);
  run(shellQuote(pdf) + " --page 2", &status);
  EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace vex
