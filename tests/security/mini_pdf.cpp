/*
 * Writes objects 1 to 6 straight to the file, remembering where each began, then a cross-reference
 * table and trailer built from those offsets. One PdfObject is refilled for each object and
 * written before the next refill, so each step must finish before the following one starts. With
 * an encryptor, its dictionary follows as object 7 and the trailer points to it. A failed write
 * clears a shared flag without stopping the run, and that flag is the result.
 */
#include "mini_pdf.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/io_stream.h"
#include "base/object_writer.h"
#include "base/pdf_object.h"
#include "security/encryptor.h"

namespace vex {

const char* const kMiniPdfText = "Hello encrypted world";

namespace {

bool put(IoStream* out, const std::string& s) { return out->write(s.data(), int64_t(s.size())) == int64_t(s.size()); }

}  // namespace

bool writeMiniPdf(const std::string& path, EncryptorBase* encryptor, const std::string& id16) {
  FileStream out(path.c_str(), 4);
  if (!out.file) return false;
  bool ok = put(&out, "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  std::vector<int64_t> offsets;
  // Calls must come in number order from 1 without gaps: the table below lists the offsets in call
  // order right after the free entry 0, and num is not used to sort them.
  auto object = [&](int32_t num, PdfObject* value, bool encrypted) {
    offsets.push_back(out.tell());
    WriteContext ctx = {num, 0, 1, encrypted ? encryptor : nullptr};
    ok = writeObject(value, &out, &ctx) && ok;
  };

  PdfObject v;
  PdfDict* d = setDictValue(&v);
  dictSetName(d, "Type", "Catalog");
  dictSetRef(d, "Pages", 2, 0);
  object(1, &v, true);

  d = setDictValue(&v);
  dictSetName(d, "Type", "Pages");
  PdfArray kids;
  arrayAppendRef(&kids, 3, 0);
  dictSetArray(d, "Kids", &kids);
  clearArray(&kids);
  dictSetInt(d, "Count", 1);
  object(2, &v, true);

  d = setDictValue(&v);
  dictSetName(d, "Type", "Page");
  dictSetRef(d, "Parent", 2, 0);
  PdfArray box;
  for (int n : {0, 0, 400, 100}) arrayAppendInt(&box, n);
  dictSetArray(d, "MediaBox", &box);
  clearArray(&box);
  dictSetRef(d, "Contents", 4, 0);
  PdfDict fonts, resources;
  dictSetRef(&fonts, "F1", 5, 0);
  dictSetDict(&resources, "Font", &fonts);
  dictSetDict(d, "Resources", &resources);
  clearDict(&fonts);
  clearDict(&resources);
  object(3, &v, true);

  std::string content = std::string("BT /F1 24 Tf 20 40 Td (") + kMiniPdfText + ") Tj ET\n";
  // The stream object only points at data, which reads from content, so both must stay alive and
  // unchanged until object 4 is written.
  MemoryStream data(&content[0], int64_t(content.size()));
  clearValue(&v);
  v.kind = KIND_STREAM;
  v.stream = new PdfStream();
  dictSetInt(&v.stream->dict, "Length", int32_t(content.size()));
  v.stream->dataLength = int64_t(content.size());
  v.stream->source = &data;
  object(4, &v, true);
  clearValue(&v);

  d = setDictValue(&v);
  dictSetName(d, "Type", "Font");
  dictSetName(d, "Subtype", "Type1");
  dictSetName(d, "BaseFont", "Helvetica");
  object(5, &v, true);

  d = setDictValue(&v);
  dictSetString(d, "Title", "Encryptor fixture", 17);
  object(6, &v, true);

  // Size counts the free entry 0 too: six objects give 7, and the Encrypt dictionary makes it 8.
  int32_t count = 7;
  if (encryptor) {
    d = setDictValue(&v);
    copyDict(d, &encryptor->encryptDict);
    object(7, &v, false);  // the Encrypt dictionary's strings stay plain
    count = 8;
  }
  clearValue(&v);

  const int64_t xref = out.tell();
  ok = put(&out, "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n") && ok;
  for (int64_t offset : offsets) {
    // A table entry must be exactly 20 bytes: 10 digits, a space, 5 digits, a space, n, a space
    // and the newline.
    char row[32];
    std::snprintf(row, sizeof row, "%010lld 00000 n \n", static_cast<long long>(offset));
    ok = put(&out, row) && ok;
  }
  std::string idHex;
  // The unsigned type matters: a negative char would be widened and print as ffffffe2 instead of
  // e2.
  for (unsigned char c : id16) {
    char h[3];
    std::snprintf(h, sizeof h, "%02x", c);
    idHex += h;
  }
  std::string trailer = "trailer\n<< /Size " + std::to_string(count) + " /Root 1 0 R /Info 6 0 R";
  if (encryptor) trailer += " /Encrypt 7 0 R";
  trailer += " /ID [<" + idHex + "> <" + idHex + ">] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  ok = put(&out, trailer) && ok;
  out.close();
  return ok;
}

}  // namespace vex
