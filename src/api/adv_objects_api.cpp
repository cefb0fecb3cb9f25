/*
 * Lets an application read and edit a document's PDF objects through 64-bit references and direct
 * value pointers. A reference packs an object number and a generation, with 0 for none;
 * apiAdvGetObj turns one into a pointer to the changed copy of that object, and the adv functions
 * then read or alter the value in place. Functions given a DocHandle lock its mutex before
 * touching the document, while the value functions have no handle and take no lock, so their
 * callers must order calls on the same value themselves. The dictionary and array functions
 * convert a value of another kind, so even a count can change the document.
 */
#include "api/adv_objects_api.h"

#include <cstring>

#include "annots/pdf_annot.h"
#include "api/api_text.h"
#include "api/doc_handle.h"
#include "base/byte_string.h"
#include "base/mem_block.h"
#include "base/pdf_text.h"
#include "base/pdf_value.h"
#include "base/utf.h"
#include "document/create/new_objects.h"
#include "document/file/mutex_hold.h"
#include "document/file/xref_entry.h"
#include "document/pages/pdf_page.h"
#include "writer/output_generations.h"

namespace vex {

namespace {

// v must not be null. A stream answers with its own dictionary and stays a stream, but a value of
// another kind is replaced by a dictionary and loses what it held: counting the entries of an
// integer destroys the integer. Callers treat a null result as failure.
PdfDict* asDict(PdfObject* v) {
  if (v->kind == KIND_DICT && v->dict != nullptr) return v->dict;
  if (v->kind == KIND_STREAM && v->stream != nullptr) return &v->stream->dict;
  return setDictValue(v);
}

// The array counterpart of asDict, with the same replacement of other kinds; a stream gets no
// exception here and is replaced too.
PdfArray* asArray(PdfObject* v) {
  if (v->kind == KIND_ARRAY && v->array != nullptr) return v->array;
  return setArrayValue(v);
}

bool validUtf8(const uint8_t* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    const uint8_t c = s[i];
    int more = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + more and must lie inside the text: with n = 3, a
    // three-byte lead at 0 passes (2 < 3), while at 1 it is cut short and refused.
    if (i + static_cast<size_t>(more) >= n) return false;
    for (int k = 1; k <= more; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Indexed by the number of continuation bytes, to refuse overlong forms: C0 80 decodes to 0,
    // below the 0x80 a two-byte form must reach. The same test refuses surrogates, such as ED A0
    // 80 (U+D800).
    static const uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

// An object number that is not positive becomes 0, which is how the creation functions below
// report failure.
int64_t refOf(ObjectRef r) { return r.objNum > 0 ? packRef(r.objNum, r.gen) : 0; }

// The generation object num is known under; -1 when the number holds no
// object (every pending section loaded first).
int32_t knownGeneration(PdfDocument* doc, int32_t num) {
  doc->loadAllPending();
  if (num < 1 || num >= doc->xrefCount) return -1;
  const XrefEntry& e = doc->xref[num];
  // Tested before the entry type, because a repaired entry takes its generation from the object's
  // header at e.first and not from e.second.
  if (isRepairedEntry(e)) return headerGeneration(doc->reader, e.first);
  switch (e.type) {
    case XREF_CHANGED:
    case XREF_IN_USE:
    case XREF_BEYOND:
      return e.second;
    case XREF_COMPRESSED:
    case XREF_PROVISIONAL:
      return 0;
    default:
      return -1;
  }
}

// UTF-16 units as UTF-8 bytes (U+0000 a zero byte); false for a lone
// surrogate, which UTF-8 cannot hold, or no memory.
bool strictUtf8(const uint16_t* units, int32_t n, MemBlock<uint8_t>* out, int32_t* length) {
  *length = 0;
  // Three bytes a unit are enough: a single unit needs at most three, and a surrogate pair needs
  // four for its two units. The extra byte holds the closing zero, which is not counted in length.
  if (n < 0 || !out->allocate(3 * static_cast<size_t>(n) + 1)) return false;
  uint8_t* p = out->get();
  for (int32_t i = 0; i < n; ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= n || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
      // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
      // written as F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    if (c < 0x80) {
      *p++ = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
      *p++ = static_cast<uint8_t>(0xC0 | (c >> 6));
      *p++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *p++ = static_cast<uint8_t>(0xE0 | (c >> 12));
      *p++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      *p++ = static_cast<uint8_t>(0xF0 | (c >> 18));
      *p++ = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
      *p++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
  }
  *p = 0;
  *length = static_cast<int32_t>(p - out->get());
  return true;
}

}  // namespace

// ---- Document entry points ----

PdfObject* apiAdvGetObj(DocHandle* doc, int64_t ref) {
  const int32_t num = refNumber(ref), gen = refGeneration(ref);
  if (doc == nullptr || num < 1 || gen < 0 || gen > kMaxGeneration) return nullptr;
  MutexHold hold(&doc->mutex);
  PdfDocument& core = doc->core;
  // A reference of another generation names no object: the object is not
  // taken under it (the save would write it under that generation while
  // every reference names the one it has).
  const int32_t known = knownGeneration(&core, num);
  // Only a known object with another generation is refused here; a number without an object (-1)
  // goes on to getChangedObject, which decides the result.
  if (known >= 0 && known != gen) return nullptr;
  // The application holds this value from now on: a save keeps it readable.
  core.changed.keepSavedValues();
  PdfObject* value = core.getChangedObject(num, gen);
  // ... and in the table, so that what it writes through it after a save is
  // saved again.
  if (value != nullptr && num < core.xrefCount && isChangedEntry(core.xref[num])) {
    // For a changed entry, first is an index into core.changed. It is range-checked in 64 bits
    // before being narrowed for the lookup.
    const int64_t slot = core.xref[num].first;
    if (slot >= 0 && slot < core.changed.size()) core.changed[static_cast<int32_t>(slot)].held = true;
  }
  return value;
}

int64_t apiNewIndirectObj(DocHandle* doc) {
  if (doc == nullptr) return 0;
  MutexHold hold(&doc->mutex);
  PdfObject none;
  return refOf(addNewObject(&doc->core, &none));
}

int64_t apiNewIndirectObjWithData(DocHandle* doc, const PdfObject* value) {
  if (doc == nullptr || value == nullptr) return 0;
  MutexHold hold(&doc->mutex);
  PdfValue copy;
  // The copy is made under the lock and before addNewObject, so a failed copy returns 0 with no
  // object added.
  if (!copy.copyFrom(value)) return 0;
  return refOf(addNewObject(&doc->core, copy.get()));
}

int64_t apiAdvNewFlateStream(DocHandle* doc, const uint8_t* bytes, int32_t length) {
  // Null bytes are accepted only with length 0, which asks for an empty stream.
  if (doc == nullptr || length < 0 || (bytes == nullptr && length > 0)) return 0;
  MutexHold hold(&doc->mutex);
  return refOf(newFlateStream(&doc->core, bytes, length));
}

int64_t apiAdvNewRawStream(DocHandle* doc, const uint8_t* bytes, int32_t length) {
  if (doc == nullptr || length < 0 || (bytes == nullptr && length > 0)) return 0;
  MutexHold hold(&doc->mutex);
  return refOf(newRawStream(&doc->core, bytes, length));
}

int64_t apiAdvGetRef(DocHandle* doc) {
  if (doc == nullptr) return 0;
  MutexHold hold(&doc->mutex);
  const PdfObject& root = doc->core.root;
  // A root that is not held as a reference has no number to give, so the answer is 0.
  return root.kind == KIND_REF && root.objNum > 0 ? packRef(root.objNum, root.gen) : 0;
}

int64_t apiAdvGetPageRef(DocHandle* doc, const PdfPage* page) {
  if (doc == nullptr || page == nullptr) return 0;
  MutexHold hold(&doc->mutex);
  return page->objNum > 0 ? packRef(page->objNum, page->gen) : 0;
}

// Takes no lock, as there is no handle to lock through. An annotation without a positive object
// number gives 0.
int64_t apiAdvGetAnnotRef(const PdfAnnot* annot) {
  return annot != nullptr && annot->refNum > 0 ? packRef(annot->refNum, annot->refGen) : 0;
}

// ---- Values ----
// The setters below replace the value: the set functions clear it first.

int32_t advGetType(const PdfObject* v) { return v != nullptr ? static_cast<int32_t>(v->kind) : 0; }

int32_t advDictCount(PdfObject* v) {
  const PdfDict* d = v != nullptr ? asDict(v) : nullptr;
  return d != nullptr ? d->count : 0;
}

bool advDictKey(PdfObject* v, int32_t index, Utf8Text* out) {
  // Cleared first, so that a false return leaves no earlier key in out, which must not be null.
  out->clear();
  const PdfDict* d = v != nullptr ? asDict(v) : nullptr;
  if (d == nullptr || index < 0 || index >= d->count) return false;
  const char* key = d->entries[index]->key();
  const size_t n = std::strlen(key);
  // A key that is valid UTF-8 is returned byte for byte. Otherwise the text below differs from the
  // stored bytes, while advDictFind passes its key on unchanged.
  if (validUtf8(reinterpret_cast<const uint8_t*>(key), n)) {
    out->setFromCString(key);
    return true;
  }
  // Not UTF-8: each byte a PDFDocEncoding character.
  MemBlock<uint16_t> units;
  // The limit of 16,777,216 bytes keeps the sizes below, up to 3 * n + 4 = 50,331,652, well inside
  // int32_t.
  if (n > 0x1000000 || !units.allocate(n + 1)) return false;
  pdfDocBytesToUtf16(key, units.get(), static_cast<int32_t>(n));
  MemBlock<char> text;
  if (!text.allocate(3 * n + 4)) return false;
  utf16ToUtf8(units.get(), text.get(), static_cast<int32_t>(3 * n + 3));
  out->setFromCString(text.get());
  return true;
}

PdfObject* advDictValueAt(PdfObject* v, int32_t index) {
  PdfDict* d = v != nullptr ? asDict(v) : nullptr;
  if (d == nullptr || index < 0 || index >= d->count) return nullptr;
  // The pointer leads into the entry's own block, so adding other keys does not move the value;
  // removing this key ends its use.
  return &d->entries[index]->value;
}

PdfObject* advDictFind(PdfObject* v, const char* key) {
  PdfDict* d = v != nullptr ? asDict(v) : nullptr;
  return d != nullptr && key != nullptr ? dictFind(d, key) : nullptr;
}

void advDictSetNull(PdfObject* v, const char* key) {
  PdfDict* d = v != nullptr ? asDict(v) : nullptr;
  if (d == nullptr || key == nullptr || key[0] == 0) return;
  int32_t at = 0;
  // When the key is missing, the search leaves in at the place where dictInsertKey must put it, so
  // nothing may change the dictionary between the two calls.
  const int32_t found = dictSearch(d, key, &at);
  // An existing entry keeps its place (entries are blocks of their own).
  if (found >= 0) clearValue(&d->entries[found]->value);
  else (void)dictInsertKey(d, key, at);
}

void advDictRemove(PdfObject* v, const char* key) {
  PdfDict* d = v != nullptr ? asDict(v) : nullptr;
  if (d == nullptr || key == nullptr) return;
  dictRemove(d, key);
}

int32_t advArrayCount(PdfObject* v) {
  const PdfArray* a = v != nullptr ? asArray(v) : nullptr;
  return a != nullptr ? a->count : 0;
}

PdfObject* advArrayItem(PdfObject* v, int32_t index) {
  PdfArray* a = v != nullptr ? asArray(v) : nullptr;
  if (a == nullptr || index < 0 || index >= a->count) return nullptr;
  // Unlike a dictionary value, this points into the array's item block: inserting or removing
  // items can leave another item under the pointer, and growth can move the block.
  return &a->items[index];
}

void advArrayAppendNull(PdfObject* v) {
  PdfArray* a = v != nullptr ? asArray(v) : nullptr;
  if (a == nullptr) return;
  // A failed growth clears the array.
  (void)arrayAppend(a, nullptr);
}

void advArrayInsertNull(PdfObject* v, int32_t index) {
  PdfArray* a = v != nullptr ? asArray(v) : nullptr;
  // An index equal to the count is refused, so an empty array accepts no insertion; adding at the
  // end is left to advArrayAppendNull.
  if (a == nullptr || index < 0 || index >= a->count) return;
  (void)arrayInsertAt(a, index, nullptr);
}

void advArrayRemove(PdfObject* v, int32_t index) {
  PdfArray* a = v != nullptr ? asArray(v) : nullptr;
  if (a == nullptr || index < 0 || index >= a->count) return;
  arrayRemoveAt(a, index);
}

void advArrayClear(PdfObject* v) {
  PdfArray* a = v != nullptr ? asArray(v) : nullptr;
  if (a == nullptr) return;
  clearArray(a);
}

bool advGetBoolean(const PdfObject* v) {
  if (v == nullptr) return false;
  if (v->kind == KIND_BOOL) return v->boolValue != 0;
  // Integers count as booleans, nonzero being true; reals and other kinds give false.
  if (v->kind == KIND_INT) return v->intValue != 0;
  return false;
}

int32_t advGetInt(const PdfObject* v) {
  if (v == nullptr) return 0;
  switch (v->kind) {
    case KIND_INT:
      return v->intValue;
    case KIND_REAL: {
      // Reals beyond the integer range answer its nearest end.
      const int64_t n = fixedRound(v->real);
      return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
    }
    case KIND_BOOL:
      return v->boolValue != 0 ? 1 : 0;
    default:
      return 0;
  }
}

float advGetReal(const PdfObject* v) {
  if (v == nullptr) return 0;
  // A float holds integers exactly only up to 2^24, so 16777217 reads back as 16777216. Booleans
  // give 0 here, though advGetInt answers 1 for true.
  if (v->kind == KIND_INT) return static_cast<float>(v->intValue);
  if (v->kind == KIND_REAL) return fixedToFloat(v->real);
  return 0;
}

int64_t advGetReference(const PdfObject* v) {
  return v != nullptr && v->kind == KIND_REF ? packRef(v->objNum, v->gen) : 0;
}

void advSetBoolean(PdfObject* v, bool on) {
  if (v == nullptr) return;
  setBoolValue(v, on ? 1 : 0);
}

void advSetInt(PdfObject* v, int32_t n) {
  if (v == nullptr) return;
  setIntValue(v, n);
}

// The range test is written so that NaN, which fails both comparisons, is refused along with the
// infinities. A refused value leaves v as it was.
bool advSetRealFloat(PdfObject* v, float f) {
  // Finite and inside the range a real holds exactly (|f| < 2^37).
  if (v == nullptr || !(f > -kMaxRealMagnitude && f < kMaxRealMagnitude)) return false;
  setRealValue(v, fixedFromFloat(f));
  return true;
}

bool advSetNameUtf16(PdfObject* v, const uint16_t* units, int32_t n) {
  if (v == nullptr) return false;
  if (units == nullptr) return setNameValue(v, "");
  MemBlock<uint8_t> bytes;
  int32_t length = 0;
  // Conversion comes before v is touched, so a lone surrogate or lack of memory leaves the old
  // value in place.
  if (!strictUtf8(units, n, &bytes, &length)) return false;
  // A name cannot hold a zero byte, not even escaped.
  if (std::memchr(bytes.get(), 0, static_cast<size_t>(length)) != nullptr) return false;
  // No length is passed: the name ends at the zero byte strictUtf8 puts after the text.
  return setNameValue(v, reinterpret_cast<const char*>(bytes.get()));
}

bool advSetUtf8String(PdfObject* v, const uint16_t* units, int32_t n) {
  if (v == nullptr) return false;
  static const uint8_t kNone[1] = {0};
  if (units == nullptr) return setStringValue(v, kNone, 0);
  MemBlock<uint8_t> bytes;
  int32_t length = 0;
  if (!strictUtf8(units, n, &bytes, &length)) return false;
  // The length is passed, so zero bytes inside the text are kept, unlike in a name.
  return setStringValue(v, bytes.get(), length);
}

void advSetString(PdfObject* v, const uint8_t* bytes, int32_t n) {
  if (v == nullptr) return;
  static const uint8_t kNone[1] = {0};
  if (bytes == nullptr || n < 0) (void)setStringValue(v, kNone, 0);
  else (void)setStringValue(v, bytes, n);
}

bool advSetTextString(PdfObject* v, const uint16_t* units, int32_t n) {
  // The limit keeps 2 * n + 2 inside int32_t: the largest n, 1073741822, gives 2147483646. A
  // negative n is refused even when units is null.
  if (v == nullptr || n < 0 || n > (INT32_MAX - 2) / 2) return false;
  if (units == nullptr) n = 0;
  // FE FF and every unit as it is, big-endian: a zero unit or a lone
  // surrogate is text the string keeps.
  MemBlock<uint8_t> bytes;
  if (!bytes.allocate(2 * static_cast<size_t>(n) + 2)) return false;
  uint8_t* p = bytes.get();
  *p++ = 0xFE;
  *p++ = 0xFF;
  // The euro sign alone, U+20AC, gives FE FF 20 AC, a string of length 4.
  for (int32_t i = 0; i < n; ++i) {
    *p++ = static_cast<uint8_t>(units[i] >> 8);
    *p++ = static_cast<uint8_t>(units[i] & 0xFF);
  }
  return setStringValue(v, bytes.get(), 2 * n + 2);
}

bool advSetReference(PdfObject* v, int64_t ref) {
  const int32_t num = refNumber(ref), gen = refGeneration(ref);
  // Only the form of the reference is checked; without a document at hand, the object it names
  // need not exist.
  if (v == nullptr || num < 1 || gen < 0 || gen > kMaxGeneration) return false;
  setRefValue(v, num, gen);
  return true;
}

}  // namespace vex
