// Pieces of the indirect-object loader that the linearized open and the tests
// use directly (PdfDocument::getIndirectObject drives them).
#pragma once

#include <cstdint>

namespace vex {

class ParseBuffer;
class PdfDocument;
struct ObjStreamRecord;

// Searches from the window's position for the header of object objNum.
// Mode 1 (the last section loaded was a table): a number token equal to
// objNum followed by a generation and "obj". Other modes: the decimal text of
// objNum, not inside a longer number, that starts a header (generation and
// "obj"), searched for at most maxBytes on. On success the window stands at
// the header's first digit.
bool parseObjectHeader(ParseBuffer* w, int32_t objNum, int mode, int64_t maxBytes = INT64_MAX);

// The cached members of the object stream whose container entry has the
// file offset key, parsing it on first use; null when it cannot be read.
ObjStreamRecord* loadObjectStream(PdfDocument* doc, int64_t key, int32_t container);
// Frees the members and tables a record holds (the record itself stays).
void releaseObjStreamRecord(ObjStreamRecord* record);

}  // namespace vex
