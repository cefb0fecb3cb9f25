// The save entries: Save (the document prepared - header version for
// cross-reference streams, pending sections, fonts, ModDate, ID, PDF/A
// intent - and written by the incremental writer that fits it), and Save As
// and Encrypt As through the full rewrite.
#include "api/doc_save.h"

#include <cstring>
#include <memory>
#include <new>

#include "api/doc_handle.h"
#include "base/io_stream.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "writer/doc_updates.h"
#include "writer/full_save.h"
#include "writer/incremental_save.h"

namespace vex {

bool prepareIncrementalSave(DocHandle* handle) {
  PdfDocument& core = handle->core;
  const bool streamsOnly = (core.flags & DOC_FLAG_FIRST_MASK) == DOC_FLAG_FIRST_STREAM &&
                           (core.flags & DOC_FLAG_LAST_MASK) == DOC_FLAG_LAST_STREAM;
  // Fonts made for new text are finished before anything of the file
  // changes: one that cannot be written fails the save instead of leaving
  // its text without a font program.
  core.loadAllPending();
  if (!isOk(core.flushFonts())) return false;
  // The header lies inside every signature's byte range: a signed file keeps
  // its header, whose version readers of xref streams do not insist on.
  if (streamsOnly && std::memcmp(core.version, "1.5", 3) < 0 && core.reader != nullptr && !hasSignatures(&core)) {
    // Cross-reference streams need version 1.5: the header says so from now.
    if (core.reader->seek(SEEK_FROM_START, 0) && core.reader->write("%PDF-1.5", 8) == 8) {
      handle->version[2] = '5';
      core.version[2] = '5';
    }
  }
  setModDateNow(&core);
  updateDocumentId(&core);
  if ((core.flags & DOC_FLAG_PDFA_INTENT) != 0) addPdfAOutputIntent(&core);
  if (core.root.kind != KIND_NULL) {
    clearValue(&handle->catalog);
    resolveInto(&core, &handle->catalog, &core.root);
  }
  return true;
}

int writeIncrementalUpdate(DocHandle* handle, EncryptorBase* encryptor, SignaturePlaceholder* placeholder) {
  if (prefersClassicXref(&handle->core)) return saveIncremental(&handle->core, encryptor, placeholder);
  return saveIncrementalXrefStream(&handle->core, encryptor, placeholder);
}

int32_t DocHandle::saveDocument(EncryptorBase* encryptor) {
  MutexHold hold(&mutex);
  if (!prepareIncrementalSave(this)) return SAVE_FAILED;
  return writeIncrementalUpdate(this, encryptor, nullptr);
}

namespace {

int rewriteUnderLock(DocHandle* handle, IoStream* output, EncryptorBase* encryptor, const uint8_t* newId) {
  if (handle == nullptr || output == nullptr) return SAVE_FAILED;
  PdfDocument* doc = &handle->core;
  MutexHold hold(&handle->mutex);
  const uint32_t pdfa = doc->flags & DOC_FLAG_PDFA_INTENT;
  doc->flags &= ~static_cast<uint32_t>(DOC_FLAG_PDFA_INTENT);
  doc->loadAllPending();
  if (!isOk(doc->flushFonts())) {
    doc->flags |= pdfa;
    return SAVE_FAILED;
  }
  setModDateNow(doc);
  if (newId == nullptr) updateDocumentId(doc);
  doc->flags |= pdfa;

  std::unique_ptr<PdfDocument> out(new (std::nothrow) PdfDocument());
  int result = SAVE_FAILED;
  if (out != nullptr) {
    out->reader = output;
    out->fileLength = output->getSize();
    out->flags = pdfa;
    memcpy(out->version, "1.7", 4);
    if (newId != nullptr) {
      PdfArray* ids = setArrayValue(&out->id);
      if (ids == nullptr || !arrayAppendString(ids, newId, 16) || !arrayAppendString(ids, newId + 16, 16)) {
        clearValue(&out->id);
      }
    } else if (encryptor != nullptr) {
      // The copy is encrypted with the document's key, which came from the
      // first ID string: the copy carries that ID, direct (an ID object of
      // the source is not copied).
      resolveInto(doc, &out->id, &doc->id);
    }
    if (doc->root.kind != KIND_NULL) {
      clearValue(&handle->catalog);
      resolveInto(doc, &handle->catalog, &doc->root);
    }
    if (newId == nullptr || out->id.kind != KIND_NULL) result = saveFull(doc, out.get(), encryptor);
    out->reader = nullptr;
  }
  return result;
}

}  // namespace

int saveDocumentTo(DocHandle* handle, IoStream* output, EncryptorBase* encryptor) {
  return rewriteUnderLock(handle, output, encryptor, nullptr);
}

int encryptDocumentTo(DocHandle* handle, IoStream* output, EncryptorBase* encryptor, const uint8_t id[32]) {
  if (id == nullptr) return SAVE_FAILED;
  return rewriteUnderLock(handle, output, encryptor, id);
}

}  // namespace vex
