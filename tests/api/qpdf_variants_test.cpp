// Files rewritten by qpdf (classic tables, object streams with xref streams,
// QDF, linearized): every object equals qpdf's JSON and every stream decodes
// as qpdf decodes it. The linearized ones open through the hint tables, with
// provisional offsets equal to the real ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "api/document_file.h"
#include "document/pages/page_size_cache.h"
#include "qpdf_oracle.h"
#include "test_support.h"

using namespace vex;

namespace {

using testsupport::runCommand;
using testsupport::shellQuote;

// Inputs: committed fixtures, and a few small corpus files qpdf accepts.
std::vector<std::string> inputs() {
  std::vector<std::string> files = {testsupport::fixturePath("document/base.pdf"),
                                    testsupport::fixturePath("document/hybrid.pdf"),
                                    testsupport::fixturePath("document/incremental.pdf")};
  int taken = 0;
  // The count in taken runs across both folders, so at most five corpus files are added in total,
  // and pdfjs alone can use them all up.
  for (const char* dir : {"pdfjs", "qpdf"}) {
    std::vector<std::string> corpus = testsupport::corpusFiles(dir, ".pdf");
    // The step of 53 is taken whether or not a file is accepted: indexes 0, 53, 106 and so on are
    // tried, and a rejected one is not replaced by its neighbour.
    for (size_t i = 0; i < corpus.size() && taken < 5; i += 53) {
      std::vector<uint8_t> bytes;
      if (!testsupport::readFile(corpus[i], bytes) || bytes.size() > 400000) continue;
      // qpdf --check also exits non-zero for mere warnings, so files that draw any are left out
      // too.
      if (runCommand("qpdf --check " + shellQuote(corpus[i]) + " >/dev/null 2>&1") != 0) continue;
      // The status of a pipeline is that of its last command, so this tests whether grep found the
      // words, not whether qpdf succeeded.
      if (runCommand("qpdf --show-encryption " + shellQuote(corpus[i]) + " 2>/dev/null | grep -q 'not encrypted'") != 0)
        continue;
      files.push_back(corpus[i]);
      taken++;
    }
  }
  return files;
}

// The name becomes part of the scratch file names and of failure messages. The options go into the
// shell command unquoted, so that the two of "qdf" arrive as separate arguments.
struct Variant {
  const char* name;
  const char* options;
};
const Variant kVariants[] = {
    {"tables", "--object-streams=disable"},
    {"objstm", "--object-streams=generate"},
    {"qdf", "--qdf --object-streams=generate"},
    {"linear", "--linearize"},
};

TEST(QpdfVariants, ObjectsAndStreamsEqualQpdf) {
  if (!haveQpdfOracle()) GTEST_SKIP() << "qpdf or pikepdf missing";
  std::string dir = testsupport::scratchDir();
  std::vector<std::pair<std::string, std::string>> pairs;
  int k = 0;
  for (const std::string& in : inputs()) {
    for (const Variant& v : kVariants) {
      std::string out = dir + "/v" + std::to_string(k) + "_" + v.name + ".pdf";
      std::string dump = dir + "/v" + std::to_string(k) + "_" + v.name + ".txt";
      int rc = runCommand("qpdf " + std::string(v.options) + " " + shellQuote(in) + " " + shellQuote(out) +
                          " >/dev/null 2>&1");
      // qpdf exits with 3 when it wrote the file with warnings, which still gives a usable
      // variant. Other failures skip just this variant.
      if (rc != 0 && rc != 3) continue;
      DocumentFile file;
      ASSERT_EQ(file.open(out.c_str()), OPEN_CODE_OK) << in << " " << v.name;
      ASSERT_TRUE(dumpObjectsJson(file.doc(), dump, true));
      pairs.push_back({dump, out});
    }
    k++;
  }
  // Skipped variants raise no failure, so without this check a run in which qpdf wrote nothing
  // would pass.
  ASSERT_FALSE(pairs.empty());
  std::string report;
  long objects = 0;
  int mismatches = compareWithQpdf(pairs, true, &report, &objects);
  EXPECT_EQ(mismatches, 0) << report;
  EXPECT_GT(objects, 0);
}

// Offsets qpdf reports for uncompressed objects.
std::map<int, long> qpdfOffsets(const std::string& pdf) {
  std::string out;
  runCommand("qpdf --show-xref " + shellQuote(pdf), &out);
  std::map<int, long> offsets;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    int num = 0, gen = 0;
    long off = 0;
    // Only lines that yield all three numbers count: "7/0: uncompressed; offset = 1234" stores
    // 1234 under 7, while an object held in an object stream gets no entry.
    if (sscanf(line.c_str(), "%d/%d: uncompressed; offset = %ld", &num, &gen, &off) == 3) offsets[num] = off;
  }
  return offsets;
}

TEST(LinearizedFiles, HintsGiveTheRealPageOffsets) {
  if (!testsupport::haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  std::string dir = testsupport::scratchDir();
  std::vector<std::string> sources = {testsupport::fixturePath("document/base.pdf")};
  for (const std::string& f : testsupport::corpusFiles("pdfjs", ".pdf")) {
    // The length test comes first because size() - 15 would wrap around on a shorter path and
    // compare would throw.
    if (f.size() >= 15 && f.compare(f.size() - 15, 15, "tracemonkey.pdf") == 0) sources.push_back(f);  // a 14-page paper
  }
  int k = 0;
  for (const std::string& src : sources) {
    std::string out = dir + "/lin" + std::to_string(k++) + ".pdf";
    int rc = runCommand("qpdf --linearize " + shellQuote(src) + " " + shellQuote(out) + " >/dev/null 2>&1");
    ASSERT_TRUE(rc == 0 || rc == 3) << src;
    std::map<int, long> real = qpdfOffsets(out);
    DocumentFile file;
    ASSERT_EQ(file.open(out.c_str(), nullptr, nullptr, 1), OPEN_CODE_OK) << src;
    DocHandle* h = file.handle;
    EXPECT_EQ(h->linearization, LINEARIZED_HINTS) << src;
    ASSERT_GT(h->pageSizes.count, 0);
    ASSERT_NE(h->pageSizes.records, nullptr);
    for (int32_t i = 0; i < h->pageSizes.count; i++) {
      int32_t num = h->pageSizes.records[i].objNum;
      ASSERT_GT(num, 0);
      // The bounds must hold before num indexes the xref table on the next line.
      ASSERT_LT(num, h->core.xrefCount);
      const XrefEntry& e = h->core.xref[num];
      // Looked up with count first, since real[num] would insert a zero offset for a missing
      // object.
      ASSERT_TRUE(real.count(num)) << src << " page " << i << " object " << num;
      EXPECT_EQ(e.first, real[num]) << src << " page " << i << " object " << num << " type " << e.type;
      EXPECT_GT(h->pageSizes.records[i].width, 0);
    }
  }
}

}  // namespace
