// The dictionaries every font made for new text carries, written at its
// creation and again at each flush: the FontDescriptor from the source
// font's metrics, the Adobe-Identity CIDSystemInfo and the Type 0 font.
#pragma once

#include <cstdint>

#include "base/status.h"
#include "document/create/new_objects.h"

namespace vex {

class PdfDocument;
class PdfValue;
struct PdfDict;
class TrueTypeSubsetter;

// Type, FontName, Flags 4, CapHeight 1000, StemV, FontBBox (truncated),
// ItalicAngle, Ascent, Descent in thousandths of an em. False when memory
// ran out.
bool buildNewFontDescriptor(const char* name, const TrueTypeSubsetter& metrics, PdfDict* fd);
// CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>.
bool setIdentitySystemInfo(PdfDict* cidFont);
// Type /Font, Subtype /Type0, BaseFont, Encoding Identity-H or Identity-V,
// DescendantFonts [cidFont].
bool buildNewType0Dict(const char* name, bool vertical, ObjectRef cidFont, PdfDict* out);

// A FlateDecode stream value of the bytes, its data placed for object ref
// (kept by the document until saved); Length1 when length1 >= 0.
Status newFontStream(PdfDocument* doc, ObjectRef ref, const uint8_t* bytes, int64_t length, int64_t length1,
                     PdfValue* out);

}  // namespace vex
