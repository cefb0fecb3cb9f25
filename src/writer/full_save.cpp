#include "writer/full_save.h"

#include <cstring>
#include <new>

#include "base/fixed26.h"
#include "base/pdf_value.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "base/object_writer.h"
#include "document/create/new_objects.h"
#include "document/file/object_marks.h"
#include "document/file/pdf_document.h"
#include "security/encryptor.h"
#include "writer/doc_updates.h"
#include "writer/incremental_save.h"
#include "writer/output_generations.h"
#include "writer/output_sink.h"
#include "writer/plain_stream.h"
#include "writer/xref_output.h"
#include "writer/xref_rows.h"

namespace vex {

namespace {

// The working state of one rewrite, freed when it ends.
struct Rewrite {
  XrefEntry* table = nullptr;  // the output's entries, by object number
  int64_t count = 0;
  ReachabilityMap reach;
  XrefRunList runs;
  OutputGenerations gens;

  ~Rewrite() {
    memFree(table);
    memFree(reach.marks);
  }
  bool reachable(int64_t n) const { return n < reach.size && reach.marks[n] != 0; }
};

bool copyTable(PdfDocument* source, Rewrite* w) {
  memFree(w->table);
  w->count = source->xrefCount;
  w->table = static_cast<XrefEntry*>(memAlloc(static_cast<size_t>(w->count > 0 ? w->count : 1) * sizeof(XrefEntry)));
  if (w->table == nullptr) return false;
  if (w->count > 0) memcpy(w->table, source->xref.data(), static_cast<size_t>(w->count) * sizeof(XrefEntry));
  return true;
}

// Writes object objNum of the source (its current value: changed, or loaded
// from the file with strings decrypted, streams made plain) under gen, its
// references in line with the generations of the copy.
bool copyObject(PdfDocument* source, OutputSink* sink, int32_t objNum, int32_t gen, const OutputGenerations& gens,
                EncryptorBase* encryptor) {
  PdfValue value;
  source->getIndirectObject(value.get(), objNum, gen);
  gens.alignReferences(value.get());
  PlainStream plain;
  PdfObject* v = plainStreamFor(source, value.get(), &plain);
  bool ok = v != nullptr;
  if (ok) {
    WriteContext ctx = {objNum, gen, 1, encryptor};
    if (!writeObject(v, sink->out, &ctx)) sink->ok = false;
  }
  return ok && sink->ok;
}

}  // namespace

int saveFull(PdfDocument* source, PdfDocument* out, EncryptorBase* encryptor) {
  if (source == nullptr || out == nullptr || out->reader == nullptr) return SAVE_FAILED;
  IoStream* stream = out->reader;
  OutputSink sink(stream);
  const int64_t start = sink.position();
  if (!sink.ok) return SAVE_FAILED;
  sink.put(kNewFileHeader, sizeof kNewFileHeader);

  source->loadAllPending();
  Rewrite w;
  if (!copyTable(source, &w)) return SAVE_FAILED;
  if (source->root.kind == KIND_REF) markReachable(source, &w.reach, source->root.objNum, source->root.gen);
  if (source->info.kind == KIND_REF) markReachable(source, &w.reach, source->info.objNum, source->info.gen);
  if (source->repairedCount > kRepairSweepThreshold) {
    repairSweep(source);
    if (!copyTable(source, &w)) return SAVE_FAILED;
  }

  // What the copy lists, and under which generation, is settled before any
  // object is written: the references of each written object name the
  // generations of the others.
  if (!w.gens.reset(w.count)) return SAVE_FAILED;
  for (int64_t i = 1; i < w.count; i++) {
    XrefEntry& e = w.table[i];
    // An object inside an object stream stays listed while its container is
    // written, reached or not: readers of the container meet every member.
    const bool keptMember = e.type == XREF_COMPRESSED && e.first > 0 && e.first < w.count && w.reachable(e.first);
    if ((e.first == 0 && e.type != XREF_CHANGED) || (!w.reachable(i) && !keptMember) || e.type == XREF_UNKNOWN ||
        (e.type == XREF_COMPRESSED && (e.first < 0 || e.second < 0))) {
      e = XrefEntry{XREF_UNKNOWN, 0, 0};
      continue;
    }
    // Objects of an object stream have generation 0. An object found by
    // repair keeps the generation of its header, which the references to it
    // (in object streams, too, whose bytes are copied as they are) carry.
    int32_t gen = e.second;
    if (e.type == XREF_COMPRESSED) gen = 0;
    else if (isRepairedEntry(e)) gen = headerGeneration(source->reader, e.first);
    w.gens.list(static_cast<int32_t>(i), gen);
  }

  uint64_t widest = 0;   // largest offset or container number
  uint64_t thirdMax = 0;  // largest generation or index
  int32_t last = 0;
  for (int64_t i = 1; i < w.count && sink.ok; i++) {
    if (!w.gens.listed(i)) continue;
    XrefEntry& e = w.table[i];
    const int32_t num = static_cast<int32_t>(i);
    // An object of an object stream stays in its container, which is
    // reachable and so copied as a stream.
    if (e.type != XREF_COMPRESSED) {
      const int32_t gen = w.gens.gen(i);
      const int64_t at = sink.position() - start;
      if (!copyObject(source, &sink, num, gen, w.gens, encryptor)) return SAVE_FAILED;
      e = XrefEntry{XREF_IN_USE, at, gen};
    }
    if (static_cast<uint64_t>(e.first) > widest) widest = static_cast<uint64_t>(e.first);
    if (static_cast<uint64_t>(e.second) > thirdMax) thirdMax = static_cast<uint64_t>(e.second);
    if (!w.runs.add(num)) return SAVE_FAILED;
    last = num;
  }
  if (!sink.ok) return SAVE_FAILED;

  // The cross-reference stream takes the number after the last listed one.
  const int64_t x = sink.position() - start;
  if (!sink.ok) return SAVE_FAILED;
  const int32_t xrefNum = last + 1;
  if (!w.runs.add(xrefNum)) return SAVE_FAILED;
  if (static_cast<uint64_t>(x) > widest) widest = static_cast<uint64_t>(x);
  int32_t widths[3] = {1, bytesForValue(widest), bytesForValue(thirdMax)};
  if (widths[1] == 0) widths[1] = 1;
  XrefRowPacker rows;
  if (!rows.begin(widths[1], widths[2])) return SAVE_FAILED;
  for (const XrefRun& run : w.runs.runs) {
    for (int32_t k = 0; k < run.count; k++) {
      const int64_t n = static_cast<int64_t>(run.first) + k;
      bool ok;
      if (n == xrefNum) {
        ok = rows.add(1, static_cast<uint64_t>(x), 0);
      } else {
        const XrefEntry& e = w.table[n];
        ok = rows.add(static_cast<uint8_t>(e.type), static_cast<uint64_t>(e.first), static_cast<uint64_t>(e.second));
      }
      if (!ok) return SAVE_FAILED;
    }
  }
  int64_t packedLength = 0;
  uint8_t* packed = rows.finish(&packedLength);
  if (packed == nullptr) return SAVE_FAILED;

  // The output's ID: given (encrypted copies), else made over what is written.
  copyValue(&out->root, &source->root);
  copyValue(&out->info, &source->info);
  w.gens.alignReferences(&out->root);
  w.gens.alignReferences(&out->info);
  if (out->id.kind == KIND_NULL) {
    if (sink.out->flush() != 0) sink.ok = false;
    updateDocumentId(out);
  }
  TrailerValues t;
  t.size = xrefNum + 1;
  if (out->root.kind != KIND_NULL) t.root = &out->root;
  if (out->info.kind != KIND_NULL) t.info = &out->info;
  if (out->id.kind != KIND_NULL) t.id = &out->id;
  PdfValue encryptDict;
  if (encryptor != nullptr) {
    PdfDict* d = setDictValue(encryptDict.get());
    if (d == nullptr || !copyDict(d, &encryptor->encryptDict)) {
      encryptDict.reset();
      memFree(packed);
      return SAVE_FAILED;
    }
    // P given as the unsigned form of its 32 bits (as some writers do) reads
    // as a real; other readers take only the signed integer.
    const PdfObject* p = dictFind(d, "P");
    if (p != nullptr && p->kind == KIND_REAL) dictSetInt(d, "P", static_cast<int32_t>(fixedRound(p->real)));
    t.encrypt = encryptDict.get();
  }
  if (!sink.seek(start + x)) {
    encryptDict.reset();
    memFree(packed);
    return SAVE_FAILED;
  }
  bool ok = writeXrefStreamObject(&sink, xrefNum, w.runs.data(), w.runs.size(), widths, packed, packedLength, t);
  memFree(packed);
  encryptDict.reset();
  if (!ok) return SAVE_FAILED;
  writeStartxref(&sink, x);
  if (!sink.ok || sink.out->flush() != 0) return SAVE_FAILED;

  // The output context learns the new file, for the PDF/A update behind it.
  stream->baseOffset += start;
  out->fileLength = stream->getSize();
  if (out->loadXrefSection(x) == 0) return SAVE_FAILED;
  if (out->nextObjectNumber < xrefNum + 1) out->nextObjectNumber = xrefNum + 1;
  if (out->flags & DOC_FLAG_PDFA_INTENT) {
    addPdfAOutputIntentFrom(out, source);
    if (saveIncrementalXrefStream(out, encryptor, nullptr) != SAVE_DONE) return SAVE_FAILED;
  }
  return SAVE_DONE;
}

}  // namespace vex
