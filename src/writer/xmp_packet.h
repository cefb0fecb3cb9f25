// The XMP metadata packet of PDF/A output, generated from the Info
// dictionary: PDF/A-1b identification, xmp/dc/pdf descriptions of the Info
// values and the PDF/A extension schema description.
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "base/pdf_text.h"
#include "base/pdf_object.h"

namespace vex {

class PdfDocument;

// Room of the packet block.
constexpr int32_t kXmpPacketRoom = 16384;
// Bytes (with the terminating zero) an Info value may take in the packet.
constexpr int32_t kXmpValueRoom = 504;

// A new kXmpPacketRoom-byte memAlloc block holding the packet and a zero
// byte; *length is the packet's length (up to its last line end). Null when
// the block cannot be allocated.
uint8_t* buildXmpPacket(PdfDocument* doc, const PdfObject* info, int32_t* length);

}  // namespace vex
