// The full rewrite (Save As, Encrypt As): reachable objects only, their
// generations kept, Length by reference resolved, object streams kept with
// type 2 rows, widths from the largest value, encrypted copies that qpdf
// opens with both passwords, and the PDF/A update behind the rewrite.
#include "api/doc_save.h"
#include "writer/full_save.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <vector>

#include "api/doc_handle.h"
#include "base/byte_string.h"
#include "base/io_stream.h"
#include "document/file/pdf_document.h"
#include "security/doc_encryptor.h"
#include "security/security_handler.h"
#include "test_support.h"
#include "writer/incremental_save.h"
#include "writer_test_support.h"

using namespace vex;

using namespace testsupport;
using namespace writertest;

using WritableHandle = BasicWritableDoc<DocHandle>;

namespace {

// Opens fixture read-only and writes its full copy to a scratch file.
std::string rewrite(const std::string& fixture, const std::string& name, const char* password = nullptr,
                    bool keepEncryption = true) {
  WritableHandle w;
  openWritableCopy("writer/" + fixture, "src-" + name, &w, password);
  EXPECT_EQ(w.code, 0);
  if (w.code != 0) return "";
  const std::string out = scratchDir() + "/" + name;
  FileStream stream;
  EXPECT_EQ(stream.open(out.c_str(), 4), 0);
  PdfDocument* doc = w.doc();
  EncryptorBase* enc = keepEncryption && doc->security ? doc->security->createEncryptor() : nullptr;
  EXPECT_EQ(saveDocumentTo(w.handle(), &stream, enc), SAVE_DONE);
  delete enc;
  stream.close();
  return out;
}

// Encrypt As of an open document into the scratch file out, for the user
// password alice and the owner password bob; method 2 AES-128, 3 AES-256.
int encryptAs(WritableHandle* w, const std::string& out, int32_t method) {
  FileStream stream;
  if (stream.open(out.c_str(), 4) != 0) return SAVE_FAILED;
  uint8_t id[32];
  for (int i = 0; i < 32; i++) id[i] = static_cast<uint8_t>(i * 37 + method);
  ByteString user, owner, first;
  setByteString(&user, "alice", 5);
  setByteString(&owner, "bob", 3);
  setByteString(&first, id, 16);
  DocEncryptor enc(user, owner, method, static_cast<int32_t>(0xF3Cu | ~0xF3Fu), first, -1);
  clearByteString(&user);
  clearByteString(&owner);
  clearByteString(&first);
  if (!enc.ready()) return SAVE_FAILED;
  const int result = encryptDocumentTo(w->handle(), &stream, &enc, id);
  stream.close();
  return result;
}

// The page count qpdf reads (-1 when it cannot).
int pageCount(const std::string& path, const std::string& password = "") {
  std::string out;
  const std::string pw = password.empty() ? "" : "--password=" + shellQuote(password) + " ";
  if (runCommand("qpdf --show-npages " + pw + shellQuote(path) + " 2>/dev/null", &out) != 0) return -1;
  return atoi(out.c_str());
}

TEST(FullSave, OrphansLeftOutGenerationsAndLengthsKept) {
  const std::string out = rewrite("text-lengths.pdf", "lengths.pdf");
  const std::string body = fileText(out);
  EXPECT_EQ(body.rfind("%PDF-1.7\r%\xC8\xF0\xB5\xD8\r\n", 0), 0u);
  EXPECT_EQ(body.find("orphan"), std::string::npos);
  EXPECT_NE(body.find("3 2 obj"), std::string::npos);
  // Objects 1-6 and the Info made by the save (8) are listed, 7 is a gap; the
  // xref stream (9) follows the last listed object. Offsets past 255 take two
  // bytes, generation 2 one.
  EXPECT_NE(body.find("/Index [1 6 8 2]"), std::string::npos) << body.substr(body.size() - 300);
  EXPECT_NE(body.find("/Size 10/Type/XRef/W [1 2 1]"), std::string::npos);
  if (!haveTool("qpdf") || !haveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext missing";
  EXPECT_TRUE(qpdfCheck(out));
  EXPECT_NE(pdfText(out).find("Length by reference"), std::string::npos);
}

// Numbers with exponents and the words nan and inf where numbers belong
// (tests/fixtures/hostile/make_fixtures.py): the copy holds PDF numbers
// only, and qpdf reads it without a warning.
TEST(FullSave, NumbersOutOfSyntaxBecomeNumbers) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  const std::string out = rewrite("../hostile/number_tokens.pdf", "number-tokens.pdf");
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(qpdfCheck(out));
  // Object 6 keeps its number: twelve numbers, nothing else.
  std::string array;
  ASSERT_EQ(runCommand("qpdf --show-object=6 " + shellQuote(out) + " 2>&1", &array), 0);
  EXPECT_TRUE(std::regex_match(array, std::regex("\\[ ?(-?[0-9.]+ ){11}-?[0-9.]+ ?\\]\n?"))) << array;
}

TEST(FullSave, ObjectStreamsKeepTypeTwoRows) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  const std::string out = rewrite("text-objstm.pdf", "objstm.pdf");
  EXPECT_TRUE(qpdfCheck(out));
  std::string xref;
  runCommand("qpdf --show-xref " + shellQuote(out), &xref);
  EXPECT_NE(xref.find("compressed; stream ="), std::string::npos) << xref;
  EXPECT_EQ(pdfText(out), pdfText(fixturePath("writer/text-objstm.pdf")));
}

TEST(FullSave, EncryptedSourceKeepsItsEncryptionOrDropsIt) {
  if (!haveTool("qpdf") || !haveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext missing";
  const std::string kept = rewrite("text-aes128.pdf", "aes-kept.pdf", "user");
  EXPECT_TRUE(qpdfCheck(kept, "user"));
  EXPECT_TRUE(qpdfCheck(kept, "owner"));
  EXPECT_NE(pdfText(kept, "user").find("Original text on page one"), std::string::npos);
  const std::string plain = rewrite("text-aes128.pdf", "aes-plain.pdf", "user", false);
  EXPECT_TRUE(qpdfCheck(plain));
  EXPECT_EQ(fileText(plain).find("/Encrypt"), std::string::npos);
  EXPECT_NE(pdfText(plain).find("Original text on page one"), std::string::npos);
}

// The source's Encrypt dictionary gives P unsigned (4294967292 for -4;
// fixture: make_unsigned_p.py): the copy's P is the signed integer, or qpdf
// refuses its Encrypt dictionary.
TEST(FullSave, UnsignedPermissionsAreWrittenSigned) {
  if (!haveTool("qpdf") || !haveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext missing";
  const std::string out = rewrite("text-aes128-unsigned-p.pdf", "unsigned-p.pdf", "user");
  EXPECT_TRUE(qpdfCheck(out, "user"));
  EXPECT_NE(pdfText(out, "user").find("Original text on page one"), std::string::npos);
  std::string show;
  runCommand("qpdf --password=user --show-encryption " + shellQuote(out), &show);
  EXPECT_NE(show.find("P = -4"), std::string::npos) << show;
}

// A document whose only encrypted data are its embedded files opens without
// the password, but its rewrite then cannot encrypt them again: the save
// fails instead of writing them empty. With the password the copy keeps the
// attachment as qpdf reads it.
TEST(FullSave, EmbeddedFilesWithoutTheirKeyFailTheRewrite) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  for (const char* password : {"", "user"}) {
    SCOPED_TRACE(password);
    WritableHandle w;
    openWritableCopy("security/password/r6-efopen.pdf", "src-efopen.pdf", &w, password);
    ASSERT_EQ(w.code, 0);
    const std::string out = scratchDir() + "/efopen-copy.pdf";
    FileStream stream;
    ASSERT_EQ(stream.open(out.c_str(), 4), 0);
    std::unique_ptr<EncryptorBase> enc(w.doc()->security->createEncryptor());
    const int result = saveDocumentTo(w.handle(), &stream, enc.get());
    stream.close();
    if (password[0] == 0) {
      EXPECT_EQ(result, SAVE_FAILED);
      continue;
    }
    ASSERT_EQ(result, SAVE_DONE);
    EXPECT_TRUE(qpdfCheck(out, "user"));
    std::string shown;
    runCommand("qpdf --password=user --show-attachment=attached.txt " + shellQuote(out), &shown);
    EXPECT_EQ(shown, "the attached text, readable only with a password\n");
  }
}

TEST(FullSave, EncryptAsOpensWithBothPasswords) {
  if (!haveTool("qpdf") || !haveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext missing";
  for (int32_t method : {2, 3}) {
    WritableHandle w;
    openWritableCopy("writer/text-objstm.pdf", "encrypt-as-src.pdf", &w);
    ASSERT_EQ(w.code, 0);
    const std::string out = scratchDir() + "/encrypt-as-" + std::to_string(method) + ".pdf";
    PdfObject idBefore;
    copyValue(&idBefore, &w.doc()->id);
    ASSERT_EQ(encryptAs(&w, out, method), SAVE_DONE);
    // The source keeps its own ID.
    ASSERT_EQ(w.doc()->id.kind, KIND_ARRAY);
    EXPECT_EQ(std::memcmp(w.doc()->id.array->items[0].bytes, idBefore.array->items[0].bytes, 16), 0);
    clearValue(&idBefore);
    EXPECT_TRUE(qpdfCheck(out, "alice")) << method;
    EXPECT_TRUE(qpdfCheck(out, "bob")) << method;
    EXPECT_FALSE(qpdfCheck(out, "mallory")) << method;
    EXPECT_NE(pdfText(out, "alice").find("Second page text"), std::string::npos);
    std::string show;
    runCommand("qpdf --password=bob --show-encryption " + shellQuote(out), &show);
    EXPECT_NE(show.find(method == 3 ? "R = 6" : "R = 4"), std::string::npos) << show;
  }
}

// The Title line of pdfinfo ("" when there is none).
std::string infoTitle(const std::string& path, const std::string& password = "") {
  std::string info;
  const std::string pw = password.empty() ? "" : "-upw " + shellQuote(password) + " ";
  runCommand("pdfinfo " + pw + shellQuote(path) + " 2>/dev/null", &info);
  const size_t at = info.find("Title:");
  return at == std::string::npos ? "" : info.substr(at, info.find('\n', at) - at);
}

// Objects under generations other than 0 (fixtures: make_generations.py),
// found by a scan of their headers (one number used twice, under two
// generations; also in an RC4 file, whose strings the reader decrypts with
// the key of the generation in their object's header), or named from inside
// an object stream. Save As (an encrypted source keeps its encryption) and
// Encrypt As write them under the generations their references carry, so
// qpdf finds the pages of the copy and poppler reads the source's text and
// title from it.
TEST(FullSave, GenerationsOtherThanZeroStayFoundInTheCopy) {
  if (!haveTool("qpdf") || !haveTool("pdftotext") || !haveTool("pdfinfo")) GTEST_SKIP() << "poppler or qpdf missing";
  for (const char* fixture : {"generations-repaired.pdf", "generations-rc4-repaired.pdf", "generations-objstm.pdf"}) {
    const std::string source = fixturePath(std::string("writer/") + fixture);
    const std::string text = pdfText(source);
    const std::string title = infoTitle(source);
    ASSERT_NE(text.find("Generation page two"), std::string::npos) << fixture;
    ASSERT_NE(title.find("Generations"), std::string::npos) << fixture;
    for (const bool encrypted : {false, true}) {
      SCOPED_TRACE(std::string(fixture) + (encrypted ? " encrypted" : ""));
      std::string out;
      if (encrypted) {
        WritableHandle w;
        openWritableCopy(std::string("writer/") + fixture, std::string("src-enc-") + fixture, &w, "");
        ASSERT_EQ(w.code, 0);
        out = scratchDir() + "/enc-" + fixture;
        ASSERT_EQ(encryptAs(&w, out, 2), SAVE_DONE);
      } else {
        out = rewrite(fixture, std::string("copy-") + fixture, "");  // the empty user password
      }
      const std::string password = encrypted ? "alice" : "";
      EXPECT_TRUE(qpdfCheck(out, password));
      EXPECT_EQ(pageCount(out, password), 2);
      EXPECT_EQ(pdfText(out, password), text);
      EXPECT_EQ(infoTitle(out, password), title);
      // The page objects keep their generations (3 1, 3 2 in the sources).
      std::string xref;
      runCommand("qpdf --show-xref " + (encrypted ? "--password=alice " : std::string()) + shellQuote(out), &xref);
      EXPECT_EQ(xref.find("3/0:"), std::string::npos) << xref;
    }
  }
}

TEST(FullSave, PdfaFlagAddsAnUpdateBehindTheRewrite) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  WritableHandle w;
  openWritableCopy("writer/text-classic.pdf", "pdfa-src.pdf", &w);
  ASSERT_EQ(w.code, 0);
  w.doc()->flags |= DOC_FLAG_PDFA_INTENT;
  const std::string out = scratchDir() + "/pdfa-full.pdf";
  FileStream stream;
  ASSERT_EQ(stream.open(out.c_str(), 4), 0);
  ASSERT_EQ(saveDocumentTo(w.handle(), &stream, nullptr), SAVE_DONE);
  stream.close();
  // The source is unchanged: no output intent entered its changed objects.
  EXPECT_NE(w.doc()->flags & DOC_FLAG_PDFA_INTENT, 0u);
  EXPECT_EQ(countEofMarkers(out), 2);
  EXPECT_TRUE(qpdfCheck(out));
  std::string json;
  runCommand("qpdf --json=2 --json-key=qpdf " + shellQuote(out) + " 2>/dev/null", &json);
  EXPECT_NE(json.find("/GTS_PDFA1"), std::string::npos);
  EXPECT_NE(json.find("\"/XML\""), std::string::npos);
  EXPECT_NE(json.find("/DestOutputProfile"), std::string::npos);
}

}  // namespace
