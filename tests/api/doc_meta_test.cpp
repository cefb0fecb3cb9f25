// Document entries: Info entries read and written (pdfinfo shows them after
// a save), a new document, DocMDP levels of the fixtures, reload with and
// without page handles, the save entry's header and writer choice, and the
// entries whose subsystems are not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "api/doc_handle.h"
#include "api/document_file.h"
#include "base/mem.h"
#include "base/utf.h"
#include "document/copy/import_context.h"
#include "document/file/mutex_hold.h"
#include "document/navigation/outline.h"
#include "document/pages/pdf_page.h"
#include "document/services/signature_services.h"
#include "handle_test_support.h"
#include "nav_test_support.h"
#include "pdf_builder.h"
#include "security/standard_security_handler.h"
#include "test_support.h"

using namespace vex;

using testsupport::fixturePath;
using testsupport::runCommand;
using testsupport::shellQuote;

namespace {

// A missing entry and an empty one both give "" here. The bytes come back raw, with any byte order
// mark, and the buffer is released once they are copied.
std::string meta(DocHandle* h, const char* key) {
  ByteString b;
  h->getMeta(key, &b);
  std::string out = b.bytes ? std::string(reinterpret_cast<char*>(b.bytes), b.length) : "";
  clearByteString(&b);
  return out;
}

TEST(DocMeta, SetMetaSavedAndReadByPdfinfo) {
  navtest::EditableCopy copy(fixturePath("navigation/import_dest.pdf"), "meta.pdf");
  ASSERT_TRUE(copy.ok());
  DocHandle* h = copy.handle;
  const std::vector<uint16_t> title = navtest::u16("Grüße – Été");
  ASSERT_EQ(h->setMeta("Title", title.data()), 1);
  const std::string stored = meta(h, "Title");
  ASSERT_GE(stored.size(), 2u);
  // FE FF is the byte order mark of big-endian UTF-16, the form in which text entries are stored.
  EXPECT_EQ(stored.substr(0, 2), "\xFE\xFF");
  const uint16_t e[] = {0xE9, 0};
  ASSERT_EQ(h->setMeta("Subject", e), 1);
  // The length 4 is given because the third byte is zero; without it the expected string would end
  // after the mark.
  EXPECT_EQ(meta(h, "Subject"), std::string("\xFE\xFF\x00\xE9", 4));
  // Dates are stored as UTF-8 bytes, at most 63 of them.
  const std::string longDate(80, '7');
  ASSERT_EQ(h->setMeta("CreationDate", navtest::u16(longDate.c_str()).data()), 1);
  EXPECT_EQ(meta(h, "CreationDate"), std::string(63, '7'));
  ASSERT_EQ(h->saveDocument(nullptr), 1);
  ASSERT_TRUE(copy.saveAndClose());  // nothing new: the save above wrote it
  std::string info;
  // With -rawdates pdfinfo prints the date string as it is stored, which the checks on its
  // characters below depend on.
  if (!testsupport::haveTool("pdfinfo") || runCommand("pdfinfo -rawdates " + shellQuote(copy.path), &info) != 0) {
    GTEST_SKIP() << "pdfinfo missing";
  }
  EXPECT_NE(info.find("Title:           Grüße – Été\n"), std::string::npos) << info;
  // The save set ModDate to the current UTC time.
  const size_t at = info.find("ModDate:");
  ASSERT_NE(at, std::string::npos);
  // The search starts at the ModDate label so that the D: of an earlier date, such as
  // CreationDate, is not taken.
  const size_t d = info.find("D:", at);
  ASSERT_NE(d, std::string::npos);
  const std::string date = info.substr(d, info.find('\n', d) - d);
  // "D:" is 2 characters, the time YYYYMMDDHHmmSS is 14 and the closing Z is 1, together 17. The
  // first character from index 2 on that is no digit is therefore at 16.
  ASSERT_EQ(date.size(), 17u) << date;
  EXPECT_EQ(date.substr(0, 4), "D:20");
  EXPECT_EQ(date.find_first_not_of("0123456789", 2), 16u);
  EXPECT_EQ(date[16], 'Z');
  EXPECT_EQ(runCommand("qpdf --check " + shellQuote(copy.path) + " >/dev/null 2>&1"), 0);
}

TEST(DocMeta, InfoMadeWhenMissingOrDirect) {
  navtest::BuiltDoc none({});
  DocHandle* h = none.h;
  EXPECT_EQ(h->core.info.kind, KIND_NULL);
  EXPECT_EQ(meta(h, "Title"), "");
  const std::vector<uint16_t> t = navtest::u16("T");
  ASSERT_EQ(h->setMeta("Title", t.data()), 1);
  ASSERT_EQ(h->core.info.kind, KIND_REF);
  // This one value is filled twice in the test, so it is cleared after each use to release the
  // dictionary it holds.
  PdfObject info;
  h->core.getIndirectObject(&info, &h->core.info);
  ASSERT_EQ(info.kind, KIND_DICT);
  EXPECT_NE(dictFind(info.dict, "Title"), nullptr);
  clearValue(&info);
  EXPECT_EQ(h->core.changed.size(), 1);  // the new object, stored again with the edit

  // A trailer whose Info is a direct dictionary: the edit moves it into an
  // object of its own instead of storing it as object 0.
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  const int64_t x = b.xrefTable({0, 1, 2}, "/Root 1 0 R /Info << /Author (A) >>");
  b.startxref(x);
  OpenedHandle direct(b.data);
  DocHandle* d = direct.handle.get();
  EXPECT_EQ(meta(d, "Author"), "A");
  ASSERT_EQ(d->setMeta("Title", t.data()), 1);
  ASSERT_EQ(d->core.info.kind, KIND_REF);
  // The file uses the numbers 1 and 2, so the moved dictionary must get a higher one or it would
  // replace the catalog or the page tree.
  EXPECT_GT(d->core.info.objNum, 2);
  d->core.getIndirectObject(&info, &d->core.info);
  ASSERT_EQ(info.kind, KIND_DICT);
  // Author was in the direct dictionary only, so finding it here shows that the old entries moved
  // along with the edit.
  EXPECT_NE(dictFind(info.dict, "Author"), nullptr);
  EXPECT_NE(dictFind(info.dict, "Title"), nullptr);
  clearValue(&info);
}

TEST(DocMeta, DocMdpLevels) {
  const std::pair<const char*, int32_t> cases[] = {
      {"docmdp_p1.pdf", 1}, {"docmdp_default.pdf", 2}, {"docmdp_last.pdf", 1}, {"docmdp_none.pdf", 0}};
  for (const auto& c : cases) {
    DocumentFile f;
    ASSERT_EQ(f.open(fixturePath(std::string("navigation/") + c.first).c_str()), OPEN_CODE_OK);
    EXPECT_EQ(f.handle->getPermission(), c.second) << c.first;
  }
  navtest::BuiltDoc odd({{1, "<< /Type /Catalog /Pages 2 0 R /Perms 5 >>"}});
  EXPECT_EQ(odd.h->getPermission(), 0);  // Perms that is no dictionary
}

TEST(DocMeta, ReloadReadsStructuresAgainUnlessPagesAreHeld) {
  DocumentFile f;
  ASSERT_EQ(f.open(fixturePath("navigation/navigation.pdf").c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  ASSERT_NE(h->getOutlineRoot(), nullptr);
  {
    // loadNameTrees is called with the document mutex held by the caller. The inner scope gives
    // the mutex back before the next calls on the handle.
    MutexHold hold(&h->mutex);
    h->loadNameTrees();
  }
  ASSERT_EQ(h->treesLoaded, 1);
  PdfPage* held = h->getPage(2);
  ASSERT_NE(held, nullptr);
  // A page handle would be left pointing at a deleted page.
  EXPECT_EQ(h->reload(), 4);
  // A refused reload must leave the loaded structures as they were; the outline is still there and
  // the held page can still be read.
  EXPECT_NE(h->outlines, nullptr);
  EXPECT_EQ(held->objNum > 0, true);
  h->releasePage(held);
  // With the last page handle released the same call succeeds and drops the outline and the name
  // trees. They are read again when next asked for.
  EXPECT_EQ(h->reload(), 0);
  EXPECT_EQ(h->outlines, nullptr);
  EXPECT_EQ(h->treesLoaded, 0);
  EXPECT_EQ(h->destsTree.totalCount(), 0);
  ASSERT_NE(h->getOutlineRoot(), nullptr);  // loaded again
  const std::string chap2 = "chap2";
  const ByteString name = navtest::bytes(chap2);
  // The destination tree was empty after the reload, so this answer needs the name trees to be
  // loaded again by the lookup itself.
  EXPECT_EQ(resolveNamedDest(h, &name), 4);
  EXPECT_EQ(h->getPageCount(), 6);
}

TEST(DocMeta, CreateSaveAndReopen) {
  const std::string path = testsupport::scratchDir() + "/new.pdf";
  FileStream file;
  // The stream is declared outside the block of the handle, so the handle is closed and destroyed
  // before its file is closed.
  ASSERT_EQ(file.open(path.c_str(), 4), 0);
  {
    DocHandle h;
    ASSERT_EQ(h.create(&file), 0);
    EXPECT_STREQ(h.version, "1.7");
    ASSERT_EQ(h.loadCatalog(nullptr), 0);
    EXPECT_EQ(h.getPageCount(), 0);
    PdfPage* page = h.newPage(0, 300, 200);
    ASSERT_NE(page, nullptr);
    // newPage hands out a page handle that the caller must release; the page itself stays in the
    // document, as the count of 1 after reopening shows.
    h.releasePage(page);
    const std::vector<uint16_t> t = navtest::u16("Made here");
    ASSERT_EQ(h.setMeta("Title", t.data()), 1);
    ASSERT_EQ(h.insertOutline(t.data(), 0, fixedFromInt(200)), 1);
    // A new document has no cross-reference data yet: an xref stream.
    ASSERT_EQ(h.saveDocument(nullptr), 1);
    h.close();
  }
  file.close();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testsupport::readFile(path, bytes));
  ASSERT_GT(bytes.size(), 16u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "%PDF-1.7");
  // The dictionary of a cross-reference stream is never compressed, so its /XRef type can be found
  // by searching the raw bytes.
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("/XRef"), std::string::npos);
  DocumentFile again;
  ASSERT_EQ(again.open(path.c_str()), OPEN_CODE_OK);
  EXPECT_EQ(again.handle->getPageCount(), 1);
  ASSERT_NE(again.handle->getOutlineRoot(), nullptr);
  if (testsupport::haveTool("qpdf")) {
    EXPECT_EQ(runCommand("qpdf --check " + shellQuote(path) + " >/dev/null 2>&1"), 0);
  }
}

// A version-1.4 file with the given cross-reference kind, saved after one
// edit: the header and the kind of the appended section.
std::pair<std::string, std::string> saveOld(bool stream) {
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.object(3, "<< /Producer (old) >>");
  int64_t x;
  if (stream) {
    x = b.xrefStream(
        4, {{0, {0, 0, 65535}}, {1, {1, b.offsets[1], 0}}, {2, {1, b.offsets[2], 0}}, {3, {1, b.offsets[3], 0}}},
        "/Root 1 0 R /Info 3 0 R");
  } else {
    x = b.xrefTable({0, 1, 2, 3}, "/Root 1 0 R /Info 3 0 R");
  }
  b.startxref(x);
  const std::string path = testsupport::scratchDir() + (stream ? "/old_stream.pdf" : "/old_table.pdf");
  testsupport::writeFile(path, b.data);
  // The length before the save marks where the appended part starts. The search must skip the
  // original bytes, since the stream variant already has an /XRef of its own there.
  const size_t original = b.data.size();
  FileStream file;
  // Each early return gives two empty strings, which match no expected header or kind, so a failed
  // step shows up as a failed comparison in the test.
  if (file.open(path.c_str(), 2) != 0) return {};
  {
    DocumentFile f;
    if (f.open(&file) != OPEN_CODE_OK) return {};
    const std::vector<uint16_t> t = navtest::u16("x");
    f.handle->setMeta("Title", t.data());
    if (f.handle->saveDocument(nullptr) != 1) return {};
  }
  file.close();
  std::vector<uint8_t> bytes;
  testsupport::readFile(path, bytes);
  const std::string text(bytes.begin(), bytes.end());
  const std::string appended = text.substr(original);
  return {text.substr(0, 8), appended.find("/XRef") != std::string::npos ? "stream" : "table"};
}

TEST(DocMeta, SaveEntryHeaderAndWriterChoice) {
  const auto streams = saveOld(true);
  // Cross-reference streams came with PDF 1.5, so appending one raises the 1.4 header. A table is
  // valid in 1.4 and leaves the header alone.
  EXPECT_EQ(streams.first, "%PDF-1.5");
  EXPECT_EQ(streams.second, "stream");
  const auto tables = saveOld(false);
  EXPECT_EQ(tables.first, "%PDF-1.4");
  EXPECT_EQ(tables.second, "table");
}

TEST(DocMeta, SubsystemsNotInstalled) {
  navtest::BuiltDoc d({});
  EXPECT_EQ(d.h->getForm(), nullptr);  // no form classes: nothing made
  EXPECT_EQ(d.h->core.changed.size(), 0);
  EXPECT_EQ(d.h->exportForm(), nullptr);
  d.h->resetForm();
  EXPECT_EQ(d.h->verifySign(nullptr), -1);
  // The address of d is no signature record and serves only as a pointer that is not null. The
  // check relies on verifySign finding the service absent before it reads the record.
  EXPECT_EQ(d.h->verifySign(reinterpret_cast<SignatureRecord*>(&d)), SIGNATURE_NOT_AVAILABLE);
  EXPECT_EQ(d.h->newFontCID("Arial", 0), nullptr);
  EXPECT_EQ(d.h->newEncryptor(), nullptr);
}

TEST(DocMeta, CacheFileOfImportedStreams) {
  // Decrypted stream data of an import goes into the cache file, which is
  // made with mode 0600 (never through a link) and removed at close.
  const std::string cache = testsupport::scratchDir() + "/cache.bin";
  const std::string link = testsupport::scratchDir() + "/cache-link.bin";
  ASSERT_TRUE(testsupport::writeFile(cache, "keep"));
  // symlink fails when the name exists, so a link left by an earlier run has to go first.
  std::remove(link.c_str());
  ASSERT_EQ(symlink(cache.c_str(), link.c_str()), 0);
  navtest::BuiltDoc dest({});
  EXPECT_FALSE(dest.doc->openCacheFile(link.c_str()));
  std::remove(link.c_str());
  // The link and its target are both removed, so the next open has to make the file itself and the
  // mode checked below is the one given at creation.
  std::remove(cache.c_str());
  ASSERT_TRUE(dest.doc->openCacheFile(cache.c_str()));
  struct stat st;
  ASSERT_EQ(stat(cache.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string pw = "user";
  // The handler is declared before the source document, so it is destroyed after it and stays
  // valid as long as the document may use it.
  StandardSecurityHandler handler(reinterpret_cast<const uint8_t*>(pw.data()), static_cast<int32_t>(pw.size()));
  DocumentFile source;
  ASSERT_EQ(source.open(fixturePath("navigation/import_source_aes.pdf").c_str(), &handler), OPEN_CODE_OK);
  ImportContext* ctx = dest.h->importStart(source.handle);
  ASSERT_EQ(dest.h->importPage(ctx, 0, 2), 1);
  dest.h->importEnd(ctx);
  ASSERT_EQ(stat(cache.c_str(), &st), 0);
  // The source is encrypted, so its stream data is decrypted for the import and lands in the cache
  // file, which therefore has to grow.
  EXPECT_GT(st.st_size, 1000);
  dest.h->close();
  EXPECT_NE(stat(cache.c_str(), &st), 0);
}

}  // namespace
