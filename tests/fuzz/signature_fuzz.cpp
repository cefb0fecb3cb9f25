// Fuzz target over signature fields through the verification path. Byte 0
// picks the input's meaning:
//   even: the rest is a PDF file, whose signature fields (every field of the
//         form, and every widget of the first pages) are read and verified;
//   odd:  the rest is the Contents of one signature (the PKCS#7 bytes),
//         placed in a small signed file whose ByteRange covers everything
//         but the Contents string; bits 1-2 of byte 0 pick the SubFilter and
//         bit 3 a ByteRange that leaves the last byte out.
// Each signature record is judged the way `vexdoc verify` and the Java Sign
// class judge it: ByteRange coverage, the digest check, the signer's names
// and version, the texts of the dictionary.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "api/page_fields_api.h"
#include "base/pdf_text.h"
#include "document/file/mutex_hold.h"
#include "forms/acro_form.h"
#include "forms/form_field.h"
#include "forms/signature_record.h"
#include "forms/signature_verify.h"

#include "api_fuzz.h"

using namespace vex;

namespace {

void readText(const ByteString& s) {
  char out[3 * 64 + 8];
  (void)pdfTextToUtf8(&s, out, static_cast<int32_t>(sizeof out) - 1);
}

void judge(DocHandle* h, SignatureRecord* rec) {
  if (rec == nullptr) return;
  (void)rec->hasSignatureBytes();
  {
    MutexHold hold(&h->mutex);
    (void)checkSignatureCoverage(rec, &h->core);
  }
  (void)h->verifySign(rec);
  char line[1024];
  (void)getSignSubject(rec, line, sizeof line);
  (void)getSignIssuer(rec, line, sizeof line);
  (void)getSignVersion(rec);
  readText(rec->name);
  readText(rec->location);
  readText(rec->reason);
  readText(rec->contactInfo);
  readText(rec->date);
}

void judgeField(DocHandle* h, FormField* f, int32_t depth) {
  if (f == nullptr || depth > 32) return;
  if (f->kind == FIELD_KIND_SIGNATURE) judge(h, f->signature);
  for (auto& kid : f->kids) judgeField(h, kid.get(), depth + 1);
}

// A signed one-page file around the Contents bytes.
std::string signedFile(uint8_t mode, const uint8_t* contents, size_t size) {
  static const char* const kSubFilters[] = {"adbe.pkcs7.detached", "adbe.pkcs7.sha1", "ETSI.CAdES.detached",
                                            "adbe.x509.rsa_sha1"};
  std::string hex;
  static const char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < size; ++i) {
    hex += kDigits[contents[i] >> 4];
    hex += kDigits[contents[i] & 15];
  }
  std::string out = "%PDF-1.7\n";
  std::string offsets;
  auto object = [&](int n, const std::string& body) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", out.size());
    offsets += line;
    out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  };
  object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> >>");
  object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>");
  object(4, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /Rect [0 0 0 0] /F 132 /P 3 0 R /V 5 0 R >>");
  const std::string rangeSlot = "[0 0000000000 0000000000 0000000000]";
  std::string sig = std::string("<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /") + kSubFilters[(mode >> 1) & 3] +
                    " /ByteRange " + rangeSlot + " /M (D:20240102030405Z) /Name (Fuzz) /Reason (r) /Contents <";
  const size_t sigStart = out.size() + std::string("5 0 obj\n").size();
  const size_t rangeAt = sigStart + sig.find(rangeSlot);
  const size_t contentsAt = sigStart + sig.size() - 1;  // the '<'
  sig += hex + "> >>";
  object(5, sig);
  const size_t contentsEnd = contentsAt + hex.size() + 2;
  const size_t xref = out.size();
  out += "xref\n0 6\n0000000000 65535 f \n" + offsets + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  const size_t tail = out.size() - contentsEnd - ((mode & 8) != 0 ? 1 : 0);
  char range[64];
  std::snprintf(range, sizeof range, "[0 %010zu %010zu %010zu]", contentsAt, contentsEnd, tail);
  out.replace(rangeAt, rangeSlot.size(), range);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  fuzz::FuzzDoc doc;
  if ((mode & 1) != 0) {
    const std::string file = signedFile(mode, data + 1, size - 1);
    if (!doc.open(reinterpret_cast<const uint8_t*>(file.data()), file.size())) return 0;
  } else if (!doc.open(data + 1, size - 1)) {
    return 0;
  }
  DocHandle* h = doc.handle;
  (void)h->getPermission();
  AcroForm* form = nullptr;
  {
    MutexHold hold(&h->mutex);
    form = h->getForm();
  }
  if (form != nullptr) {
    for (int32_t i = 0; i < form->topFields.size() && i < 64; ++i) judgeField(h, form->topFields[i].get(), 0);
  }
  fuzz::forEachPage(h, [&](PdfPage* page, int32_t) {
    for (int32_t i = 0; i < page->annotCount && i < fuzz::kMaxAnnots; ++i) {
      PdfAnnotBase* a = page->annots[i];
      if (a == nullptr || apiGetAnnotSignStatus(h, a) < 0) continue;
      judge(h, apiGetAnnotSign(h, a));
    }
  });
  return 0;
}
