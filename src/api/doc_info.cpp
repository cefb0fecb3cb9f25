// The Info entries: read and written as PDF text strings (dates as they
// stand), the Info dictionary made an object of its own when it is written.
#include <cstring>

#include "base/pdf_value.h"
#include "api/doc_handle.h"
#include "base/utf.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"

namespace vex {

namespace {

constexpr int32_t kDateBytes = 63;

// A new empty Info dictionary object, referred to by the trailer.
bool createInfo(PdfDocument* doc) {
  const int32_t n = doc->takeNewObjectNumber();
  if (n <= 0) return false;
  PdfValue dict;
  if (setDictValue(dict.get()) == nullptr || !storeObjectMove(doc, n, 0, dict.get())) return false;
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
  // The entry reaches the handle's Info only together with the object that
  // carries it to the next save: with no number or no store, nothing
  // changes and the answer is 0.
  int32_t objNum = core.info.objNum, gen = core.info.gen;
  if (core.info.kind != KIND_REF) {
    // A direct Info dictionary has no object to be stored under: it moves
    // into an object of its own, which the trailer then refers to.
    objNum = core.takeNewObjectNumber();
    gen = 0;
    if (objNum <= 0) {
      clearByteString(&text);
      return 0;
    }
  }
  PdfDict updated;
  const bool made = copyDict(&updated, info.dict) && dictSetString(&updated, key, text.bytes, text.length) &&
                    storeDictCopy(&core, objNum, gen, &updated);
  if (made) dictSetString(info.dict, key, text.bytes, text.length);
  clearByteString(&text);
  if (!made) return 0;
  if (core.info.kind != KIND_REF) setRefValue(&core.info, objNum, gen);
  return 1;
}

void DocHandle::getMeta(const char* key, ByteString* out) {
  if (key == nullptr || out == nullptr) return;
  MutexHold hold(&mutex);
  if (!infoReady(this)) return;
  const PdfObject* v = dictFind(info.dict, key);
  if (v == nullptr) return;
  PdfValue r;
  resolveInto(&core, r.get(), v);
  // An empty string still gives bytes (an empty block): it is present.
  static const uint8_t kEmpty[1] = {0};
  if (r->kind != KIND_STRING) return;
  if (r->bytes != nullptr) {
    setByteString(out, r->bytes, r->length);
  } else {
    setByteString(out, kEmpty, 0);
  }
}

}  // namespace vex
