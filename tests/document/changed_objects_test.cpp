// The changed-object table, new object numbers, and the document records
// (close, cache file, name caches).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "document/file/pdf_document.h"
#include "document/services/resource_registry.h"
#include "pdf_builder.h"
#include "test_support.h"

using namespace vex;

namespace {

std::string smallFile(int extraObjects) {
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.object(3, "4 0 R");
  b.object(4, "<< /Four 4 >>");
  std::vector<int> nums = {0, 1, 2, 3, 4};
  for (int i = 0; i < extraObjects; i++) {
    b.object(5 + i, std::to_string(i));
    nums.push_back(5 + i);
  }
  int64_t x = b.xrefTable(nums, "/Root 1 0 R");
  b.startxref(x);
  return b.data;
}

TEST(ChangedObjects, PutObjectSlotsAndGrowth) {
  OpenedDoc d(smallFile(115));  // 120 entries
  PdfDocument* doc = d.doc();
  ASSERT_EQ(doc->xrefCount, 120);
  ChangedObject* a = doc->putObject(300, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(doc->xrefCount, 512);
  EXPECT_EQ(doc->putObject(300, 7), a);  // same slot, counted once
  EXPECT_EQ(doc->changed.size(), 1);
  EXPECT_EQ(doc->xref[300].second, 0);  // keeps the first generation
  for (int i = 0; i < 32; i++) ASSERT_NE(doc->putObject(301 + i, 0), nullptr);
  EXPECT_EQ(doc->changed.size(), 33);
  EXPECT_EQ(doc->changed.capacity(), 64);
  EXPECT_EQ(doc->changed[32].objNum, 0);  // new slots are empty
  EXPECT_EQ(doc->changed[32].value.kind, KIND_NULL);
  EXPECT_EQ(doc->putObject(0, 0), nullptr);
  EXPECT_EQ(doc->putObject(-5, 0), nullptr);
  EXPECT_EQ(doc->putObject(2147483647, 0), nullptr);
}

TEST(ChangedObjects, GetChangedObjectResolvesAndStays) {
  OpenedDoc d(smallFile(0));
  PdfDocument* doc = d.doc();
  PdfObject* v = doc->getChangedObject(3, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(valueText(v), "<</Four 4>>");  // the resolved object, not the reference
  dictSetInt(v->dict, "Edited", 1);
  EXPECT_EQ(doc->getChangedObject(3, 0), v);
  EXPECT_EQ(objectText(doc, 3), "<</Edited 1/Four 4>>");
  EXPECT_EQ(doc->getChangedObject(99999, 0), nullptr);
}

// Pointers into the table (the application's low-level object handles)
// stay valid while it grows by thousands of slots: each value keeps its
// address (under ASan a moved value would be a use after free).
TEST(ChangedObjects, ValuesKeepTheirAddressWhileTheTableGrows) {
  OpenedDoc d(smallFile(0));
  PdfDocument* doc = d.doc();
  PdfObject* first = doc->getChangedObject(3, 0);
  ASSERT_NE(first, nullptr);
  std::vector<PdfObject*> taken = {first};
  for (int i = 0; i < 5000; i++) {
    const int32_t num = doc->takeNewObjectNumber();
    ChangedObject* slot = doc->putObject(num, 0);
    ASSERT_NE(slot, nullptr);
    setIntValue(&slot->value, i);
    if (i % 500 == 0) taken.push_back(&slot->value);
  }
  EXPECT_EQ(doc->changed.size(), 5001);
  dictSetInt(first->dict, "Late", 7);
  EXPECT_EQ(objectText(doc, 3), "<</Four 4/Late 7>>");
  EXPECT_EQ(doc->getChangedObject(3, 0), first);
  for (size_t k = 1; k < taken.size(); k++) EXPECT_EQ(taken[k]->intValue, static_cast<int32_t>((k - 1) * 500));
  // Retired slots: freed with their values, or kept with them once asked.
  doc->changed.truncate(4000);
  EXPECT_EQ(doc->changed.retiredCount(), 0);
  doc->changed.keepSavedValues();
  PdfObject* late = &doc->changed[3999].value;
  doc->changed.truncate(1);
  EXPECT_EQ(doc->changed.size(), 1);
  EXPECT_EQ(doc->changed.retiredCount(), 3999);
  EXPECT_EQ(late->kind, KIND_INT);
  EXPECT_EQ(late->intValue, 3998);
  EXPECT_EQ(&doc->changed[0].value, first);
}

TEST(ChangedObjects, RepairedEntryBecomesChanged) {
  OpenedDoc d(smallFile(0));
  PdfDocument* doc = d.doc();
  doc->xref[4] = {XREF_CHANGED, doc->xref[4].first, -1};
  ChangedObject* slot = doc->putObject(4, 0);
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(isChangedEntry(doc->xref[4]));
}

TEST(ChangedObjects, NewNumbersComeAfterPendingSections) {
  // The newest table lists objects 0-9, its pending Prev section 0-11.
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  std::vector<int> older = {0, 1, 2};
  for (int n = 3; n <= 11; n++) {
    b.object(n, std::to_string(n));
    older.push_back(n);
  }
  int64_t prev = b.xrefTable(older, "/Root 1 0 R");
  std::vector<int> newer(older.begin(), older.begin() + 10);
  int64_t x = b.xrefTable(newer, "/Root 1 0 R /Prev " + std::to_string(prev));
  b.startxref(x);
  OpenedDoc d(b.data, 1, false);
  ASSERT_EQ(d.openResult, OPEN_OK);
  EXPECT_EQ(d.doc()->takeNewObjectNumber(), 12);
  EXPECT_EQ(d.doc()->takeNewObjectNumber(), 13);
}

class CountingRegistry : public GlobalResourcesBase {
 public:
  int asks = 0;
  int uses = 0;
  int released = 0;
  CMap* known = reinterpret_cast<CMap*>(0x1000);
  GlobalResourcesBase* makeCopy() const override { return new CountingRegistry(); }
  CMap* getCMap(const char* name) override {
    asks++;
    return strcmp(name, "Known") == 0 ? known : nullptr;
  }
  void addCMapUse(CMap*) override { uses++; }
  void releaseCMap(CMap*) override { released++; }
};

TEST(DocRecords, NameCachesAndRegistryCopy) {
  PdfDocument doc;
  CountingRegistry global;
  doc.attachGlobalResources(&global, "1.7");
  auto* copy = static_cast<CountingRegistry*>(doc.resources);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(doc.version, "1.7");
  for (int i = 0; i < 3; i++) EXPECT_EQ(doc.getCMap("Known"), copy->known);
  EXPECT_EQ(copy->asks, 1);  // the registry is asked once
  EXPECT_EQ(copy->uses, 3);  // the caller's use is raised on every return
  EXPECT_EQ(doc.getCMap("Unknown"), nullptr);
  EXPECT_EQ(doc.cmaps.size(), 1);
  EXPECT_EQ(doc.acquireFace("NoSuchFace"), nullptr);  // an empty registry knows no face
  EXPECT_EQ(doc.faces.size(), 0);
  doc.clearCMapCache();
  EXPECT_EQ(copy->released, 1);
}

TEST(DocRecords, CloseKeepsFilterNameAndRemovesCacheFile) {
  std::string path = testsupport::scratchDir() + "/cache.bin";
  PdfDocument doc;
  ASSERT_TRUE(doc.openCacheFile(path.c_str()));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  PdfDocument other;
  // A path the application names may exist (a temporary file it made): a
  // regular file is taken and emptied; a link is refused.
  const std::string link = testsupport::scratchDir() + "/cache-link.bin";
  std::remove(link.c_str());
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  EXPECT_FALSE(other.openCacheFile(link.c_str()));
  std::remove(link.c_str());
  strcpy(doc.securityFilter, "Standard");
  doc.close();
  EXPECT_NE(stat(path.c_str(), &st), 0);  // removed at close
  EXPECT_STREQ(doc.securityFilter, "Standard");
}

}  // namespace
