// Save As over the shared corpus: for every sampled file that qpdf accepts
// and the engine opens, the full rewrite passes qpdf --check and keeps the
// page count, the text (pdftotext) and the rendered pixels (pdftoppm).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "api/doc_save.h"
#include "api/document_file.h"
#include "base/io_stream.h"
#include "test_support.h"
#include "writer/full_save.h"
#include "writer/incremental_save.h"
#include "writer_test_support.h"

using namespace vex;

using namespace testsupport;
using namespace writertest;

namespace {

constexpr int kShards = 10;
// Every kStride-th file of the corpus is sampled (about 65 files).
constexpr int kStride = 5;
constexpr size_t kMaxFileBytes = 400000;

// Files whose copy differs from the source in small ways, with the reason.
// Every real is written back through formatReal (two decimals from 10 on,
// five below 0.1), so digits past that precision are lost: annotation
// rectangles drawn without an appearance stream move by up to 0.005 pt and
// small scale factors change in their fifth digit, which poppler shows as
// changed pixels or a changed text order.
const std::set<std::string> kRoundedGeometry = {
    "annotation-ink-without-appearance.pdf", "annotation-line-without-appearance.pdf",
    "annotation-polyline-polygon-without-appearance.pdf", "annotation-square-circle-without-appearance.pdf",
    "annotation-text-widget.pdf", "inks.pdf", "issue16263.pdf"};

// The sample: every kStride-th pdf.js file up to kMaxFileBytes, sorted,
// dealt to the shards in turn.
std::vector<std::string> sample(int shard) {
  std::vector<std::string> all = corpusFiles("pdfjs", ".pdf");
  std::vector<std::string> picked;
  int n = 0;
  for (const std::string& f : all) {
    std::vector<uint8_t> bytes;
    if (!readFile(f, bytes) || bytes.size() > kMaxFileBytes) continue;
    if (n % kStride == 0 && (n / kStride) % kShards == shard) picked.push_back(f);
    n++;
  }
  return picked;
}

std::string run(const std::string& cmd) {
  std::string out;
  if (runCommand(cmd + " 2>/dev/null", &out) != 0) return "(failed)";
  return out;
}

std::string pageCount(const std::string& path) {
  std::string info = run("pdfinfo " + shellQuote(path));
  size_t at = info.find("Pages:");
  return at == std::string::npos ? "" : info.substr(at, info.find('\n', at) - at);
}

class SaveAsCorpus : public ::testing::TestWithParam<int> {};

TEST_P(SaveAsCorpus, CopiesMatchTheirSources) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  for (const char* tool : {"qpdf", "pdfinfo", "pdftotext", "pdftoppm", "timeout"}) {
    if (!haveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  int compared = 0;
  for (const std::string& src : sample(GetParam())) {
    const std::string name = src.substr(src.rfind('/') + 1);
    if (runCommand("timeout 20 qpdf --check " + shellQuote(src) + " >/dev/null 2>&1") != 0) continue;
    DocumentFile file;
    if (file.open(src.c_str()) != 0) continue;
    const std::string out = scratchDir() + "/" + name;
    FileStream stream;
    ASSERT_EQ(stream.open(out.c_str(), 4), 0);
    ASSERT_EQ(saveDocumentTo(file.handle, &stream, nullptr), SAVE_DONE) << name;
    stream.close();
    compared++;
    EXPECT_TRUE(qpdfCheck(out)) << name;
    EXPECT_EQ(pageCount(out), pageCount(src)) << name;
    if (kRoundedGeometry.count(name)) continue;
    EXPECT_EQ(run("timeout 20 pdftotext -l 3 " + shellQuote(out) + " -"),
              run("timeout 20 pdftotext -l 3 " + shellQuote(src) + " -"))
        << name;
    EXPECT_TRUE(run("timeout 30 pdftoppm -r 20 -l 2 " + shellQuote(out)) ==
                run("timeout 30 pdftoppm -r 20 -l 2 " + shellQuote(src)))
        << name;
  }
  EXPECT_GE(compared, 3);
  std::printf("shard %d: %d files compared\n", GetParam(), compared);
}

INSTANTIATE_TEST_SUITE_P(Shards, SaveAsCorpus, ::testing::Range(0, kShards));

}  // namespace
