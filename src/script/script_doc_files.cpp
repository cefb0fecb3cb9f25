// The Doc members that write files or end a document: saveAs, extractPages
// and closeDoc, and the finalizer of Doc objects that own their document.
// A path the script chose is written only after the host allowed it
// (NotAllowedError otherwise), and always through the safe writer: the
// target is replaced whole or not at all, never the document's own file (a
// saveAs or an extractPages into a file that wrote nothing raises
// GeneralError).
#include <cstring>
#include <memory>
#include <new>

#include "api/doc_handle.h"
#include "api/doc_save.h"
#include "api/safe_file_writer.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "script/script_doc.h"
#include "script/script_doc_parts.h"
#include "script/script_doc_ref.h"
#include "script/script_host.h"
#include "script/script_run_state.h"
#include "security/doc_encryptor.h"
#include "security/security_handler.h"
#include "writer/incremental_save.h"

namespace vex {

namespace {

bool encrypted(const DocHandle* d) { return d->core.securityFilter[0] != 0 && d->core.security != nullptr; }

// A full copy of doc written to path through the safe writer. An encrypted
// document keeps its encryption: without its encryptor nothing is written.
bool writeCopy(DocHandle* doc, const char* path) {
  std::unique_ptr<EncryptorBase> enc(encrypted(doc) ? doc->newEncryptor() : nullptr);
  if (encrypted(doc) && enc == nullptr) return false;
  SafeFileWriter out;
  if (!out.begin(path)) return false;
  if (saveDocumentTo(doc, &out, enc.get()) != SAVE_DONE) return false;
  return out.commit();
}

// A new empty writable document on a memory stream holding pages first to
// last of source (in order); null when any step failed.
DocHandle* extractedDocument(DocHandle* source, int32_t first, int32_t last, const EngineContext* engine,
                             IoStream** streamOut) {
  auto* stream = new (std::nothrow) GrowableMemoryStream;
  auto* doc = new (std::nothrow) DocHandle;
  bool ok = stream != nullptr && doc != nullptr && doc->create(stream) == 0 && doc->loadCatalog(engine) == 0;
  if (ok) {
    ImportContext* import = doc->importStart(source);
    ok = import != nullptr;
    for (int32_t i = first; ok && i <= last; i++) ok = doc->importPage(import, i, i - first) != 0;
    doc->importEnd(import);
  }
  if (!ok) {
    destroyScriptDocument(doc, stream);
    return nullptr;
  }
  doc->writable = 1;
  *streamOut = stream;
  return doc;
}

}  // namespace

duk_ret_t docSaveAs(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  const duk_idx_t arguments = duk_get_top(ctx);
  size_t length = 0;
  const char* path = nullptr;
  if (objectForm(ctx)) {
    duk_get_prop_string(ctx, 0, "cPath");
    path = pushPathOf(ctx, -1, &length);
  } else if (duk_get_top(ctx) > 0) {
    path = pushPathOf(ctx, 0, &length);
  }
  if (path != nullptr) {
    if (!hostConsents(runStateOf(ctx), "write", path, length)) raiseScriptError(ctx, kNotAllowedError);
    // A save that could not be made (a folder, a missing folder, a file that
    // cannot be replaced, the document's own file) changed nothing: the
    // script learns it as a GeneralError it can catch.
    if (!writeCopy(doc, path)) raiseScriptError(ctx, kGeneralError);
  }
  duk_set_top(ctx, arguments);
  return pushNoOwnResult(ctx);
}

duk_ret_t docExtractPages(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  ScriptRunState* run = runStateOf(ctx);
  int32_t start = -1, end = -1;
  bool hasStart = false, hasEnd = false;
  const char* path = nullptr;
  size_t length = 0;
  if (duk_get_top(ctx) > 0 && duk_is_object(ctx, 0)) {
    duk_set_top(ctx, 1);
    start = intProperty(ctx, "nStart", -1, &hasStart);
    end = intProperty(ctx, "nEnd", -1, &hasEnd);
    duk_get_prop_string(ctx, 0, "cPath");
    path = pushPathOf(ctx, -1, &length);
  }
  const int32_t count = doc->getPageCount();
  int64_t first = 0, last = static_cast<int64_t>(count) - 1;
  if (hasStart || hasEnd) {
    first = hasStart ? start : 0;
    last = hasEnd ? end : first;
    if (last > count - 1) last = count - 1;
  }
  if (first < 0 || first > last) {
    duk_push_null(ctx);  // no page in the range
    return 1;
  }
  if (path != nullptr) {
    // Into the file the script named: a full save of the extracted pages.
    if (!hostConsents(run, "write", path, length)) raiseScriptError(ctx, kNotAllowedError);
    IoStream* stream = nullptr;
    DocHandle* part = extractedDocument(doc, static_cast<int32_t>(first), static_cast<int32_t>(last), run->engine,
                                        &stream);
    const bool written = part != nullptr && writeCopy(part, path);
    if (part != nullptr) destroyScriptDocument(part, stream);
    // As for saveAs: a file that could not be written (nothing at the path
    // changed) is a GeneralError the script can catch, raised once the
    // extracted pages are freed.
    if (!written) raiseScriptError(ctx, kGeneralError);
    duk_push_null(ctx);
    return 1;
  }
  if (run->host == nullptr) {
    duk_push_null(ctx);
    return 1;
  }
  IoStream* stream = nullptr;
  DocHandle* part = nullptr;
  {
    char* tmp = run->host->OnTmpFile();
    if (tmp != nullptr) {
      part = extractedDocument(doc, static_cast<int32_t>(first), static_cast<int32_t>(last), run->engine, &stream);
      // New stream data of the document goes to the host's temporary file.
      if (part != nullptr && !part->core.openCacheFile(tmp)) {
        destroyScriptDocument(part, stream);
        part = nullptr;
      }
      memFree(tmp);
    }
  }
  if (part == nullptr || !pushOwnedDocObject(ctx, part, stream)) {
    duk_push_null(ctx);
  }
  return 1;
}

duk_ret_t docCloseDoc(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  ScriptRunState* run = runStateOf(ctx);
  duk_push_this(ctx);
  if (duk_is_undefined(ctx, -1)) {
    duk_pop(ctx);
    duk_push_global_object(ctx);
  }
  const bool owned = objectSlot(ctx, -1, ScriptKind::doc, 1) != nullptr;
  duk_pop(ctx);
  if (run->host != nullptr && run->host->OnDocClose()) {
    std::unique_ptr<EncryptorBase> enc(doc->newEncryptor());
    doc->saveDocument(enc.get());
  }
  // The registry frees it (at once, or with the last page its objects hold);
  // every object that kept it is dead from here.
  if (owned) run->registry.releaseDocument(doc);
  return pushNoOwnResult(ctx);
}

duk_ret_t docFinalize(duk_context* ctx) {
  if (!isObjectOfKind(ctx, 0, ScriptKind::doc)) return 0;
  auto* doc = static_cast<DocHandle*>(objectSlot(ctx, 0, ScriptKind::doc, 0));
  const bool owned = objectSlot(ctx, 0, ScriptKind::doc, 1) != nullptr;
  duk_get_prop_string(ctx, 0, kDocSerialKey);
  const double serial = duk_get_number_default(ctx, -1, 0);
  duk_pop(ctx);
  ScriptRunState* run = runStateOf(ctx);
  // Only what is still its own: a document closeDoc gave back is not given twice.
  if (owned && doc != nullptr && serial > 0 &&
      static_cast<double>(run->registry.documentSerial(doc)) == serial) {
    run->registry.releaseDocument(doc);
  }
  clearObjectKind(ctx, 0);
  return 0;
}

}  // namespace vex
