// The PDF font interface: what rendering, text extraction, layout, saving and
// page import ask of a font, with the fields every font class shares (the
// font dictionary, BaseFont, FontDescriptor record, chosen face, flags,
// ordering and standard metrics). The classes: PdfFontType1, PdfFontTrueType,
// PdfFontType3 (fonts/simple/), PdfCidFont and PdfFontType0 (fonts/pdf/).
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/mem_block.h"
#include "base/pdf_object.h"
#include "document/create/new_objects.h"
#include "document/services/font_services.h"
#include "fonts/outline/glyph_path_cache.h"
#include "fonts/pdf/font_descriptor.h"

namespace vex {

class FontFace;
class IoStream;
class PdfDocument;
struct GlyphPathBuilder;
struct ObjectNumberMap;
struct StdFontMetrics;

// Kinds (the text-showing code sends kind 3 to the device's Type 3 path).
enum PdfFontKind : int32_t {
  FONT_KIND_TYPE0 = 0,
  FONT_KIND_TYPE1 = 1,  // also MMType1 and Type1C
  FONT_KIND_TRUETYPE = 2,
  FONT_KIND_TYPE3 = 3,
  FONT_KIND_CID = 4,
};

// Bits of PdfFont::flags shared by every class; 0x40 and 0x80 (and higher)
// belong to the classes.
enum : uint32_t {
  FONT_FLAG_BOLD = 0x01,        // synthetic bold
  FONT_FLAG_ITALIC = 0x02,      // synthetic italic
  FONT_FLAG_LOADED = 0x04,
  FONT_FLAG_BOLD_EQUALS = 0x08,  // draw U+003D emboldened
  FONT_FLAG_EU_DEFAULT = 0x10,   // BaseFont "EU-..." drawn by the default face
  FONT_FLAG_VERTICAL = 0x20,
};

// Metrics of one code in text space.
struct CharMetrics {
  Fixed26 advance = 0;   // w0
  Fixed26 vAdvance = 0;  // w1y, negative downward
  Fixed26 originX = 0;   // vx
  Fixed26 originY = 0;   // vy
};

// Thousandths of an em to text space (0.001 rounded down).
constexpr Fixed26 kThousandth = 0x10624;

class PdfFont : public PdfFontBase {
 public:
  PdfFont() = default;
  ~PdfFont() override;

  // One character at bytes, at most remaining bytes read: its code (or CID),
  // the bytes it used (at least 1 while remaining > 0, never more than
  // remaining), its Unicode value and up to four UTF-16 units of text.
  virtual int32_t decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                                 uint16_t text[4], int32_t* textLength) = 0;
  virtual void getCharMetrics(uint32_t code, CharMetrics* metrics) = 0;
  // Reads the dictionary; sets FONT_FLAG_LOADED when done.
  virtual void load() = 0;
  // Appends the glyph outline of a code to the builder's path.
  virtual void getGlyphPath(int32_t code, int32_t unicode, GlyphPathBuilder* builder) {
    (void)code, (void)unicode, (void)builder;
  }
  virtual int32_t nextUsedCode(int32_t code) {
    (void)code;
    return 0;
  }
  virtual int32_t codeToUnicode(int32_t code) {
    (void)code;
    return 0;
  }
  // The operations of fonts made for new text (only the Type 0 class answers).
  virtual void setEmbedFlags(int32_t flags) { (void)flags; }
  virtual Fixed26 textWidth(const uint16_t* text, int32_t length) {
    (void)text, (void)length;
    return 0;
  }
  virtual Fixed26 verticalAdvance() { return 0; }
  virtual Fixed26 charWidth(int32_t character) {
    (void)character;
    return 0;
  }
  virtual int32_t useGlyph(int32_t character) {
    (void)character;
    return 0;
  }
  virtual void writeText(const uint16_t* text, int32_t singleLine, IoStream* out) { (void)text, (void)singleLine, (void)out; }
  // 0 with an embedded program stored in the file, else 0x60304000.
  int32_t checkConformance() override;
  // 1 when the code was repaired (the test then passes), else 0.
  virtual int32_t fixConformance(int32_t code) {
    (void)code;
    return 0;
  }
  // The font rebuilt in another document (page import), loaded there, or
  // null. References inside the copied values go through map when given
  // (source number -> copy), else through a map of this copy alone.
  virtual PdfFont* copyToDocument(PdfDocument* target, ObjectNumberMap* map = nullptr) {
    (void)target, (void)map;
    return nullptr;
  }

  void getObjectRef(int32_t* num, int32_t* generation) const override {
    *num = objectRef.objNum;
    *generation = objectRef.gen;
  }
  void useReleased() override;

  // Binds a font the engine built to a document (a reference's dictionary
  // loaded, a direct one copied, none: dict cleared).
  void attach(PdfDocument* doc, const PdfObject* fontObject);
  // Hands the synthetic style to the face.
  void applyFaceStyle();
  const char* baseFontName() const { return baseFont.get(); }
  bool loaded() const { return (flags & FONT_FLAG_LOADED) != 0; }

  PdfDocument* document = nullptr;
  ObjectRef objectRef{0, 0};
  PdfObject dict;
  int32_t kind = 0;
  MemBlock<char> baseFont;
  FontDescriptor descriptor;
  FontFace* face = nullptr;  // not owned through this field
  uint32_t flags = 0;
  char ordering[32] = {};
  const StdFontMetrics* stdMetrics = nullptr;
  // Glyph paths already walked, for text drawn again at the same size.
  GlyphPathCache glyphPaths;
};

inline void beginFontUse(PdfFont* font) { (void)font; }
inline void endFontUse(PdfFont* font) { (void)font; }

// The factory: the font of a font dictionary or reference, by its Subtype;
// cached fonts come back with their count raised. Null when the value is no
// font dictionary with a known Subtype.
PdfFont* loadFont(PdfDocument* doc, const PdfObject* fontObject);
// Enters a font in the document's cache with one use (nothing for number 0).
void cacheFont(PdfDocument* doc, PdfFont* font);

}  // namespace vex
