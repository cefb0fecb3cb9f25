// Every corpus file that qpdf opens has the page count qpdf gives it: the
// table tests/fixtures/document/corpus_page_counts.tsv (made by
// make_corpus_page_counts.py) holds qpdf's counts, so the test runs no qpdf
// and takes seconds for the whole corpus. Where qpdf's two counts differ (the
// root's Count against the pages its walk of the tree finds) the tree is
// damaged, and either is taken: the engine counts what it walks when Count is
// unusable. Skipped without the corpus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "document/pages/page_tree.h"
#include "model_file.h"
#include "security/standard_security_handler.h"
#include "test_support.h"

using namespace vex;

namespace {

// Files whose count differs from both of qpdf's: a catalog without any
// Pages entry (fuzzed keys) is refused here, where qpdf opens the file with
// no pages.
const std::set<std::string> kKnownDisagreements = {"qpdf/issue-119.pdf", "qpdf/issue-120.pdf", "qpdf/issue-143.pdf"};

struct Counted {
  std::string rel;
  int32_t shown = 0;   // qpdf --show-npages: the root's Count as qpdf reads it
  int32_t walked = 0;  // the pages qpdf's JSON lists, walking the tree
};

std::vector<Counted> table() {
  std::vector<Counted> out;
  std::ifstream in(testsupport::fixturePath("document/corpus_page_counts.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Counted c;
    std::string shown, walked;
    if (std::getline(fields, c.rel, '\t') && std::getline(fields, shown, '\t') && std::getline(fields, walked)) {
      c.shown = std::atoi(shown.c_str());
      c.walked = std::atoi(walked.c_str());
      out.push_back(c);
    }
  }
  return out;
}


// The page count the engine gives, or a negative open code.
int32_t pageCount(const std::string& path, const std::string& password) {
  StandardSecurityHandler handler(reinterpret_cast<const uint8_t*>(password.data()),
                                  static_cast<int32_t>(password.size()));
  ModelFile f;
  const int code = f.open(path.c_str(), &handler);
  if (code != OPEN_OK) return code < 0 ? code : -100 - code;
  return f.model->pageTree.countPages(&f.model->mutex);
}

TEST(PageCountCorpus, EveryFileQpdfOpensHasQpdfsPageCount) {
  const std::vector<Counted> counts = table();
  ASSERT_GT(counts.size(), 1000u) << "corpus_page_counts.tsv";
  std::vector<uint8_t> probe;
  if (!testsupport::readFile(testsupport::corpusDir() + "/" + counts[0].rel, probe)) GTEST_SKIP() << "no corpus";
  const std::map<std::string, std::string> pw = testsupport::corpusPasswords();
  int compared = 0;
  for (const Counted& c : counts) {
    const bool known = kKnownDisagreements.count(c.rel) != 0;
    const auto p = pw.find(c.rel);
    const int32_t got = pageCount(testsupport::corpusDir() + "/" + c.rel, p == pw.end() ? "" : p->second);
    ++compared;
    const bool agrees = got == c.shown || got == c.walked;
    if (known) {
      if (agrees) std::printf("now agrees: %s\n", c.rel.c_str());
      continue;
    }
    EXPECT_TRUE(agrees) << c.rel << ": " << got << " pages, qpdf " << c.shown << " (walked " << c.walked << ")";
  }
  std::printf("compared the page counts of %d corpus files with qpdf's\n", compared);
}

}  // namespace
