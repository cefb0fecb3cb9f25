// Signature fields: the vxsigNN name of a new field, the signature
// dictionary written into a new or an existing field (reserved zero
// Contents, which count as unsigned; the local date with its zone in
// minutes; texts as PDF text strings), SigFlags set and refreshed, and an
// incremental save with a signature placeholder read back by pikepdf.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/io_stream.h"
#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/document_model.h"
#include "document/file/pdf_document.h"
#include "forms/signature_record.h"
#include "forms_test_support.h"
#include "test_support.h"
#include "writer/incremental_save.h"

using namespace vex;
using namespace vex::formtest;
using namespace vex::testsupport;

namespace {

// The map is taken by value, so the caller's copy stays as it was. Objects 1 and 3 are overwritten
// and the catalog points at 2 for its pages, so a test numbers its own objects clear of these; the
// ones here start at 20.
std::map<int, std::string> withForm(std::map<int, std::string> objects, const std::string& fields) {
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>";
  objects[3] = "<< /Fields [" + fields + "] >>";
  return objects;
}

std::string fieldName(const FormField* f) { return nameOf(f); }

// Each case builds a fresh form, adds one signature field and checks the name it got. The lowest
// free number wins, and only names of top-level fields count as taken, whatever the field type.
TEST(SignatureFields, NewFieldNames) {
  struct Case {
    std::map<int, std::string> objects;
    std::string fields;
    const char* want;
  };
  std::map<int, std::string> many;
  std::string manyRefs;
  // Objects 101 to 199 take vxsig01 to vxsig99. The padding to two digits is a minimum, so the
  // next name simply grows to three digits, vxsig100.
  for (int i = 1; i <= 99; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "vxsig%02d", i);
    many[100 + i] = std::string("<< /FT /Sig /T (") + name + ") >>";
    manyRefs += std::to_string(100 + i) + " 0 R ";
  }
  // In the first case 01, 02 and 04 are taken, so the gap at 03 is filled rather than numbering on
  // from the highest.
  const Case cases[] = {
      {{{20, "<< /FT /Sig /T (vxsig01) >>"}, {21, "<< /FT /Sig /T (vxsig02) >>"}, {22, "<< /FT /Tx /T (vxsig04) >>"}},
       "20 0 R 21 0 R 22 0 R",
       "vxsig03"},
      // A kid named vxsig01 does not block the name.
      {{{20, "<< /FT /Tx /T (p) /Kids [21 0 R] >>"}, {21, "<< /T (vxsig01) /Parent 20 0 R >>"}}, "20 0 R", "vxsig01"},
      {many, manyRefs, "vxsig100"},
  };
  for (const Case& c : cases) {
    FormDoc d(withForm(c.objects, c.fields));
    AcroForm* form = d.form();
    SignatureFieldInfo info;
    ASSERT_TRUE(form->buildSignatureField(&info, 4096, "Signer", "", "", ""));
    const FormField* added = form->topFields.back().get();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(fieldName(added), c.want);
    // The signature dictionary gets its object number first and the field the one right after it.
    EXPECT_EQ(info.signatureReference.objNum + 1, info.fieldReference.objNum);
    EXPECT_EQ(added->reference.objNum, info.fieldReference.objNum);
    // The reserved zero Contents is not a signature yet.
    ASSERT_NE(added->signature, nullptr);
    EXPECT_EQ(added->signature->contents.length, 4096);
    EXPECT_FALSE(added->isSigned());
    // The date text is handed to the caller, who has to free it.
    memFree(info.dateText);
  }
}

TEST(SignatureFields, ValueTextsDateAndFlags) {
  // Field 32 hangs below 30 and 31, and its Contents holds the nonzero bytes 30 82, which is what
  // makes it count as signed.
  FormDoc d(withForm({{20, "<< /FT /Sig /T (sig) >>"},
                      {21, "<< /FT /Tx /T (t) >>"},
                      {30, "<< /FT /Tx /T (deep) /Kids [31 0 R] >>"},
                      {31, "<< /T (k) /Parent 30 0 R /Kids [32 0 R] >>"},
                      {32, "<< /T (s) /FT /Sig /Parent 31 0 R /V << /Contents <3082> >> >>"}},
                     "20 0 R 21 0 R 30 0 R"));
  AcroForm* form = d.form();
  FormField* sig = form->topFields[0].get();
  SignatureFieldInfo info;
  EXPECT_FALSE(form->topFields[1]->buildSignatureValue(&info, 8192, "n", "r", "l", "c"));  // not a signature field
  // A zone half an hour off the hour: the date carries its minutes.
  const char* oldZone = std::getenv("TZ");
  // Copied before setenv runs, since that call may invalidate the pointer getenv returned.
  const std::string savedZone = oldZone != nullptr ? oldZone : "";
  // POSIX zone offsets count westward, so -5:30 here means east of UTC and must come out as
  // +05'30' in the date.
  setenv("TZ", "<+0530>-5:30", 1);
  tzset();
  const bool built = sig->buildSignatureValue(&info, 8192, "J\xC3\xA9r\xC3\xB4me", "why", "here", "me@x");
  // The zone is put back before any assertion, because a failing ASSERT leaves the function and
  // later tests would run in the wrong zone. A variable that was unset is unset again, not left
  // empty.
  oldZone != nullptr ? setenv("TZ", savedZone.c_str(), 1) : unsetenv("TZ");
  tzset();
  ASSERT_TRUE(built);
  ASSERT_NE(info.dateText, nullptr);
  const std::string date(info.dateText, static_cast<size_t>(info.dateLength));
  // "D:" and fourteen digits make 16 characters, and the zone +05'30' adds 7.
  ASSERT_EQ(date.size(), 23u) << date;
  EXPECT_EQ(date.substr(0, 2), "D:");
  EXPECT_EQ(date.substr(16), "+05'30'");
  PdfValue value;
  d.built.doc->getIndirectObject(value.get(), info.signatureReference.objNum, 0);
  ASSERT_EQ(value->kind, KIND_DICT);
  const PdfObject* name = dictFind(value->dict, "Name");
  ASSERT_NE(name, nullptr);
  // The name is 8 bytes of UTF-8 but 6 characters, so 2 bytes of mark and 12 of text give 14. The
  // J is the low byte of the first character, at index 3.
  ASSERT_EQ(name->length, 2 + 2 * 6);  // UTF-16BE with its mark
  EXPECT_EQ(name->bytes[0], 0xFE);
  EXPECT_EQ(name->bytes[3], 'J');
  const PdfObject* reason = dictFind(value->dict, "Reason");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reason->bytes), static_cast<size_t>(reason->length)), "why");
  EXPECT_EQ(dictFind(value->dict, "Contents")->length, 8192);
  PdfValue field;
  d.built.doc->getIndirectObject(field.get(), 20, 0);
  // V holds a reference to the new dictionary, while the field keeps its own object number 20.
  EXPECT_EQ(dictFind(field->dict, "V")->objNum, info.signatureReference.objNum);
  EXPECT_EQ(info.fieldReference.objNum, 20);
  EXPECT_EQ(sig->value.kind, KIND_DICT);
  // Reading the signature back succeeds, yet the zero Contents still leaves the field unsigned.
  EXPECT_EQ(sig->reloadSignature(), 1);
  EXPECT_FALSE(sig->isSigned());
  memFree(info.dateText);
  // A signed field three levels down keeps SigFlags; a form without one gets 0.
  const FormField* deep = form->findFieldByRef(32);
  ASSERT_NE(deep, nullptr);
  EXPECT_TRUE(deep->isSigned());
  EXPECT_TRUE(form->findFieldByRef(30)->hasSignedSignature());
  // The 3 expected below is SignaturesExist (1) plus AppendOnly (2). The refresh has to search
  // below the top-level fields to find the signed one.
  ASSERT_TRUE(form->setSigFlags(1));
  form->refreshSigFlags();
  PdfValue acro;
  d.built.doc->getIndirectObject(acro.get(), 3, 0);
  EXPECT_EQ(dictFind(acro->dict, "SigFlags")->intValue, 3);
  // This signature field has no value, so its mere presence does not keep the flags.
  FormDoc plain(withForm({{20, "<< /FT /Sig /T (sig) >>"}}, "20 0 R"));
  ASSERT_TRUE(plain.form()->setSigFlags(1));
  plain.form()->refreshSigFlags();
  plain.built.doc->getIndirectObject(acro.get(), 3, 0);
  EXPECT_EQ(dictFind(acro->dict, "SigFlags")->intValue, 0);
}

TEST(SignatureFields, SavedPlaceholderReadsBackInPikepdf) {
  if (std::system("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "pikepdf missing";
  // The built file on disk, opened for writing.
  std::map<int, std::string> objects = withForm({{20, "<< /FT /Tx /T (t) >>"}}, "20 0 R");
  navtest::addPages(&objects, 2, 10, 1);
  const std::string path = scratchDir() + "/sigfield.pdf";
  ASSERT_TRUE(writeFile(path, navtest::buildFile(objects)));
  // Declared before the model, so it is destroyed after it; the saves below write through this
  // stream.
  FileStream stream;
  ASSERT_EQ(stream.open(path.c_str(), 3), 0);
  DocumentModel model;
  ASSERT_EQ(model.openDocument(&stream, nullptr, 1), OPEN_OK);
  ASSERT_EQ(model.loadCatalog(formsEngine()), 0);
  AcroForm* form = model.getForm();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->setSigFlags(1));
  SignatureFieldInfo info;
  ASSERT_TRUE(form->buildSignatureField(&info, 12288, "Signer", "Reason", "Loc", "Contact"));
  SignaturePlaceholder placeholder;
  // Tells the save which object holds the reserved Contents, so that it can report where in the
  // file they landed.
  placeholder.objNum = info.signatureReference.objNum;
  ASSERT_EQ(saveIncremental(&model.core, nullptr, &placeholder), SAVE_DONE);
  // The script reads the file by path in another process, so buffered bytes must reach the disk
  // first.
  stream.flush();
  EXPECT_GT(placeholder.slots.contentsPos, 0);
  std::string out;
  const std::string script = std::string(VEX_SOURCE_DIR) + "/tests/forms/check_signature_field.py";
  EXPECT_EQ(runCommand("/usr/bin/python3 " + shellQuote(script) + " " + shellQuote(path) + " vxsig01 12288 3", &out),
            0)
      << out;
  // Refreshed: no field is signed, so SigFlags goes back to 0.
  form->refreshSigFlags();
  // No placeholder this time: only the changed flags matter, and the field with its 12288 reserved
  // bytes must still read back as before.
  ASSERT_EQ(saveIncremental(&model.core, nullptr, nullptr), SAVE_DONE);
  stream.flush();
  EXPECT_EQ(runCommand("/usr/bin/python3 " + shellQuote(script) + " " + shellQuote(path) + " vxsig01 12288 0", &out),
            0)
      << out;
  memFree(info.dateText);
}

}  // namespace
