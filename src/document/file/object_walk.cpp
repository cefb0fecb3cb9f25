/*
 * Reduces the decode status to a pointer: an empty stream still gives a block, failures give null.
 */
#include "document/file/object_walk.h"

#include "document/file/pdf_document.h"

namespace vex {

uint8_t* decodeStreamData(PdfDocument* doc, const PdfStream* stream, int32_t maxLength, int32_t* length) {
  uint8_t* data = nullptr;
  return isOk(doc->decodeStream(stream, maxLength, &data, length)) ? data : nullptr;
}

}  // namespace vex
