// Incremental saves of real files in the three cross-reference forms: the
// original bytes stay an unchanged prefix, qpdf accepts the result and
// pdftotext shows the edit; edge cases of the table and stream writers.
#include "writer/incremental_save.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "base/io_stream.h"
#include "document/create/new_objects.h"
#include "document/document_model.h"
#include "document/file/pdf_document.h"
#include "security/encryptor.h"
#include "security/security_handler.h"
#include "test_support.h"
#include "writer/doc_updates.h"
#include "writer_test_support.h"

using namespace vex;

using namespace testsupport;
using namespace writertest;

namespace {

// The save entry's steps: ModDate, ID, then the writer the file's form asks for.
int saveLikeDocument(PdfDocument* doc, EncryptorBase* encryptor = nullptr) {
  doc->loadAllPending();
  setModDateNow(doc);
  updateDocumentId(doc);
  return prefersClassicXref(doc) ? saveIncremental(doc, encryptor, nullptr)
                                 : saveIncrementalXrefStream(doc, encryptor, nullptr);
}

struct FormCase {
  const char* fixture;
  bool classic;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.fixture; }

class IncrementalForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(IncrementalForms, EditSaveTwiceKeepsPrefixAndPassesQpdf) {
  if (!haveTool("qpdf") || !haveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext missing";
  const FormCase c = GetParam();
  WritableDoc w;
  openWritableCopy(std::string("writer/") + c.fixture, std::string("edit-") + c.fixture, &w);
  ASSERT_EQ(w.code, 0);
  PdfDocument* doc = w.doc();
  EXPECT_EQ(prefersClassicXref(doc), c.classic);
  ASSERT_TRUE(replacePageText(doc, w.handle(), 0, "Changed by the writer"));
  ASSERT_EQ(saveLikeDocument(doc), SAVE_DONE);
  EXPECT_EQ(doc->changed.size(), 0);
  w.stream.flush();
  EXPECT_TRUE(samePrefix(fixturePath(std::string("writer/") + c.fixture), w.path));
  EXPECT_TRUE(qpdfCheck(w.path)) << w.path;
  std::string text = pdfText(w.path);
  EXPECT_NE(text.find("Changed by the writer"), std::string::npos) << text;
  EXPECT_NE(text.find("Second page text"), std::string::npos);
  const std::string body = fileText(w.path);
  EXPECT_NE(body.find(c.classic ? "\nxref\r\n" : "/Type/XRef"), std::string::npos);

  // A second save appends a second update behind the first.
  const std::string firstUpdate = scratchDir() + "/first-" + c.fixture;
  writeFile(firstUpdate, body);
  ASSERT_TRUE(replacePageText(doc, w.handle(), 1, "Second edit"));
  ASSERT_EQ(saveLikeDocument(doc), SAVE_DONE);
  w.stream.flush();
  EXPECT_TRUE(samePrefix(firstUpdate, w.path));
  EXPECT_EQ(countEofMarkers(w.path), countEofMarkers(firstUpdate) + 1);
  EXPECT_TRUE(qpdfCheck(w.path)) << w.path;
  text = pdfText(w.path);
  EXPECT_NE(text.find("Changed by the writer"), std::string::npos);
  EXPECT_NE(text.find("Second edit"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Forms, IncrementalForms,
                         ::testing::Values(FormCase{"text-classic.pdf", true}, FormCase{"text-objstm.pdf", false},
                                           FormCase{"text-linearized.pdf", true}),
                         [](const ::testing::TestParamInfo<FormCase>& info) {
                           std::string name = info.param.fixture;
                           name = name.substr(5, name.size() - 9);  // "text-" ... ".pdf"
                           return name;
                         });

// The file's startxref points at a comment before its table; the update's
// Prev names the table itself, so the updated file reads without repair.
TEST(IncrementalSave, PrevPointsAtTheTableNotAtAComment) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  WritableDoc w;
  openWritableCopy("writer/text-xref-comment.pdf", "comment-prev.pdf", &w);
  ASSERT_EQ(w.code, 0);
  ASSERT_TRUE(replacePageText(w.doc(), w.handle(), 0, "Updated"));
  ASSERT_EQ(saveIncremental(w.doc(), nullptr, nullptr), SAVE_DONE);
  w.stream.flush();
  const std::string body = fileText(w.path);
  EXPECT_NE(body.find("/Prev " + std::to_string(body.find("xref\n0 8"))), std::string::npos);
  EXPECT_TRUE(qpdfCheck(w.path));
}

// A linearized file with an update appended behind it whose object header
// follows a digit directly (fixture: make_linearized_update.py): the writer
// blanks that digit, then appends its own update; the file stays readable
// and the appended object keeps its value.
TEST(IncrementalSave, DigitBeforeAnAppendedObjectIsBlanked) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  const int64_t at = 2182;  // the Info object's header in the appended update
  ASSERT_EQ(fileText(fixturePath("writer/text-linearized-update.pdf")).substr(at - 1, 8), "14 0 obj");
  WritableDoc w;
  openWritableCopy("writer/text-linearized-update.pdf", "linearized-update.pdf", &w);
  ASSERT_EQ(w.code, 0);
  ASSERT_EQ(w.doc()->xref[4].type, XREF_BEYOND);
  ASSERT_TRUE(replacePageText(w.doc(), w.handle(), 0, "Updated"));
  ASSERT_EQ(saveIncremental(w.doc(), nullptr, nullptr), SAVE_DONE);
  w.stream.flush();
  EXPECT_EQ(fileText(w.path).substr(at - 1, 8), " 4 0 obj");
  EXPECT_TRUE(qpdfCheck(w.path));
  std::string info;
  runCommand("pdfinfo " + shellQuote(w.path) + " 2>&1", &info);
  EXPECT_NE(info.find("linearized update"), std::string::npos) << info;
  EXPECT_NE(pdfText(w.path).find("Updated"), std::string::npos);
}

// An update of a file the reader had to repair (offsets shifted, a
// startxref that leads nowhere) lists what the older sections have wrong and
// points Prev only at a section that loads: qpdf then reads the result
// without reconstructing anything.
TEST(IncrementalSave, UpdateOfARepairedFileNeedsNoRepair) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  for (const char* name : {"damaged_shift_plus5", "damaged_shift_minus5", "damaged_no_xref"}) {
    SCOPED_TRACE(name);
    WritableDoc w;
    openWritableCopy(std::string("document/") + name + ".pdf", std::string(name) + "-update.pdf", &w);
    ASSERT_EQ(w.code, 0);
    ASSERT_TRUE(setModDateNow(w.doc()));
    ASSERT_EQ(saveIncremental(w.doc(), nullptr, nullptr), SAVE_DONE);
    w.stream.flush();
    EXPECT_TRUE(qpdfCheck(w.path));
  }
}

TEST(IncrementalSave, NothingChangedWritesNothing) {
  WritableDoc w;
  openWritableCopy("writer/text-classic.pdf", "unchanged.pdf", &w);
  ASSERT_EQ(w.code, 0);
  const int64_t size = w.stream.getSize();
  EXPECT_EQ(saveIncremental(w.doc(), nullptr, nullptr), SAVE_DONE);
  EXPECT_EQ(saveIncrementalXrefStream(w.doc(), nullptr, nullptr), SAVE_DONE);
  EXPECT_EQ(w.stream.getSize(), size);
}

TEST(IncrementalSave, ClassicTableListsOneSubsectionAndKeepsGeneration) {
  WritableDoc w;
  openWritableCopy("writer/text-classic.pdf", "one-object.pdf", &w);
  ASSERT_EQ(w.code, 0);
  PdfDocument* doc = w.doc();
  doc->loadAllPending();
  const int32_t size = doc->nextObjectNumber;
  // Object 3 changed under generation 2: written and listed with it.
  PdfObject v;
  setIntValue(&v, 42);
  ASSERT_TRUE(storeNewObject(doc, {3, 2}, &v));
  const int64_t before = w.stream.getSize();
  ASSERT_EQ(saveIncremental(doc, nullptr, nullptr), SAVE_DONE);
  w.stream.flush();
  const std::string body = fileText(w.path).substr(static_cast<size_t>(before));
  EXPECT_EQ(body.rfind("\n3 2 obj\n42\nendobj\n", 0), 0u) << body;
  char expected[80];
  snprintf(expected, sizeof expected, "xref\r\n3 1\r\n%010lld 00002 n\r\ntrailer\r\n", static_cast<long long>(before + 1));
  EXPECT_NE(body.find(expected), std::string::npos) << body;
  EXPECT_NE(body.find("/Size " + std::to_string(size) + ">>"), std::string::npos) << body;
  EXPECT_NE(body.find("/ID [<"), std::string::npos) << body;  // the file's own ID, kept
  EXPECT_EQ(doc->xref[3].type, XREF_IN_USE);
  EXPECT_EQ(doc->xref[3].second, 2);
}

TEST(IncrementalSave, XrefStreamTakesTheNextNumberAndListsItself) {
  WritableDoc w;
  openWritableCopy("writer/text-objstm.pdf", "stream-own-row.pdf", &w);
  ASSERT_EQ(w.code, 0);
  PdfDocument* doc = w.doc();
  doc->loadAllPending();
  const int32_t next = doc->nextObjectNumber;
  PdfObject v;
  setIntValue(&v, 7);
  ObjectRef ref = addNewObject(doc, &v);
  ASSERT_EQ(ref.objNum, next);
  ASSERT_EQ(saveIncrementalXrefStream(doc, nullptr, nullptr), SAVE_DONE);
  w.stream.flush();
  const std::string body = fileText(w.path);
  std::string header = std::to_string(next + 1) + " 0 obj\n<<";
  ASSERT_NE(body.find(header), std::string::npos);
  EXPECT_NE(body.find("/Size " + std::to_string(next + 2)), std::string::npos);
  EXPECT_NE(body.find("/Index [" + std::to_string(next) + " 2]"), std::string::npos);
  EXPECT_EQ(doc->nextObjectNumber, next + 2);
  // The new objects read back through the committed entries.
  PdfObject back;
  doc->getIndirectObject(&back, next, 0);
  EXPECT_EQ(back.kind, KIND_INT);
  EXPECT_EQ(back.intValue, 7);
  clearValue(&back);
  if (haveTool("qpdf")) {
    EXPECT_TRUE(qpdfCheck(w.path));
  }
}

// A save whose writes fail reports it and leaves the document's state as it
// was; the file's revisions before the save are intact.
TEST(IncrementalSave, FailedWritesAreReported) {
  WritableDoc w;
  openWritableCopy("writer/text-classic.pdf", "read-only.pdf", &w);
  ASSERT_EQ(w.code, 0);
  PdfDocument* doc = w.doc();
  // The same file through a read-only stream: every write fails.
  FileStream readOnly;
  ASSERT_EQ(readOnly.open(w.path.c_str(), 1), 0);
  doc->reader = &readOnly;
  PdfObject v;
  setIntValue(&v, 1);
  ASSERT_TRUE(storeNewObject(doc, {2, 0}, &v));
  EXPECT_EQ(saveIncremental(doc, nullptr, nullptr), SAVE_FAILED);
  EXPECT_EQ(saveIncrementalXrefStream(doc, nullptr, nullptr), SAVE_FAILED);
  EXPECT_GT(doc->changed.size(), 0);
  doc->reader = &w.stream;
  EXPECT_TRUE(samePrefix(w.path, fixturePath("writer/text-classic.pdf")));
}

// Signing's save: the placeholder receives the signature dictionary as
// written with the file positions of its ByteRange slot and Contents, and a
// later save appends behind the signed revision without touching it.
TEST(IncrementalSave, PlaceholderReportsPositionsAndLaterSavesAppend) {
  WritableDoc w;
  openWritableCopy("writer/text-objstm.pdf", "signed.pdf", &w);
  ASSERT_EQ(w.code, 0);
  PdfDocument* doc = w.doc();
  PdfObject sig;
  PdfDict* d = setDictValue(&sig);
  dictSetName(d, "Type", "Sig");
  PdfArray range;
  for (int i = 0; i < 4; i++) arrayAppendInt(&range, 0);
  dictSetArray(d, "ByteRange", &range);
  dictReserveContents(d, 8);
  ObjectRef ref = addNewObject(doc, &sig);
  ASSERT_NE(ref.objNum, 0);
  SignaturePlaceholder placeholder;
  placeholder.objNum = ref.objNum;
  ASSERT_EQ(saveIncrementalXrefStream(doc, nullptr, &placeholder), SAVE_DONE);
  w.stream.flush();
  const std::string signedFile = fileText(w.path);
  ASSERT_GT(placeholder.slots.byteRangePos, 0);
  ASSERT_GT(placeholder.slots.contentsPos, placeholder.slots.byteRangePos);
  EXPECT_EQ(signedFile.compare(static_cast<size_t>(placeholder.slots.byteRangePos), 9, "[0 0 0 0]"), 0);
  EXPECT_EQ(signedFile.compare(static_cast<size_t>(placeholder.slots.contentsPos), 18, "<0000000000000000>"), 0);
  // The 64-byte slot: the value and its padding up to the next key.
  EXPECT_EQ(signedFile.compare(static_cast<size_t>(placeholder.slots.byteRangePos) + 64, 9, "/Contents"), 0);

  const std::string before = scratchDir() + "/signed-before.pdf";
  writeFile(before, signedFile);
  ASSERT_TRUE(replacePageText(doc, w.handle(), 0, "After signing"));
  ASSERT_EQ(saveIncrementalXrefStream(doc, nullptr, nullptr), SAVE_DONE);
  w.stream.flush();
  EXPECT_TRUE(samePrefix(before, w.path));
  if (haveTool("qpdf")) {
    EXPECT_TRUE(qpdfCheck(w.path));
  }
}

TEST(IncrementalSave, EncryptedDocumentUpdateDecryptsUnderQpdf) {
  if (!haveTool("qpdf") || !haveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext missing";
  WritableDoc w;
  openWritableCopy("writer/text-aes128.pdf", "encrypted-edit.pdf", &w, "user");
  ASSERT_EQ(w.code, 0);
  PdfDocument* doc = w.doc();
  ASSERT_NE(doc->security, nullptr);
  ASSERT_TRUE(replacePageText(doc, w.handle(), 0, "Secret change"));
  // Info gets a text string, which must be encrypted too.
  std::unique_ptr<EncryptorBase> enc(doc->security->createEncryptor());
  ASSERT_EQ(saveLikeDocument(doc, enc.get()), SAVE_DONE);
  w.stream.flush();
  EXPECT_TRUE(qpdfCheck(w.path, "user"));
  EXPECT_TRUE(qpdfCheck(w.path, "owner"));
  EXPECT_NE(pdfText(w.path, "user").find("Secret change"), std::string::npos);
  std::string info;
  runCommand("pdfinfo -upw user " + shellQuote(w.path) + " 2>&1", &info);
  EXPECT_NE(info.find("ModDate"), std::string::npos) << info;
}

}  // namespace
