// The class-specific parts of the XFDF elements (xfdf_writer.h): each
// class's tag, its own attributes and its child elements.
#pragma once

#include <cstdint>

#include "base/mem_block.h"
#include "base/status.h"

namespace vex {

class ContentText;
class PdfAnnot;

// The element tag of a type code; null for the classes without an element.
const char* xfdfTagOfType(int32_t type);

// The attached file's data, read before anything is written: the bytes of
// the embedded file stream, decrypted and still Flate-compressed.
struct XfdfFileData {
  MemBlock<uint8_t> bytes;
  int32_t length = 0;
};

// The class's own attributes (each followed by a space), appended to out.
// failed when the annotation gives no element (an attachment without Flate
// data, whose bytes go to data).
Status appendXfdfOwnAttributes(PdfAnnot* annot, ContentText* out, XfdfFileData* data);

// The class's child elements before the contents. An attachment's data
// element is written by the caller from data (only its start tag here).
// failed when the ink dictionary cannot be read.
Status appendXfdfChildren(PdfAnnot* annot, ContentText* out);

}  // namespace vex
