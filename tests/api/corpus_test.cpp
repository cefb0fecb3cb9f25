// Corpus files (half of them unless VEX_FULL_CORPUS=1) open or are refused
// with a documented open code, with no crash, no leak, no sanitizer report
// and within a time bound; for a sample of the files that qpdf accepts,
// every object qpdf lists equals qpdf's JSON. Each file is opened in a child
// process so that a crash, a hang or a leak is reported for that file.
// Skipped where the corpus is absent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "api/document_file.h"
#include "base/mem.h"
#include "qpdf_oracle.h"
#include "security/standard_security_handler.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VEX_LEAK_CHECK() __lsan_do_recoverable_leak_check()
#else
#define VEX_LEAK_CHECK() 0
#endif

using namespace vex;

namespace {

constexpr int kShards = 8;
// Unless VEX_FULL_CORPUS is set, a shard walks one of its files in
// kWalkEvery and compares one walked file in kCompareEvery with qpdf, so that
// CI on two cores stays within its time; the full sweep walks and compares all.
constexpr int kWalkEvery = 2;
constexpr int kCompareEvery = 3;
constexpr int kSecondsPerFile = 120;  // sanitized builds, shards sharing a few cores
constexpr int32_t kMaxDecoded = 1 << 26;

// Files qpdf opens that the engine refuses by design: a catalog without any
// Pages entry (fuzzed keys).
const std::set<std::string> kKnownRefusals = {
    "qpdf/issue-143.pdf",
    "qpdf/issue-119.pdf",
    "qpdf/issue-120.pdf",
};

// Objects whose values differ from qpdf's JSON ("file object"), by cause:
// - a free row in a newer section does not hide an older definition, and
//   generations take no part in finding an object (delete-and-reuse,
//   append-page-content*, append-xref-loop, lin-delete-and-reuse, incremental-1,
//   incremental-2, issue-149, gen1*, doc_actions);
// - the parser's own rules: ten-digit integers read as reals, arrays capped
//   at 65536 items, a stream without "endstream" is null, names with a NUL
//   byte end there, qpdf's recovery of damaged tokens and dictionaries
//   (bad24, incremental-3, eof-reading-token, weird-tokens, issue3323, issue-117,
//   poppler-*, encrypted-positive-P, bug1978317, name-pound-images,
//   indirect-r-arg, bad-direct-root, fuzz-16214: qpdf keeps a dictionary's
//   stray tokens under made-up keys and reads a cross-reference stream that
//   lacks its Length, where the scan here takes the last header of a number);
// - objects qpdf lists that no section lists (xref-with-short-size, bad40,
//   issue16091);
// - names that are not UTF-8 in qpdf's JSON (issue5010), and a string of an
//   encrypted file read differently (issue17069).
const std::set<std::string> kKnownDisagreements = {
    "qpdf/append-page-content-damaged.pdf 107", "qpdf/append-page-content.pdf 95", "qpdf/append-page-content.pdf 107",
    "qpdf/delete-and-reuse.pdf 95", "qpdf/delete-and-reuse.pdf 107", "qpdf/lin-delete-and-reuse.pdf 60",
    "qpdf/lin-delete-and-reuse.pdf 67", "qpdf/incremental-1.pdf 4", "qpdf/issue-149.pdf 1", "qpdf/issue-149.pdf 2",
    "qpdf/issue-149.pdf 3", "qpdf/gen1.pdf 8", "qpdf/bad24.pdf 4", "qpdf/incremental-3.pdf 4",
    "qpdf/eof-reading-token.pdf 13", "qpdf/weird-tokens.pdf 1", "pdfjs/issue3323.pdf 22",
    "pdfjs/poppler-91414-0-53.pdf 2", "pdfjs/poppler-91414-0-53.pdf 6", "pdfjs/poppler-937-0-fuzzed.pdf 2",
    "pdfjs/poppler-937-0-fuzzed.pdf 3", "pdfjs/poppler-937-0-fuzzed.pdf 5", "pdfjs/poppler-937-0-fuzzed.pdf 9",
    "qpdf/encrypted-positive-P.pdf 7", "pdfjs/bug1978317.pdf 65559", "qpdf/name-pound-images.pdf 3",
    "qpdf/xref-with-short-size.pdf 13", "qpdf/bad40.pdf 8", "pdfjs/issue16091.pdf 156335", "pdfjs/issue5010.pdf 82",
    "pdfjs/issue5010.pdf 83", "pdfjs/issue5010.pdf 95", "pdfjs/issue17069.pdf 125",
    "qpdf/append-xref-loop.pdf 95", "qpdf/append-xref-loop.pdf 107", "qpdf/gen1-no-dangling.pdf 8",
    "qpdf/incremental-2.pdf 4", "pdfjs/doc_actions.pdf 40", "qpdf/issue-117.pdf 2", "qpdf/issue-117.pdf 7",
    "qpdf/indirect-r-arg.pdf 1", "qpdf/bad-direct-root.pdf 2", "qpdf/fuzz-16214.pdf 5", "qpdf/fuzz-16214.pdf 12",
    "qpdf/fuzz-16214.pdf 14", "qpdf/fuzz-16214.pdf 15",
};

// The disagreements of a comparer report that are not known ones.
std::vector<std::string> unknownDisagreements(const std::string& report, const std::string& root) {
  std::vector<std::string> out;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(root, 0) != 0 || line.find("(skipped)") != std::string::npos) continue;
    std::string rest = line.substr(root.size());
    size_t sp = rest.find(' ');
    size_t sp2 = sp == std::string::npos ? sp : rest.find(' ', sp + 1);
    std::string key = sp2 == std::string::npos ? rest : rest.substr(0, sp2);
    if (!kKnownDisagreements.count(key)) out.push_back(line.substr(0, 300));
  }
  return out;
}


struct FileResult {
  std::string path;
  std::string password;
  int status = -1;  // child exit status, or -1 crashed / timed out
  bool timedOut = false;
  int code = 1;     // open code
  long objects = 0, nulls = 0, streams = 0, undecodable = 0;
  std::string dump;
};

// In the child: open, load every object, decode every stream, dump the
// objects; report "code objects nulls streams undecodable" on fd.
int childMain(const FileResult& r, int fd) {
  int code;
  long objects = 0, nulls = 0, streams = 0, undecodable = 0;
  {
    StandardSecurityHandler handler(reinterpret_cast<const uint8_t*>(r.password.data()),
                                    static_cast<int32_t>(r.password.size()));
    DocumentFile file;
    code = file.open(r.path.c_str(), &handler);
    if (code == OPEN_CODE_OK) {
      PdfDocument* doc = file.doc();
      objects = forEachListedObject(doc, [&](int32_t n) {
        PdfObject v;
        doc->getIndirectObject(&v, n, 0);
        if (v.kind == KIND_NULL) nulls++;
        if (v.kind == KIND_STREAM && v.stream) {
          streams++;
          int32_t len = 0;
          uint8_t* data = decodeStreamData(doc, v.stream, kMaxDecoded, &len);
          if (!data) undecodable++;
          memFree(data);
        }
        clearValue(&v);
      });
      dumpObjectsJson(doc, r.dump, false);
    }
  }
  char line[128];
  int n = snprintf(line, sizeof line, "%d %ld %ld %ld %ld\n", code, objects, nulls, streams, undecodable);
  if (write(fd, line, static_cast<size_t>(n)) != n) return 2;
  return VEX_LEAK_CHECK() ? 23 : 0;
}

void runFile(FileResult* r) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    _exit(childMain(*r, fds[1]));
  }
  close(fds[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSecondsPerFile);
  int status = 0;
  for (;;) {
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      r->timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  char buf[128] = {0};
  ssize_t got = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  if (got > 0) sscanf(buf, "%d %ld %ld %ld %ld", &r->code, &r->objects, &r->nulls, &r->streams, &r->undecodable);
  r->status = !r->timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Corpus : public ::testing::TestWithParam<int> {};

TEST_P(Corpus, OpensOrRefusesAndMatchesQpdf) {
  std::vector<std::string> files = testsupport::corpusFiles("pdfjs", ".pdf");
  std::vector<std::string> more = testsupport::corpusFiles("qpdf", ".pdf");
  files.insert(files.end(), more.begin(), more.end());
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::map<std::string, std::string> pw = testsupport::corpusPasswords();
  std::string dir = testsupport::scratchDir();
  std::string root = testsupport::corpusDir() + "/";
  bool oracle = haveQpdfOracle();
  const char* full = getenv("VEX_FULL_CORPUS");
  bool fullCompare = full && *full && *full != '0';

  int opened = 0, refused = 0, qpdfAccepted = 0;
  std::vector<std::pair<std::string, std::string>> pairs;
  std::map<std::string, std::string> passwordOf;
  for (size_t i = static_cast<size_t>(GetParam()); i < files.size(); i += kShards) {
    const size_t walked = i / kShards;
    if (!fullCompare && walked % kWalkEvery != 0) continue;
    FileResult r;
    r.path = files[i];
    std::string rel = r.path.substr(root.size());
    if (pw.count(rel)) r.password = pw[rel];
    r.dump = dir + "/dump" + std::to_string(i) + ".txt";
    runFile(&r);
    EXPECT_FALSE(r.timedOut) << rel << ": more than " << kSecondsPerFile << " s";
    EXPECT_EQ(r.status, 0) << rel << ": crashed, leaked or a sanitizer reported (status " << r.status << ")";
    EXPECT_TRUE(r.code == OPEN_CODE_OK || r.code == OPEN_CODE_PASSWORD || r.code == OPEN_CODE_HANDLER ||
                r.code == OPEN_CODE_DAMAGED)
        << rel << ": open code " << r.code;
    if (r.code == OPEN_CODE_OK) opened++;
    else refused++;
    // The qpdf comparison costs more than the walk: one walked file in
    // kCompareEvery unless VEX_FULL_CORPUS is set.
    if (!oracle || (!fullCompare && (walked / kWalkEvery) % kCompareEvery != 0)) continue;
    std::string check = "qpdf --check ";
    if (!r.password.empty()) check += "--password=" + testsupport::shellQuote(r.password) + " ";
    int rc = testsupport::runCommand(check + testsupport::shellQuote(r.path) + " >/dev/null 2>&1");
    if (rc != 0 && rc != 3) continue;
    qpdfAccepted++;
    if (!kKnownRefusals.count(rel)) EXPECT_EQ(r.code, OPEN_CODE_OK) << rel << ": qpdf opens it";
    if (r.code == OPEN_CODE_OK) {
      if (r.password.empty()) pairs.push_back({r.dump, r.path});
      else passwordOf[r.path] = r.password;
    }
  }
  printf("shard %d: %d opened, %d refused, %d accepted by qpdf\n", GetParam(), opened, refused, qpdfAccepted);
  if (!oracle) return;
  std::string report;
  long objects = 0;
  int mismatches = pairs.empty() ? 0 : compareWithQpdf(pairs, false, &report, &objects);
  for (const auto& p : passwordOf) {
    std::string more;
    long count = 0;
    std::string dump;
    for (size_t i = 0; i < files.size(); i++) {
      if (files[i] == p.first) dump = dir + "/dump" + std::to_string(i) + ".txt";
    }
    int m = compareWithQpdf({{dump, p.first}}, false, &more, &count, p.second);
    if (m >= 0) {
      mismatches += m;
      objects += count;
      report += more.substr(0, more.rfind("mismatches: "));
    }
  }
  printf("shard %d: %ld objects compared with qpdf, %d disagree\n%s", GetParam(), objects, mismatches, report.c_str());
  EXPECT_GE(mismatches, 0) << report;
  for (const std::string& d : unknownDisagreements(report, root)) ADD_FAILURE() << "disagrees with qpdf: " << d;
}

INSTANTIATE_TEST_SUITE_P(Shards, Corpus, ::testing::Range(0, kShards));

}  // namespace
