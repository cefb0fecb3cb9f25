// Page counts, boxes, rotation and the page-size cache of documents opened
// through the handle, with pdfinfo as the oracle on fixtures and corpus, and
// the size cache kept in step by a reload.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "api/document_file.h"
#include "document/file/object_store.h"
#include "document/pages/pdf_page.h"
#include "test_support.h"

using namespace vex;

namespace {

// ---- pdfinfo as oracle ----

struct InfoPage {
  bool boxes = false;  // pdfinfo printed the boxes
  double w = 0, h = 0;
  int rot = 0;
  double media[4] = {0, 0, 0, 0}, crop[4] = {0, 0, 0, 0};
};

bool pdfinfoPages(const std::string& path, int last, int* pages, std::map<int, InfoPage>* out) {
  std::string text;
  if (testsupport::runCommand("timeout 20 pdfinfo -f 1 -l " + std::to_string(last) + " -box " + testsupport::shellQuote(path) +
                                  " 2>/dev/null",
                              &text) != 0)
    return false;
  std::istringstream in(text);
  std::string line;
  *pages = -1;
  while (std::getline(in, line)) {
    int n;
    InfoPage* p;
    if (std::sscanf(line.c_str(), "Pages: %d", &n) == 1) *pages = n;
    if (std::sscanf(line.c_str(), "Page %d", &n) != 1) continue;
    p = &(*out)[n];
    const char* rest = line.c_str() + line.find(':') + 1;
    if (line.find(" size:") != std::string::npos) std::sscanf(rest, "%lf x %lf", &p->w, &p->h);
    if (line.find(" rot:") != std::string::npos) std::sscanf(rest, "%d", &p->rot);
    if (line.find("MediaBox:") != std::string::npos) p->boxes = true;
    if (line.find("MediaBox:") != std::string::npos)
      std::sscanf(rest, "%lf %lf %lf %lf", &p->media[0], &p->media[1], &p->media[2], &p->media[3]);
    if (line.find("CropBox:") != std::string::npos)
      std::sscanf(rest, "%lf %lf %lf %lf", &p->crop[0], &p->crop[1], &p->crop[2], &p->crop[3]);
  }
  return *pages >= 0;
}

bool near(double points, int32_t hundredthsValue) { return std::fabs(points * 100 - hundredthsValue) <= 1.01; }

// Compares up to maxPages pages; returns a description of the first
// disagreement, or "".
std::string compareWithPdfinfo(const std::string& path, int maxPages) {
  DocumentFile f;
  if (f.open(path.c_str()) != OPEN_CODE_OK) return "";
  int infoPages;
  std::map<int, InfoPage> info;
  DocHandle* h = f.handle;
  const int32_t count = h->getPageCount();
  if (!pdfinfoPages(path, maxPages, &infoPages, &info)) return "";
  if (infoPages != count) return "count " + std::to_string(count) + " vs " + std::to_string(infoPages);
  int32_t mw, mh;
  h->fillPageSizes(&mw, &mh);
  for (int i = 1; i <= count && i <= maxPages; ++i) {
    const InfoPage& ip = info[i];
    PdfPage* page = h->getPage(i - 1);
    if (page == nullptr) return "page " + std::to_string(i) + " missing";
    const int rot = page->rotate;
    const FixedRect m = page->mediaBox, c = page->cropBox;
    h->releasePage(page);
    int32_t w, ht;
    h->getCachedPageSize(i - 1, &w, &ht);
    const bool swap = rot == 90 || rot == 270;
    std::string where = "page " + std::to_string(i) + " ";
    if (rot != ((ip.rot % 360) + 360) % 360) return where + "rot " + std::to_string(rot);
    const Fixed26 mb[4] = {m.x0, m.y0, m.x1, m.y1}, cb[4] = {c.x0, c.y0, c.x1, c.y1};
    for (int k = 0; k < 4 && ip.boxes; ++k) {
      if (!near(ip.media[k], hundredths(mb[k]))) return where + "media";
      if (!near(ip.crop[k], hundredths(cb[k]))) return where + "crop";
    }
    if (!near(swap ? ip.h : ip.w, w) || !near(swap ? ip.w : ip.h, ht)) return where + "size";
  }
  return "";
}

TEST(PageAttributes, FixtureBoxesMatchPdfinfo) {
  if (!testsupport::haveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
  for (const char* name : {"boxes.pdf", "small_tree.pdf", "damaged_tree.pdf"})
    EXPECT_EQ(compareWithPdfinfo(testsupport::fixturePath(std::string("pages/") + name), 50), "") << name;
}

// Corpus files where the engine and pdfinfo disagree by design:
// - a page without any MediaBox gets the A4 default here (pdfinfo: letter);
// - reversed boxes are kept as they stand, and a CropBox wholly off its
//   MediaBox gives the MediaBox (pdfinfo normalises the first and prints
//   the second as a flat box);
// - pdfinfo recovers page trees that are not trees (fuzzed trees, a Kids
//   loop whose Count claims a page, a fuzzed file whose one page object is
//   lost to the scan that rebuilds its table);
// - pdfinfo refuses page dictionaries given directly in Kids (sizes 0 x 0).
const char* const kKnownDisagreements[] = {
    "boundingBox_invalid.pdf", "xfa_filled_imm1344e.pdf", "issue-449.pdf",  "page-no-content.pdf",
    "fuzz-16214.pdf",          "poppler-742-0-fuzzed.pdf", "poppler-937-0-fuzzed.pdf", "deep-pages.pdf",
    "direct-pages.pdf",
};

bool knownDisagreement(const std::string& name) {
  for (const char* k : kKnownDisagreements)
    if (name == k) return true;
  return false;
}

// Corpus files that open and that pdfinfo reads: page count, rotation,
// MediaBox, CropBox and displayed size of the first 400 pages. Every 25th
// file (and the known disagreements) by default; VEX_FULL_CORPUS=1 runs all.
TEST(PageAttributes, CorpusMatchesPdfinfo) {
  if (!testsupport::haveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
  std::vector<std::string> files = testsupport::corpusFiles("pdfjs", ".pdf");
  for (const std::string& f : testsupport::corpusFiles("qpdf", ".pdf")) files.push_back(f);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const bool full = std::getenv("VEX_FULL_CORPUS") != nullptr;
  int compared = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string name = files[i].substr(files[i].rfind('/') + 1);
    const bool known = knownDisagreement(name);
    if (!full && !known && i % 25 != 0) continue;
    const std::string d = compareWithPdfinfo(files[i], 400);
    ++compared;
    if (!known) {
      EXPECT_EQ(d, "") << name;
    }
    if (known && d.empty()) std::printf("now agrees: %s\n", name.c_str());
  }
  std::printf("compared %d corpus files with pdfinfo\n", compared);
}

TEST(PageSizes, ReloadByIndexRefreshesTheCache) {
  DocumentFile file;
  ASSERT_EQ(file.open(testsupport::fixturePath("pages/annots.pdf").c_str()), OPEN_CODE_OK);
  DocHandle* h = file.handle;
  PdfPage* page = h->getPage(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(h->getPageCount(), 1);
  int32_t w, ht;
  h->fillPageSizes(&w, &ht);
  EXPECT_EQ(h->getCachedPageSize(0, &w, &ht), 1);
  EXPECT_EQ(w, 30000);  // Rotate 90 of 400 x 300
  // Change Rotate in the stored dictionary, then reload by index.
  PdfObject v;
  h->core.getIndirectObject(&v, page->objNum, page->gen);
  dictSetInt(v.dict, "Rotate", 0);
  storeObjectMove(&h->core, page->objNum, page->gen, &v);
  // This test holds the page: it says so.
  EXPECT_EQ(h->reloadPage(page, true), 1);
  EXPECT_EQ(page->rotate, 0);
  EXPECT_EQ(h->getCachedPageSize(0, &w, &ht), 1);
  EXPECT_EQ(w, 40000);
  h->releasePage(page);
}

}  // namespace
