// Values, arrays and sorted dictionaries. Every store goes through a
// temporary first, so a value may be copied from inside its own destination
// (a dictionary entry set from one of its own nested items) without reading
// freed memory.
#include "base/pdf_object.h"

#include <atomic>
#include <cstring>

#include "base/geometry.h"
#include "base/value_storage_watch.h"
#include "base/mem.h"

namespace vex {

namespace {

// One callback shared by the whole process; while it is null, reportValueStorage does nothing.
std::atomic<ValueStorageWatch> storageWatch{nullptr};

// Must stay a power of two, because growStep builds its rounding mask from it.
constexpr int32_t kGrowStep = 8;
// Largest item or slot count a container may reach before growth is refused.
constexpr int32_t kMaxCapacity = INT32_MAX / 2;

// Containers grow by 8 places; past 1024 by a quarter of their size (still a
// multiple of 8), so that building a very large array is not quadratic when
// the allocator has to move the block on every resize.
int32_t growStep(int32_t capacity) {
  // The mask rounds a quarter down to a multiple of 8: capacity 1024 grows by 256, and 1100 gives
  // 275, which becomes 272.
  return capacity < 1024 ? kGrowStep : (capacity / 4) & ~(kGrowStep - 1);
}

// text must not be null. The block includes the terminator and belongs to the caller; null means
// the allocation failed.
char* copyText(const char* text) {
  size_t n = strlen(text);
  char* t = static_cast<char*>(memAlloc(n + 1));
  if (t) memcpy(t, text, n + 1);
  return t;
}

// Moves src into dest (dest must hold nothing that needs freeing) and leaves
// src null.
void moveValue(PdfObject* dest, PdfObject* src) {
  *dest = *src;
  *src = PdfObject();
}

// Only the dictionary is copied deeply. The data itself is not duplicated: both records name the
// same range of the same source, and sourceOwner is copied along with the pointer it keeps alive.
// ok is only ever lowered to false, so an earlier failure is kept.
void copyStream(PdfStream* dest, const PdfStream* src, bool* ok) {
  if (!copyDict(&dest->dict, &src->dict)) *ok = false;
  dest->dataOffset = src->dataOffset;
  dest->dataLength = src->dataLength;
  dest->objNum = src->objNum;
  dest->gen = src->gen;
  dest->decodedSizeHint = src->decodedSizeHint;
  dest->plainData = src->plainData;
  dest->source = src->source;
  dest->sourceOwner = src->sourceOwner;
}

// The deep copy of src into a fresh (null) tmp.
bool copyInto(PdfObject* tmp, const PdfObject* src) {
  // Containers recurse through copyArray, copyDict and copyStream, so stack use follows the
  // nesting depth of the value. A failure inside a container is noted in ok while the rest is
  // still copied, so tmp can hold a partial copy when false is returned.
  bool ok = true;
  switch (src->kind) {
    case KIND_STRING:
      ok = setStringValue(tmp, src->bytes, src->length);
      break;
    case KIND_NAME:
      if (src->name) {
        char* t = copyText(src->name);
        if (!t) return false;
        tmp->kind = KIND_NAME;
        tmp->name = t;
      } else {
        // A name without text stays a name without text; this does not count as a failure.
        tmp->kind = KIND_NAME;
      }
      break;
    case KIND_ARRAY: {
      PdfArray* a = new PdfArray();
      if (src->array && !copyArray(a, src->array)) ok = false;
      tmp->kind = KIND_ARRAY;
      tmp->array = a;
      break;
    }
    case KIND_DICT: {
      PdfDict* d = new PdfDict();
      if (src->dict && !copyDict(d, src->dict)) ok = false;
      tmp->kind = KIND_DICT;
      tmp->dict = d;
      break;
    }
    case KIND_STREAM: {
      PdfStream* s = new PdfStream();
      if (src->stream) copyStream(s, src->stream, &ok);
      tmp->kind = KIND_STREAM;
      tmp->stream = s;
      break;
    }
    // The remaining kinds keep their whole payload inside the record, so plain assignment is
    // already a full copy.
    default:
      *tmp = *src;
      break;
  }
  return ok;
}

}  // namespace

// ---- Values ----

void clearValue(PdfObject* value) {
  if (!value) return;
  // The kind decides which union member is read and how it is freed, so it must match the payload.
  // Deleting a container clears its contents in turn. The reset at the end drops the stale
  // pointer, which makes a second clear harmless.
  switch (value->kind) {
    case KIND_STRING:
      memFree(value->bytes);
      break;
    case KIND_NAME:
      memFree(value->name);
      break;
    case KIND_ARRAY:
      delete value->array;  // the destructor clears it
      break;
    case KIND_DICT:
      delete value->dict;
      break;
    case KIND_STREAM:
      delete value->stream;  // clears its dictionary; the source is borrowed
      break;
    default:
      break;
  }
  *value = PdfObject();
}

bool copyValue(PdfObject* dest, const PdfObject* src) {
  if (!dest || dest == src) return true;
  // PdfObject has no destructor, so a temporary like this one must be moved out or cleared on
  // every path, or its payload leaks.
  PdfObject tmp;
  bool ok = true;
  if (src) ok = copyInto(&tmp, src);
  clearValue(dest);
  moveValue(dest, &tmp);
  return ok;
}

// The old value is cleared before the kind changes, since clearValue frees by the old kind. The
// other setters follow the same order.
void setIntValue(PdfObject* value, int32_t v) {
  clearValue(value);
  value->kind = KIND_INT;
  value->intValue = v;
}

void setRealValue(PdfObject* value, Fixed26 v) {
  clearValue(value);
  value->kind = KIND_REAL;
  value->real = v;
}

void setBoolValue(PdfObject* value, int32_t v) {
  clearValue(value);
  value->kind = KIND_BOOL;
  value->boolValue = v;
}

void setRefValue(PdfObject* value, int32_t objNum, int32_t gen) {
  clearValue(value);
  value->kind = KIND_REF;
  // The two numbers fit together because objNum lies in the first union and gen in the second.
  value->objNum = objNum;
  value->gen = gen;
}

// The old payload is freed before text is read, so text must not be the value's own name. The
// container setters avoid this by passing a fresh temporary.
bool setNameValue(PdfObject* value, const char* text) {
  clearValue(value);
  if (!text) return false;
  char* t = copyText(text);
  if (!t) return false;
  value->kind = KIND_NAME;
  value->name = t;
  return true;
}

bool setStringValue(PdfObject* value, const void* bytes, int32_t n) {
  clearValue(value);
  // The kind is set before the copy, so a failed copy leaves an empty string and not a null value;
  // callers must look at the result to tell.
  value->kind = KIND_STRING;
  ByteString s;
  bool ok = setByteString(&s, bytes, n);
  value->bytes = s.bytes;
  value->length = s.length;
  return ok;
}

// The returned array is owned by the value. The pointer stays good when the value is moved into a
// container, as moving transfers only the pointer.
PdfArray* setArrayValue(PdfObject* value) {
  clearValue(value);
  value->kind = KIND_ARRAY;
  value->array = new PdfArray();
  return value->array;
}

PdfDict* setDictValue(PdfObject* value) {
  clearValue(value);
  value->kind = KIND_DICT;
  value->dict = new PdfDict();
  return value->dict;
}

// ---- Arrays ----

PdfArray::~PdfArray() { clearArray(this); }

void clearArray(PdfArray* array) {
  if (!array) return;
  if (array->items) {
    // Reported while the items are still intact, before any payload or the block itself is freed.
    reportValueStorage(array->items, array->count);
    for (int32_t i = 0; i < array->count; i++) clearValue(&array->items[i]);
    memFree(array->items);
  }
  array->items = nullptr;
  array->count = 0;
  array->capacity = 0;
}

bool copyArray(PdfArray* dest, const PdfArray* src) {
  if (!dest || dest == src) return true;
  // The copy is built completely before dest is cleared, so src may be nested somewhere inside
  // dest.
  PdfArray tmp;
  bool ok = true;
  if (src && src->items && src->count > 0) {
    // Takes the larger of the two, so the block holds all items even if capacity is below count.
    int32_t cap = src->capacity > src->count ? src->capacity : src->count;
    // Zeroed memory makes the spare places beyond count valid null values.
    tmp.items = static_cast<PdfObject*>(memCalloc(static_cast<size_t>(cap), sizeof(PdfObject)));
    if (tmp.items) {
      tmp.capacity = cap;
      for (int32_t i = 0; i < src->count; i++) {
        // An item that could not be copied in full still keeps its place, so the indices of dest
        // match those of src.
        if (!copyInto(&tmp.items[i], &src->items[i])) ok = false;
      }
      tmp.count = src->count;
    } else {
      ok = false;
    }
  }
  clearArray(dest);
  dest->items = tmp.items;
  dest->count = tmp.count;
  dest->capacity = tmp.capacity;
  // dest owns the block now; tmp is emptied so that its destructor does not free it.
  tmp.items = nullptr;
  tmp.count = tmp.capacity = 0;
  return ok;
}

bool arrayReserveOne(PdfArray* array) {
  if (array->count < array->capacity) return true;
  // The limit keeps the sum below in 32 bits: at most about 1.07 billion plus a quarter is about
  // 1.34 billion, under INT32_MAX.
  if (array->capacity > kMaxCapacity) {
    clearArray(array);
    return false;
  }
  int32_t cap = array->capacity + growStep(array->capacity);
  // The block may move: its items are reported whether it does or not.
  reportValueStorage(array->items, array->count);
  PdfObject* items = static_cast<PdfObject*>(
      memRealloc(array->items, static_cast<size_t>(cap) * sizeof(PdfObject)));
  if (!items) {
    clearArray(array);
    return false;
  }
  // Only the added places are zeroed, which keeps the rule that everything from count to capacity
  // reads as null.
  memset(static_cast<void*>(items + array->capacity), 0,
         static_cast<size_t>(cap - array->capacity) * sizeof(PdfObject));
  array->items = items;
  array->capacity = cap;
  return true;
}

namespace {

// Moves a prepared value to the end of the array; clears it on failure.
bool appendOwned(PdfArray* array, PdfObject* tmp) {
  if (!array || !arrayReserveOne(array)) {
    clearValue(tmp);
    return false;
  }
  moveValue(&array->items[array->count++], tmp);
  return true;
}

}  // namespace

bool arrayAppend(PdfArray* array, const PdfObject* value) {
  // Passing count as the index selects the append branch; a null array is turned away there with
  // false.
  return arrayInsertAt(array, array ? array->count : 0, value);
}

bool arrayInsertAt(PdfArray* array, int32_t index, const PdfObject* value) {
  if (!array) return false;
  PdfObject tmp;
  // The copy comes before arrayReserveOne because value may point at an item of this same array,
  // and growing can move the block. A null value inserts a null item.
  bool ok = value ? copyInto(&tmp, value) : true;
  if (index < 0) index = 0;
  // The append stands first in the condition so that a partial copy is still stored, with false
  // returned.
  if (index >= array->count) return appendOwned(array, &tmp) && ok;
  if (!arrayReserveOne(array)) {
    clearValue(&tmp);
    return false;
  }
  // The items from index on are about to change address. With count 3 and index 1, items 1 and 2
  // move to places 2 and 3.
  reportValueStorage(array->items + index, array->count - index);
  memmove(static_cast<void*>(array->items + index + 1), array->items + index,
          static_cast<size_t>(array->count - index) * sizeof(PdfObject));
  // After the shift this place still holds the bits of the item now one further on. It is
  // overwritten without being cleared, since clearing would free the payload of that moved item.
  moveValue(&array->items[index], &tmp);
  array->count++;
  return ok;
}

void arrayRemoveAt(PdfArray* array, int32_t index) {
  if (!array || index < 0 || index >= array->count) return;
  reportValueStorage(array->items + index, array->count - index);
  // The payload has to be freed before the shift overwrites the only pointer to it.
  clearValue(&array->items[index]);
  memmove(static_cast<void*>(array->items + index), array->items + index + 1,
          static_cast<size_t>(array->count - index - 1) * sizeof(PdfObject));
  array->count--;
  // The last place repeats the bits of the item moved down from it, so it is reset without
  // freeing; otherwise one payload would have two owners.
  array->items[array->count] = PdfObject();
}

bool arrayAppendReal(PdfArray* array, Fixed26 v) {
  PdfObject tmp;
  setRealValue(&tmp, v);
  // appendOwned takes over tmp whether it succeeds or not, so the typed appenders have nothing to
  // clean up after it.
  return appendOwned(array, &tmp);
}

bool arrayAppendInt(PdfArray* array, int32_t v) {
  PdfObject tmp;
  setIntValue(&tmp, v);
  return appendOwned(array, &tmp);
}

bool arrayAppendBool(PdfArray* array, int32_t v) {
  PdfObject tmp;
  setBoolValue(&tmp, v);
  return appendOwned(array, &tmp);
}

bool arrayAppendName(PdfArray* array, const char* text) {
  PdfObject tmp;
  // Null text or a failed copy leaves the array as it was, unlike a failed growth, which empties
  // it.
  if (!setNameValue(&tmp, text)) return false;
  return appendOwned(array, &tmp);
}

bool arrayAppendString(PdfArray* array, const void* bytes, int32_t n) {
  PdfObject tmp;
  if (!setStringValue(&tmp, bytes, n)) return false;
  return appendOwned(array, &tmp);
}

bool arrayAppendRef(PdfArray* array, int32_t objNum, int32_t gen) {
  PdfObject tmp;
  setRefValue(&tmp, objNum, gen);
  return appendOwned(array, &tmp);
}

bool arrayAppendArray(PdfArray* array, const PdfArray* items) {
  PdfObject tmp;
  PdfArray* a = setArrayValue(&tmp);
  // The copy is finished before the array grows, so an array can be appended to itself. Null items
  // append an empty array.
  bool ok = copyArray(a, items);
  return appendOwned(array, &tmp) && ok;
}

// ---- Dictionaries ----

PdfDict::~PdfDict() { clearDict(this); }

int32_t dictSearch(const PdfDict* dict, const char* key, int32_t* insertAt) {
  int32_t lo = 0;
  // A null or empty dictionary starts with hi at -1, which skips the loop and gives insertion
  // position 0. A null key ends the same way.
  int32_t hi = (dict && dict->entries) ? dict->count - 1 : -1;
  if (key) {
    while (lo <= hi) {
      int32_t mid = (lo + hi) >> 1;
      int c = strcmp(key, dict->entries[mid]->key());
      if (c == 0) return mid;
      if (c > 0) lo = mid + 1;
      else hi = mid - 1;
    }
  }
  // lo now counts the keys smaller than key. With keys A, C, E and a search for D, the loop tests
  // C and then E and ends with lo 2, between C and E.
  if (insertAt) *insertAt = lo;
  return -1;
}

PdfObject* dictFind(const PdfDict* dict, const char* key) {
  int32_t i = dictSearch(dict, key, nullptr);
  // The value lives in its entry's own block, so the pointer survives insertion of other keys and
  // growth of the slot table. It ends when the key is removed or the dictionary is cleared.
  return i >= 0 ? &dict->entries[i]->value : nullptr;
}

DictEntry* dictInsertKey(PdfDict* dict, const char* key, int32_t index) {
  if (!dict || !key) return nullptr;
  // The index is clamped to the valid range but not checked against the key order; a wrong one
  // would break the binary search in dictSearch.
  if (index < 0) index = 0;
  if (index > dict->count) index = dict->count;
  if (dict->count >= dict->capacity) {
    if (dict->capacity > kMaxCapacity) return nullptr;
    int32_t cap = dict->capacity + growStep(dict->capacity);
    DictEntry** slots = static_cast<DictEntry**>(
        memRealloc(dict->entries, static_cast<size_t>(cap) * sizeof(DictEntry*)));
    // A failure here or below returns before the new entry is linked in, so the existing entries
    // stay, unlike in arrayReserveOne.
    if (!slots) return nullptr;
    memset(static_cast<void*>(slots + dict->capacity), 0,
           static_cast<size_t>(cap - dict->capacity) * sizeof(DictEntry*));
    dict->entries = slots;
    dict->capacity = cap;
  }
  size_t keyLen = strlen(key);
  // One block holds the entry, the key and its terminator; the key goes right behind the entry,
  // where key() looks for it.
  DictEntry* e = static_cast<DictEntry*>(memAlloc(sizeof(DictEntry) + keyLen + 1));
  if (!e) return nullptr;
  e->value = PdfObject();
  memcpy(reinterpret_cast<char*>(e + 1), key, keyLen + 1);
  // Only slot pointers shift. The entries and their values keep their addresses, so nothing is
  // reported to the storage watch.
  memmove(static_cast<void*>(dict->entries + index + 1), dict->entries + index,
          static_cast<size_t>(dict->count - index) * sizeof(DictEntry*));
  dict->entries[index] = e;
  dict->count++;
  return e;
}

namespace {

void removeAt(PdfDict* dict, int32_t index) {
  DictEntry* e = dict->entries[index];
  // Reported before the entry is freed, while its value can still be read.
  reportValueStorage(&e->value, 1);
  clearValue(&e->value);
  memFree(e);
  memmove(static_cast<void*>(dict->entries + index), dict->entries + index + 1,
          static_cast<size_t>(dict->count - index - 1) * sizeof(DictEntry*));
  dict->count--;
  // The shift leaves the last pointer twice in the table; the spare copy is nulled.
  dict->entries[dict->count] = nullptr;
}

// Stores a prepared value under key (found or inserted); clears it on failure.
bool storeOwned(PdfDict* dict, const char* key, PdfObject* tmp) {
  // tmp is taken over in every case, so callers must not clear it afterwards.
  if (!dict || !key) {
    clearValue(tmp);
    return false;
  }
  int32_t at = 0;
  int32_t i = dictSearch(dict, key, &at);
  DictEntry* e = i >= 0 ? dict->entries[i] : dictInsertKey(dict, key, at);
  if (!e) {
    clearValue(tmp);
    return false;
  }
  // An existing entry is reused in place: its key and address stay, and a pointer from dictFind
  // then sees the new value.
  clearValue(&e->value);
  moveValue(&e->value, tmp);
  return true;
}

}  // namespace

bool dictSet(PdfDict* dict, const char* key, const PdfObject* value) {
  if (!dict || !key) return false;
  // Only a null pointer removes the key. A value of kind KIND_NULL is stored as an entry like any
  // other.
  if (!value) {
    dictRemove(dict, key);
    return true;
  }
  PdfObject tmp;
  bool ok = copyInto(&tmp, value);
  return storeOwned(dict, key, &tmp) && ok;
}

void dictRemove(PdfDict* dict, const char* key) {
  int32_t i = dictSearch(dict, key, nullptr);
  if (i >= 0) removeAt(dict, i);
}

bool dictSetName(PdfDict* dict, const char* key, const char* text) {
  // Removal reports true even when the key was not there.
  if (!text) {
    dictRemove(dict, key);
    return true;
  }
  PdfObject tmp;
  if (!setNameValue(&tmp, text)) return false;
  return storeOwned(dict, key, &tmp);
}

bool dictSetString(PdfDict* dict, const char* key, const void* bytes, int32_t n) {
  if (!bytes) {
    dictRemove(dict, key);
    return true;
  }
  PdfObject tmp;
  if (!setStringValue(&tmp, bytes, n)) return false;
  return storeOwned(dict, key, &tmp);
}

bool dictSetArray(PdfDict* dict, const char* key, const PdfArray* array) {
  if (!array) {
    dictRemove(dict, key);
    return true;
  }
  PdfObject tmp;
  bool ok = copyArray(setArrayValue(&tmp), array);
  // A partial copy is stored all the same, and ok carries the failure to the caller.
  return storeOwned(dict, key, &tmp) && ok;
}

bool dictSetDict(PdfDict* dict, const char* key, const PdfDict* value) {
  if (!value) {
    dictRemove(dict, key);
    return true;
  }
  PdfObject tmp;
  // The copy is complete before the store, so value may be this dictionary itself or one nested in
  // it.
  bool ok = copyDict(setDictValue(&tmp), value);
  return storeOwned(dict, key, &tmp) && ok;
}

bool dictSetRect(PdfDict* dict, const char* key, const FixedRect* rect) {
  if (!rect) {
    dictRemove(dict, key);
    return true;
  }
  PdfObject tmp;
  PdfArray* a = setArrayValue(&tmp);
  // The first failure stops the chain and the key keeps its old value, so a rectangle with fewer
  // than four numbers is not stored.
  bool ok = arrayAppendReal(a, rect->x0) && arrayAppendReal(a, rect->y0) &&
            arrayAppendReal(a, rect->x1) && arrayAppendReal(a, rect->y1);
  if (!ok) {
    clearValue(&tmp);
    return false;
  }
  return storeOwned(dict, key, &tmp);
}

bool dictSetBool(PdfDict* dict, const char* key, int32_t v) {
  PdfObject tmp;
  setBoolValue(&tmp, v);
  return storeOwned(dict, key, &tmp);
}

bool dictSetInt(PdfDict* dict, const char* key, int32_t v) {
  PdfObject tmp;
  setIntValue(&tmp, v);
  return storeOwned(dict, key, &tmp);
}

bool dictSetReal(PdfDict* dict, const char* key, Fixed26 v) {
  PdfObject tmp;
  setRealValue(&tmp, v);
  return storeOwned(dict, key, &tmp);
}

bool dictSetRef(PdfDict* dict, const char* key, int32_t objNum, int32_t gen) {
  PdfObject tmp;
  setRefValue(&tmp, objNum, gen);
  return storeOwned(dict, key, &tmp);
}

void dictSetPairs(PdfDict* dict, const PdfObject* values, int32_t n) {
  // An odd count is refused as a whole; no pair is stored from it.
  if (!dict || !values || n < 1 || (n & 1)) return;
  for (int32_t i = 0; i + 1 < n; i += 2) {
    const PdfObject* k = &values[i];
    const char* key = nullptr;
    // A string key counts up to its first NUL, because the search compares with strcmp. A key of
    // another kind, or one without text, is skipped together with its value.
    if (k->kind == KIND_NAME) key = k->name;
    else if (k->kind == KIND_STRING) key = reinterpret_cast<const char*>(k->bytes);
    if (!key) continue;
    PdfObject tmp;
    copyInto(&tmp, &values[i + 1]);
    // When a key occurs twice, the later pair replaces the earlier one.
    storeOwned(dict, key, &tmp);
  }
}

void dictReserveContents(PdfDict* dict, int32_t n) {
  if (!dict) return;
  if (n > 0) {
    PdfObject tmp;
    tmp.kind = KIND_STRING;
    // One byte more than n is allocated as the terminator that strings carry; length leaves it
    // out. If the allocation fails, an empty string is stored.
    tmp.bytes = static_cast<uint8_t*>(memCalloc(static_cast<size_t>(n) + 1, 1));
    if (tmp.bytes) tmp.length = n;
    storeOwned(dict, "Contents", &tmp);
  } else {
    dictRemove(dict, "Contents");
  }
}

void clearDict(PdfDict* dict) {
  if (!dict) return;
  if (dict->entries) {
    for (int32_t i = 0; i < dict->count; i++) {
      DictEntry* e = dict->entries[i];
      if (!e) continue;
      reportValueStorage(&e->value, 1);
      // The payload goes first, then the block that holds both the value and its key.
      clearValue(&e->value);
      memFree(e);
    }
    memFree(dict->entries);
  }
  dict->entries = nullptr;
  dict->count = 0;
  dict->capacity = 0;
}

bool copyDict(PdfDict* dest, const PdfDict* src) {
  if (!dest || dest == src) return true;
  PdfDict tmp;
  bool ok = true;
  if (src) {
    int32_t cap = src->capacity > src->count ? src->capacity : src->count;
    if (cap > 0 && src->entries) {
      tmp.entries = static_cast<DictEntry**>(memCalloc(static_cast<size_t>(cap), sizeof(DictEntry*)));
      if (tmp.entries) {
        tmp.capacity = cap;
        for (int32_t i = 0; i < src->count; i++) {
          const DictEntry* s = src->entries[i];
          size_t keyLen = strlen(s->key());
          DictEntry* e = static_cast<DictEntry*>(memAlloc(sizeof(DictEntry) + keyLen + 1));
          if (!e) {
            ok = false;
            // A skipped entry leaves no gap, as count rises only for entries that were made.
            continue;
          }
          e->value = PdfObject();
          if (!copyInto(&e->value, &s->value)) ok = false;
          memcpy(reinterpret_cast<char*>(e + 1), s->key(), keyLen + 1);
          // Entries are added in the order of src, which is already sorted, so the copy needs no
          // search and stays sorted even with some left out.
          tmp.entries[tmp.count++] = e;
        }
      } else {
        ok = false;
      }
    }
  }
  clearDict(dest);
  dest->entries = tmp.entries;
  dest->count = tmp.count;
  dest->capacity = tmp.capacity;
  // Ownership has passed to dest; without this the destructor of tmp would free the entries just
  // handed over.
  tmp.entries = nullptr;
  tmp.count = tmp.capacity = 0;
  return ok;
}

// ---- Storage watch ----

void setValueStorageWatch(ValueStorageWatch watch) { storageWatch.store(watch, std::memory_order_release); }

void reportValueStorage(const PdfObject* first, int32_t count) {
  if (first == nullptr || count <= 0) return;
  // The pointer is loaded once into a local, so a watch taken away by another thread between the
  // test and the call cannot lead to a null call.
  const ValueStorageWatch watch = storageWatch.load(std::memory_order_acquire);
  if (watch != nullptr) watch(first, count);
}

}  // namespace vex
