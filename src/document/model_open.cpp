// Opening a document: the "%PDF-" header made offset 0, the cross-reference
// data located and loaded (or rebuilt by a scan), the security handler bound
// when the trailer names an Encrypt dictionary, and the catalog read.
#include <cstring>
#include <initializer_list>

#include "base/pdf_value.h"
#include "base/io_stream.h"
#include "base/parse_buffer.h"
#include "document/document_model.h"
#include "document/file/linearized.h"
#include "document/file/object_store.h"
#include "document/file/scan_window.h"
#include "document/file/xref_repair.h"
#include "document/pages/optional_content.h"
#include "security/security_handler.h"

namespace vex {

namespace {

constexpr int64_t kEarlyScanLimit = 0x1E00000;

// How far back from the end a tail search starts: the first of the given
// windows that the file is larger than, else 2048 bytes.
int64_t tailStart(int64_t size, int64_t widest) {
  for (int64_t back : {widest, int64_t(8192), int64_t(4096)}) {
    if (size >= back + 1) return size - back;
  }
  return size > 2048 ? size - 2048 : 0;
}

// The value after the last "startxref" from offset from to the end of the
// data; 0 when there is none (or no digit follows the last one).
int64_t lastStartxref(IoStream* stream, int64_t from) {
  StreamInput w(stream, from);
  int64_t value = 0;
  while (windowFind(&w, "startxref", 9)) {
    w.advance(9);
    value = 0;
    if (!windowSkipWhile(&w, [](uint8_t c) { return !isDecimalDigit(c); })) break;
    value = windowReadDecimal(&w);
  }
  return value;
}

// The offset of the white-space byte before the last "xref" keyword that has
// white space on both sides, from offset from on; 0 when there is none.
int64_t lastXrefKeyword(IoStream* stream, int64_t from) {
  StreamInput w(stream, from);
  int64_t found = 0;
  uint8_t before = 0;  // the byte before the window's position
  for (;;) {
    if (windowEnsure(&w, 5) < 5) break;
    int32_t limit = w.length - 4;  // "xref" and the byte after it fit from here
    const uint8_t* p = w.buffer + w.position;
    const uint8_t* hit = static_cast<const uint8_t*>(memchr(p, 'x', static_cast<size_t>(limit - w.position)));
    if (!hit) {
      before = w.buffer[limit - 1];
      w.position = limit;
      continue;
    }
    int32_t i = static_cast<int32_t>(hit - w.buffer);
    uint8_t prev = i > w.position ? w.buffer[i - 1] : before;
    if (isPdfWhite(prev) && memcmp(hit, "xref", 4) == 0 && isPdfWhite(hit[4])) found = w.offsetOf(i) - 1;
    before = *hit;
    w.position = i + 1;
  }
  return found;
}

// Copies the Filter of an Encrypt dictionary: a name's text or a string's
// bytes, at most 31 of them.
void copyFilterName(char* dest, const PdfObject* v) {
  const char* text = nullptr;
  size_t n = 0;
  if (v->kind == KIND_NAME && v->name) {
    text = v->name;
    n = strlen(text);
  } else if (v->kind == KIND_STRING && v->bytes) {
    text = reinterpret_cast<const char*>(v->bytes);
    n = static_cast<size_t>(v->length);
  }
  if (n > 31) n = 31;
  if (text) memcpy(dest, text, n);
  dest[n] = 0;
}

}  // namespace

Status DocumentModel::findHeader(IoStream* stream) {
  StreamInput w(stream, 0);
  for (;;) {
    int32_t avail = windowEnsure(&w, 5);
    // No header anywhere: the objects are read from offset 0 as other
    // readers read them (version unknown); a file that is no PDF at all
    // has no cross-reference data and no objects either and is refused.
    if (avail < 5) break;
    const uint8_t* p = w.buffer + w.position;
    const uint8_t* hit = static_cast<const uint8_t*>(memchr(p, '%', static_cast<size_t>(avail - 4)));
    if (!hit) {
      w.position = w.length - 4;
      continue;
    }
    w.position = static_cast<int32_t>(hit - w.buffer);
    if (memcmp(hit, "%PDF-", 5) != 0) {
      w.position++;
      continue;
    }
    windowEnsure(&w, 8);
    const uint8_t* h = w.buffer + w.position;
    for (int i = 0; i < 3; i++) version[i] = w.length - w.position > 5 + i ? static_cast<char>(h[5 + i]) : 0;
    version[3] = 0;
    stream->baseOffset += w.offset();
    break;
  }
  uint8_t head[16];
  int64_t got = stream->seek(SEEK_FROM_START, 0) ? stream->read(head, sizeof(head)) : 0;
  unmarked = 1;
  for (int64_t i = 8; i < got; i++) {
    if (head[i] & 0x80) unmarked = 0;
  }
  return Status::ok;
}

int DocumentModel::openDocument(IoStream* stream, SecurityHandler* handler, int openFlag) {
  switch (open(stream, handler, openFlag)) {
    case Status::ok: return OPEN_OK;
    case Status::refused: return OPEN_REFUSED;
    default: return OPEN_DAMAGED;
  }
}

Status DocumentModel::open(IoStream* stream, SecurityHandler* handler, int openFlag) {
  // Every failure leaves the model closed.
  auto fail = [this](Status why) {
    close();
    return why;
  };
  if (!stream || !isOk(findHeader(stream))) return fail(Status::damaged);
  core.reader = stream;
  core.fileLength = stream->getSize();
  memcpy(core.version, version, sizeof(version));
  linearization = LINEARIZED_NOT_TRIED;
  if ((openFlag & 1) && !unmarked) {
    int64_t hints = readLinearization(&core, &pageSizes);
    if (hints) {
      linearization = LINEARIZED_ORDINARY;
      if (isOk(loadLinearizedHints(&core, hints, &pageSizes, (openFlag >> 1) & 1))) {
        linearization = LINEARIZED_HINTS;
      } else if (!isOk(loadXref(stream))) {
        return fail(Status::damaged);
      }
    } else {
      if (core.linearizedLength != 0) linearization = LINEARIZED_LENGTH_ONLY;
      if (!isOk(loadXref(stream))) return fail(Status::damaged);
    }
  } else if (!isOk(loadXref(stream))) {
    return fail(Status::damaged);
  }
  if (core.encrypt.kind == KIND_NULL) return Status::ok;
  if (isOk(bindSecurityHandler(&core, handler))) return Status::ok;
  return fail(Status::refused);
}

Status DocumentModel::loadXref(IoStream* stream) {
  bool oldVersion = version[0] == '1' && version[2] <= '3';
  if ((oldVersion || unmarked) && isOk(core.rebuildIfSmall(unmarked))) return Status::ok;

  int64_t size = stream->getSize();
  int64_t value = lastStartxref(stream, tailStart(size, 16384));
  if (value == 0) {
    value = lastStartxref(stream, 0);
    if (value == 0 && !isOk(repairXref(&core, unmarked))) return Status::damaged;
  }
  if (isOk(core.loadSection(value))) return Status::ok;

  int64_t keyword = lastXrefKeyword(stream, tailStart(size, 524288));
  if (isOk(core.loadSection(keyword))) return Status::ok;
  return isOk(repairXref(&core, unmarked)) ? Status::ok : Status::damaged;
}

Status PdfDocument::rebuildIfSmall(int unmarkedFile) {
  if (!reader) return Status::failed;
  if (reader->getSize() > kEarlyScanLimit) return Status::unsupported;
  return repairXref(this, unmarkedFile);
}

namespace {

// Replaces references inside an Encrypt dictionary by the values they name,
// down to the strings of a crypt filter's Recipients (Encrypt, CF, a crypt
// filter, Recipients, its items).
void resolveEncryptEntries(PdfDocument* doc, PdfObject* v, int depth) {
  if (depth > 4) return;
  if (v->kind == KIND_REF) {
    PdfValue resolved;
    resolveInto(doc, resolved.get(), v);
    resolved.moveTo(v);
  }
  if (v->kind == KIND_DICT && v->dict) {
    for (int32_t i = 0; i < v->dict->count; i++) resolveEncryptEntries(doc, &v->dict->entries[i]->value, depth + 1);
  } else if (v->kind == KIND_ARRAY && v->array) {
    for (int32_t i = 0; i < v->array->count; i++) resolveEncryptEntries(doc, &v->array->items[i], depth + 1);
  }
}

}  // namespace

Status bindSecurityHandler(PdfDocument* doc, SecurityHandler* handler) {
  doc->securityFilter[0] = 0;
  if (doc->encrypt.kind == KIND_NULL) return Status::ok;
  PdfValue dict;
  resolveInto(doc, dict.get(), &doc->encrypt);
  // Without a dictionary or a Filter the file is read as not encrypted.
  if (dict->kind != KIND_DICT || !dict->dict) return Status::ok;
  const PdfObject* filter = dictFind(dict->dict, "Filter");
  if (!filter) return Status::ok;
  copyFilterName(doc->securityFilter, filter);
  // The handler reads the entries as direct values: entries given by
  // reference (U, O, CF and the crypt filters in it ...) are resolved while
  // no handler is bound, so nothing of them is decrypted.
  resolveEncryptEntries(doc, dict.get(), 0);
  PdfValue id;
  resolveInto(doc, id.get(), &doc->id);
  doc->security = handler;
  Status result = Status::refused;
  if (handler) {
    if (doc->encrypt.kind == KIND_REF) handler->encryptObject = doc->encrypt.objNum;
    ByteString first;
    const ByteString* firstId = nullptr;
    if (id->kind == KIND_ARRAY && id->array && id->array->count > 0 && id->array->items[0].kind == KIND_STRING) {
      first.length = id->array->items[0].length;
      first.bytes = id->array->items[0].bytes;
      firstId = &first;
    }
    if (isOk(handler->open(firstId, dict->dict))) {
      result = Status::ok;
      if (handler->encryptMetadata == 0) {
        PdfValue root;
        resolveInto(doc, root.get(), &doc->root);
        const PdfObject* meta = root->kind == KIND_DICT ? dictFind(root->dict, "Metadata") : nullptr;
        if (meta && meta->kind == KIND_REF) handler->exemptObject = meta->objNum;
      }
    }
  }
  return result;
}

Status DocumentModel::openCatalog(const EngineContext* engine) {
  core.setServices(engine != nullptr ? engine->services : ServiceSet::none());
  core.attachGlobalResources(engine != nullptr ? engine->registry : nullptr, version);
  clearValue(&catalog);
  if (core.root.kind != KIND_NULL) resolveInto(&core, &catalog, &core.root);
  if (catalog.kind != KIND_DICT) {
    VEX_TRY(repairXref(&core, unmarked));
    clearValue(&catalog);
    resolveInto(&core, &catalog, &core.root);
    if (catalog.kind != KIND_DICT) return Status::damaged;
  }
  if (dictFind(catalog.dict, "Extensions")) core.flags |= DOC_FLAG_EXTENSIONS;
  const PdfObject* pages = dictFind(catalog.dict, "Pages");
  if (!pages) return Status::damaged;
  // The page tree's root must be a dictionary; a damaged offset is mended by
  // one repair scan.
  PdfValue root;
  resolveInto(&core, root.get(), pages);
  if (root->kind != KIND_DICT) {
    root.reset();
    VEX_TRY(repairXref(&core, unmarked));
    pages = dictFind(catalog.dict, "Pages");
    if (pages) resolveInto(&core, root.get(), pages);
    if (root->kind != KIND_DICT) return Status::damaged;
  }
  root.reset();
  // The page tree root, optional content and output intents.
  pageTree.unload();
  pageTree.load(&core, getForm(), pages);
  loadOCProperties(&core, dictFind(catalog.dict, "OCProperties"));
  loadOutputIntents(&core, dictFind(catalog.dict, "OutputIntents"));
  return Status::ok;
}

}  // namespace vex
