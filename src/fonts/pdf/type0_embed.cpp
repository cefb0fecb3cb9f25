// The text slots of Type 0 fonts made for new text: measuring, glyph
// lookup and text writing through the font's embedding record, which
// records every character and glyph used for the next flush. The record is
// opened on first use from the registered font file the BaseFont names.
#include <cstring>
#include <new>

#include "base/io_stream.h"
#include "base/utf.h"
#include "document/file/pdf_document.h"
#include "document/services/resource_registry.h"
#include "fonts/cmap/to_unicode_map.h"
#include "fonts/embed/embedded_font_file.h"
#include "fonts/face/font_face.h"
#include "fonts/pdf/cid_font.h"
#include "fonts/pdf/face_select.h"
#include "fonts/pdf/glyph_text_output.h"

namespace vex {

namespace {

// The registry keeps paths of up to 511 bytes.
constexpr int32_t kSourcePathSize = 512;

// Thousandths of an em as text space, t × 2^26 / 1000 truncated.
Fixed26 fromThousandths(int64_t t) { return t * FIXED26_ONE / 1000; }

}  // namespace

void PdfFontType0::makeEmbeddable() {
  if (embeddedFile == nullptr) embeddedFile.reset(new (std::nothrow) EmbeddedFontFile());
}

bool PdfFontType0::resumeEmbedding(int32_t style) {
  // Embedded (0x08) and horizontal (no 0x10): the fonts whose W this reads.
  if (embeddedFile != nullptr || (style & 0x18) != 0x08) return false;
  if (!loaded()) load();
  // Horizontal, embedded, with its own ToUnicode stream: what flushes write.
  if ((flags & FONT_FLAG_VERTICAL) != 0 || descriptor.fontFileRef.objNum <= 0 || unicodeMap == nullptr ||
      !unicodeByCode || encodingCMap != nullptr || widthRanges.empty())
    return false;
  embeddedFile.reset(new (std::nothrow) EmbeddedFontFile());
  if (embeddedFile == nullptr) return false;
  embeddedFile->embedFlags = static_cast<uint32_t>(style);
  auto fail = [this]() {
    embeddedFile.reset();
    return false;
  };
  if (!openSource(false)) return fail();
  TrueTypeSubsetter& s = embeddedFile->subsetter;
  const int32_t glyphs = s.numGlyphs();
  // A flush lists each glyph once: more CIDs than the face has glyphs is
  // no W of ours (and would only make this loop long).
  int64_t listedCount = 0;
  for (const CidWidthRange& r : widthRanges) {
    if (r.lastCid < r.firstCid || r.lastCid >= static_cast<uint32_t>(glyphs)) return fail();
    listedCount += static_cast<int64_t>(r.lastCid) - r.firstCid + 1;
    if (listedCount > glyphs) return fail();
    for (uint32_t cid = r.firstCid; cid <= r.lastCid; ++cid) {
      const uint16_t glyph = static_cast<uint16_t>(cid);
      const Fixed26 listed = r.form == CID_ENTRY_LIST ? r.widths[cid - r.firstCid] : r.width;
      const Fixed26 face = fromThousandths(static_cast<int16_t>(s.advanceWidth(glyph, embeddedFile->embedFlags)));
      const Fixed26 off = listed > face ? listed - face : face - listed;
      if (off > FIXED26_ONE / 1000) return fail();
      s.markGlyphUsed(glyph);
      uint16_t units[4];
      int32_t count = 0;
      if (!unicodeMap->lookup(cid, units, &count) || count <= 0) continue;
      uint32_t chars[4];
      int32_t n = 0;
      for (int32_t i = 0; i < count && i < 4; ++i) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
          c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
          ++i;
        }
        chars[n++] = c;
        if (!isOk(embeddedFile->usedChars.add(c))) return fail();
      }
      if (!isOk(embeddedFile->addGlyphText(glyph, chars, n))) return fail();
    }
  }
  // What the file holds counts as flushed.
  embeddedFile->flushed = embeddedFile->counts();
  flags |= TYPE0_NOTHING_TO_FLUSH;
  return true;
}

void PdfFontType0::setEmbedFlags(int32_t value) {
  if (embeddedFile != nullptr) embeddedFile->embedFlags = static_cast<uint32_t>(value);
}

bool PdfFontType0::findSourceFont(MemBlock<char>* path, int32_t* faceIndex) {
  *faceIndex = -1;
  const char* name = baseFontName();
  if (name == nullptr || !path->allocate(kSourcePathSize)) return false;
  path->get()[0] = 0;
  // "ABCDEF+Name": the registry knows the name without the subset prefix.
  if (std::strlen(name) >= 8 && name[6] == '+') name += 7;
  if (document != nullptr && document->resources != nullptr) {
    document->resources->findFontFile(name, path->get(), kSourcePathSize, faceIndex);
    if (*faceIndex >= 0) return true;
  }
  int32_t bold = 0, italic = 0;
  FontFace* chosen = selectFace(this, &bold, &italic);
  if (bold != 0) embeddedFile->embedFlags |= 0x01;
  if (italic != 0) embeddedFile->embedFlags |= 0x02;
  if (chosen == nullptr || chosen->pathText()[0] == 0 || chosen->faceIndex < 0) return false;
  const size_t n = std::strlen(chosen->pathText());
  if (n + 1 > static_cast<size_t>(kSourcePathSize)) return false;
  std::memcpy(path->get(), chosen->pathText(), n + 1);
  *faceIndex = chosen->faceIndex;
  return true;
}

bool PdfFontType0::openSource(bool loadFirst) {
  if (embeddedFile == nullptr) return false;
  if (embeddedFile->isOpen()) return true;
  if (loadFirst && !loaded()) load();
  MemBlock<char> path;
  int32_t faceIndex = -1;
  if (!findSourceFont(&path, &faceIndex)) return false;
  return embeddedFile->open(path.get(), faceIndex);
}

Fixed26 PdfFontType0::textWidth(const uint16_t* text, int32_t length) {
  if (embeddedFile == nullptr) return 0;
  flags &= ~TYPE0_NOTHING_TO_FLUSH;
  if (!openSource(true)) return 0;
  return static_cast<Fixed26>(static_cast<uint64_t>(embeddedFile->measureText(text, length)) * FIXED26_ONE / 1000);
}

Fixed26 PdfFontType0::verticalAdvance() {
  (void)openSource(true);
  return FIXED26_ONE;
}

Fixed26 PdfFontType0::charWidth(int32_t character) {
  if (!openSource(true)) return FIXED26_ONE;
  const TrueTypeSubsetter& s = embeddedFile->subsetter;
  const uint16_t glyph = s.glyphForCharCmap(static_cast<uint16_t>(character));
  return fromThousandths(static_cast<int16_t>(s.advanceWidth(glyph, embeddedFile->embedFlags)));
}

int32_t PdfFontType0::useGlyph(int32_t character) {
  if (embeddedFile == nullptr) return 0;
  flags &= ~TYPE0_NOTHING_TO_FLUSH;
  if (!loaded()) load();
  if (!openSource(false)) return 0;
  const uint16_t glyph = embeddedFile->subsetter.glyphForCharCmap(static_cast<uint16_t>(character));
  if (glyph == 0) return 0;
  embeddedFile->subsetter.markGlyphUsed(glyph);
  return glyph;
}

void PdfFontType0::writeText(const uint16_t* text, int32_t singleLine, IoStream* out) {
  if (text == nullptr || embeddedFile == nullptr) return;
  flags &= ~TYPE0_NOTHING_TO_FLUSH;
  if (!loaded()) load();
  if (!openSource(false)) return;
  EncodedText* encoded = embeddedFile->encodeText(text, utf16Length(text), singleLine != 0);
  if (encoded == nullptr) return;
  GrowArray<ShownGlyph> shown;
  for (int32_t l = 0; l < encoded->lineCount; ++l) {
    const EncodedLine& line = encoded->lines[l];
    for (int32_t r = 0; r < line.runCount; ++r) {
      const GlyphRun& run = line.runs[r];
      shown.clear();
      bool complete = true;
      for (int32_t g = 0; g < run.glyphCount && complete; ++g)
        complete = shown.append(ShownGlyph{run.records[g].glyph, run.records[g].advance});
      if (complete) (void)writeGlyphShow(shown.data(), shown.size(), run.rightToLeft != 0, out);
    }
    if (singleLine == 0 && l + 1 < encoded->lineCount && out != nullptr) (void)out->write("T*\r\n", 4);
  }
  freeEncodedText(encoded);
}

}  // namespace vex
