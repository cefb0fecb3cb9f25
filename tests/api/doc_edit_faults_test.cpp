// Faults of the document edits mended at the API layer: an Info entry that
// could not get an object is refused and not kept; imports in opposite
// directions at once (both documents locked in one order) and into the
// document itself; a context of another document refused; pages of sizes
// that are no page size refused; removed outline items kept and refused
// until the document goes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "api/doc_handle.h"
#include "document/copy/import_context.h"
#include "document/navigation/outline.h"
#include "handle_test_support.h"

using namespace vex;

namespace {

std::string meta(DocHandle* h, const char* key) {
  ByteString b;
  h->getMeta(key, &b);
  std::string out = b.bytes ? std::string(reinterpret_cast<char*>(b.bytes), static_cast<size_t>(b.length)) : "<none>";
  clearByteString(&b);
  return out;
}

}  // namespace

TEST(DocEditFaults, InfoEntryWithoutAnObjectIsRefusedAndNotKept) {
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.startxref(b.xrefTable({0, 1, 2}, "/Root 1 0 R /Info << /Author (A) >>"));
  OpenedHandle direct(b.data);
  DocHandle* d = direct.handle.get();
  const int32_t changed = d->core.changed.size();
  d->core.nextObjectNumber = std::numeric_limits<int32_t>::max() - 10;  // no number left to give
  const std::vector<uint16_t> t = navtest::u16("T");
  EXPECT_EQ(d->setMeta("Title", t.data()), 0);
  EXPECT_EQ(meta(d, "Title"), "<none>");
  EXPECT_NE(d->core.info.kind, KIND_REF);
  EXPECT_EQ(d->core.changed.size(), changed);
  EXPECT_EQ(meta(d, "Author"), "A");
}

TEST(DocEditFaults, ImportsBothWaysAtOnceAndIntoItself) {
  navtest::BuiltDoc a({}, 3);
  navtest::BuiltDoc b({}, 3);
  constexpr int kRounds = 25;
  auto importer = [](DocHandle* into, DocHandle* from, int* done) {
    for (int i = 0; i < kRounds; i++) {
      ImportContext* ctx = into->importStart(from);
      if (ctx == nullptr) continue;
      *done += into->importPage(ctx, i % 3, 0);
      into->importEnd(ctx);
    }
  };
  int doneA = 0, doneB = 0;
  std::thread t1(importer, a.h, b.h, &doneA);
  std::thread t2(importer, b.h, a.h, &doneB);
  t1.join();
  t2.join();
  EXPECT_EQ(doneA, kRounds);
  EXPECT_EQ(doneB, kRounds);
  EXPECT_EQ(a.h->getPageCount(), 3 + kRounds);
  EXPECT_EQ(b.h->getPageCount(), 3 + kRounds);

  // A context belongs to the document that made it.
  ImportContext* ctx = a.h->importStart(b.h);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(b.h->importPage(ctx, 0, 0), 0);
  EXPECT_EQ(a.h->importPage(ctx, -1, 0), 0);
  a.h->importEnd(ctx);

  // Into itself: the one mutex is taken once.
  ImportContext* self = a.h->importStart(a.h);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(a.h->importPage(self, 0, 1000), 1);
  a.h->importEnd(self);
  EXPECT_EQ(a.h->getPageCount(), 4 + kRounds);
}

TEST(DocEditFaults, NewPagesNeedAFinitePositiveSize) {
  navtest::BuiltDoc doc({}, 1);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  const float bad[][2] = {{0, 10}, {10, 0}, {-1, 10}, {10, -0.0f}, {nan, 10}, {10, nan}, {inf, 10}, {10, -inf}};
  for (const auto& s : bad) EXPECT_EQ(doc.h->newPage(0, s[0], s[1]), nullptr) << s[0] << " x " << s[1];
  EXPECT_EQ(doc.h->getPageCount(), 1);
  PdfPage* page = doc.h->newPage(5, 0.5f, 1e6f);
  ASSERT_NE(page, nullptr);
  doc.h->releasePage(page);
  EXPECT_EQ(doc.h->getPageCount(), 2);
}

TEST(DocEditFaults, RemovedOutlineItemsStayUntilCloseAndAreRefused) {
  navtest::BuiltDoc doc({}, 2);
  DocHandle* h = doc.h;
  const std::vector<uint16_t> t = navtest::u16("t");
  ASSERT_EQ(h->insertOutline(t.data(), 0, 0), 1);
  OutlineItem* top = h->getOutlineRoot();
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(h->addOutlineChild(top, t.data(), 1, 0), 1);
  ASSERT_EQ(h->addOutlineNext(top, t.data(), 1, 0), 1);
  OutlineItem* child = top->first;
  OutlineItem* next = top->nextSibling;
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(h->holdsOutlineItem(top));
  EXPECT_TRUE(h->holdsOutlineItem(child));
  ASSERT_EQ(h->removeOutline(top), 1);
  // Still readable memory (ASan would object otherwise), marked, refused.
  EXPECT_TRUE(top->isRemoved());
  EXPECT_TRUE(child->isRemoved());
  EXPECT_FALSE(h->holdsOutlineItem(top));
  EXPECT_FALSE(h->holdsOutlineItem(child));
  EXPECT_TRUE(h->holdsOutlineItem(next));
  EXPECT_EQ(h->getOutlineRoot(), next);
  EXPECT_EQ(h->outlines->count, 1);

  navtest::BuiltDoc other({}, 1);
  ASSERT_EQ(other.h->insertOutline(t.data(), 0, 0), 1);
  EXPECT_FALSE(h->holdsOutlineItem(other.h->getOutlineRoot()));
  EXPECT_FALSE(h->holdsOutlineItem(nullptr));
}
