// Document-level entries: Info entries, a new document, the DocMDP
// permission level, reload, signature verification, form export and reset,
// and the save entry that prepares the document and picks the writer.
#include <cstring>

#include "base/io_stream.h"
#include "base/utf.h"
#include "document/create/new_objects.h"
#include "document/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/file/xref_repair.h"
#include "document/navigation/outline.h"
#include "document/pages/page_tree.h"
#include "document/pages/pdf_page.h"
#include "document/services/form_services.h"
#include "document/services/signature_services.h"
#include "writer/doc_updates.h"
#include "writer/incremental_save.h"

namespace vex {

namespace {

constexpr int32_t kDateBytes = 63;

// A new empty Info dictionary object, referred to by the trailer.
bool createInfo(PdfDocument* doc) {
  const int32_t n = doc->takeNewObjectNumber();
  if (n <= 0) return false;
  PdfObject dict;
  if (setDictValue(&dict) == nullptr || !storeObjectMove(doc, n, 0, &dict)) return false;
  setRefValue(&doc->info, n, 0);
  return true;
}

// The handle's Info copy, resolved from the trailer on first use; the caller
// holds the mutex.
bool infoReady(DocHandle* h) {
  if (h->info.kind == KIND_NULL && h->core.info.kind != KIND_NULL) resolveInto(&h->core, &h->info, &h->core.info);
  return h->info.kind == KIND_DICT;
}

}  // namespace

int32_t DocHandle::setMeta(const char* key, const uint16_t* value) {
  if (key == nullptr) return 0;
  {
    MutexHold hold(&mutex);
    if (core.info.kind == KIND_NULL) createInfo(&core);
    if (!infoReady(this)) return 0;
  }
  ByteString text;
  if (!std::strcmp(key, "CreationDate") || !std::strcmp(key, "ModDate")) {
    char bytes[kDateBytes + 1];
    const int32_t n = value != nullptr ? utf16ToUtf8(value, bytes, kDateBytes) : 0;
    setByteString(&text, bytes, n);
  } else {
    const uint16_t empty = 0;
    utf16ToPdfString(&text, value != nullptr ? value : &empty, true);
  }
  MutexHold hold(&mutex);
  dictSetString(info.dict, key, text.bytes, text.length);
  clearByteString(&text);
  if (core.info.kind != KIND_REF) {
    // A direct Info dictionary has no object to be stored under: it moves
    // into an object of its own, which the trailer then refers to.
    const int32_t n = core.takeNewObjectNumber();
    if (n <= 0) return 1;
    setRefValue(&core.info, n, 0);
  }
  storeDictCopy(&core, core.info.objNum, core.info.gen, info.dict);
  return 1;
}

void DocHandle::getMeta(const char* key, ByteString* out) {
  if (key == nullptr || out == nullptr) return;
  MutexHold hold(&mutex);
  if (!infoReady(this)) return;
  const PdfObject* v = dictFind(info.dict, key);
  if (v == nullptr) return;
  PdfObject r;
  resolveInto(&core, &r, v);
  if (r.kind == KIND_STRING) setByteString(out, r.bytes, r.length);
  clearValue(&r);
}

int32_t DocHandle::create(IoStream* stream) {
  if (stream == nullptr) return 4;
  MutexHold hold(&mutex);
  core.reader = stream;
  core.fileLength = stream->getSize();
  if (!initNewDocument(&core)) return 4;
  std::memcpy(version, "1.7", 4);
  std::memcpy(core.version, "1.7", 4);
  return 0;
}

int32_t DocHandle::getPermission() {
  if (core.root.kind == KIND_NULL) return 0;
  MutexHold hold(&mutex);
  clearValue(&catalog);
  resolveInto(&core, &catalog, &core.root);
  if (catalog.kind != KIND_DICT) return 0;
  const PdfObject* permsEntry = dictFind(catalog.dict, "Perms");
  if (permsEntry == nullptr) return 0;
  PdfObject perms, mdp, reference;
  resolveInto(&core, &perms, permsEntry);
  // A Perms entry that is no dictionary counts as no Perms.
  if (perms.kind != KIND_DICT) {
    clearValue(&perms);
    return 0;
  }
  int32_t result = 2;
  if (const PdfObject* m = dictFind(perms.dict, "DocMDP")) resolveInto(&core, &mdp, m);
  if (mdp.kind == KIND_DICT) {
    if (const PdfObject* r = dictFind(mdp.dict, "Reference")) resolveInto(&core, &reference, r);
  }
  if (reference.kind == KIND_ARRAY && reference.array != nullptr) {
    for (int32_t i = 0; i < reference.array->count; ++i) {
      PdfObject item, method, params, p;
      resolveInto(&core, &item, &reference.array->items[i]);
      if (item.kind == KIND_DICT) {
        if (const PdfObject* tm = dictFind(item.dict, "TransformMethod")) resolveInto(&core, &method, tm);
        if (const PdfObject* tp = dictFind(item.dict, "TransformParams")) resolveInto(&core, &params, tp);
        if (method.kind == KIND_NAME && method.name != nullptr && !std::strcmp(method.name, "DocMDP") &&
            params.kind == KIND_DICT) {
          if (const PdfObject* pv = dictFind(params.dict, "P")) resolveInto(&core, &p, pv);
          if (p.kind == KIND_INT) result = p.intValue;
        }
      }
      clearValue(&p);
      clearValue(&params);
      clearValue(&method);
      clearValue(&item);
    }
  }
  clearValue(&reference);
  clearValue(&mdp);
  clearValue(&perms);
  return result;
}

namespace {

// True when a page item of the loaded tree is still held by a page handle
// (a reference beyond the tree's own). Nodes nest at most
// PageTreeNode::kMaxDepth deep.
bool pagesHeld(const PageTreeNode* node) {
  const int32_t n = node->loadedKidCount.load();
  for (int32_t i = 0; i < n; ++i) {
    const PageTreeItem* kid = node->kidItems[i];
    if (kid == nullptr) continue;
    if (kid->kind == PAGE_ITEM_PAGE) {
      if (static_cast<const PdfPage*>(kid)->refCount > 1) return true;
    } else if (pagesHeld(static_cast<const PageTreeNode*>(kid))) {
      return true;
    }
  }
  return false;
}

}  // namespace

int32_t DocHandle::reload() {
  MutexHold hold(&mutex);
  // Pages held by page handles would be deleted under them: no reload while
  // any is held.
  if (pagesHeld(&pageTree)) return 4;
  pageTree.unload();
  releaseStructures();
  if (core.root.kind == KIND_NULL) return 4;
  clearValue(&catalog);
  resolveInto(&core, &catalog, &core.root);
  if (catalog.kind != KIND_DICT) {
    if (!rebuildXref(&core, unmarked)) return 4;
    clearValue(&catalog);
    resolveInto(&core, &catalog, &core.root);
    if (catalog.kind != KIND_DICT) return 4;
  }
  const PdfObject* pages = dictFind(catalog.dict, "Pages");
  if (pages == nullptr) return 4;
  if (pageTree.load(&core, getForm(), pages) == 1) return 0;
  if (!rebuildXref(&core, unmarked)) return 4;
  pageTree.unload();
  pages = dictFind(catalog.dict, "Pages");
  if (pages != nullptr && pageTree.load(&core, getForm(), pages) == 1) return 0;
  return 4;
}

int32_t DocHandle::verifySign(SignatureRecord* record) {
  if (record == nullptr) return -1;
  MutexHold hold(&mutex);
  return core.services().signatures()->verifySignatureDigest(record, &core);
}

char* DocHandle::exportForm() {
  MutexHold hold(&mutex);
  AcroForm* f = getForm();
  if (f == nullptr) return nullptr;
  return core.services().forms()->exportFormXml(f, nullptr, 0);
}

void DocHandle::resetForm() {
  MutexHold hold(&mutex);
  AcroForm* f = getForm();
  if (f != nullptr) core.services().forms()->resetForm(f, nullptr, 1);
}

int32_t DocHandle::saveDocument(EncryptorBase* encryptor) {
  MutexHold hold(&mutex);
  const bool streamsOnly = (core.flags & DOC_FLAG_FIRST_MASK) == DOC_FLAG_FIRST_STREAM &&
                           (core.flags & DOC_FLAG_LAST_MASK) == DOC_FLAG_LAST_STREAM;
  // The header lies inside every signature's byte range: a signed file keeps
  // its header, whose version readers of xref streams do not insist on.
  if (streamsOnly && std::memcmp(core.version, "1.5", 3) < 0 && core.reader != nullptr && !hasSignatures(&core)) {
    // Cross-reference streams need version 1.5: the header says so from now.
    if (core.reader->seek(SEEK_FROM_START, 0) && core.reader->write("%PDF-1.5", 8) == 8) {
      version[2] = '5';
      core.version[2] = '5';
    }
  }
  core.loadAllPending();
  core.flushFonts();
  setModDateNow(&core);
  updateDocumentId(&core);
  if ((core.flags & DOC_FLAG_PDFA_INTENT) != 0) addPdfAOutputIntent(&core);
  if (core.root.kind != KIND_NULL) {
    clearValue(&catalog);
    resolveInto(&core, &catalog, &core.root);
  }
  if (prefersClassicXref(&core)) return saveIncremental(&core, encryptor, nullptr);
  return saveIncrementalXrefStream(&core, encryptor, nullptr);
}

}  // namespace vex
