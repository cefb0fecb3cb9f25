// Stream data of new and changed streams kept in memory: the document's
// table of {object, data} records, one per object, holding its latest data.
#pragma once

#include <cstdint>

#include "base/stream_data_ref.h"

namespace vex {

class PdfDocument;

// A MemoryStream over data (taken over, also on failure: freed then and an
// empty reference returned), recorded in the document's table as the latest
// data of the object. The caller points its stream record at the stream and
// gives the record the reference. Earlier data of the same object leaves
// the table: it goes with the last record still reading it (a form's value
// held by several resource tables, an older changed-object slot, a slot
// kept after a save), not with the document.
StreamDataRef newMemoryStreamForObject(PdfDocument* doc, int32_t objNum, int32_t gen, uint8_t* data,
                                       int64_t length);

}  // namespace vex
