// The FontDescriptor record every font keeps, the BaseFont reader, and the
// embedded font program: decoded whole (a program that does not fit the
// limit is refused, not cut) and opened as a memory face.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/mem_block.h"
#include "document/create/new_objects.h"

namespace vex {

class FontFace;
class PdfDocument;
class PdfFont;
struct PdfDict;
struct PdfObject;

// FontFile3 Subtypes.
enum FontFileKind : int32_t {
  FONT_FILE_NONE = 0,
  FONT_FILE_TYPE1C = 1,
  FONT_FILE_TRUETYPE = 2,
  FONT_FILE_CID_TYPE0C = 3,
  FONT_FILE_OPENTYPE = 4,
};

// Descriptor Flags bits read by the fonts.
enum : int32_t {
  DESC_FIXED_PITCH = 0x1,
  DESC_SERIF = 0x2,
  DESC_SYMBOLIC = 0x4,
  DESC_NONSYMBOLIC = 0x20,
  DESC_ITALIC = 0x40,
  DESC_ALL_CAP = 0x10000,
  DESC_SMALL_CAP = 0x20000,
  DESC_FORCE_BOLD = 0x40000,
};

// Largest decoded font program.
constexpr int32_t kMaxFontProgram = 0x1000000;

struct FontDescriptor {
  int32_t flags = 0;
  Fixed26 italicAngle = 0;
  Fixed26 ascent = 880 * 0x4000000LL;
  Fixed26 descent = -120 * 0x4000000LL;
  Fixed26 missingWidth = 0;
  FontFace* embeddedFace = nullptr;  // owned by the font, given back by its destructor
  ObjectRef fontFileRef{0, 0};
  ObjectRef cidSetRef{0, 0};
  MemBlock<uint8_t> fontProgram;  // the bytes the memory face reads
  int32_t fontProgramSize = 0;
  int32_t fontFileKind = FONT_FILE_NONE;
  // Which key held the program: 1 FontFile, 2 FontFile2, 3 FontFile3; 0 none.
  int32_t fontFileKey = 0;

  bool embedded() const { return embeddedFace != nullptr && fontProgram; }
};

// BaseFont (a name or string) into font->baseFont; subset-prefixed names are
// kept whole, others lose -MT/,MT/ MT/-PS/,PS/ PS and MT/PS endings. 0
// when there is no BaseFont.
int32_t readBaseFont(PdfFont* font, const PdfDict* fontDict);
// Fills the record from a FontDescriptor dictionary and opens its program.
void readFontDescriptor(PdfFont* font, FontDescriptor* descriptor, PdfDocument* doc, const PdfDict* descriptorDict);
// The FontDescriptor entry of a font (or descendant) dictionary into
// font->descriptor; without one, only ascent 880 and descent -120 are set.
void readFontDescriptorOf(PdfFont* font, const PdfDict* fontDict);

// The whole decoded data of a stream value in a memAlloc block (NUL after
// it): false when the value is no stream, cannot be read, or decodes to
// more than limit bytes.
bool readWholeStream(PdfDocument* doc, const PdfObject* value, int32_t limit, MemBlock<uint8_t>* out, int32_t* length);

}  // namespace vex
