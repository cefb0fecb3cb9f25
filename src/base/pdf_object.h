// PDF values: a tagged PdfObject whose containers (arrays, dictionaries,
// streams) own their contents. Values are plain records cleared and copied by
// the free functions below; every copy is deep. Zero-filled memory is a valid
// null value, so blocks of items can be grown with memRealloc and zeroed.
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "base/fixed26.h"
#include "base/stream_data_ref.h"

namespace vex {

class IoStream;
struct PdfArray;
struct PdfDict;
struct PdfStream;
struct FixedRect;

enum PdfObjectKind : int32_t {
  KIND_NULL = 0,
  KIND_BOOL = 1,
  KIND_INT = 2,
  KIND_REAL = 3,
  KIND_STRING = 4,
  KIND_NAME = 5,
  KIND_ARRAY = 6,
  KIND_DICT = 7,
  KIND_REF = 8,
  KIND_STREAM = 9,
  KIND_KEYWORD = 10,
};

// The kind followed by its payload: a first 32-bit word (string length,
// integer, boolean, object number, or the parser's -1 mark on a null) and an
// 8-byte second part (the pointer, the Fixed26 real, the generation, or the
// inline keyword text). 16 bytes on a 64-bit build.
struct PdfObject {
  PdfObjectKind kind = KIND_NULL;
  union {
    int32_t intValue = 0;   // KIND_INT
    int32_t boolValue;      // KIND_BOOL: 0 false, anything else true
    int32_t length;         // KIND_STRING: byte count
    int32_t objNum;         // KIND_REF
    int32_t mark;           // KIND_NULL: -1 marks an unrecognised token
  };
  union {
    uint8_t* bytes = nullptr;  // KIND_STRING: memAlloc block, NUL after the bytes
    char* name;                // KIND_NAME: memAlloc text without the '/'
    PdfArray* array;           // KIND_ARRAY (new/delete)
    PdfDict* dict;             // KIND_DICT (new/delete)
    PdfStream* stream;         // KIND_STREAM (new/delete)
    Fixed26 real;              // KIND_REAL
    int32_t gen;               // KIND_REF
    char keyword[8];           // KIND_KEYWORD: up to 7 characters and a NUL
  };
};

static_assert(sizeof(PdfObject) == 16, "kind, first word, 8-byte payload");

// Items 0 .. count-1 are live; the rest of the block (up to capacity) is
// zero-filled. Capacity grows in steps of 8 (a quarter of the size, still a
// multiple of 8, beyond 1024 items).
struct PdfArray {
  PdfObject* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;

  PdfArray() = default;
  PdfArray(const PdfArray&) = delete;
  PdfArray& operator=(const PdfArray&) = delete;
  ~PdfArray();
};

// One memAlloc block: the value followed immediately by the NUL-terminated key.
struct DictEntry {
  PdfObject value;
  const char* key() const { return reinterpret_cast<const char*>(this + 1); }
};

// Entries sorted by key (strcmp order), each key at most once.
struct PdfDict {
  DictEntry** entries = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;

  PdfDict() = default;
  PdfDict(const PdfDict&) = delete;
  PdfDict& operator=(const PdfDict&) = delete;
  ~PdfDict();
};

// A stream object: its dictionary and where its raw (still encoded) data lies
// in a borrowed source stream. dataLength is -1 when a scan found the data
// empty, 0 when not known yet (Length given by reference or missing).
struct PdfStream {
  PdfDict dict;
  int64_t dataOffset = 0;  // relative to the source's base offset
  int64_t dataLength = 0;
  int32_t objNum = 0;
  int32_t gen = 0;
  int32_t decodedSizeHint = 0;  // the DL entry, 0 when absent
  int32_t plainData = 0;        // 1: data placed by the engine, never decrypted
  IoStream* source = nullptr;   // borrowed
  // Holds source when the engine placed the data in memory (empty for the
  // file's or a cache file's data): a copy of the record keeps its data
  // readable after the object took other data.
  StreamDataRef sourceOwner;
};

// ---- Values ----

// Frees the payload by kind (containers deleted, the stream's source kept)
// and leaves the value KIND_NULL with a zero payload.
void clearValue(PdfObject* value);

// Clears dest, then stores a deep copy of src (null src: dest stays null).
// Returns false when an allocation failed (dest then holds what could be made:
// null for a name, {0, null} for a string, an empty container).
bool copyValue(PdfObject* dest, const PdfObject* src);

// Replace a value by a new scalar. The old payload is cleared first.
void setIntValue(PdfObject* value, int32_t v);
void setRealValue(PdfObject* value, Fixed26 v);
void setBoolValue(PdfObject* value, int32_t v);
void setRefValue(PdfObject* value, int32_t objNum, int32_t gen);
// Copies text; a null text or a failed allocation leaves the value null.
bool setNameValue(PdfObject* value, const char* text);
// Copies n bytes; null bytes or n < 0 give {0, null}.
bool setStringValue(PdfObject* value, const void* bytes, int32_t n);
// Makes the value an empty array / dictionary and returns it (null on failure).
PdfArray* setArrayValue(PdfObject* value);
PdfDict* setDictValue(PdfObject* value);

// ---- Arrays ----

void clearArray(PdfArray* array);
// Clears dest; deep-copies src (same capacity). False when allocation failed
// (dest left empty).
bool copyArray(PdfArray* dest, const PdfArray* src);

// Append or insert a deep copy. When the item block cannot grow the whole
// array is cleared and false is returned.
bool arrayAppend(PdfArray* array, const PdfObject* value);
bool arrayInsertAt(PdfArray* array, int32_t index, const PdfObject* value);  // index >= count appends
void arrayRemoveAt(PdfArray* array, int32_t index);  // out of range: nothing

bool arrayAppendReal(PdfArray* array, Fixed26 v);
bool arrayAppendInt(PdfArray* array, int32_t v);
bool arrayAppendBool(PdfArray* array, int32_t v);
bool arrayAppendName(PdfArray* array, const char* text);
bool arrayAppendString(PdfArray* array, const void* bytes, int32_t n);
bool arrayAppendRef(PdfArray* array, int32_t objNum, int32_t gen);
bool arrayAppendArray(PdfArray* array, const PdfArray* items);

// Grows the item block by 8 zeroed items when count == capacity. On failure
// the array is cleared and false returned. Used by appenders that parse in place.
bool arrayReserveOne(PdfArray* array);

// ---- Dictionaries ----

// Binary search: the index of key, or -1 with *insertAt (when given) set to
// the sorted insertion position.
int32_t dictSearch(const PdfDict* dict, const char* key, int32_t* insertAt);

// The value stored under key, or null.
PdfObject* dictFind(const PdfDict* dict, const char* key);

// Creates an entry with a null value at index (which must be the sorted
// position from a failed search). Null on a null key or failed allocation.
DictEntry* dictInsertKey(PdfDict* dict, const char* key, int32_t index);

// Stores a deep copy under key; a null value removes the key.
bool dictSet(PdfDict* dict, const char* key, const PdfObject* value);
void dictRemove(PdfDict* dict, const char* key);

// Typed setters. The pointer-taking ones remove the key for a null argument.
bool dictSetName(PdfDict* dict, const char* key, const char* text);
bool dictSetString(PdfDict* dict, const char* key, const void* bytes, int32_t n);
bool dictSetArray(PdfDict* dict, const char* key, const PdfArray* array);
bool dictSetDict(PdfDict* dict, const char* key, const PdfDict* value);
bool dictSetRect(PdfDict* dict, const char* key, const FixedRect* rect);
bool dictSetBool(PdfDict* dict, const char* key, int32_t v);
bool dictSetInt(PdfDict* dict, const char* key, int32_t v);
bool dictSetReal(PdfDict* dict, const char* key, Fixed26 v);
bool dictSetRef(PdfDict* dict, const char* key, int32_t objNum, int32_t gen);

// n values read as n/2 (key, value) pairs; a key is a name's text or a
// string's bytes. Odd n or n < 1 does nothing.
void dictSetPairs(PdfDict* dict, const PdfObject* values, int32_t n);

// n > 0: Contents becomes n zero bytes (the room a signature is written
// into later; the writer's signature slots record where it landed).
// n <= 0: Contents removed.
void dictReserveContents(PdfDict* dict, int32_t n);

// Frees every entry; count and capacity 0.
void clearDict(PdfDict* dict);
// Clears dest, then deep-copies src's entries. False when an allocation
// failed (entries that could not be copied are left out).
bool copyDict(PdfDict* dest, const PdfDict* src);

}  // namespace vex
