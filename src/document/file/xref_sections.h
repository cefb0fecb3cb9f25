// The readers of one cross-reference section (PdfDocument::loadXrefSection
// drives them).
#pragma once

#include <cstdint>

#include "base/status.h"

namespace vex {

class ParseBuffer;
class PdfDocument;
class StreamFilter;
struct PdfDict;
struct PdfObject;

// A classic table; the window stands at "xref". Prev and XRefStm are -1 for
// none. damaged when rejected (rows already written stay).
Status readXrefTable(PdfDocument* doc, ParseBuffer* w, int64_t* prev, int64_t* xrefStm);

// The rows of one subsection: count rows for the objects first, first + 1...
bool readXrefRows(PdfDocument* doc, ParseBuffer* w, int64_t first, int64_t count, bool beyond);

// A cross-reference stream (the parsed stream value, its file offset and its
// decoded reader): damaged when it is not one, noMemory.
Status readXrefStream(PdfDocument* doc, const PdfObject* value, int64_t offset, StreamFilter* reader,
                      int64_t* prev);

// Takes ID, Info, Root and Encrypt from the dictionary where still unset.
void readTrailerKeys(PdfDocument* doc, const PdfDict* dict);

}  // namespace vex
