// Stream data of new and changed streams kept in memory: the document's
// table of {object, memory stream, data block} records.
#pragma once

#include <cstdint>

namespace vex {

class MemoryStream;
class PdfDocument;

// A MemoryStream over data, recorded in the document's table (freed when
// the document closes). Earlier data of the same object is kept until then
// as well: copies of the old stream record (a form's value held by several
// resource tables, an older changed-object slot) may still read from it.
// Takes ownership of data (also on failure, when it is freed and null
// returned).
MemoryStream* newMemoryStreamForObject(PdfDocument* doc, int32_t objNum, int32_t gen, uint8_t* data,
                                       int64_t length);

}  // namespace vex
