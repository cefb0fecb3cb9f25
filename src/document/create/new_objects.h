// New indirect objects: numbering, placing new stream data (the document's
// cache file when one is open, else memory), and the small creators the API
// layer and the editing subsystems call (streams, outline items, graphics
// states, forms, a new empty document). Callers hold the document mutex.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/pdf_object.h"

namespace vex {

class FormXObject;
class PdfDocument;

// A reference to a new object; {0, 0} when nothing was made.
struct ObjectRef {
  int32_t objNum;
  int32_t gen;
};

// The next free object number (pending sections are loaded first so that it
// never collides with an object of a section not read yet), generation 0.
// {0, 0} when the numbers are exhausted.
ObjectRef takeNewObject(PdfDocument* doc);

// Stores value (moved; left null) as the changed object ref. False when no
// slot could be had (the value is freed then).
bool storeNewObject(PdfDocument* doc, ObjectRef ref, PdfObject* value);

// A new object holding value (moved): the reference, or {0, 0} when no
// number or no slot could be had.
ObjectRef addNewObject(PdfDocument* doc, PdfObject* value);

// Places data (ownership passes, also on failure) as the data of stream
// record s of object ref: appended to the cache file when it is open, else
// kept in memory. Sets the record's data fields, plain-data flag and Length.
// False when the data could not be placed (the record is left unchanged).
bool setStreamData(PdfDocument* doc, ObjectRef ref, PdfStream* s, uint8_t* data, int64_t length);
// The same; the caller keeps its bytes.
bool setStreamDataCopy(PdfDocument* doc, ObjectRef ref, PdfStream* s, const uint8_t* bytes, int64_t length);

// A new stream object of deflated bytes (Filter FlateDecode).
ObjectRef newFlateStream(PdfDocument* doc, const uint8_t* bytes, int64_t length);
// A new stream object of the bytes as they are.
ObjectRef newRawStream(PdfDocument* doc, const uint8_t* bytes, int64_t length);
// A new outline item dictionary: Title from UTF-16, Parent, Prev and Next
// when their numbers are not 0, Dest [page /FitH top].
ObjectRef newOutlineItem(PdfDocument* doc, const uint16_t* title, ObjectRef parent, ObjectRef prev, ObjectRef next,
                         ObjectRef page, Fixed26 top);
// A new graphics-state dictionary {Type ExtGState}.
ObjectRef newGState(PdfDocument* doc);
// A new Form XObject stream: BBox, the deflated content, Resources when
// resources.objNum is not 0.
ObjectRef newFormXObject(PdfDocument* doc, const FixedRect& box, const uint8_t* content, int64_t length,
                         ObjectRef resources);
// Document.newForm: a form with the content "%empty" and its own empty
// resources object, bound and loaded; null when it could not be made.
FormXObject* newEmptyForm(PdfDocument* doc);

// Setters on an existing graphics-state dictionary; nothing when ref does
// not resolve to a dictionary.
void setGStateFillAlpha(PdfDocument* doc, ObjectRef ref, int32_t alpha);    // ca, 0-255
void setGStateStrokeAlpha(PdfDocument* doc, ObjectRef ref, int32_t alpha);  // CA, 0-255
void setGStateDash(PdfDocument* doc, ObjectRef ref, const float* dash, int32_t count, float phase);
void setGStateBlendMode(PdfDocument* doc, ObjectRef ref, int32_t mode);

// The 16-byte header every new file starts with: "%PDF-1.7", CR, '%', four
// bytes above 0x7F, CR, LF.
extern const uint8_t kNewFileHeader[16];

// Starts a new document on the document's (empty) stream: the header at
// position 0, Pages object 1 and Catalog object 2 as changed objects, Root
// 2 0 R, the stored length 16. False when the header could not be written.
bool initNewDocument(PdfDocument* doc);

}  // namespace vex
