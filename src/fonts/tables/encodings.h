// The six built-in simple-font encodings: 256 glyph names per table, null
// where a code has no glyph.
#pragma once

namespace vex {

typedef const char* const EncodingTable[256];

extern EncodingTable standardEncodingTable;
extern EncodingTable macRomanEncodingTable;  // with the Mac OS Roman characters the PDF table leaves out
extern EncodingTable winAnsiEncodingTable;   // bullet at the unused codes, space at 160, hyphen at 173
extern EncodingTable macExpertEncodingTable;
extern EncodingTable expertEncodingTable;    // the Type 1 and CFF expert encoding
extern EncodingTable symbolEncodingTable;    // the Symbol font's own encoding, without the euro

// The table an Encoding or BaseEncoding name selects: MacRomanEncoding,
// WinAnsiEncoding, MacExpertEncoding; null for any other name.
const char* const* encodingTableByName(const char* name);

}  // namespace vex
