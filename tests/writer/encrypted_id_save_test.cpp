// Saving an encrypted document whose trailer has no ID: its file key came
// from an empty first ID string, and every save must leave readers deriving
// that same key, incrementally and as a full rewrite, with either password.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/pdf_object.h"
#include "document/file/pdf_document.h"
#include "security/encryptor.h"
#include "security/security_handler.h"
#include "test_support.h"
#include "writer/doc_updates.h"
#include "writer/incremental_save.h"
#include "writer_test_support.h"

using namespace vex;

using namespace testsupport;
using namespace writertest;

namespace {

const char kFixture[] = "writer/text-rc4-no-id.pdf";
const char kText[] = "Kept through every save";

std::string pageCount(const std::string& path, const std::string& password) {
  std::string out;
  runCommand("qpdf --password=" + shellQuote(password) + " --show-npages " + shellQuote(path) + " 2>/dev/null", &out);
  return out;
}

// The saved file opens in qpdf with both passwords and shows the original
// page and, in pdftotext, its text.
void expectSameDocument(const std::string& path) {
  for (const char* password : {"user", "owner"}) {
    EXPECT_TRUE(qpdfCheck(path, password)) << path << " with " << password;
    EXPECT_EQ(pageCount(path, password), "1\n") << path;
  }
  EXPECT_NE(pdfText(path, "user").find(kText), std::string::npos) << path;
}

TEST(EncryptedIdSave, IncrementalUpdateKeepsTheEmptyFirstId) {
  if (!haveTool("qpdf") || !haveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext missing";
  WritableDoc w;
  openWritableCopy(kFixture, "no-id-update.pdf", &w, "user");
  ASSERT_EQ(w.code, 0);
  PdfDocument* doc = w.doc();
  ASSERT_NE(doc->security, nullptr);
  ASSERT_EQ(doc->id.kind, KIND_NULL);
  doc->loadAllPending();
  setModDateNow(doc);
  updateDocumentId(doc);
  // The new ID: the empty string the key came from, then a fresh 16 bytes.
  ASSERT_EQ(doc->id.kind, KIND_ARRAY);
  ASSERT_EQ(doc->id.array->count, 2);
  EXPECT_EQ(doc->id.array->items[0].kind, KIND_STRING);
  EXPECT_EQ(doc->id.array->items[0].length, 0);
  EXPECT_EQ(doc->id.array->items[1].length, 16);
  std::unique_ptr<EncryptorBase> enc(doc->security->createEncryptor());
  ASSERT_EQ(saveIncremental(doc, enc.get(), nullptr), SAVE_DONE);
  w.stream.flush();
  EXPECT_TRUE(samePrefix(fixturePath(kFixture), w.path));
  expectSameDocument(w.path);
  std::string info;
  runCommand("pdfinfo -upw user " + shellQuote(w.path) + " 2>&1", &info);
  EXPECT_NE(info.find("Encrypted without an ID"), std::string::npos) << info;
  EXPECT_NE(info.find("ModDate"), std::string::npos) << info;
}

// The user's path: vexdoc save, incrementally, twice, and as a full rewrite
// that keeps the document's encryption.
TEST(EncryptedIdSave, CommandLineSavesOpenWithTheSamePassword) {
  if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  if (!haveTool("qpdf") || !haveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext missing";
  const std::string src = fixturePath(kFixture);
  const std::string dir = scratchDir();
  const struct {
    const char* in;
    const char* out;
    const char* options;
  } cases[] = {
      {nullptr, "no-id-once.pdf", ""},
      {"no-id-once.pdf", "no-id-twice.pdf", ""},
      {nullptr, "no-id-full.pdf", " --full"},
      {"no-id-once.pdf", "no-id-once-full.pdf", " --full"},
  };
  for (const auto& c : cases) {
    const std::string in = c.in ? dir + "/" + c.in : src;
    const std::string out = dir + "/" + c.out;
    ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " save --password user " + shellQuote(in) + " " +
                         shellQuote(out) + c.options + " >/dev/null 2>&1"),
              0)
        << c.out;
    expectSameDocument(out);
  }
}

}  // namespace
