#include "document/create/memory_stream_data.h"

#include <utility>

#include "base/mem.h"
#include "document/file/pdf_document.h"

namespace vex {

namespace {

// The table's record of the object, or null. Only an object that has a
// changed value can have had data placed before, so new objects (most of
// the table) are never searched for.
NewStreamData* recordOf(PdfDocument* doc, int32_t objNum, int32_t gen) {
  if (objNum < 1 || objNum >= doc->xrefCount || !isChangedEntry(doc->xref[objNum])) return nullptr;
  for (int32_t i = doc->newStreams.size() - 1; i >= 0; --i) {
    NewStreamData& d = doc->newStreams[i];
    if (d.objNum == objNum && d.gen == gen) return &d;
  }
  return nullptr;
}

}  // namespace

StreamDataRef newMemoryStreamForObject(PdfDocument* doc, int32_t objNum, int32_t gen, uint8_t* data,
                                       int64_t length) {
  if (doc == nullptr || length < 0) {
    memFree(data);
    return {};
  }
  StreamDataRef ref = StreamDataRef::adopt(data, length);
  if (!ref) return {};
  if (NewStreamData* known = recordOf(doc, objNum, gen)) {
    known->data = ref;
    return ref;
  }
  if (!doc->newStreams.append(NewStreamData{objNum, gen, ref})) return {};
  return ref;
}

}  // namespace vex
