// Fuzz target over saving opened documents: byte 0 chooses the save (an
// incremental update appended to the file, a full rewrite, or a rewrite
// encrypted with AES-128: revision 6's deliberately slow password hash would
// take most of each run, and doc_crypt covers it), the rest is the file. The Info dictionary gets a
// new title first so that every save has a change to write; the result is
// opened again (with the password for the encrypted one) and its objects
// loaded.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/byte_string.h"
#include "base/io_stream.h"
#include "api/document_file.h"
#include "security/doc_encryptor.h"
#include "security/security_handler.h"
#include "security/standard_security_handler.h"
#include "api/doc_save.h"
#include "writer/full_save.h"
#include "writer/incremental_save.h"

using namespace vex;

namespace {

void reopen(const uint8_t* bytes, int64_t size, SecurityHandler* handler) {
  MemoryStream stream(const_cast<uint8_t*>(bytes), size);
  DocumentFile again;
  if (again.open(&stream, handler) != OPEN_CODE_OK) return;
  int32_t loaded = 0;
  forEachListedObject(again.doc(), [&](int32_t n) {
    if (++loaded > 2048) return;
    PdfObject v;
    again.doc()->getIndirectObject(&v, n, 0);
    clearValue(&v);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int mode = data[0] % 3;
  GrowableMemoryStream file;
  if (file.write(data + 1, static_cast<int64_t>(size - 1)) != static_cast<int64_t>(size - 1)) return 0;
  file.seek(SEEK_FROM_START, 0);
  DocumentFile doc;
  if (doc.open(&file) != OPEN_CODE_OK) return 0;
  DocHandle* h = doc.handle;
  static const uint16_t kTitle[] = {'f', 'u', 'z', 'z', 0};
  h->setMeta("Title", kTitle);
  std::unique_ptr<EncryptorBase> own;
  if (doc.doc()->securityFilter[0] && doc.doc()->security) own.reset(doc.doc()->security->createEncryptor());

  GrowableMemoryStream out;
  if (mode == 0) {
    if (h->saveDocument(own.get()) == SAVE_DONE) reopen(file.data, file.end, nullptr);
  } else if (mode == 1) {
    if (saveDocumentTo(h, &out, own.get()) == SAVE_DONE) reopen(out.data, out.end, nullptr);
  } else {
    uint8_t id[32];
    for (int i = 0; i < 32; ++i) id[i] = static_cast<uint8_t>(i * 7 + 1);
    ByteString user, owner, first;
    setByteString(&user, "user", 4);
    setByteString(&owner, "owner", 5);
    setByteString(&first, id, 16);
    DocEncryptor enc(user, owner, 2, -4, first, -1);
    clearByteString(&user);
    clearByteString(&owner);
    clearByteString(&first);
    if (enc.ready() && encryptDocumentTo(h, &out, &enc, id) == SAVE_DONE) {
      StandardSecurityHandler handler(reinterpret_cast<const uint8_t*>("user"), 4);
      reopen(out.data, out.end, &handler);
    }
  }
  return 0;
}
