// Moving a font's dictionaries and streams into another document (page
// import): values are loaded in the font's document and every reference
// inside them is mapped to its copy in the target through the copier's
// number map, so nothing points at the source's object numbers. The last
// helper stores new Flate-compressed stream objects.
#pragma once

#include <cstdint>

#include "document/create/new_objects.h"

namespace vex {

class ObjectCopier;
class PdfDocument;
class PdfFont;
struct PdfDict;
struct PdfObject;

// Largest decoded stream copied across documents.
constexpr int32_t kMaxCopiedStream = 0x1400000;

// Every entry of source, loaded, into target.
bool copyDictEntries(PdfFont* font, const PdfDict* source, PdfDict* target, ObjectCopier* copier);
// A Flate-compressed copy of a stream of the font's document as a new
// object of target: {0, 0} when the value is no stream, cannot be read or
// decodes to more than kMaxCopiedStream bytes.
ObjectRef copyStreamToDocument(PdfFont* font, const PdfObject* sourceStream, PdfDocument* target,
                               ObjectCopier* copier);
// A new FontDescriptor for target from the one of the source font
// dictionary: font files and a CIDSet stream copied as new objects, Style
// and FD left out. False when the descriptor is no dictionary.
bool copyFontDescriptor(PdfFont* font, const PdfDict* sourceFontDict, PdfDocument* target, PdfDict* targetDescriptor,
                        ObjectCopier* copier);
// The last step of a font copy: the objects the copier queued are copied,
// then built is stored as a new object of target and loaded as its font
// (null when it cannot be stored).
PdfFont* storeCopiedFont(PdfDocument* target, ObjectCopier* copier, const PdfDict* built);
// Stores bytes as a Flate-compressed stream at ref; nothing for no bytes or
// object number 0. False when nothing was stored.
bool writeFlateStream(PdfDocument* doc, ObjectRef ref, const uint8_t* bytes, int32_t length);

}  // namespace vex
