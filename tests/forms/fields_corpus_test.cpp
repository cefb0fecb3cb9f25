// The corpus's forms: every file with an AcroForm opens with the form
// classes installed and leaves no changed object, its XML and submit text
// are made under the sanitizers, its signed fields agree with pdfsig, and
// `vexdoc fields` agrees with qpdf (one file in three unless
// VEX_FULL_CORPUS=1) (tests/forms/check_fields.py: names,
// types, flags, values, defaults, options; the XML well-formed for xmllint
// and holding qpdf's text values; the submit text giving them back through
// parse_qsl). Skipped where the corpus or a tool is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "base/mem.h"
#include "document/document_model.h"
#include "forms_test_support.h"
#include "test_support.h"

using namespace vex;
using namespace vex::testsupport;

namespace {

bool contains(const std::string& path, const std::string& key) {
  std::vector<uint8_t> bytes;
  if (!readFile(path, bytes)) return false;
  return std::search(bytes.begin(), bytes.end(), key.begin(), key.end()) != bytes.end();
}

std::vector<std::string> corpusForms() {
  std::vector<std::string> out;
  for (const char* sub : {"pdfjs", "qpdf"}) {
    for (const std::string& f : corpusFiles(sub, ".pdf")) {
      if (contains(f, "/AcroForm")) out.push_back(f);
    }
  }
  return out;
}

int countSigned(const FormField* f, int depth = 0) {
  int n = f->isSigned() ? 1 : 0;
  if (depth < kMaxFieldDepth) {
    for (const auto& kid : f->kids) n += countSigned(kid.get(), depth + 1);
  }
  return n;
}

struct Opened {
  FileStream stream;
  DocumentModel model;
  bool open(const std::string& path) {
    return stream.open(path.c_str(), 1) == 0 && model.openDocument(&stream, nullptr, 1) == OPEN_OK &&
           model.loadCatalog(formtest::formsEngine()) == 0;
  }
};

TEST(FieldsCorpus, OpeningChangesNothingAndSignedFieldsAgreeWithPdfsig) {
  std::vector<std::string> files = corpusForms();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  files.push_back(fixturePath("forms/kids-cycle.pdf"));
  const bool pdfsig = haveTool("pdfsig");
  int opened = 0, withForm = 0, signedFiles = 0;
  for (const std::string& path : files) {
    Opened d;
    if (!d.open(path)) continue;
    ++opened;
    AcroForm* form = d.model.getForm();
    EXPECT_EQ(d.model.core.changed.size(), 0) << path;
    if (form == nullptr) continue;
    if (!form->topFields.empty()) ++withForm;
    memFree(form->exportFormXml(nullptr, 0));
    memFree(form->submitText(nullptr, 0));
    EXPECT_EQ(d.model.core.changed.size(), 0) << path;
    int ours = 0;
    for (const auto& f : form->topFields) {
      if (f != nullptr) ours += countSigned(f.get());
    }
    if (path.find("xfa_filled_imm1344e.pdf") != std::string::npos) {
      EXPECT_EQ(form->hasXfa, 1);
    }
    if (!pdfsig || !contains(path, "/Sig")) continue;
    std::string out;
    runCommand("pdfsig " + shellQuote(path) + " 2>/dev/null | grep -c '^Signature #'", &out);
    const int theirs = std::atoi(out.c_str());
    EXPECT_EQ(ours, theirs) << path;
    if (theirs > 0) ++signedFiles;
  }
  EXPECT_GT(opened, 100);
  EXPECT_GT(withForm, 50);
  if (pdfsig) {
    EXPECT_GE(signedFiles, 4);
  }
}

TEST(FieldsCorpus, VexdocFieldsAgreeWithQpdf) {
  // One file in three (every file with VEX_FULL_CORPUS=1): the sanitized
  // tool runs twice a file.
  const char* full = std::getenv("VEX_FULL_CORPUS");
  const bool all = full != nullptr && std::string(full) == "1";
  std::vector<std::string> files;
  const std::vector<std::string> forms = corpusForms();
  for (size_t i = 0; i < forms.size(); ++i) {
    if (all || i % 3 == 0) files.push_back(forms[i]);
  }
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (vexdocTool().empty() || !haveTool("qpdf") || !haveTool("xmllint")) GTEST_SKIP() << "vexdoc, qpdf or xmllint missing";
  std::string args;
  for (const std::string& f : files) args += " " + shellQuote(f);
  std::string out;
  const int rc = runCommand("/usr/bin/python3 " + shellQuote(std::string(VEX_SOURCE_DIR) + "/tests/forms/check_fields.py") +
                                " " + shellQuote(vexdocTool()) + " --xml --submit" + args,
                            &out);
  if (rc == 77) GTEST_SKIP() << "checker tools missing";
  EXPECT_EQ(rc, 0) << out;
}

}  // namespace
