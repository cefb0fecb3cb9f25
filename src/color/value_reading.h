// How the colour code reads PDF values: references resolved through the
// document, numbers as Fixed26 or whole numbers, arrays of numbers, and a
// stream's decoded data within a byte limit.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/mem_block.h"
#include "base/pdf_value.h"
#include "base/status.h"

namespace vex {

class PdfDocument;

// A reference is loaded (null without a document), anything else copied.
PdfValue resolvedCopy(PdfDocument* doc, const PdfObject* value);

// An integer n gives n << 26, a real its value, a reference what it leads
// to; anything else 0.
Fixed26 readFixed(PdfDocument* doc, const PdfObject* value);
// An integer as it is, a real rounded to the nearest whole number (halves
// upward, kept within 32 bits), a reference what it leads to; anything
// else 0.
int32_t readWhole(PdfDocument* doc, const PdfObject* value);

// The array behind value (resolved into holder), or null.
const PdfArray* readArray(PdfDocument* doc, const PdfObject* value, PdfValue* holder);

// Fills out[0..count-1] from an array of exactly count numbers; anything
// else leaves out as it is and gives false.
bool readFixedArray(PdfDocument* doc, const PdfObject* value, Fixed26* out, int32_t count);

// The name text of value (a reference resolved into holder), or null.
const char* readName(PdfDocument* doc, const PdfObject* value, PdfValue* holder);

// The decoded data of a stream, at most maxLength bytes, into data (a NUL
// follows it) and *length. sizeHint is a capacity guess (0: none). failed
// when the stream has no readable data or no document.
Status readStreamData(PdfDocument* doc, const PdfStream* stream, int32_t maxLength, int32_t sizeHint,
                      MemBlock<uint8_t>* data, int32_t* length);

}  // namespace vex
