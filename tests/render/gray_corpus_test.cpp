// The gray device against the RGBA device on the first pages of the corpus
// (one file in four unless VEX_FULL_CORPUS=1) at 72 dpi: the colour page
// reduced to gray with the gray device's own luminance weights must lie
// within a mean difference of 2 of the page the gray device draws. Both draws
// share one loaded content, as an application that shows a page in colour and
// then makes a gray picture of it does. A few pages differ by design (listed
// below with the reason); they are still drawn, without the bar. Each file
// runs in a child process with a time bound. Skipped where the corpus is
// absent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "color/color_service_impl.h"
#include "document/pages/pdf_page.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "fonts/font_service_impl.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/registry/global_instance.h"
#include "page_oracle.h"
#include "render/content_interpreter.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

constexpr int kSecondsPerFile = 60;
constexpr int kSampleEvery = 4;
constexpr double kDpi = 72;
constexpr double kMeanBar = 2.0;

// Pages whose gray rendering differs from the colour one by design.
struct Difference {
  const char* file;
  const char* reason;
};
const Difference kByDesign[] = {
    // A separable blend mode on gray levels is not the gray of the same mode
    // on RGB (red multiplied by green is black in RGB, a mid gray in gray);
    // mutool's gray pages agree with ours.
    {"knockout_inner_backdrop.pdf", "Multiply blended on gray"},
    {"issue17679.pdf", "Darken blended on gray"},
    {"issue17679_2.pdf", "Darken blended on gray"},
    // CMYK colours: the colour page goes through the CMYK table, the gray
    // page through the device formula, as the gray references do.
    {"issue6127.pdf", "Separation over DeviceCMYK"},
    {"endchar.pdf", "CMYK black text"},
    {"prefilled_f1040.pdf", "CMYK text and rules"},
    {"visibility_expressions.pdf", "CMYK fills"},
    {"personwithdog.pdf", "CMYK mesh shadings"},
    // Both devices miss the references here (an ICC JPEG under an SMask):
    // they differ inside that miss.
    {"issue12007_reduced.pdf", "colour and gray both wrong"},
};

const char* byDesign(const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  for (const Difference& d : kByDesign)
    if (name == d.file) return d.reason;
  return nullptr;
}

// The gray of an RGB pixel as the gray device reduces blended colours.
double luminance(const uint8_t* rgb) { return (306.0 * rgb[0] + 601.0 * rgb[1] + 117.0 * rgb[2]) / 1024.0; }

// The mean absolute difference between the colour page taken to gray and
// the gray page; negative when the two cannot be compared.
double grayDifference(const Pixels& colour, const Pixels& gray) {
  if (colour.width != gray.width || colour.height != gray.height || colour.channels != 3 || gray.channels != 1 ||
      gray.data.empty())
    return -1;
  double sum = 0;
  for (size_t i = 0; i < gray.data.size(); i++) sum += std::fabs(luminance(&colour.data[3 * i]) - gray.data[i]);
  return sum / static_cast<double>(gray.data.size());
}

// Writes the difference (or -1 when the file has no page to compare) to fd.
int childMain(const std::string& path, int fd) {
  EngineContext engine;
  engine.registry = &globalResources();
  engine.services.install(contentInterpreter());
  engine.services.install(colorServiceImpl());
  engine.services.install(fontServiceImpl());
  loadStdFontOutlineDir(VEX_RESOURCE_DIR "/stdfonts");
  double diff = -1;
  {
    FixtureFile file;
    if (file.open(path.c_str(), &engine) == 0 && file.pageCount() >= 1) {
      if (PdfPage* page = file.takePage(0)) {
        Pixels colour, gray;
        // Held across both draws, as an application holds a page it shows.
        const bool held = page->loadContent(nullptr) == 1;
        const int32_t r1 = renderOurs(page, kDpi, false, &colour);
        const int32_t r2 = renderOurs(page, kDpi, true, &gray);
        if (held) page->unloadContent();
        if (r1 >= 0 && r2 >= 0) diff = grayDifference(colour, gray);
        file.dropPage(page);
      }
    }
  }
  const bool written = write(fd, &diff, sizeof diff) == static_cast<ssize_t>(sizeof diff);
  return written ? 0 : 1;
}

// The child's difference; -2 on a crash, -3 on a timeout.
double runFile(const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return -2;
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -2;
  if (pid == 0) {
    close(fds[0]);
    _exit(childMain(path, fds[1]));
  }
  close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSecondsPerFile);
  int status = 0;
  bool timedOut = false;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  double diff = -2;
  if (timedOut)
    diff = -3;
  else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || read(fds[0], &diff, sizeof diff) != sizeof diff)
    diff = -2;
  close(fds[0]);
  return diff;
}

TEST(GrayCorpus, GrayPagesMatchColourPagesTakenToGray) {
  const std::vector<std::string> files = testsupport::corpusFiles("pdfjs", ".pdf");
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const char* fullEnv = std::getenv("VEX_FULL_CORPUS");
  const bool full = fullEnv != nullptr && *fullEnv != 0 && *fullEnv != '0';
  int32_t compared = 0;
  for (size_t i = 0; i < files.size(); i++) {
    if (!full && i % kSampleEvery != 0) continue;
    const double diff = runFile(files[i]);
    EXPECT_NE(diff, -2) << files[i] << ": crashed";
    EXPECT_NE(diff, -3) << files[i] << ": timed out";
    if (diff < 0) continue;
    ++compared;
    const char* reason = byDesign(files[i]);
    printf("%6.2f %s%s%s\n", diff, files[i].c_str(), reason != nullptr ? ": by design, " : "",
           reason != nullptr ? reason : "");
    if (reason == nullptr) EXPECT_LE(diff, kMeanBar) << files[i];
  }
  printf("first pages compared: %d\n", compared);
}

}  // namespace
}  // namespace vex
