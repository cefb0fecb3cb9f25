// Small helpers for edits: store a value (or a dictionary) as the changed
// object of a reference, and resolve a value into an owned copy.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"

namespace vex {

class PdfDocument;

// Stores a deep copy of value under (objNum, gen) in the document's table of
// changed objects. False when no slot could be had or the copy failed.
bool storeObjectCopy(PdfDocument* doc, int32_t objNum, int32_t gen, const PdfObject* value);
// The same for a dictionary.
bool storeDictCopy(PdfDocument* doc, int32_t objNum, int32_t gen, const PdfDict* dict);
// Takes over *value (left null) as the changed object of (objNum, gen).
bool storeObjectMove(PdfDocument* doc, int32_t objNum, int32_t gen, PdfObject* value);

// Clears out and fills it with the value resolved: a reference loaded, any
// other value deep-copied, null for a null value.
void resolveInto(PdfDocument* doc, PdfObject* out, const PdfObject* value);
// The integer of a number value (a real rounded to the nearest integer, a
// reference resolved first); any other kind gives 0.
int32_t readIntValue(PdfDocument* doc, const PdfObject* value);

}  // namespace vex
