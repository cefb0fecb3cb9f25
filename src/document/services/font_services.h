// What resources and the document's font caches need of the font subsystem:
// the font as the document keeps it (PdfFontBase, from which the fonts'
// PdfFont derives) and the font factory. Until the fonts install their
// FontServices (see services.h), loadFont answers "not available" (null)
// and a resource's font entry holds no font.
#pragma once

#include <cstdint>

#include "base/mem_block.h"
#include "base/status.h"

namespace vex {

class PdfDocument;
class PdfResources;
struct PdfObject;

// The operations the document runs over the fonts it caches or made for new
// text. No fields, so the full font keeps its own field order.
class PdfFontBase {
 public:
  PdfFontBase() = default;
  PdfFontBase(const PdfFontBase&) = delete;
  PdfFontBase& operator=(const PdfFontBase&) = delete;
  virtual ~PdfFontBase() = default;

  // The font dictionary's reference; (0, 0) for a direct dictionary and for
  // a font not attached to an object yet.
  virtual void getObjectRef(int32_t* objNum, int32_t* gen) const { *objNum = 0, *gen = 0; }
  // A font the engine made for new text writes its dictionaries, widths,
  // ToUnicode map and subset program as changed objects when text was
  // written with it since the last flush. Fonts read from a file have
  // nothing to flush (ok). A failure stores nothing of the font.
  virtual Status flushEmbedding() { return Status::ok; }
  // 0, or a conformance code.
  virtual int32_t checkConformance() { return 0; }
  // A use of a cached font was given back while others remain: the font may
  // drop what it can make again (cached glyph outlines).
  virtual void useReleased() {}
  // The resources the font owns and keeps loaded (a Type 3 font's), or null.
  // Entries of its font table that name the font itself hold no use of it.
  virtual const PdfResources* heldResources() const { return nullptr; }
};

// The host's font provider (set by the application per document; the Java
// binding installs its font delegate): asked for a substitute font file when
// a font has neither an embedded program nor a registered face.
class FontProvider {
 public:
  virtual ~FontProvider() = default;
  // The path of a font file for the font name (NUL-terminated, any length)
  // and in outStyle bit 0 synthetic bold, bit 1 synthetic italic, bits 8 and
  // up the face index. style: bit 0 fixed pitch, bit 1 vertical. False (and
  // no path) when the host has none.
  virtual bool getExtFont(const char* ordering, const char* name, int32_t style, MemBlock<char>* path,
                          int32_t* outStyle) = 0;
};

class FontServices {
 public:
  virtual ~FontServices() = default;
  // A font for a reference or dictionary: a cached one with its count raised,
  // or a new one entered in the document's font cache when it has an object
  // number. Null when no font can be made.
  virtual PdfFontBase* loadFont(PdfDocument* doc, const PdfObject* value) {
    (void)doc, (void)value;
    return nullptr;
  }
  // The document's font for a TrueType face embedded as a Type0 font with
  // Identity-H (Identity-V for the vertical one; style value 0x10 added),
  // made once per name and style and listed for the next save. Null when
  // no font can be made.
  virtual PdfFontBase* newFontCID(PdfDocument* doc, const char* name, int32_t style) {
    (void)doc, (void)name, (void)style;
    return nullptr;
  }
  virtual PdfFontBase* newFontCIDVertical(PdfDocument* doc, const char* name, int32_t style) {
    (void)doc, (void)name, (void)style;
    return nullptr;
  }
};

// Gives a font back: one without an object number is deleted; a cached one
// returns one count to the document's font cache, which deletes it when no
// use is left. Null does nothing.
void unloadFont(PdfDocument* doc, PdfFontBase* font);

}  // namespace vex
