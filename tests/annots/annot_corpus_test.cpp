// The first pages of the corpus files that have annotations (one in eight
// unless VEX_FULL_CORPUS=1) load their annotations, draw them at a low
// resolution on the RGBA and gray devices, reload each one and draw again,
// with no crash, no leak, no sanitizer report and within a time bound. Each
// file runs in a child process so that a fault is reported for that file.
// Skipped where the corpus is absent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "annot_test_engine.h"
#include "document/pages/pdf_page.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VEX_LEAK_CHECK() __lsan_do_recoverable_leak_check()
#else
#define VEX_LEAK_CHECK() 0
#endif

namespace vex {
namespace {

using namespace rendertest;

constexpr int kSecondsPerFile = 60;
constexpr int kSampleEvery = 8;

// 0 when the page drew (or the file does not open: that is the open tests'
// business); 21 when a render failed to run; 23 on a leak.
int childMain(const std::string& path) {
  EngineContext engine;
  annottest::annotEngine(&engine);
  {
    FixtureFile file;
    if (file.open(path.c_str(), &engine) != 0 || file.pageCount() < 1) return VEX_LEAK_CHECK() ? 23 : 0;
    PdfPage* page = file.takePage(0);
    if (page == nullptr) return VEX_LEAK_CHECK() ? 23 : 0;
    Pixels rgba, gray;
    const int32_t r1 = renderOurs(page, 18, false, &rgba);
    if (page->loadContent(nullptr) == 1) {
      for (int32_t i = 0; i < page->annotCount; ++i)
        if (page->annots[i] != nullptr) page->annots[i]->reload();
      page->unloadContent();
    }
    const int32_t r2 = renderOurs(page, 18, true, &gray);
    file.dropPage(page);
    if (r1 == -100 && r2 == -100) return VEX_LEAK_CHECK() ? 23 : 0;  // no usable page size
    if (r1 < 0 || r2 < 0) return 21;
  }
  return VEX_LEAK_CHECK() ? 23 : 0;
}

// The child's exit status, -1 for a signal, -2 for a timeout.
int runFile(const std::string& path) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -3;
  if (pid == 0) _exit(childMain(path));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSecondsPerFile);
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AnnotCorpus, FirstPagesDrawTheirAnnotationsWithoutFault) {
  const std::vector<std::string> files = testsupport::corpusFiles("pdfjs", ".pdf");
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const char* fullEnv = std::getenv("VEX_FULL_CORPUS");
  const bool full = fullEnv != nullptr && *fullEnv != 0 && *fullEnv != '0';
  int32_t tried = 0, index = 0;
  for (const std::string& f : files) {
    if (!annottest::fileHasAnnots(f)) continue;
    if (!full && index++ % kSampleEvery != 0) continue;
    ++tried;
    EXPECT_EQ(runFile(f), 0) << f;
  }
  printf("annotated first pages drawn: %d\n", tried);
}

}  // namespace
}  // namespace vex
