// vexdoc xfdf over the files of the shared corpus that have annotations
// (one in four unless VEX_FULL_CORPUS=1), checked by tests/annots/check_xfdf.py against
// pikepdf's reading: xmllint accepts every output, every attribute and the
// attachments' data agree, in encrypted files too (opened with the
// passwords of passwords.tsv). Skipped where the corpus, the tool or the
// oracles are absent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_support.h"

namespace vex {
namespace {

using namespace testsupport;

TEST(XfdfCorpus, EveryFileAgreesWithPikepdf) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  if (!haveTool("xmllint") || runCommand("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xmllint or pikepdf missing";
  const char* full = std::getenv("VEX_FULL_CORPUS");
  const std::string every = full != nullptr && std::string(full) == "1" ? "1" : "4";
  std::string report;
  const int rc = runCommand("/usr/bin/python3 " + shellQuote(std::string(VEX_SOURCE_DIR) + "/tests/annots/check_xfdf.py") +
                                " " + shellQuote(vexdocTool()) + " --passwords " +
                                shellQuote(corpusDir() + "/passwords.tsv") + " --every " + every + " --annotated " +
                                shellQuote(corpusDir()) + " 2>&1",
                            &report);
  EXPECT_EQ(rc, 0) << report;
  EXPECT_EQ(report.rfind("ok: ", 0), 0u) << report;
}

}  // namespace
}  // namespace vex
