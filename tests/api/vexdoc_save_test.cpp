// vexdoc save: the round trip a user runs from the command line. The tool
// is taken from the build tree beside the tests; without it the test skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/doc_handle.h"
#include "api/document_file.h"
#include "base/io_stream.h"
#include "document/create/new_objects.h"
#include "test_support.h"
#include "writer/incremental_save.h"
#include "writer_test_support.h"

using namespace vex;

using namespace testsupport;
using namespace writertest;

namespace {

int vexdoc(const std::string& args) { return runCommand(shellQuote(vexdocTool()) + " " + args + " >/dev/null 2>&1"); }

class VexdocSave : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
    for (const char* tool : {"qpdf", "pdftotext"}) {
      if (!haveTool(tool)) GTEST_SKIP() << tool << " missing";
    }
  }
};

TEST_F(VexdocSave, IncrementalTwiceAppendsTwoUpdates) {
  const std::string src = fixturePath("writer/text-objstm.pdf");
  const std::string once = scratchDir() + "/once.pdf", twice = scratchDir() + "/twice.pdf";
  ASSERT_EQ(vexdoc("save " + shellQuote(src) + " " + shellQuote(once)), 0);
  ASSERT_EQ(vexdoc("save " + shellQuote(once) + " " + shellQuote(twice)), 0);
  EXPECT_TRUE(samePrefix(src, once));
  EXPECT_TRUE(samePrefix(once, twice));
  EXPECT_EQ(countEofMarkers(twice), countEofMarkers(src) + 2);
  EXPECT_TRUE(qpdfCheck(twice));
  EXPECT_EQ(pdfText(twice), pdfText(src));
}

TEST_F(VexdocSave, FullAndEncryptedRewrites) {
  const std::string src = fixturePath("writer/text-aes128.pdf");
  const std::string full = scratchDir() + "/full.pdf", enc = scratchDir() + "/enc.pdf";
  EXPECT_NE(vexdoc("save " + shellQuote(src) + " " + shellQuote(full) + " --full"), 0);  // no password
  ASSERT_EQ(vexdoc("save --password owner " + shellQuote(src) + " " + shellQuote(full) + " --full"), 0);
  EXPECT_TRUE(qpdfCheck(full, "user"));
  ASSERT_EQ(vexdoc("save --password user " + shellQuote(src) + " " + shellQuote(enc) + " --encrypt new secret"), 0);
  EXPECT_TRUE(qpdfCheck(enc, "new"));
  EXPECT_TRUE(qpdfCheck(enc, "secret"));
  EXPECT_EQ(pdfText(enc, "new"), pdfText(src, "user"));
}

// The command line's Save As and Encrypt As of a file whose objects the
// reader finds by a scan, under generations 1 to 9 (fixture:
// make_generations.py): qpdf finds the same pages and text in both copies.
TEST_F(VexdocSave, RewritesOfAScannedFileKeepItsGenerations) {
  const std::string src = fixturePath("writer/generations-repaired.pdf");
  const std::string full = scratchDir() + "/gen-full.pdf", enc = scratchDir() + "/gen-enc.pdf";
  ASSERT_EQ(vexdoc("save " + shellQuote(src) + " " + shellQuote(full) + " --full"), 0);
  ASSERT_EQ(vexdoc("save " + shellQuote(src) + " " + shellQuote(enc) + " --encrypt new secret"), 0);
  const std::string text = pdfText(src);
  ASSERT_NE(text.find("Generation page two"), std::string::npos);
  EXPECT_TRUE(qpdfCheck(full));
  EXPECT_EQ(pdfText(full), text);
  EXPECT_TRUE(qpdfCheck(enc, "new"));
  EXPECT_TRUE(qpdfCheck(enc, "secret"));
  EXPECT_EQ(pdfText(enc, "new"), text);
}

// A file whose cross-reference data are streams but whose header says 1.4
// gets the header 1.5 and an xref stream update.
TEST_F(VexdocSave, StreamOnlyFileAt14GetsHeader15) {
  std::string body = fileText(fixturePath("writer/text-objstm.pdf"));
  ASSERT_EQ(body.rfind("%PDF-1.5", 0), 0u);
  body[7] = '4';
  const std::string old = scratchDir() + "/v14.pdf", saved = scratchDir() + "/v14-saved.pdf";
  writeFile(old, body);
  ASSERT_EQ(vexdoc("save " + shellQuote(old) + " " + shellQuote(saved)), 0);
  const std::string out = fileText(saved);
  EXPECT_EQ(out.rfind("%PDF-1.5", 0), 0u);
  EXPECT_NE(out.find("/Type/XRef", body.size()), std::string::npos);
  EXPECT_TRUE(qpdfCheck(saved));
}

// A signed stream-only file at 1.4 keeps every byte of its header: the
// signature's byte range starts at the first byte of the file.
TEST(SaveDocument, SignedFileKeepsItsHeader) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  std::string body = fileText(fixturePath("writer/text-objstm.pdf"));
  body[7] = '4';
  const std::string path = scratchDir() + "/signed14.pdf";
  writeFile(path, body);
  {
    // Mark the file signed: an AcroForm with SigFlags 3 in the catalog.
    FileStream f;
    ASSERT_EQ(f.open(path.c_str(), 3), 0);
    DocumentFile file;
    ASSERT_EQ(file.open(&f), 0);
    PdfDocument* doc = file.doc();
    PdfObject catalog;
    doc->getIndirectObject(&catalog, doc->root.objNum, doc->root.gen);
    PdfDict form;
    PdfArray fields;
    dictSetInt(&form, "SigFlags", 3);
    dictSetArray(&form, "Fields", &fields);
    dictSetDict(catalog.dict, "AcroForm", &form);
    ASSERT_TRUE(storeNewObject(doc, {doc->root.objNum, doc->root.gen}, &catalog));
    ASSERT_EQ(saveIncrementalXrefStream(doc, nullptr, nullptr), SAVE_DONE);
  }
  const std::string signedBytes = fileText(path);
  FileStream f;
  ASSERT_EQ(f.open(path.c_str(), 3), 0);
  DocumentFile file;
  ASSERT_EQ(file.open(&f), 0);
  ASSERT_EQ(file.handle->saveDocument(nullptr), SAVE_DONE);
  f.flush();
  const std::string after = fileText(path);
  EXPECT_EQ(after.compare(0, signedBytes.size(), signedBytes), 0);
  EXPECT_GT(after.size(), signedBytes.size());
  EXPECT_TRUE(qpdfCheck(path));
}

// Numbers at and past 32 bits (fixture: make_numbers.py) keep their values:
// `object` prints each as its value, or as the end of the reals' range past
// 2^37 (2^53 + 1, 1e39, 40 digits), never a wrapped or zeroed number; a full
// save writes what qpdf reads as the same numbers, the MediaBox and the
// integer /Columns included, and the copy is qpdf-clean.
TEST_F(VexdocSave, NumbersPastThirtyTwoBitsKeepTheirValues) {
  const std::string src = fixturePath("writer/numbers.pdf");
  const std::string tool = shellQuote(vexdocTool()) + " object " + shellQuote(src);
  const struct {
    int object;
    const char* printed;  // a part of `object`'s text
  } reads[] = {
      {5, "[2147483647 2147483648 4294967295 -4294967295 3000000000 5000000000 137438953472 137438953472 "
          "137438953472 137438953472]"},
      {3, "/MediaBox[0 0 3000000000 5000000000]"},
      {4, "/Columns 2147483647"},
  };
  for (const auto& r : reads) {
    std::string out;
    ASSERT_EQ(runCommand(tool + " " + std::to_string(r.object) + " 2>/dev/null", &out), 0);
    EXPECT_NE(out.find(r.printed), std::string::npos) << r.object << ": " << out;
  }
  const std::string full = scratchDir() + "/numbers-full.pdf";
  ASSERT_EQ(vexdoc("save " + shellQuote(src) + " " + shellQuote(full) + " --full"), 0);
  EXPECT_TRUE(qpdfCheck(full));
  std::string json;
  ASSERT_EQ(runCommand("qpdf --json=2 --json-key=qpdf " + shellQuote(full) + " 2>/dev/null", &json), 0);
  json.erase(std::remove_if(json.begin(), json.end(), [](char c) { return c == ' ' || c == '\n'; }), json.end());
  for (const char* theirs : {"[2147483647,2147483648,4294967295,-4294967295,3000000000,5000000000,137438953472,",
                             "\"/MediaBox\":[0,0,3000000000,5000000000]", "\"/Columns\":2147483647,"})
    EXPECT_NE(json.find(theirs), std::string::npos) << theirs << "\n" << json;
}

}  // namespace
