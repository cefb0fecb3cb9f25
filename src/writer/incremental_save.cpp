#include "writer/incremental_save.h"

#include <cstring>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "base/object_writer.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "security/encryptor.h"
#include "writer/output_generations.h"
#include "writer/output_sink.h"
#include "writer/plain_stream.h"
#include "writer/xref_output.h"
#include "writer/xref_rows.h"

namespace vex {

namespace {


// One listed object of the update.
struct Listed {
  int32_t objNum;
  int32_t gen;
  int64_t offset;
};

// The objects of the update and their runs; freed with the save.
struct UpdateList {
  Listed* items = nullptr;
  int64_t count = 0, capacity = 0;
  XrefRunList runs;

  ~UpdateList() { memFree(items); }
  bool add(int32_t objNum, int32_t gen, int64_t offset) {
    if (count == capacity) {
      int64_t cap = capacity + 256;
      Listed* grown = static_cast<Listed*>(memRealloc(items, static_cast<size_t>(cap) * sizeof(Listed)));
      if (grown == nullptr) return false;
      items = grown;
      capacity = cap;
    }
    items[count++] = Listed{objNum, gen, offset};
    return runs.add(objNum);
  }
};

}  // namespace

void repairSweep(PdfDocument* doc) {
  doc->loadAllPending();
  for (int64_t i = 1; i < doc->xrefCount; i++) {
    const XrefEntry e = doc->xref[i];
    if (e.type == XREF_UNKNOWN || e.type == XREF_COMPRESSED) continue;
    PdfValue scratch;
    doc->getIndirectObject(scratch.get(), static_cast<int32_t>(i), e.second < 0 ? 0 : e.second);
  }
  doc->repairedCount = 0;
}

namespace {

// Objects listed in a table beyond the linearized part may follow a digit
// directly; that digit is blanked so the object's header starts cleanly.
// Never done to a signed file, whose earlier bytes are covered by digests.
void blankDigitsBeforeObjects(PdfDocument* doc, bool enabled) {
  if (!enabled) return;
  IoStream* s = doc->reader;
  for (int64_t i = 1; i < doc->xrefCount; i++) {
    const XrefEntry e = doc->xref[i];
    if (e.type != XREF_BEYOND || e.first < 1) continue;
    uint8_t c = 0;
    if (s->seek(SEEK_FROM_START, e.first - 1) && s->read(&c, 1) == 1 && c >= '0' && c <= '9') {
      if (s->seek(SEEK_FROM_START, e.first - 1)) s->write(" ", 1);
    }
  }
}

// Where the section the reader loaded at offset really starts: a section
// found after white space or comments (the reader skips them) is pointed at
// directly, so that Prev names the "xref" keyword or the stream's header.
int64_t sectionStart(IoStream* s, int64_t offset) {
  if (offset <= 0) return offset;
  uint8_t buf[1024];
  if (!s->seek(SEEK_FROM_START, offset)) return offset;
  const int64_t n = s->read(buf, sizeof buf);
  int64_t i = 0;
  while (i < n) {
    const uint8_t c = buf[i];
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0) {
      i++;
    } else if (c == '%') {
      while (i < n && buf[i] != '\r' && buf[i] != '\n') i++;
    } else {
      break;
    }
  }
  if (i >= n) return offset;
  const bool keyword = n - i >= 4 && memcmp(buf + i, "xref", 4) == 0;
  const bool header = buf[i] >= '0' && buf[i] <= '9';
  return keyword || header ? offset + i : offset;
}

bool writeChangedObject(PdfDocument* doc, OutputSink* sink, int32_t objNum, int32_t gen, PdfObject* value,
                        EncryptorBase* encryptor, SignatureSlots* signature) {
  PlainStream plain;
  PdfObject* v = plainStreamFor(doc, value, &plain);
  if (v == nullptr) return false;
  WriteContext ctx = {objNum, gen, 1, encryptor, signature};
  if (!writeObject(v, sink->out, &ctx)) sink->ok = false;
  return sink->ok;
}

// Writes the update; on success commits it into the document.
int saveUpdate(PdfDocument* doc, EncryptorBase* encryptor, SignaturePlaceholder* placeholder, bool asStream) {
  if (doc == nullptr || doc->reader == nullptr) return SAVE_FAILED;
  if (doc->changed.empty()) return SAVE_DONE;
  doc->loadAllPending();
  int32_t xrefNum = 0;
  if (asStream) {
    xrefNum = doc->takeNewObjectNumber();
    ChangedObject* slot = xrefNum > 0 ? doc->putObject(xrefNum, 0) : nullptr;
    if (slot == nullptr) return SAVE_FAILED;
    clearValue(&slot->value);
    slot->objNum = xrefNum;
    slot->gen = 0;
  }
  // An update must read right without repair: once any offset was found
  // wrong, every entry the older sections have wrong is found and listed.
  if (doc->repairedCount > 0) repairSweep(doc);
  blankDigitsBeforeObjects(doc, !hasSignatures(doc));

  const int64_t prev = sectionStart(doc->reader, doc->firstSectionOffset);
  OutputSink sink(doc->reader);
  if (!sink.seek(doc->fileLength)) return SAVE_FAILED;
  sink.put("\n");

  UpdateList list;
  int64_t maxOffset = 0;
  int32_t maxGen = 0;
  for (int64_t i = 1; i < doc->xrefCount && sink.ok; i++) {
    const XrefEntry e = doc->xref[i];
    if (e.type != XREF_CHANGED) continue;
    const int32_t num = static_cast<int32_t>(i);
    int64_t offset;
    int32_t gen;
    if (e.second == -1) {
      offset = e.first;
      const int64_t here = sink.position();
      gen = headerGeneration(doc->reader, offset);
      if (!sink.seek(here)) break;
    } else if (num == xrefNum) {
      offset = 0;  // set once the stream's position is known
      gen = 0;
    } else {
      offset = sink.position();
      gen = e.second;
      if (e.first < 0 || e.first >= doc->changed.size()) return SAVE_FAILED;
      const bool signature = placeholder != nullptr && num == placeholder->objNum;
      if (!writeChangedObject(doc, &sink, num, gen, &doc->changed[static_cast<int32_t>(e.first)].value, encryptor,
                              signature ? &placeholder->slots : nullptr)) {
        break;
      }
      if (signature) {
        const PdfObject& written = doc->changed[static_cast<int32_t>(e.first)].value;
        clearDict(&placeholder->dict);
        if (written.kind == KIND_DICT && written.dict != nullptr) copyDict(&placeholder->dict, written.dict);
      }
    }
    if (!list.add(num, gen, offset)) return SAVE_FAILED;
    if (offset > maxOffset) maxOffset = offset;
    if (gen > maxGen) maxGen = gen;
  }
  if (!sink.ok) return SAVE_FAILED;
  const int64_t xrefAt = sink.position();
  if (!sink.ok) return SAVE_FAILED;

  TrailerValues t;
  const int32_t highest = list.runs.end();
  t.size = doc->nextObjectNumber > highest ? doc->nextObjectNumber : highest;
  if (doc->root.kind != KIND_NULL) t.root = &doc->root;
  if (doc->info.kind != KIND_NULL) t.info = &doc->info;
  PdfValue nullId;
  t.id = doc->id.kind != KIND_NULL ? &doc->id : (asStream ? nullptr : nullId.get());
  if (doc->encrypt.kind != KIND_NULL) t.encrypt = &doc->encrypt;
  t.prev = prev;

  if (asStream) {
    for (int64_t k = 0; k < list.count; k++) {
      if (list.items[k].objNum == xrefNum) list.items[k].offset = xrefAt;
    }
    if (xrefAt > maxOffset) maxOffset = xrefAt;
    int32_t widths[3] = {1, bytesForValue(static_cast<uint64_t>(maxOffset)), bytesForValue(static_cast<uint32_t>(maxGen))};
    if (widths[1] == 0) widths[1] = 1;
    XrefRowPacker rows;
    if (!rows.begin(widths[1], widths[2])) return SAVE_FAILED;
    for (int64_t k = 0; k < list.count; k++) {
      if (!rows.add(1, static_cast<uint64_t>(list.items[k].offset), static_cast<uint64_t>(list.items[k].gen))) {
        return SAVE_FAILED;
      }
    }
    int64_t packedLength = 0;
    uint8_t* packed = rows.finish(&packedLength);
    if (packed == nullptr) return SAVE_FAILED;
    t.size = t.size > xrefNum + 1 ? t.size : xrefNum + 1;
    bool ok = writeXrefStreamObject(&sink, xrefNum, list.runs.data(), list.runs.size(), widths, packed, packedLength, t);
    memFree(packed);
    if (!ok) return SAVE_FAILED;
  } else {
    int64_t* offsets = static_cast<int64_t*>(memAlloc(static_cast<size_t>(list.count) * sizeof(int64_t)));
    int32_t* gens = static_cast<int32_t*>(memAlloc(static_cast<size_t>(list.count) * sizeof(int32_t)));
    bool ok = offsets != nullptr && gens != nullptr;
    for (int64_t k = 0; ok && k < list.count; k++) {
      offsets[k] = list.items[k].offset;
      gens[k] = list.items[k].gen;
    }
    ok = ok && writeClassicXref(&sink, list.runs.data(), list.runs.size(), offsets, gens, t);
    memFree(offsets);
    memFree(gens);
    if (!ok) return SAVE_FAILED;
  }

  // An earlier failed save may have left longer bytes behind: blank them,
  // and end the file with the tail.
  int64_t end = sink.position();
  const int64_t size = sink.out->getSize();
  if (!sink.ok || size < 0) return SAVE_FAILED;
  if (size > end) {
    static const uint8_t kZeros[4096] = {0};
    for (int64_t at = end; at < size && sink.ok;) {
      int64_t n = size - at < static_cast<int64_t>(sizeof kZeros) ? size - at : static_cast<int64_t>(sizeof kZeros);
      sink.put(kZeros, n);
      at += n;
    }
    if (end + 32 <= size) sink.seek(size - 32);
    else sink.seek(end);
  }
  sink.put("\n");
  writeStartxref(&sink, xrefAt);
  if (!sink.ok || sink.out->flush() != 0) return SAVE_FAILED;

  // Commit: the written objects are now ordinary entries of the file, but
  // for the values the application holds, which stay changed objects (it may
  // write through them before the next save; see changed_table.h).
  for (int32_t i = 0; i < doc->changed.size(); ++i) {
    ChangedObject& slot = doc->changed[i];
    const int32_t num = slot.objNum;
    if (slot.held && !(num > 0 && num < doc->xrefCount && isChangedEntry(doc->xref[num]) && doc->xref[num].first == i)) {
      slot.held = false;  // no longer the object's value: it retires
    }
  }
  for (int64_t k = 0; k < list.count; k++) {
    const Listed& l = list.items[k];
    const XrefEntry& e = doc->xref[l.objNum];
    if (isChangedEntry(e) && doc->changed[static_cast<int32_t>(e.first)].held) continue;
    doc->xref[l.objNum] = XrefEntry{XREF_IN_USE, l.offset, l.gen};
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < doc->changed.size(); ++i) {
    const ChangedObject& slot = doc->changed[i];
    if (slot.held) doc->xref[slot.objNum].first = kept++;
  }
  // The other slots leave the table with their values (kept aside while the
  // application may hold pointers into them).
  doc->changed.keepHeldOnly();
  doc->firstSectionOffset = xrefAt;
  doc->fileLength = sink.out->getSize();
  return SAVE_DONE;
}

}  // namespace

int saveIncremental(PdfDocument* doc, EncryptorBase* encryptor, SignaturePlaceholder* placeholder) {
  return saveUpdate(doc, encryptor, placeholder, false);
}

int saveIncrementalXrefStream(PdfDocument* doc, EncryptorBase* encryptor, SignaturePlaceholder* placeholder) {
  return saveUpdate(doc, encryptor, placeholder, true);
}

bool prefersClassicXref(const PdfDocument* doc) {
  const uint8_t* v = reinterpret_cast<const uint8_t*>(doc->version);
  const uint32_t version = (uint32_t(v[0]) << 24) | (uint32_t(v[1]) << 16) | (uint32_t(v[2]) << 8) | v[3];
  const uint32_t v15 = (uint32_t('1') << 24) | (uint32_t('.') << 16) | (uint32_t('5') << 8);
  if (version < v15) return true;
  return (doc->flags & DOC_FLAG_FIRST_MASK) == DOC_FLAG_FIRST_TABLE &&
         (doc->flags & DOC_FLAG_LAST_MASK) == DOC_FLAG_LAST_TABLE && doc->rebuildCount == 0;
}

bool hasSignatures(PdfDocument* doc) {
  if (doc == nullptr || doc->root.kind != KIND_REF) return false;
  PdfValue catalog;
  doc->getIndirectObject(catalog.get(), doc->root.objNum, doc->root.gen);
  bool signedFile = false;
  if (catalog->kind == KIND_DICT && catalog->dict != nullptr) {
    if (dictFind(catalog->dict, "Perms") != nullptr) signedFile = true;
    const PdfObject* af = dictFind(catalog->dict, "AcroForm");
    PdfValue form;
    if (af != nullptr) resolveInto(doc, form.get(), af);
    if (form->kind == KIND_DICT && form->dict != nullptr) {
      const PdfObject* flags = dictFind(form->dict, "SigFlags");
      PdfValue f;
      if (flags != nullptr) resolveInto(doc, f.get(), flags);
      if (f->kind == KIND_INT && (f->intValue & 1)) signedFile = true;
    }
  }
  return signedFile;
}

}  // namespace vex
