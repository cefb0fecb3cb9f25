// Page lookups, index searches, new pages and size reads from 8 threads on
// one document. Run clean under ThreadSanitizer too (a separate build:
// -fsanitize=thread).
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "api/document_file.h"
#include "document/pages/pdf_page.h"
#include "page_test_support.h"
#include "test_support.h"

using namespace vex;

namespace {

// Each thread makes 150 random operations: op 0 inserts a page, 1 to 3 read a size and a
// reference, 4 to 9 fetch a page and search for it by reference. Failures only raise a counter,
// which is checked after the join.
TEST(PageThreads, ConcurrentLookupsAndNewPages) {
  DocumentFile f;
  ASSERT_EQ(f.open(testsupport::fixturePath("pages/tree10k.pdf").c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  std::atomic<int> added{0}, wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([h, t, &added, &wrong]() {
      // Seeds 100 to 107 fix each thread's sequence of op values, while the indexes still vary
      // with the page count seen.
      std::mt19937 rng(100 + t);
      for (int k = 0; k < 150; ++k) {
        const int op = static_cast<int>(rng() % 10);
        const int32_t n = h->getPageCount();
        // The count may be outdated by now, but pages are only added here, so i stays in range.
        const int32_t i = static_cast<int32_t>(rng() % static_cast<uint32_t>(n));
        if (op == 0) {
          PdfPage* p = h->newPage(i, 100 + t, 200);
          if (p == nullptr) {
            wrong++;
            continue;
          }
          added++;
          h->releasePage(p);
        } else if (op <= 3) {
          int32_t w, ht;
          h->getCachedPageSize(i, &w, &ht);
          int32_t num, gen;
          if (!h->getPageRef(i, &num, &gen)) wrong++;
        } else {
          PdfPage* p = h->getPage(i);
          if (p == nullptr) {
            wrong++;
            continue;
          }
          int32_t counter = 0;
          // Counter is not compared with i, since another thread may have inserted a page before
          // this one meanwhile.
          if (!h->pageTree.findPageIndex(p->objNum, p->gen, &counter, &h->mutex)) wrong++;
          h->releasePage(p);
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(h->pageTree.countPages(&h->mutex), 10000 + added.load());
  EXPECT_EQ(h->getPageCount(), 10000 + added.load());
  // Lookups by index and by reference still agree everywhere.
  for (int32_t i = 0; i < 10000 + added.load(); i += 97) {
    int32_t num, gen, counter = 0;
    ASSERT_EQ(h->getPageRef(i, &num, &gen), 1);
    EXPECT_EQ(h->pageTree.findPageIndex(num, gen, &counter, &h->mutex), 1);
    // With all threads joined nothing shifts any more, so the exact index can be required.
    EXPECT_EQ(counter, i);
  }
}

}  // namespace
