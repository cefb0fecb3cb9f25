// The vexdoc tool keeping itself current when the ./vexdoc wrapper asks
// (VEXDOC_SELF_BUILD): a copy of the tool in a scratch build tree whose
// vexdoc.source names a scratch source tree, with a stand-in cmake on PATH
// that logs its calls. The build runs once after any change of a source
// (edited in place, added, removed), never while nothing changed, and a
// failed build fails the command with the build's messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_support.h"

using namespace vex;
using namespace testsupport;

namespace {

namespace fs = std::filesystem;

class VexdocSelfBuild : public ::testing::Test {
 public:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
    dir = scratchDir() + "/self-build";
    fs::remove_all(dir);
    for (const char* d : {"root/src/sub", "root/tools", "root/cmake", "root/platform", "root/tests", "build/tools",
                          "bin"}) {
      fs::create_directories(dir + "/" + d);
    }
    for (const char* f : {"root/src/a.cpp", "root/src/sub/b.h", "root/tools/t.py", "root/cmake/m.cmake",
                          "root/platform/p.h", "root/CMakeLists.txt", "root/tests/x_test.cpp"}) {
      write(f, "1\n");
    }
    tool = dir + "/build/tools/vexdoc";
    fs::copy_file(vexdocTool(), tool);
    write("build/tools/vexdoc.source", dir + "/root\n");
    // The stand-in build: logs its arguments; fails while a file says so.
    write("bin/cmake", "#!/bin/sh\necho \"$@\" >> " + shellQuote(dir + "/cmake.log") + "\nif [ -f " +
                           shellQuote(dir + "/slow") + " ]; then sleep 0.3; fi\nif [ -f " + shellQuote(dir + "/fail") +
                           " ]; then echo 'build broke' >&2; exit 1; fi\n");
    fs::permissions(dir + "/bin/cmake", fs::perms::owner_all);
  }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }
  void append(const std::string& name) { std::ofstream(dir + "/" + name, std::ios::app) << "more\n"; }

  // Runs `vexdoc help` (copies at once), asked to keep itself current or
  // not; the builds they ran go to *builds.
  int run(bool asked, int* builds, std::string* err = nullptr, int copies = 1) {
    fs::remove(dir + "/cmake.log");
    const std::string env = "PATH=" + shellQuote(dir + "/bin") + ":\"$PATH\" " + (asked ? "VEXDOC_SELF_BUILD=1 " : "");
    std::string command = env + shellQuote(tool) + " help >/dev/null 2>" + shellQuote(dir + "/err");
    if (copies > 1) {
      std::string all = "(";
      for (int i = 0; i < copies; i++) all += command + " & ";
      command = all + "wait)";
    }
    const int status = runCommand(command);
    std::string log;
    runCommand("cat " + shellQuote(dir + "/cmake.log") + " 2>/dev/null", &log);
    *builds = 0;
    for (size_t at = log.find("--build"); at != std::string::npos; at = log.find("--build", at + 1)) ++*builds;
    if (err != nullptr) runCommand("cat " + shellQuote(dir + "/err"), err);
    if (*builds > 0) {
      EXPECT_NE(log.find("--build " + dir + "/build --target vexdoc_cli"), std::string::npos) << log;
    }
    return status;
  }

  std::string dir, tool;
};

TEST_F(VexdocSelfBuild, BuildsOnceAfterEachChange) {
  int builds = -1;
  ASSERT_EQ(run(false, &builds), 0);
  EXPECT_EQ(builds, 0);  // not asked
  EXPECT_FALSE(fs::exists(tool + ".stamp"));
  ASSERT_EQ(run(true, &builds), 0);
  EXPECT_EQ(builds, 1);  // no stamp yet
  EXPECT_TRUE(fs::exists(tool + ".stamp"));
  ASSERT_EQ(run(true, &builds), 0);
  EXPECT_EQ(builds, 0);

  const struct {
    const char* what;
    void (*change)(VexdocSelfBuild* t);
    int builds;
  } cases[] = {
      {"edited in place", [](VexdocSelfBuild* t) { t->append("root/src/sub/b.h"); }, 1},
      {"top CMakeLists.txt", [](VexdocSelfBuild* t) { t->append("root/CMakeLists.txt"); }, 1},
      {"added", [](VexdocSelfBuild* t) { t->write("root/platform/new.h", "x"); }, 1},
      {"removed", [](VexdocSelfBuild* t) { fs::remove(t->dir + "/root/platform/new.h"); }, 1},
      {"python cache", [](VexdocSelfBuild* t) {
         fs::create_directories(t->dir + "/root/tools/__pycache__");
         t->write("root/tools/__pycache__/t.pyc", "x");
       }, 1},  // the folder tools/ itself changed
      {"python cache again", [](VexdocSelfBuild* t) { t->append("root/tools/__pycache__/t.pyc"); }, 0},
      {"tests only", [](VexdocSelfBuild* t) { t->append("root/tests/x_test.cpp"); }, 0},
      {"nothing", [](VexdocSelfBuild*) {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(this);
    ASSERT_EQ(run(true, &builds), 0);
    EXPECT_EQ(builds, c.builds);
    ASSERT_EQ(run(true, &builds), 0);
    EXPECT_EQ(builds, 0);  // once only
  }
}

// Runs started together (as the fidelity tools start them) build one at a
// time, and those that waited find the tree built.
TEST_F(VexdocSelfBuild, ParallelRunsBuildOnce) {
  int builds = -1;
  ASSERT_EQ(run(true, &builds), 0);
  append("root/src/a.cpp");
  write("slow", "");
  ASSERT_EQ(run(true, &builds, nullptr, 4), 0);
  EXPECT_EQ(builds, 1);
  ASSERT_EQ(run(true, &builds), 0);
  EXPECT_EQ(builds, 0);
}

TEST_F(VexdocSelfBuild, FailedBuildFailsTheCommandUntilItBuilds) {
  int builds = -1;
  ASSERT_EQ(run(true, &builds), 0);
  append("root/src/a.cpp");
  write("fail", "");
  std::string err;
  EXPECT_NE(run(true, &builds, &err), 0);
  EXPECT_EQ(builds, 2);  // quiet, then again with its messages
  EXPECT_NE(err.find("build broke"), std::string::npos) << err;
  EXPECT_NE(err.find("failed"), std::string::npos) << err;
  EXPECT_NE(run(true, &builds), 0);  // still not current
  fs::remove(dir + "/fail");
  ASSERT_EQ(run(true, &builds), 0);
  EXPECT_EQ(builds, 1);
  ASSERT_EQ(run(true, &builds), 0);
  EXPECT_EQ(builds, 0);
}

}  // namespace
