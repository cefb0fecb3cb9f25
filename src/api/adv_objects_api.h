// Direct access to PDF values for the application (the adv.Obj class):
// indirect objects taken into the table of changed objects, new objects
// and streams, and the reading and changing of values in place.
//
// A value handed out lives in the document: a changed object's value keeps
// its address while the document is open; an item of an array or an entry
// of a dictionary lives as long as its container holds it there. Whatever
// frees or moves such storage (these operations or any other edit) reports
// it through the value storage watch (base/value_storage_watch.h), which
// the holder of the pointers installs. The value operations take no lock: the
// application must not change a document's values from two threads at once,
// nor while another thread renders, saves or edits that document.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"

namespace vex {

class DocHandle;
class PdfAnnot;
class PdfPage;
class Utf8Text;

// References as the application sees them: (generation << 32) | number.
inline int64_t packRef(int32_t objNum, int32_t gen) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(gen)) << 32) |
                              static_cast<uint32_t>(objNum));
}
inline int32_t refNumber(int64_t ref) { return static_cast<int32_t>(static_cast<uint64_t>(ref) & 0xFFFFFFFFu); }
inline int32_t refGeneration(int64_t ref) { return static_cast<int32_t>(static_cast<uint64_t>(ref) >> 32); }
// The largest generation a cross-reference table can write.
constexpr int32_t kMaxGeneration = 65535;
// Reals are Fixed26: a float of this magnitude or more has no value.
constexpr float kMaxRealMagnitude = 137438953472.0f;  // 2^37

// ---- Document entry points (under the document mutex) ----
// The value of indirect object ref, from now on a changed object that the
// table keeps across saves (held); null when it has no number, the object
// has another generation (a number without an object takes any generation
// up to kMaxGeneration) or no slot could be had.
PdfObject* apiAdvGetObj(DocHandle* doc, int64_t ref);
// A new null object (generation 0): its reference, 0 when none was made.
int64_t apiNewIndirectObj(DocHandle* doc);
// A new object holding a deep copy of value: its reference, or 0.
int64_t apiNewIndirectObjWithData(DocHandle* doc, const PdfObject* value);
// New streams of the bytes deflated (Filter FlateDecode) or as they are.
int64_t apiAdvNewFlateStream(DocHandle* doc, const uint8_t* bytes, int32_t length);
int64_t apiAdvNewRawStream(DocHandle* doc, const uint8_t* bytes, int32_t length);
// The trailer's Root reference, 0 when there is none.
int64_t apiAdvGetRef(DocHandle* doc);
// The reference of the page's dictionary, 0 for a direct one.
int64_t apiAdvGetPageRef(DocHandle* doc, const PdfPage* page);
// The reference of an annotation's dictionary (0 for a direct one).
int64_t apiAdvGetAnnotRef(const PdfAnnot* annot);

// ---- Values ----
int32_t advGetType(const PdfObject* v);

// Dictionary operations make the value a dictionary first (a stream's
// dictionary is used as it is; any other value becomes an empty one).
int32_t advDictCount(PdfObject* v);
// The key of entry index as text: its bytes as UTF-8 when they are valid
// UTF-8, else decoded as PDFDocEncoding. False for an index out of range.
bool advDictKey(PdfObject* v, int32_t index, Utf8Text* out);
PdfObject* advDictValueAt(PdfObject* v, int32_t index);
PdfObject* advDictFind(PdfObject* v, const char* key);
// Adds key with a null value, or makes its value null; an empty key does nothing.
void advDictSetNull(PdfObject* v, const char* key);
void advDictRemove(PdfObject* v, const char* key);

// Array operations make the value an array first.
int32_t advArrayCount(PdfObject* v);
PdfObject* advArrayItem(PdfObject* v, int32_t index);
void advArrayAppendNull(PdfObject* v);
void advArrayInsertNull(PdfObject* v, int32_t index);
void advArrayRemove(PdfObject* v, int32_t index);
void advArrayClear(PdfObject* v);

// Getters never change the value.
bool advGetBoolean(const PdfObject* v);
// An integer, a real rounded ((v + 0x2000000) >> 26) and held to the
// integer range, a boolean 0 or 1; other kinds 0.
int32_t advGetInt(const PdfObject* v);
// An integer or real as float; other kinds 0.
float advGetReal(const PdfObject* v);
int64_t advGetReference(const PdfObject* v);

// Setters replace the value.
void advSetBoolean(PdfObject* v, bool on);
void advSetInt(PdfObject* v, int32_t n);
// A real of f; false (value unchanged) for NaN, infinities and
// |f| >= kMaxRealMagnitude.
bool advSetRealFloat(PdfObject* v, float f);
// A name of the n units' UTF-8 bytes (null units: the empty name); false
// (value unchanged) for U+0000, which no name can hold, or a lone surrogate.
bool advSetNameUtf16(PdfObject* v, const uint16_t* units, int32_t n);
// A string of n bytes (null: the empty string).
void advSetString(PdfObject* v, const uint8_t* bytes, int32_t n);
// A string of the n units' UTF-8 bytes, U+0000 a zero byte (null units: the
// empty string); false (value unchanged) for a lone surrogate.
bool advSetUtf8String(PdfObject* v, const uint16_t* units, int32_t n);
// A text string: FE FF, then the n UTF-16BE units as given, zero units and
// lone surrogates too (null: FE FF alone).
bool advSetTextString(PdfObject* v, const uint16_t* units, int32_t n);
// A reference; false (value unchanged) for a number below 1 or a generation
// outside 0 .. kMaxGeneration.
bool advSetReference(PdfObject* v, int64_t ref);

}  // namespace vex
