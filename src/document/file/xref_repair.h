// The cross-reference repair scan and the measuring of stream data up to
// "endstream".
#pragma once

#include <cstdint>

#include "base/status.h"

namespace vex {

class ParseBuffer;
class PdfDocument;

// Scans the whole file (at most 0x12C00000 bytes): every object header found
// becomes a repaired entry, the last trailer dictionary gives the trailer
// keys, and for a marked file its XRefStm and Prev are pushed. ok when the
// table has entries and a Root is known afterwards, else damaged (limit past
// the size the scan reads, noMemory).
Status repairXref(PdfDocument* doc, int unmarked);
// The same as 1 repaired, 0 not, for callers outside the document model
// that still count that way.
inline int rebuildXref(PdfDocument* doc, int unmarked) { return isOk(repairXref(doc, unmarked)) ? 1 : 0; }

// The first digit of the next object header from the window's position (the
// window positioned there), or null at the end of the data.
const uint8_t* findObjectHeader(ParseBuffer* w);

// Copies the bytes from the window's position up to "endstream" (or, when
// that is missing, "endobj" or the next object header), without the
// end-of-line before it, into a new memAlloc buffer with a NUL after them;
// *count receives their number. With none of them the data up to 8 bytes
// before the end of the input is returned. Null when memory runs out.
uint8_t* scanToEndstream(ParseBuffer* w, int64_t* count);

// After a repair scan, once: the members of every object stream the scan
// found get compressed entries where their numbers have none, as the scan
// sees only the objects outside object streams.
void indexObjectStreams(PdfDocument* doc);

// The offset of the last header "objNum G obj" in the file, from one scan of
// the whole file made on first use and kept; -1 when there is none.
int64_t scannedObjectOffset(PdfDocument* doc, int32_t objNum);

}  // namespace vex
