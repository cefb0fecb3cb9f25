// Page import of a Type 1 or TrueType font: the font dictionary rebuilt in
// the target document (descriptor, font files, Encoding, ToUnicode copied)
// and loaded there as a new font object.
#pragma once

namespace vex {

class PdfDocument;
class PdfFont;
struct ObjectNumberMap;

// The target's font, or null. References inside the copied values map
// through map (a map of this copy alone when null).
PdfFont* copySimpleFont(PdfFont* font, PdfDocument* target, ObjectNumberMap* map);

}  // namespace vex
