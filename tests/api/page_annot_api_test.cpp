// The annotation API operations on tests/fixtures/annots/annot_access.pdf
// (made by make_annot_access.py): the results the exports hand on, as one
// table per operation. The Java tests compare the reads with pikepdf and
// mupdf; these pin the refusals and the mended answers without a JVM.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "api/document_file.h"
#include "api/page_annot_access_api.h"
#include "api/page_annot_actions_api.h"
#include "api/page_annot_geometry_api.h"
#include "api/page_handle.h"
#include "base/io_stream.h"
#include "document/pages/pdf_page.h"
#include "forms/form_services_impl.h"
#include "test_support.h"

namespace vex {
namespace {

using testsupport::fixturePath;
using testsupport::runCommand;
using testsupport::scratchDir;
using testsupport::shellQuote;

class AnnotApi : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = scratchDir() + "/annot_api.pdf";
    ASSERT_EQ(runCommand("cp " + shellQuote(fixturePath("annots/annot_access.pdf")) + " " + shellQuote(path)), 0);
    installEngineServices(&engine.services);
    ASSERT_EQ(file.open(path.c_str(), 3), 0);
    ASSERT_EQ(doc.open(&file, nullptr, &engine), OPEN_CODE_OK);
    h = doc.handle;
    for (int32_t i = 0; i < 4; i++) {
      pages[i] = h->getPage(i);
      ASSERT_NE(pages[i], nullptr);
      std::atomic<int32_t> status{0};
      ASSERT_NE(loadPageContent(h, pages[i], &status), 0);
    }
  }
  void TearDown() override {
    for (PdfPage* p : pages) {
      if (p == nullptr) continue;
      releasePageContent(h, p);
      h->releasePage(p);
    }
  }
  PdfAnnot* annot(int32_t page, int32_t i) { return static_cast<PdfAnnot*>(pages[page]->annots[i]); }

  EngineContext engine;
  FileStream file;
  DocumentFile doc;
  DocHandle* h = nullptr;
  PdfPage* pages[4] = {};
};

TEST_F(AnnotApi, DestinationsStayInsideTheDocument) {
  struct Case {
    int32_t page, index, current, want;
  } cases[] = {
      {0, 0, 0, -1},  // PrevPage on the first page
      {0, 1, 0, 1},   // NextPage
      {0, 2, 0, 3},   // LastPage
      {0, 3, 0, 2},   // GoTo a page reference
      {0, 4, 0, 3},   // a string in the Dests name tree
      {0, 5, 0, 3},   // a name, the same destination
      {0, 17, 0, -1},  // a name found nowhere
      {3, 0, 3, -1},  // NextPage on the last page
      {3, 1, 3, 0},   // FirstPage
      {0, 13, 0, -1},  // a Square has no actions
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apiGetAnnotDest(h, c.current, annot(c.page, c.index)), c.want) << c.page << "/" << c.index;
  }
  EXPECT_EQ(apiGetAnnotDest(h, 0, nullptr), -1);
}

TEST_F(AnnotApi, LineStyleWordsPassOnlyStyleNumbers) {
  PdfAnnot* line = annot(0, 11);
  PdfAnnot* polyline = annot(0, 15);
  ASSERT_EQ(annotLineStyle(line), 0x40001);    // OpenArrow, Circle
  ASSERT_EQ(annotLineStyle(polyline), 0x20003);  // Square, ClosedArrow
  struct Case {
    PdfAnnot* annot;
    uint32_t word;
    int32_t want;
  } cases[] = {
      {line, (2u << 16) | 10u, 0x20001},
      {line, 0x80000003u, 0x20003},  // the end half is 0x8000: no style, never a negative index
      {line, 0xFFFFFFFFu, 0x20003},
      {polyline, 0x80010005u, 0x20005},
      {polyline, (6u << 16) | 9u, 0x60009},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(apiSetAnnotLineStyle(h, c.annot, static_cast<int32_t>(c.word)));
    EXPECT_EQ(annotLineStyle(c.annot), c.want) << std::hex << c.word;
  }
  EXPECT_FALSE(apiSetAnnotLineStyle(h, annot(0, 13), 1));
  EXPECT_EQ(annotLineStyle(annot(0, 13)), 0);
}

TEST_F(AnnotApi, MoveGivesTheMovesResult) {
  const FixedRect rect = {fixedFromInt(10), fixedFromInt(10), fixedFromInt(40), fixedFromInt(40)};
  const int32_t c0 = pages[0]->annotCount, c1 = pages[1]->annotCount;
  struct Case {
    int32_t from, to, page, index;
  } refused[] = {
      {0, 1, 0, 18},  // a Widget
      {0, 3, 1, 0},   // an annotation of page 1, not of page 0
  };
  for (const Case& c : refused) {
    EXPECT_EQ(apiMoveAnnot(h, pages[c.from], pages[c.to], annot(c.page, c.index), rect), 0) << c.index;
  }
  EXPECT_EQ(pages[0]->annotCount, c0);
  EXPECT_EQ(pages[1]->annotCount, c1);
  PdfAnnot* square = annot(0, 13);
  EXPECT_EQ(apiMoveAnnot(h, pages[0], pages[1], square, rect), 1);
  EXPECT_EQ(pages[0]->annotCount, c0 - 1);
  EXPECT_EQ(pages[1]->annots.lastIndexOf(square), c1);
  EXPECT_EQ(apiRemoveAnnot(h, pages[0], square), 0) << "no longer on page 0";
  EXPECT_EQ(apiRemoveAnnot(h, pages[1], square), 1);
  EXPECT_EQ(pages[1]->annotCount, c1);
}

}  // namespace
}  // namespace vex
