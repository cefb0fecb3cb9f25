// Embedded files and document scripts: the name trees read in tree order,
// the filespecs of the EmbeddedFiles entries, and the JS of the
// JavaScript entries.
#include "api/doc_embedded.h"

#include <memory>

#include "api/api_text.h"
#include "api/doc_handle.h"
#include "api/safe_file_writer.h"
#include "base/byte_string.h"
#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/navigation/destination.h"
#include "filters/decode_limits.h"
#include "filters/stream_filter.h"

namespace vex {

namespace {

// Looks up entries of two name trees by position and turns them into counts, UTF-8 text or a file
// on disk. Past the null checks, a call holds the document mutex from the lookup to its last use
// of the entry, because the entry is reached by pointer in a tree other threads share. Loading is
// part of the lookup, so no call has to come before another. Text travels as borrowed bytes until
// Utf8Text has converted them.
constexpr int32_t kMaxScriptBytes = 8388608;

// Entry index of a tree, the trees loaded first; the caller holds the mutex.
NameTreeEntry* entryLocked(DocHandle* doc, NameTree* tree, int32_t index) {
  doc->loadNameTrees();
  return index < 0 ? nullptr : tree->entryAt(index);
}

int32_t countOf(DocHandle* doc, NameTree* tree) {
  MutexHold hold(&doc->mutex);
  doc->loadNameTrees();
  return tree->totalCount();
}

}  // namespace

// The null test comes first because the tree's address is formed from doc before countOf takes the
// mutex.
int32_t apiGetEFCount(DocHandle* doc) { return doc != nullptr ? countOf(doc, &doc->embeddedFiles) : 0; }
int32_t apiGetJSCount(DocHandle* doc) { return doc != nullptr ? countOf(doc, &doc->javaScript) : 0; }

namespace {

// The name or the description of embedded file index.
bool fileText(DocHandle* doc, int32_t index, Utf8Text* out, bool description) {
  // Clearing before the first test means that every false return leaves out empty.
  out->clear();
  if (doc == nullptr) return false;
  MutexHold hold(&doc->mutex);
  const NameTreeEntry* e = entryLocked(doc, &doc->embeddedFiles, index);
  if (e == nullptr) return false;
  FileSpec filespec;
  filespec.loadEntry(&doc->core, &e->value);
  // firstName() may give null while desc is a member and cannot, so the one check below serves
  // both cases.
  const ByteString* text = description ? &filespec.desc : filespec.firstName();
  if (text == nullptr || text->bytes == nullptr || text->length <= 0) return false;
  // The text still belongs to the local filespec, so it has to be converted before this scope
  // ends.
  out->setFromPdfString(text);
  return !out->empty();
}

}  // namespace

bool apiGetEFName(DocHandle* doc, int32_t index, Utf8Text* out) { return fileText(doc, index, out, false); }
bool apiGetEFDesc(DocHandle* doc, int32_t index, Utf8Text* out) { return fileText(doc, index, out, true); }

bool apiGetEFData(DocHandle* doc, int32_t index, const char* path) {
  if (doc == nullptr || path == nullptr) return false;
  // Held through the decoding and the file write too, so other calls on this document wait until
  // the save is finished.
  MutexHold hold(&doc->mutex);
  const NameTreeEntry* e = entryLocked(doc, &doc->embeddedFiles, index);
  if (e == nullptr) return false;
  FileSpec filespec;
  filespec.load(&doc->core, &e->value);
  const PdfObject* file = &filespec.embeddedFile;
  if (file->kind != KIND_STREAM || file->stream == nullptr) return false;
  return saveDecodedStream(&doc->core, file->stream, path);
}

bool apiGetJSName(DocHandle* doc, int32_t index, Utf8Text* out) {
  out->clear();
  if (doc == nullptr) return false;
  MutexHold hold(&doc->mutex);
  const NameTreeEntry* e = entryLocked(doc, &doc->javaScript, index);
  // The name is the tree key itself, so it can be read even when the entry's value is no usable
  // action.
  if (e == nullptr || e->key.bytes == nullptr || e->key.length <= 0) return false;
  out->setFromPdfString(&e->key);
  return !out->empty();
}

bool apiGetJS(DocHandle* doc, int32_t index, Utf8Text* out) {
  out->clear();
  if (doc == nullptr) return false;
  MutexHold hold(&doc->mutex);
  const NameTreeEntry* e = entryLocked(doc, &doc->javaScript, index);
  if (e == nullptr) return false;
  PdfValue action;
  // Two lookups may be indirect: the entry's value here, then its JS item below. Each is resolved
  // into a local value of its own.
  resolveInto(&doc->core, action.get(), &e->value);
  if (action->kind != KIND_DICT) return false;
  const PdfObject* js = dictFind(action->dict, "JS");
  if (js == nullptr) return false;
  PdfValue script;
  resolveInto(&doc->core, script.get(), js);
  ByteString text;
  // Set only for a stream; a string script lends its own bytes to text and leaves this null. The
  // conversion must therefore come before memFree and while script is alive.
  uint8_t* decoded = nullptr;
  if (script->kind == KIND_STREAM && script->stream != nullptr) {
    int32_t n = 0;
    if (!isOk(doc->core.decodeStream(script->stream, kMaxScriptBytes, &decoded, &n))) {
      memFree(decoded);
      return false;
    }
    text = ByteString{n, decoded};
  } else if (script->kind == KIND_STRING) {
    text = ByteString{script->length, script->bytes};
  } else {
    return false;
  }
  out->setFromPdfString(&text);
  memFree(decoded);
  return !out->empty();
}

}  // namespace vex
