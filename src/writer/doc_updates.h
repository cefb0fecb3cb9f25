// What a save brings up to date before writing: Info's ModDate, the
// document ID, and for PDF/A output the output intent with its ICC profile
// and the XMP Metadata stream. Callers hold the document mutex.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"

namespace vex {

class PdfDocument;

// Sets Info's ModDate to the current UTC time (an Info dictionary object is
// made when the document has none) and stores Info as changed. False when
// Info is no dictionary.
bool setModDateNow(PdfDocument* doc);

// Makes the trailer's ID, two equal 16-byte MD5 strings over the changed
// object count, the time and the document's bytes, when it has none.
void updateDocumentId(PdfDocument* doc);

// Adds the PDF/A-1b output intent (with the embedded ICC profile) when the
// catalog has no OutputIntents, and a new XMP Metadata stream made from
// Info; stores the catalog as changed. Nothing when the catalog is no
// dictionary.
void addPdfAOutputIntent(PdfDocument* doc);
// The same, reading the catalog and Info from source (decrypted values of
// the document being copied) and creating the objects in doc.
void addPdfAOutputIntentFrom(PdfDocument* doc, PdfDocument* source);

// A new Metadata stream object holding packet (ownership passes, also on
// failure) of length bytes, uncompressed; catalog's Metadata points at it.
// The caller stores the catalog. False when the object could not be made.
bool setMetadataStream(PdfDocument* doc, PdfDict* catalog, uint8_t* packet, int32_t length);

}  // namespace vex
