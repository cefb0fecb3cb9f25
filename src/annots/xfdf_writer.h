// XFDF export of annotations: one annotation as its XFDF element, the
// annotation part of the XML Forms Data Format. Notes, free text, lines,
// squares, circles, polygons, polylines, the four text markups, ink and
// file attachments have an element; every other class has none.
//
// The element is decided whole before its first byte is written: a failure
// found on the way (an ink dictionary that does not load, an attachment
// without Flate data, memory) writes nothing at all, and a failed write is
// reported, never taken for success. Texts are written whole, escaped.
#pragma once

#include <cstdint>

#include "base/status.h"

namespace vex {

class IoStream;
class PdfAnnot;

// The namespace names of the elements and of the rich-text contents.
extern const char* const kXfdfNamespace;
extern const char* const kXhtmlNamespace;
extern const char* const kXfaDataNamespace;

// The element of annot with its page attribute (written as given), written
// to out. ok: a complete element; unsupported: a class without an element
// (nothing written); failed: the annotation's data gives no element
// (nothing written); noMemory or limit: the element could not be built
// (nothing written); ioError: the stream took fewer bytes than given (the
// element may be cut).
Status writeAnnotXfdf(PdfAnnot* annot, int32_t page, IoStream* out);

// The document frame around the elements: the XML declaration, the xfdf
// root and the annots element (start), and their end tags.
Status writeXfdfStart(IoStream* out);
Status writeXfdfEnd(IoStream* out);

}  // namespace vex
