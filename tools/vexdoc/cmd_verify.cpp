// vexdoc verify FILE [--password P]: for every signature field, its name,
// the signer's subject and issuer, M, ByteRange, what the ranges cover
// (whole file, up to the end of an earlier revision, or with a gap that is
// not the Contents string) and whether the signature matches the bytes it
// covers. No certificate chain is judged, and the output says so. Exit 0
// when every signed field matches, 2 when one does not or cannot be
// checked, 1 when the file cannot be read.
#include <cstdio>
#include <string>

#include "api/doc_handle.h"
#include "base/pdf_text.h"
#include "base/utf.h"
#include "command.h"
#include "doc_args.h"
#include "document/file/mutex_hold.h"
#include "document/services/signature_services.h"
#include "forms/acro_form.h"
#include "forms/signature_record.h"
#include "forms/signature_verify.h"
#include "page_engine.h"

namespace vex {

namespace {

// Three bytes of UTF-8 are allowed for each byte of the string, with a few to spare: a 10-byte
// string gets 38, of which 37 are offered to the converter. A result of zero or less gives an
// empty text.
std::string textOf(const ByteString& s) {
  std::string out(static_cast<size_t>(s.length) * 3 + 8, '\0');
  const int32_t n = pdfTextToUtf8(&s, &out[0], static_cast<int32_t>(out.size()) - 1);
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  return out;
}

std::string coverageText(const SignatureCoverage& c) {
  // Ending shared by the messages below. With coveredEnd 5000 in a file of 8000, the revision
  // message reads "up to the end of the revision at byte 5000 of 8000 bytes".
  const std::string of = " of " + std::to_string(c.fileSize) + " bytes";
  switch (c.kind) {
    case COVERAGE_WHOLE_FILE: return "whole file (" + std::to_string(c.fileSize) + " bytes)";
    case COVERAGE_REVISION:
      return "up to the end of the revision at byte " + std::to_string(c.coveredEnd) + of + " (later updates not signed)";
    case COVERAGE_PARTIAL:
      // Partial coverage has two wordings. Gaps other than the Contents string are counted and
      // named first; without any, the ranges merely leave out bytes of their revision.
      if (c.foreignGaps > 0) {
        return "a gap that is not the Contents string (" + std::to_string(c.foreignGaps) + " such gap" +
               (c.foreignGaps > 1 ? "s" : "") + "; ranges end at byte " + std::to_string(c.coveredEnd) + of + ")";
      }
      return "leaves out bytes of its revision (ranges end at byte " + std::to_string(c.coveredEnd) + of + ")";
    default: return "unusable ByteRange (negative, overlapping or outside the file)";
  }
}

// Only 0 means a match. The codes named here keep a digest that differs apart from one that could
// not be checked, and any other code is printed as a number.
std::string digestText(int32_t code) {
  switch (code) {
    case 0: return "matches the signed bytes; certificate trust not checked";
    case SIGNATURE_INVALID: return "does not match the signed bytes (-1000)";
    case SIGNATURE_UNDECODABLE: return "not checked: Contents is no PKCS#7 signature, or carries no signer certificate (-1)";
    case SIGNATURE_BAD_RANGE: return "not checked: unusable ByteRange (-3)";
    case SIGNATURE_NO_CONTENTS: return "not checked: no signature bytes (-5)";
    default: return "not checked: the file could not be read (" + std::to_string(code) + ")";
  }
}

// Totals for the whole walk. An unsigned field counts in fields only; failed counts the signed
// ones whose digest code is not 0, and it decides the exit status.
struct Report {
  int fields = 0;
  int failed = 0;
};

void reportField(const FormField* f, PdfDocument* doc, Report* r) {
  // Descends first and reports only signature fields without kids, so a field that merely groups
  // others gets no line of its own.
  for (const auto& kid : f->kids) reportField(kid.get(), doc, r);
  if (f->kind != FIELD_KIND_SIGNATURE || !f->kids.empty()) return;
  uint16_t name[4096];
  const int32_t n = f->getFullName2(name, 4096);
  // A UTF-16 unit takes at most three bytes of UTF-8, and a surrogate pair takes four for its two
  // units. A name of 5 units gets 23 bytes.
  std::string utf8(static_cast<size_t>(n) * 3 + 8, '\0');
  utf8.resize(static_cast<size_t>(utf16ToUtf8(name, &utf8[0], static_cast<int32_t>(utf8.size()) - 1)));
  // Counted before the test for a signature, so a document with nothing but unsigned fields does
  // not print "no signature fields".
  ++r->fields;
  const SignatureRecord* rec = f->signature;
  if (rec == nullptr || !rec->hasSignatureBytes()) {
    std::printf("field \"%s\": unsigned\n", utf8.c_str());
    return;
  }
  std::printf("field \"%s\"\n", utf8.c_str());
  // Used for the subject and then for the issuer, so each must be printed before the next call
  // overwrites it.
  char line[1024];
  getSignSubject(rec, line, sizeof line);
  std::printf("  subject: %s\n", line);
  getSignIssuer(rec, line, sizeof line);
  std::printf("  issuer: %s\n", line);
  std::printf("  M: %s\n", textOf(rec->date).c_str());
  // Written as start and length pairs, as in the file: ranges of 100 bytes at 0 and 50 at 200
  // print as [0 100 200 50]. The closing bracket is in the printf.
  std::string ranges = "[";
  for (int32_t i = 0; i < rec->byteRange.size(); ++i) {
    if (i > 0) ranges += " ";
    ranges += std::to_string(rec->byteRange[i].start) + " " + std::to_string(rec->byteRange[i].length);
  }
  std::printf("  ByteRange: %s]\n", ranges.c_str());
  // Coverage is only reported. The digest code below is what counts a field as failed, so a
  // signature that leaves out later updates can still end in exit status 0.
  std::printf("  coverage: %s\n", coverageText(checkSignatureCoverage(rec, doc)).c_str());
  const int32_t code = verifySignatureDigest(rec, doc);
  std::printf("  digest: %s\n", digestText(code).c_str());
  if (code != 0) ++r->failed;
}

int runVerify(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  if (args.size() != 1) return commandError("usage: verify FILE [--password P]");
  EngineContext engine;
  setupPageEngine(&engine, false);
  if (d.open(args[0], true, &engine) != OPEN_CODE_OK) return 1;
  DocHandle* h = d.file.handle;
  // Held while the form is fetched and walked, since the fields and their records belong to the
  // document. Being declared after d, it lets go of the mutex before d is destroyed.
  MutexHold hold(&h->mutex);
  AcroForm* form = h->getForm();
  Report r;
  if (form != nullptr) {
    // Only the top of the field tree is listed here; reportField reaches the rest through the
    // kids.
    for (const auto& f : form->topFields) {
      if (f != nullptr) reportField(f.get(), &h->core, &r);
    }
  }
  if (r.fields == 0) std::printf("no signature fields\n");
  // A document without a form, or with unsigned fields only, ends with 0. Status 1 is kept for the
  // returns above, where nothing was checked.
  return r.failed > 0 ? 2 : 0;
}

CommandRegistration reg({"verify", "FILE [--password P]",
                         "check each signature against the bytes it covers (certificate trust is not judged)",
                         runVerify});

}  // namespace

}  // namespace vex
