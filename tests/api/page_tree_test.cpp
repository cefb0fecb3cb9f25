// The page tree over fixtures made by tests/fixtures/pages/make_fixtures.py:
// lookups against qpdf's page list, laziness, damaged trees, edits saved and
// checked by qpdf, reference counts and the page-size cache.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "api/document_file.h"
#include "document/file/object_marks.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
#include "handle_test_support.h"
#include "page_test_support.h"
#include "pdf_builder.h"
#include "test_support.h"

using namespace vex;

using testsupport::fixturePath;

namespace {

std::string fixture(const char* name) { return fixturePath(std::string("pages/") + name); }

// Nodes whose kid items exist.
int loadedNodes(const PageTreeNode* n) {
  int k = n->loadedKidCount.load() != 0 ? 1 : 0;
  for (int32_t i = 0; i < n->loadedKidCount.load(); ++i) {
    const PageTreeItem* kid = n->kidItems[i];
    if (kid != nullptr && kid->kind == PAGE_ITEM_NODE) k += loadedNodes(static_cast<const PageTreeNode*>(kid));
  }
  return k;
}

TEST(PageTree, TenThousandPagesAgreeWithQpdfAndLoadLazily) {
  const std::string path = fixture("tree10k.pdf");
  DocumentFile f;
  ASSERT_EQ(f.open(path.c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  // Opening loads the root node only: no kid items anywhere.
  EXPECT_EQ(h->pageTree.loadedKidCount.load(), 0);
  EXPECT_EQ(h->pageTree.pageCount, 10000);
  PdfPage* p = h->getPage(5678);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pagetest::pieceIndex(p), 5678);
  // Only the nodes on the way to that page have kid items (root and three levels).
  EXPECT_EQ(loadedNodes(&h->pageTree), 4);
  h->releasePage(p);

  const std::vector<int32_t> qpdf = pagetest::qpdfPageObjects(path);
  std::mt19937 rng(11);
  for (int k = 0; k < 300; ++k) {
    const int32_t i = static_cast<int32_t>(rng() % 10000);
    PdfPage* page = h->getPage(i);
    ASSERT_NE(page, nullptr) << i;
    EXPECT_EQ(pagetest::pieceIndex(page), i);
    if (!qpdf.empty()) {
      EXPECT_EQ(page->objNum, qpdf[i]) << i;
    }
    int32_t counter = 0;
    EXPECT_EQ(h->pageTree.findPageIndex(page->objNum, page->gen, &counter, &h->mutex), 1);
    EXPECT_EQ(counter, i);
    h->releasePage(page);
  }
  EXPECT_EQ(h->getPage(10000), nullptr);
  EXPECT_EQ(h->getPageCount(), 10000);
}

TEST(PageTree, DamagedTreeEndsCyclesAndRecountsLyingCounts) {
  DocumentFile f;
  ASSERT_EQ(f.open(fixture("damaged_tree.pdf").c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  // Root: p0, an untyped page with Contents, a dictionary that is no page,
  // p1, a node with Count -5 that lists itself (p2), a node with Count
  // 2000000000 that lists the root (p3), a node typed only by Auto (p4), p5.
  const int32_t expected[] = {0, 100, 1, 2, 3, 4, 5};
  EXPECT_EQ(h->pageTree.countPages(&h->mutex), 7);
  for (int32_t i = 0; i < 7; ++i) {
    PdfPage* page = h->getPage(i);
    ASSERT_NE(page, nullptr) << i;
    EXPECT_EQ(pagetest::pieceIndex(page), expected[i]) << i;
    int32_t counter = 0;
    EXPECT_EQ(h->pageTree.findPageIndex(page->objNum, page->gen, &counter, &h->mutex), 1);
    EXPECT_EQ(counter, i);
    h->releasePage(page);
  }
  EXPECT_EQ(h->getPage(7), nullptr);
  // A negative index finds the first page.
  PdfPage* first = h->getPage(-3);
  EXPECT_EQ(pagetest::pieceIndex(first), 0);
  h->releasePage(first);
  PdfPage* detached = h->getFirstPage();
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(detached->parent, nullptr);
  EXPECT_EQ(pagetest::pieceIndex(detached), 0);
  h->releasePage(detached);
}

// The catalog names a page (no Kids) whose Parent chain climbs two Pages
// nodes (tests/fixtures/hostile/make_fixtures.py): the topmost node becomes
// the root, and walking the chain reads only live values (ASan).
TEST(PageTree, PageAsRootWithAChainOfParents) {
  DocumentFile f;
  ASSERT_EQ(f.open(fixturePath("hostile/page_root_chain.pdf").c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  EXPECT_EQ(h->pageTree.objNum, 4);
  EXPECT_EQ(h->getPageCount(), 1);
  PdfPage* page = h->getPage(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objNum, 2);
  EXPECT_EQ(fixedRound(page->mediaBox.x1), 300);
  h->releasePage(page);
}

TEST(PageTree, SharedSubtreesStayBounded) {
  DocumentFile f;
  ASSERT_EQ(f.open(fixture("shared_tree.pdf").c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  // Five levels of 60 references to the next level and no Count: the items
  // made stay within twice the objects of the file (plus a margin), and the
  // count within the objects.
  const int32_t n = h->pageTree.countPages(&h->mutex);
  EXPECT_GT(n, 0);
  EXPECT_LE(n, h->core.xrefCount);
  EXPECT_LE(h->pageTree.itemsCreated, 2 * h->core.xrefCount + 1024 + 60);
  int32_t mw, mh;
  EXPECT_GT(h->fillPageSizes(&mw, &mh), 0);
  PdfPage* last = h->getPage(n - 1);
  EXPECT_NE(last, nullptr);
  h->releasePage(last);
}

TEST(PageTree, DetachedFirstPageKeepsInheritedResources) {
  DocumentFile f;
  ASSERT_EQ(f.open(fixture("inherited_resources.pdf").c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  // The temporary node that held the Resources is gone; the page owns them.
  PdfPage* page = h->getFirstPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(h->pageTree.loadedKidCount.load(), 0);  // no kid items made
  ASSERT_NE(page->resources, nullptr);
  EXPECT_EQ(page->loadContent(nullptr), 1);
  ASSERT_EQ(page->resources->fonts.count, 1);
  EXPECT_STREQ(page->resources->fonts.entries[0].name, "F1");
  page->unloadContent();
  h->releasePage(page);
}

TEST(PageTree, EditedPageDoesNotFreeSharedResources) {
  DocumentFile f;
  ASSERT_EQ(f.open(fixture("inherited_resources.pdf").c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  PdfPage* page = h->getPage(0);
  ASSERT_NE(page, nullptr);
  PdfResources* shared = page->resources;
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(page->loadContent(nullptr), 1);
  // An edit gives the page its own Resources while the inherited set is in
  // use: unloading must leave the node's set alone.
  PdfObject empty;
  setDictValue(&empty);
  dictSet(&page->dict, "Resources", &empty);
  clearValue(&empty);
  page->unloadContent();
  EXPECT_EQ(page->parent->resources, shared);
  EXPECT_EQ(shared->fonts.count, 1);  // still loaded: one content load added a use
  h->releasePage(page);
}

TEST(PageTree, ReferenceCountsAreWide) {
  DocumentFile f;
  ASSERT_EQ(f.open(fixture("small_tree.pdf").c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  // More uses than a 16-bit count holds, then all given back: the page is
  // still the tree's.
  std::vector<PdfPage*> held;
  for (int k = 0; k < 40000; ++k) held.push_back(h->getPage(2));
  EXPECT_EQ(held.back()->refCount, 40001);
  for (PdfPage* p : held) h->releasePage(p);
  PdfPage* again = h->getPage(2);
  EXPECT_EQ(again->refCount, 2);
  EXPECT_EQ(pagetest::pieceIndex(again), 2);
  h->releasePage(again);
}

// Every node's Count as read from the file equals the pages found under it.
bool countsAgree(PageTreeNode* n, std::mutex* m) {
  const int32_t fromFile = n->pageCount;
  n->loadKids(m);
  int32_t pages = 0;
  for (int32_t i = 0; i < n->loadedKidCount.load(); ++i) {
    PageTreeItem* kid = n->kidItems[i];
    if (kid == nullptr) continue;
    if (kid->kind == PAGE_ITEM_PAGE) {
      pages += 1;
    } else {
      PageTreeNode* sub = static_cast<PageTreeNode*>(kid);
      if (!countsAgree(sub, m)) return false;
      pages += sub->pageCount;
    }
  }
  return pages == fromFile;
}

// Order of PieceIndex values of the pages as the engine sees them.
std::vector<int32_t> pieceOrder(DocHandle* h) {
  std::vector<int32_t> order;
  const int32_t n = h->pageTree.countPages(&h->mutex);
  for (int32_t i = 0; i < n; ++i) {
    PdfPage* p = h->getPage(i);
    order.push_back(pagetest::pieceIndex(p));
    h->releasePage(p);
  }
  return order;
}

TEST(PageTree, EditsSaveToAFileQpdfAccepts) {
  DocumentFile f;
  ASSERT_EQ(f.open(fixture("small_tree.pdf").c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  ASSERT_EQ(h->getPageCount(), 7);

  // Moving page 3 to 4 or to 3 changes nothing.
  EXPECT_EQ(h->movePage(3, 4), 1);
  EXPECT_EQ(h->movePage(3, 3), 1);
  EXPECT_EQ(pieceOrder(h), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  // To index -5: it becomes the first page (inside the first subtree).
  EXPECT_EQ(h->movePage(3, -5), 1);
  EXPECT_EQ(pieceOrder(h), (std::vector<int32_t>{3, 0, 1, 2, 4, 5, 6}));
  // Beyond the count: the last page.
  EXPECT_EQ(h->movePage(1, 100), 1);
  EXPECT_EQ(pieceOrder(h), (std::vector<int32_t>{3, 1, 2, 4, 5, 6, 0}));

  // A new page at index 0 and one at the end; each holds the tree's and the
  // caller's reference.
  PdfPage* a = h->newPage(0, 300, 400);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->refCount, 2);
  PdfPage* b = h->newPage(1000, 500.5f, 600);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(h->pageTree.countPages(&h->mutex), 9);
  int32_t w, ht;
  EXPECT_EQ(h->getCachedPageSize(0, &w, &ht), 1);
  EXPECT_EQ(w, 30000);
  EXPECT_EQ(ht, 40000);
  EXPECT_EQ(h->getCachedPageSize(8, &w, &ht), 1);
  EXPECT_EQ(w, 50050);
  const int32_t aNum = a->objNum, bNum = b->objNum;
  h->releasePage(a);
  h->releasePage(b);

  // Remove the page that was 2 (PieceIndex 1) while a handle holds it.
  PdfPage* held = h->getPage(2);
  ASSERT_EQ(pagetest::pieceIndex(held), 1);
  EXPECT_EQ(h->removePage(2), 1);
  EXPECT_EQ(held->refCount, 1);
  EXPECT_EQ(pagetest::pieceIndex(held), 1);  // still alive for its holder
  h->releasePage(held);
  EXPECT_EQ(h->removePage(100), 0);
  EXPECT_EQ(h->getPageCount(), 8);

  std::vector<int32_t> expectedObjects;
  for (int32_t i = 0; i < 8; ++i) {
    int32_t num, gen;
    ASSERT_EQ(h->getPageRef(i, &num, &gen), 1);
    expectedObjects.push_back(num);
  }
  EXPECT_EQ(expectedObjects.front(), aNum);
  EXPECT_EQ(expectedObjects.back(), bNum);

  if (!testsupport::haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  const std::string out = testsupport::scratchDir() + "/edited.pdf";
  ASSERT_TRUE(pagetest::saveFullRewrite(&h->core, out));
  std::string check;
  EXPECT_EQ(testsupport::runCommand("qpdf --check " + testsupport::shellQuote(out) + " 2>&1", &check), 0) << check;
  EXPECT_EQ(pagetest::qpdfPageObjects(out), expectedObjects);

  // Every Count on the way agrees with the pages under it: qpdf recounts
  // nothing, so compare the root's Count with the list.
  DocumentFile g;
  ASSERT_EQ(g.open(out.c_str()), OPEN_CODE_OK);
  EXPECT_EQ(g.handle->pageTree.pageCount, 8);
  EXPECT_TRUE(countsAgree(&g.handle->pageTree, &g.handle->mutex));
  EXPECT_EQ(pieceOrder(g.handle), pieceOrder(h));
}

TEST(PageTree, MovedPageKeepsWhatItInherited) {
  DocumentFile f;
  ASSERT_EQ(f.open(fixture("boxes.pdf").c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  // Page 0 inherits MediaBox [0 0 612 792] and Rotate 90 from the root; the
  // second subtree hands down Rotate 0 and [0 0 500 500].
  ASSERT_EQ(h->getPageCount(), 8);
  ASSERT_EQ(h->movePage(0, 6), 1);
  PdfPage* moved = h->getPage(5);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->rotate, 90);
  EXPECT_NE(moved->parent, &h->pageTree);
  h->releasePage(moved);
  if (!testsupport::haveTool("qpdf") || !testsupport::haveTool("pdfinfo")) GTEST_SKIP() << "qpdf or pdfinfo missing";
  const std::string out = testsupport::scratchDir() + "/moved.pdf";
  ASSERT_TRUE(pagetest::saveFullRewrite(&h->core, out));
  std::string info;
  testsupport::runCommand("pdfinfo -f 6 -l 6 " + testsupport::shellQuote(out) + " 2>&1", &info);
  EXPECT_NE(info.find("Page    6 size:  612 x 792"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    6 rot:   90"), std::string::npos) << info;
}

TEST(PageTree, InsertPositions) {
  DocumentFile f;
  ASSERT_EQ(f.open(fixture("small_tree.pdf").c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  PageTreeNode* root = &h->pageTree;
  root->countPages(&h->mutex);
  // At the count: the end of the root.
  int32_t at = 7;
  EXPECT_EQ(root->findInsertPosition(&at, &h->mutex), root);
  EXPECT_EQ(at, 3);
  // At 0: before the first page, inside its node.
  at = 0;
  PageTreeNode* first = static_cast<PageTreeNode*>(root->kidItems[0]);
  EXPECT_EQ(root->findInsertPosition(&at, &h->mutex), first);
  EXPECT_EQ(at, 0);
  // At the first subtree's count: the end of that subtree.
  at = 3;
  EXPECT_EQ(root->findInsertPosition(&at, &h->mutex), first);
  EXPECT_EQ(at, 3);
}

}  // namespace

// The node marking walk: nodes marked reached and not streams, what their
// dictionaries reference marked too (streams without the not-a-stream bit),
// nothing reached only through a node's P or Parent, each node once.
TEST(PageTree, MarkReachableWalksNodesNotParents) {
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Resources 7 0 R /Extra 9 0 R >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 8 0 R >>");
  b.object(4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 /P 10 0 R >>");
  b.object(5, "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 10 10] >>");
  b.object(7, "<< /Font << /F1 11 0 R >> >>");
  b.stream(8, "", "0 0 m");
  b.stream(9, "", "extra");
  b.object(10, "<< /Only /ThroughP >>");
  b.object(11, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  int64_t x = b.xrefTable({1, 2, 3, 4, 5, 7, 8, 9, 10, 11}, "/Root 1 0 R");
  b.startxref(x);
  OpenedHandle d(b.data);
  ASSERT_EQ(d.openResult, OPEN_OK);
  DocHandle* h = d.handle.get();
  PdfPage* last = h->getPage(1);  // creates the kid items of both nodes
  ASSERT_NE(last, nullptr);
  h->releasePage(last);

  std::vector<uint8_t> flags(12, 0);
  ObjectFlagMap map;
  map.flags = flags.data();
  map.size = 12;
  h->pageTree.markReachable(&map);
  const uint8_t both = OBJECT_FLAG_REACHED | OBJECT_FLAG_NOT_STREAM;
  const uint8_t want[12] = {0, 0, both, both, both, both, 0, both, OBJECT_FLAG_REACHED, OBJECT_FLAG_REACHED, 0, both};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(flags[i], want[i]) << "object " << i;
  // Marked once: a second walk changes nothing, and a node already marked
  // does not walk its dictionary again.
  h->pageTree.markReachable(&map);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(flags[i], want[i]) << "object " << i;
  // A map too small for the root leaves everything alone.
  std::vector<uint8_t> small(2, 0);
  ObjectFlagMap tiny;
  tiny.flags = small.data();
  tiny.size = 2;
  h->pageTree.markReachable(&tiny);
  EXPECT_EQ(small, std::vector<uint8_t>(2, 0));
}
