/*
 * Brings Info, the ID and the catalog up to date in memory ahead of a save; nothing here writes to
 * the file. New and changed objects go through addNewObject or storeNewObject for the following
 * save to write, while the ID stays a direct value in doc->id and goes out with the trailer. PDF/A
 * additions are built from the leaf up, profile, then intent, then catalog, so a dictionary gets a
 * reference only after its target was stored.
 */
#include "writer/doc_updates.h"

#include <cstring>
#include <ctime>
#include <new>

#include "base/pdf_value.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "base/pdf_dates.h"
#include "document/create/memory_stream_data.h"
#include "document/create/new_objects.h"
#include "document/file/pdf_document.h"
#include "security/md5.h"
#include "writer/output_intent_profile.h"
#include "writer/xmp_packet.h"

namespace vex {

namespace {

// A new empty Info dictionary object, referred to by the trailer.
bool makeInfo(PdfDocument* doc) {
  PdfValue empty;
  if (setDictValue(empty.get()) == nullptr) return false;
  ObjectRef ref = addNewObject(doc, empty.get());
  // Object number 0 means no object was made; doc->info then stays null and a later call tries
  // again.
  if (ref.objNum == 0) return false;
  setRefValue(&doc->info, ref.objNum, ref.gen);
  return true;
}

// Least significant byte first whatever the host's byte order: 300 becomes 2C 01 00 00.
void putLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool setModDateNow(PdfDocument* doc) {
  if (doc == nullptr) return false;
  // After makeInfo the kind is KIND_REF, so a fresh Info takes the same load, edit and store path
  // as an existing indirect one.
  if (doc->info.kind == KIND_NULL && !makeInfo(doc)) return false;
  char date[24];
  formatUtcPdfDate(date, time(nullptr));
  if (doc->info.kind == KIND_DICT && doc->info.dict != nullptr) {
    // A direct Info dictionary has no object to store; it is edited in place
    // and written with the trailer.
    return dictSetString(doc->info.dict, "ModDate", date, static_cast<int32_t>(strlen(date)));
  }
  if (doc->info.kind != KIND_REF) return false;
  PdfValue info;
  doc->getIndirectObject(info.get(), doc->info.objNum, doc->info.gen);
  bool ok = info->kind == KIND_DICT && info->dict != nullptr &&
            dictSetString(info->dict, "ModDate", date, static_cast<int32_t>(strlen(date)));
  // The edit was made on a local value and counts only once stored; the same number and generation
  // keep the trailer's reference valid.
  if (ok) ok = storeNewObject(doc, {doc->info.objNum, doc->info.gen}, info.get());
  return ok;
}

// Reads the stream from its start, so pending output must be flushed first, and moves its
// position: a caller in the middle of writing has to seek back, as saveFull does.
void updateDocumentId(PdfDocument* doc) {
  if (doc == nullptr || doc->id.kind != KIND_NULL) return;
  Md5Context md5;
  md5.init();
  uint8_t word[4];
  putLe32(word, static_cast<uint32_t>(doc->changed.size()));
  md5.update(word, 4);
  putLe32(word, static_cast<uint32_t>(time(nullptr)));
  md5.update(word, 4);
  IoStream* s = doc->reader;
  // Without a reader, or when the seek fails, the digest covers just the count and the time.
  if (s != nullptr && s->seek(SEEK_FROM_START, 0)) {
    uint8_t block[4096];
    for (;;) {
      int64_t n = s->read(block, sizeof block);
      if (n <= 0) break;
      md5.update(block, static_cast<uint32_t>(n));
    }
  }
  uint8_t digest[16];
  md5.final(digest);
  // The file key of an encrypted document came from the first ID string,
  // an empty one when the file had no ID: a new ID keeps that first string,
  // or readers would derive another key and refuse the password.
  const bool keyedByEmptyId = doc->securityFilter[0] != 0 && doc->encrypt.kind != KIND_NULL;
  // With keyedByEmptyId the lengths are 0 and 16, otherwise 16 and 16. A half-built array is
  // cleared to null, so an incomplete pair never reaches the trailer.
  PdfArray* ids = setArrayValue(&doc->id);
  if (ids == nullptr || !arrayAppendString(ids, digest, keyedByEmptyId ? 0 : 16) ||
      !arrayAppendString(ids, digest, 16)) {
    clearValue(&doc->id);
  }
}

bool setMetadataStream(PdfDocument* doc, PdfDict* catalog, uint8_t* packet, int32_t length) {
  ObjectRef ref = takeNewObject(doc);
  // packet is owned from the start, so each exit before setStreamData must free it; setStreamData
  // takes it over, and freeing it after that call would be a double free.
  PdfStream* s = ref.objNum != 0 && catalog != nullptr && length >= 0 ? new (std::nothrow) PdfStream() : nullptr;
  if (s == nullptr) {
    memFree(packet);
    return false;
  }
  PdfValue value;
  value->kind = KIND_STREAM;
  value->stream = s;
  bool ok = dictSetName(&s->dict, "Type", "Metadata") && dictSetName(&s->dict, "Subtype", "XML");
  if (ok) {
    ok = setStreamData(doc, ref, s, packet, length);
  } else {
    memFree(packet);
  }
  // The catalog is touched last: when storing fails, its Metadata entry stays as it was.
  ok = ok && storeNewObject(doc, ref, value.get()) && dictSetRef(catalog, "Metadata", ref.objNum, ref.gen);
  return ok;
}

namespace {

// The ICC profile stream and the output intent dictionary; the intent's
// reference, or {0, 0}.
ObjectRef makeOutputIntent(PdfDocument* doc) {
  ObjectRef profile = takeNewObject(doc);
  PdfStream* s = profile.objNum != 0 ? new (std::nothrow) PdfStream() : nullptr;
  if (s == nullptr) return {0, 0};
  PdfValue value;
  value->kind = KIND_STREAM;
  value->stream = s;
  // The profile is constant data, but the stream takes over an allocated buffer, hence the copy.
  // The extra byte holds a 0 and is not counted in the stream's length.
  uint8_t* bytes = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(kOutputIntentProfileLength) + 1));
  bool ok = bytes != nullptr && dictSetInt(&s->dict, "N", 3) && dictSetName(&s->dict, "Filter", "FlateDecode");
  if (ok) {
    memcpy(bytes, kOutputIntentProfile, static_cast<size_t>(kOutputIntentProfileLength));
    bytes[kOutputIntentProfileLength] = 0;
    ok = setStreamData(doc, profile, s, bytes, kOutputIntentProfileLength);
  } else {
    memFree(bytes);
  }
  ok = ok && storeNewObject(doc, profile, value.get());
  value.reset();
  if (!ok) return {0, 0};

  static const char kCondition[] = "Adobe RGB (1998)";
  PdfValue intent;
  PdfDict* d = setDictValue(intent.get());
  ok = d != nullptr && dictSetName(d, "Type", "OutputIntent") && dictSetName(d, "S", "GTS_PDFA1") &&
       dictSetString(d, "OutputConditionIdentifier", kCondition, sizeof kCondition - 1) &&
       dictSetString(d, "Info", kCondition, sizeof kCondition - 1) &&
       dictSetRef(d, "DestOutputProfile", profile.objNum, profile.gen);
  if (!ok) {
    return {0, 0};
  }
  return addNewObject(doc, intent.get());
}

}  // namespace

void addPdfAOutputIntentFrom(PdfDocument* doc, PdfDocument* source) {
  if (doc == nullptr || source == nullptr || doc->root.kind != KIND_REF) return;
  PdfValue catalog;
  // Looks up doc's root reference in source, which relies on both numbering the catalog alike;
  // saveFull keeps the source's object numbers.
  source->getIndirectObject(catalog.get(), doc->root.objNum, doc->root.gen);
  if (catalog->kind != KIND_DICT || catalog->dict == nullptr) {
    return;
  }
  if (dictFind(catalog->dict, "OutputIntents") == nullptr) {
    ObjectRef intent = makeOutputIntent(doc);
    if (intent.objNum != 0) {
      PdfArray intents;
      if (arrayAppendRef(&intents, intent.objNum, intent.gen)) dictSetArray(catalog->dict, "OutputIntents", &intents);
    }
  }
  int32_t length = 0;
  uint8_t* packet = buildXmpPacket(source, &source->info, &length);
  if (packet != nullptr) setMetadataStream(doc, catalog->dict, packet, length);
  // Runs even when the intent or the packet could not be made; the catalog is then stored with
  // whatever was added.
  storeNewObject(doc, {doc->root.objNum, doc->root.gen}, catalog.get());
}

void addPdfAOutputIntent(PdfDocument* doc) { addPdfAOutputIntentFrom(doc, doc); }

}  // namespace vex
