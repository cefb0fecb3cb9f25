// Signing and verifying, judged by independent tools: identities made by
// openssl (tests/fixtures/signing/make_identities.sh) sign documents made
// by pikepdf (make_pdfs.py) through `vexdoc sign`; pdfsig must call the
// signature valid, qpdf --check must be clean, and `openssl cms -verify
// -noverify` must accept the covered bytes that signature_oracle.py cuts
// out. Refusals leave the output equal to the input; a later save keeps
// the signature valid; a changed covered byte breaks it. Skips without the
// tools or pikepdf.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "api/doc_handle.h"
#include "api/doc_sign.h"
#include "api/document_file.h"
#include "api/page_handle.h"
#include "base/io_stream.h"
#include "base/utf.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "document/services/annot_services.h"
#include "forms/acro_form.h"
#include "forms/form_services_impl.h"
#include "security/standard_security_handler.h"
#include "test_support.h"
#include "writer_test_support.h"

using namespace vex;
using namespace testsupport;
using namespace writertest;

namespace {

// Where the identities and documents are: made once per build tree (RSA
// 4096 keys take a while) in a folder named by the scripts' digest, so a
// changed script makes new ones; see Signing::SetUpTestSuite.
std::string& fixtureDir() {
  static std::string dir;
  return dir;
}
std::string fixtures() { return fixtureDir(); }

bool readAll(const std::string& path, std::string* out) {
  std::vector<uint8_t> bytes;
  if (!readFile(path, bytes)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

int vexdoc(const std::string& args, std::string* out = nullptr) {
  return runCommand(shellQuote(vexdocTool()) + " " + args + " 2>/dev/null", out);
}

std::string signArgs(const std::string& in, const std::string& out, const std::string& identity,
                     const std::string& extra) {
  return "sign " + shellQuote(in) + " " + shellQuote(out) + " --signer " +
         shellQuote(fixtures() + "/" + identity + ".p12") + " --signer-password secret " + extra;
}

bool pdfsigValid(const std::string& path, const std::string& password = "") {
  std::string out;
  const std::string pw = password.empty() ? "" : " -upw " + shellQuote(password);
  runCommand("pdfsig" + pw + " " + shellQuote(path) + " 2>&1", &out);
  return out.find("Signature is Valid.") != std::string::npos;
}

std::string oracle(const std::string& path) {
  std::string out;
  runCommand("python3 " + shellQuote(std::string(VEX_SOURCE_DIR) + "/tests/api/signature_oracle.py") + " " +
                 shellQuote(path),
             &out);
  return out;
}

// The last ByteRange written in the file, as four numbers.
std::vector<long long> lastByteRange(const std::string& body) {
  static const std::regex kRange(R"(/ByteRange\s*\[\s*(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*\])");
  std::vector<long long> v;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), kRange); it != std::sregex_iterator(); ++it) {
    v = {std::stoll((*it)[1]), std::stoll((*it)[2]), std::stoll((*it)[3]), std::stoll((*it)[4])};
  }
  return v;
}

class Signing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (vexdocTool().empty() || !haveTool("openssl") || !haveTool("pdfsig") || !haveTool("qpdf")) return;
    const std::string src = std::string(VEX_SOURCE_DIR) + "/tests/fixtures/signing/";
    const std::string scripts = shellQuote(src + "make_identities.sh") + " " + shellQuote(src + "make_pdfs.py");
    std::string digest;
    if (runCommand("cat " + scripts + " | md5sum | cut -c1-12", &digest) != 0 || digest.size() < 12) return;
    const std::string shared = std::string(VEX_RESOURCE_DIR) + "/../signing-fixtures-" + digest.substr(0, 12);
    if (runCommand("test -f " + shellQuote(shared + "/done")) == 0) {
      fixtureDir() = shared;
      ready_ = true;
      return;
    }
    // Made here, then moved into place in one step (a parallel test that
    // got there first keeps its own).
    const std::string own = scratchDir() + "/signing";
    const std::string dir = shellQuote(own);
    ready_ = runCommand("bash " + shellQuote(src + "make_identities.sh") + " " + dir + " >/dev/null 2>&1") == 0 &&
             runCommand("/usr/bin/python3 " + shellQuote(src + "make_pdfs.py") + " " + dir + " >/dev/null 2>&1") == 0 &&
             runCommand("touch " + shellQuote(own + "/done")) == 0;
    fixtureDir() = own;
    const std::string tmp = shellQuote(shared) + ".tmp$$";
    if (ready_) {
      (void)runCommand("cp -r " + dir + " " + tmp + " && { mv -T " + tmp + " " + shellQuote(shared) +
                       " 2>/dev/null || rm -rf " + tmp + "; }");
    }
  }
  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "vexdoc, openssl, pdfsig, qpdf or pikepdf missing";
  }
  static bool ready_;
};
bool Signing::ready_ = false;

struct SignCase {
  const char* document;
  const char* identity;
  const char* password;  // of the document, or ""
  long long reserve;     // the Contents reserve the identity's file size asks for
};

// Every identity on a table-xref file, every kind of document with RSA
// 2048, and the other keys on encrypted and stream files.
const SignCase kCases[] = {
    {"field-table", "rsa2048", "", 8192},        {"field-table", "rsa4096", "", 12288},
    {"field-table", "ecdsa", "", 8192},          {"field-table", "chain", "", 12288},
    {"field-table", "rsa2048-legacy", "", 8192}, {"field-stream", "rsa2048", "", 8192},
    {"field-rc4", "rsa2048", "user", 8192},      {"field-aes", "rsa2048", "user", 8192},
    {"junk-before", "rsa2048", "", 8192},        {"field-aes", "ecdsa", "user", 8192},
    {"field-rc4", "chain", "user", 12288},       {"field-stream", "rsa4096", "", 12288},
};

// Every oracle over a signed file: pdfsig, qpdf --check, openssl over the
// covered bytes, the length arithmetic from byte 0, upper-case hex
// Contents, and `vexdoc verify`.
void expectSigned(const std::string& in, const std::string& out, const std::string& password, long long reserve) {
  const std::string pw = password.empty() ? "" : " --password " + password;
  EXPECT_TRUE(samePrefix(in, out));
  EXPECT_TRUE(pdfsigValid(out, password));
  EXPECT_TRUE(qpdfCheck(out, password));
  const std::string body = fileText(out);
  const std::vector<long long> r = lastByteRange(body);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_NE(oracle(out).find("[" + std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) +
                             " " + std::to_string(r[3]) + "] ok"),
            std::string::npos);
  // o + (2a + 2) + third length = L, from byte 0 of the file.
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[2] - r[1], 2 * reserve + 2);
  EXPECT_EQ(r[1] + (2 * reserve + 2) + r[3], static_cast<long long>(body.size()));
  ASSERT_LT(static_cast<size_t>(r[2]), body.size());
  EXPECT_EQ(body[static_cast<size_t>(r[1])], '<');
  EXPECT_EQ(body[static_cast<size_t>(r[2] - 1)], '>');
  const std::string hex = body.substr(static_cast<size_t>(r[1] + 1), static_cast<size_t>(2 * reserve));
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  std::string report;
  EXPECT_EQ(vexdoc("verify " + shellQuote(out) + pw, &report), 0) << report;
  EXPECT_NE(report.find("digest: matches the signed bytes; certificate trust not checked"), std::string::npos);
  EXPECT_NE(report.find("coverage: whole file"), std::string::npos) << report;
}

TEST_F(Signing, SignedFieldsPassEveryOracle) {
  for (const SignCase& c : kCases) {
    SCOPED_TRACE(std::string(c.document) + " with " + c.identity);
    const std::string in = fixtures() + "/" + c.document + ".pdf";
    const std::string out = scratchDir() + "/" + c.document + "-" + c.identity + ".pdf";
    const std::string pw = c.password[0] != 0 ? std::string(" --password ") + c.password : "";
    std::string printed;
    ASSERT_EQ(vexdoc(signArgs(in, out, c.identity, "--field Sig1 --reason Approved --name Tester" + pw), &printed), 0);
    EXPECT_EQ(printed, "0\n");
    expectSigned(in, out, c.password, c.reserve);
  }
}

// A new visible field: on a file without AcroForm (one is made), on
// encrypted and stream files, behind junk, and a second signature on a
// signed file, which keeps the first valid up to its revision.
TEST_F(Signing, SignedPagesPassEveryOracle) {
  const SignCase kPages[] = {
      {"no-form", "rsa2048", "", 8192},  {"field-aes", "chain", "user", 12288},
      {"field-stream", "ecdsa", "", 8192}, {"junk-before", "rsa4096", "", 12288},
      {"field-rc4", "rsa2048-legacy", "user", 8192},
  };
  for (const SignCase& c : kPages) {
    SCOPED_TRACE(std::string(c.document) + " with " + c.identity);
    const std::string in = fixtures() + "/" + c.document + ".pdf";
    const std::string out = scratchDir() + "/page-" + c.document + "-" + c.identity + ".pdf";
    const std::string pw = c.password[0] != 0 ? std::string(" --password ") + c.password : "";
    std::string printed;
    ASSERT_EQ(vexdoc(signArgs(in, out, c.identity, "--page 1 --rect 100,150,250,200 --location Here" + pw), &printed),
              0);
    EXPECT_EQ(printed, "0\n");
    expectSigned(in, out, c.password, c.reserve);
    std::string sig;
    runCommand("pdfsig" + std::string(c.password[0] != 0 ? " -upw user " : " ") + shellQuote(out) + " 2>&1", &sig);
    EXPECT_NE(sig.find("Signature Field Name: vxsig01"), std::string::npos) << sig;
  }
  const std::string first = scratchDir() + "/page-no-form-rsa2048.pdf", second = scratchDir() + "/page-twice.pdf";
  ASSERT_EQ(vexdoc(signArgs(first, second, "ecdsa", "--page 1 --rect 10,10,60,40")), 0);
  expectSigned(first, second, "", 8192);
  std::string report;
  EXPECT_EQ(vexdoc("verify " + shellQuote(second), &report), 0);
  EXPECT_NE(report.find("field \"vxsig02\""), std::string::npos) << report;
  EXPECT_NE(report.find("coverage: up to the end of the revision"), std::string::npos) << report;
}

TEST_F(Signing, RefusalsLeaveTheOutputAsItWas) {
  const std::string table = fixtures() + "/field-table.pdf";
  struct Refusal {
    const char* name;
    std::string in;
    const char* identity;
    std::string extra;
    const char* code;
  };
  const std::string signedOnce = scratchDir() + "/signed-once.pdf";
  ASSERT_EQ(vexdoc(signArgs(table, signedOnce, "rsa2048", "--field Sig1")), 0);
  const std::string badPassword = "sign " + shellQuote(table) + " OUT --signer " +
                                  shellQuote(fixtures() + "/rsa2048.p12") + " --signer-password wrong --field Sig1";
  const Refusal kRefusals[] = {
      {"text-field", table, "rsa2048", "--field Name", "-2\n"},
      {"signed-field", signedOnce, "rsa2048", "--field Sig1", "-2\n"},
      {"no-acroform", fixtures() + "/no-form.pdf", "rsa2048", "--field Sig1", "-2\n"},
  };
  // A file already at OUT stays as it was; where there was none, none comes.
  const std::string before = "an older OUT\n";
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    const std::string out = scratchDir() + "/refused-" + r.name + ".pdf";
    ASSERT_TRUE(writeFile(out, before));
    std::string printed;
    EXPECT_NE(vexdoc(signArgs(r.in, out, r.identity, r.extra), &printed), 0);
    EXPECT_EQ(printed, r.code);
    EXPECT_EQ(fileText(out), before);
  }
  const std::string out = scratchDir() + "/refused-password.pdf";
  const std::string withOut = std::regex_replace(badPassword, std::regex(" OUT "), " " + shellQuote(out) + " ");
  ASSERT_TRUE(writeFile(out, before));
  std::string printed;
  EXPECT_NE(vexdoc(withOut, &printed), 0);
  EXPECT_EQ(printed, "-5\n");
  EXPECT_EQ(fileText(out), before);
  std::remove(out.c_str());
  EXPECT_NE(vexdoc(withOut, &printed), 0);
  EXPECT_EQ(runCommand("test -e " + shellQuote(out)), 1);
}

TEST_F(Signing, LaterSaveKeepsTheSignatureAndTamperingBreaksIt) {
  const std::string in = fixtures() + "/field-stream.pdf";
  const std::string signedFile = scratchDir() + "/later-signed.pdf", saved = scratchDir() + "/later-saved.pdf";
  ASSERT_EQ(vexdoc(signArgs(in, signedFile, "ecdsa", "--field Sig1")), 0);
  ASSERT_EQ(vexdoc("save " + shellQuote(signedFile) + " " + shellQuote(saved)), 0);
  EXPECT_TRUE(samePrefix(signedFile, saved));
  EXPECT_TRUE(pdfsigValid(saved));
  std::string report;
  EXPECT_EQ(vexdoc("verify " + shellQuote(saved), &report), 0) << report;
  EXPECT_NE(report.find("digest: matches the signed bytes"), std::string::npos);
  EXPECT_NE(report.find("coverage: up to the end of the revision"), std::string::npos) << report;

  std::string body = fileText(signedFile);
  const std::vector<long long> r = lastByteRange(body);
  ASSERT_EQ(r.size(), 4u);
  // One covered byte changed (in the header comment): both verifiers refuse.
  std::string tampered = body;
  tampered[10] = static_cast<char>(tampered[10] ^ 0x01);
  const std::string bad = scratchDir() + "/tampered.pdf";
  ASSERT_TRUE(writeFile(bad, tampered));
  EXPECT_FALSE(pdfsigValid(bad));
  EXPECT_EQ(vexdoc("verify " + shellQuote(bad), &report), 2);
  EXPECT_NE(report.find("does not match the signed bytes (-1000)"), std::string::npos) << report;
  // A byte of the zero tail of Contents is not covered and not signature.
  std::string tail = body;
  const size_t lastDigit = static_cast<size_t>(r[2] - 2);
  ASSERT_EQ(tail[lastDigit], '0');
  tail[lastDigit] = '1';
  const std::string tailFile = scratchDir() + "/tail.pdf";
  ASSERT_TRUE(writeFile(tailFile, tail));
  EXPECT_EQ(vexdoc("verify " + shellQuote(tailFile), &report), 0) << report;
  EXPECT_TRUE(pdfsigValid(tailFile));
}

// The API: a refusal leaves the changed-object table and the file as they
// were; a signed field's record is loaded again and verifies.
TEST_F(Signing, ApiRefusalsChangeNothing) {
  const std::string path = scratchDir() + "/api.pdf";
  ASSERT_EQ(runCommand("cp " + shellQuote(fixtures() + "/field-table.pdf") + " " + shellQuote(path)), 0);
  const std::string before = fileText(path);
  EngineContext engine;
  installEngineServices(&engine.services);
  FileStream file;
  ASSERT_EQ(file.open(path.c_str(), 3), 0);
  DocumentFile doc;
  ASSERT_EQ(doc.open(&file, nullptr, &engine), OPEN_CODE_OK);
  DocHandle* h = doc.handle;
  PdfPage* page = h->getPage(0);
  ASSERT_NE(page, nullptr);
  std::atomic<int32_t> status{0};
  ASSERT_NE(loadPageContent(h, page, &status), 0);
  PdfAnnotBase* sigWidget = nullptr;
  PdfAnnotBase* textWidget = nullptr;
  AcroForm* form = nullptr;
  {
    MutexHold hold(&h->mutex);
    form = h->getForm();
  }
  ASSERT_NE(form, nullptr);
  for (int32_t i = 0; i < page->annotCount; ++i) {
    FormField* f = page->annots[i] != nullptr ? form->findFieldByRef(page->annots[i]->annotObjNum()) : nullptr;
    if (f != nullptr && f->fieldKind() == FIELD_KIND_SIGNATURE) sigWidget = page->annots[i];
    if (f != nullptr && f->fieldKind() == FIELD_KIND_TEXT) textWidget = page->annots[i];
  }
  ASSERT_NE(sigWidget, nullptr);
  ASSERT_NE(textWidget, nullptr);
  FileStream identity, other;
  ASSERT_EQ(identity.open((fixtures() + "/rsa2048.p12").c_str(), 1), 0);
  const int32_t changed = h->core.changed.size();
  SignTexts texts;
  EXPECT_EQ(signField(h, nullptr, nullptr, &identity, "secret", texts), SIGN_MISSING_ARGUMENT);
  EXPECT_EQ(signField(h, sigWidget, nullptr, nullptr, "secret", texts), SIGN_MISSING_ARGUMENT);
  EXPECT_EQ(signField(h, sigWidget, nullptr, &identity, nullptr, texts), SIGN_MISSING_ARGUMENT);
  EXPECT_EQ(signField(h, textWidget, nullptr, &identity, "secret", texts), SIGN_NO_FIELD);
  EXPECT_EQ(signField(h, sigWidget, nullptr, &identity, "wrong", texts), SIGN_BAD_IDENTITY);
  const FixedRect rect = {fixedFromFloat(10), fixedFromFloat(10), fixedFromFloat(60), fixedFromFloat(40)};
  EXPECT_EQ(signPage(h, nullptr, nullptr, rect, &identity, "secret", texts), SIGN_MISSING_ARGUMENT);
  EXPECT_EQ(signPage(h, page, nullptr, rect, nullptr, "secret", texts), SIGN_MISSING_ARGUMENT);
  EXPECT_EQ(signPage(h, page, nullptr, rect, &identity, "wrong", texts), SIGN_BAD_IDENTITY);
  const int32_t annots = page->annotCount;
  EXPECT_EQ(h->core.changed.size(), changed);
  EXPECT_EQ(page->annotCount, annots);
  EXPECT_EQ(fileText(path), before);

  EXPECT_EQ(signField(h, sigWidget, nullptr, &identity, "secret", texts), SIGN_DONE);
  FormField* field = form->findFieldByRef(sigWidget->annotObjNum());
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->isSigned());
  EXPECT_EQ(h->verifySign(field->signature), 0);
  EXPECT_EQ(signField(h, sigWidget, nullptr, &identity, "secret", texts), SIGN_NO_FIELD);
  h->releasePage(page);
  EXPECT_TRUE(pdfsigValid(path));
}

// A file that cannot take the update (a fixed block): -4, and not a byte of
// it changed.
TEST_F(Signing, FailedSaveLeavesTheFileAsItWas) {
  std::string bytes = fileText(fixtures() + "/field-table.pdf");
  const std::string before = bytes;
  MemoryStream block(&bytes[0], static_cast<int64_t>(bytes.size()));
  EngineContext engine;
  installEngineServices(&engine.services);
  DocumentFile doc;
  ASSERT_EQ(doc.open(&block, nullptr, &engine), OPEN_CODE_OK);
  DocHandle* h = doc.handle;
  PdfPage* page = h->getPage(0);
  ASSERT_NE(page, nullptr);
  std::atomic<int32_t> status{0};
  ASSERT_NE(loadPageContent(h, page, &status), 0);
  AcroForm* form = nullptr;
  {
    MutexHold hold(&h->mutex);
    form = h->getForm();
  }
  PdfAnnotBase* sigWidget = nullptr;
  for (int32_t i = 0; i < page->annotCount && form != nullptr; ++i) {
    FormField* f = page->annots[i] != nullptr ? form->findFieldByRef(page->annots[i]->annotObjNum()) : nullptr;
    if (f != nullptr && f->kind == FIELD_KIND_SIGNATURE) sigWidget = page->annots[i];
  }
  ASSERT_NE(sigWidget, nullptr);
  FileStream identity;
  ASSERT_EQ(identity.open((fixtures() + "/ecdsa.p12").c_str(), 1), 0);
  EXPECT_EQ(signField(h, sigWidget, nullptr, &identity, "secret", SignTexts()), SIGN_SAVE_FAILED);
  EXPECT_EQ(bytes, before);
  h->releasePage(page);
}

// Signed files of the corpus: per signature, the digest verdict equals
// `openssl cms -verify -noverify` over the covered bytes with Contents as
// stored, whole-file coverage equals pdfsig's "Total document signed", and
// the XFA file's ranges leave a gap that is not its Contents string.
TEST(SigningCorpus, VerifyAgreesWithOpensslAndPdfsig) {
  if (vexdocTool().empty() || !haveTool("openssl") || !haveTool("pdfsig")) GTEST_SKIP() << "tools missing";
  const char* const kFiles[] = {"qpdf/digitally-signed.pdf", "qpdf/minimal-signed-restricted.pdf",
                                "pdfjs/bug854315.pdf",       "pdfjs/issue16553.pdf",
                                "pdfjs/issue17069.pdf",      "pdfjs/xfa_filled_imm1344e.pdf"};
  int seen = 0;
  for (const char* name : kFiles) {
    const std::string path = corpusDir() + "/" + name;
    if (runCommand("test -f " + shellQuote(path)) != 0) continue;
    ++seen;
    SCOPED_TRACE(name);
    std::string report, sig;
    vexdoc("verify " + shellQuote(path), &report);
    runCommand("pdfsig " + shellQuote(path) + " 2>&1", &sig);
    const std::string checked = oracle(path);
    static const std::regex kField(R"(ByteRange: \[([0-9 -]*)\]\n  coverage: ([^\n]*)\n  digest: ([^\n]*))");
    int fields = 0;
    for (auto it = std::sregex_iterator(report.begin(), report.end(), kField); it != std::sregex_iterator(); ++it) {
      ++fields;
      const std::string ranges = (*it)[1], coverage = (*it)[2], digest = (*it)[3];
      const bool matches = digest.rfind("matches the signed bytes", 0) == 0;
      EXPECT_NE(checked.find("[" + ranges + "] " + (matches ? "ok" : "fail")), std::string::npos)
          << ranges << " " << digest << "\n" << checked;
      EXPECT_EQ(coverage.rfind("whole file", 0) == 0, sig.find("Total document signed") != std::string::npos);
      if (std::string(name).find("xfa_filled") != std::string::npos) {
        EXPECT_EQ(coverage.rfind("a gap that is not the Contents string", 0), 0u) << coverage;
      }
    }
    EXPECT_GE(fields, 1) << report;
  }
  if (seen == 0) GTEST_SKIP() << "corpus absent";
}

}  // namespace
