// The flush of a Type 0 font made for new text: before a save it writes
// the subset font program, the CIDSet, the widths (W or W2) of every glyph
// used, the ToUnicode map and the font's dictionaries at the object numbers
// of earlier flushes, then reads the font again from what it wrote; a font
// with nothing added since its last flush is not written again. Fonts read
// from a file carry no embedding record and are never rewritten.
#include <cstring>
#include <new>

#include "base/io_stream.h"
#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/create/deflate_buffer.h"
#include "document/create/new_objects.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/services/resource_registry.h"
#include "fonts/embed/embedded_font_file.h"
#include "fonts/face/font_face.h"
#include "fonts/pdf/cid_font.h"
#include "fonts/pdf/glyph_text_output.h"
#include "fonts/pdf/new_font_dicts.h"
#include "fonts/pdf/object_batch.h"

namespace vex {

namespace {

ObjectRef refOr(const PdfObject* entry) {
  return entry != nullptr && entry->kind == KIND_REF ? ObjectRef{entry->objNum, entry->gen} : ObjectRef{0, 0};
}

// An object number of the font, or a new one when it has none yet.
ObjectRef orNew(PdfDocument* doc, ObjectRef ref) { return ref.objNum > 0 ? ref : takeNewObject(doc); }

// W: runs of consecutive used glyphs, each "first [advances]". Built from
// the used-glyph flags, so glyphs marked through useGlyph (which records no
// text) get their widths too.
bool buildWidths(EmbeddedFontFile* file, PdfArray* w) {
  const TrueTypeSubsetter& s = file->subsetter;
  PdfArray run;
  int32_t first = -1, previous = -2;
  auto flushRun = [&]() {
    if (first < 0) return true;
    const bool ok = arrayAppendInt(w, first) && arrayAppendArray(w, &run);
    clearArray(&run);
    return ok;
  };
  for (int32_t g = 0; g < s.numGlyphs(); ++g) {
    if (!s.isGlyphUsed(static_cast<uint16_t>(g))) continue;
    if (g != previous + 1) {
      if (!flushRun()) return false;
      first = g;
    }
    if (!arrayAppendInt(&run, static_cast<int16_t>(s.advanceWidth(static_cast<uint16_t>(g), file->embedFlags))))
      return false;
    previous = g;
  }
  return flushRun();
}

// W2: one "g [-v h a]" entry per used glyph.
bool buildVerticalMetrics(EmbeddedFontFile* file, PdfArray* w2) {
  TrueTypeSubsetter& s = file->subsetter;
  for (int32_t g = 0; g < s.numGlyphs(); ++g) {
    const uint16_t glyph = static_cast<uint16_t>(g);
    if (!s.isGlyphUsed(glyph)) continue;
    PdfArray m;
    const int32_t v = static_cast<int16_t>(s.verticalAdvance(glyph, file->embedFlags));
    const int32_t h = static_cast<int16_t>(s.advanceWidth(glyph, file->embedFlags));
    if (!arrayAppendInt(&m, -v) || !arrayAppendInt(&m, h >> 1) || !arrayAppendInt(&m, s.ascent) ||
        !arrayAppendInt(w2, g) || !arrayAppendArray(w2, &m))
      return false;
  }
  return true;
}

Status toUnicodeText(const EmbeddedFontFile* file, GrowableMemoryStream* out) {
  GrowArray<GlyphTextView> views;
  for (const GlyphTextEntry& e : file->glyphTexts)
    if (!views.append(GlyphTextView{e.glyph, e.unitCount, e.text()})) return Status::noMemory;
  return writeToUnicodeEntries(views.data(), views.size(), out) ? Status::ok : Status::noMemory;
}

}  // namespace

Status PdfFontType0::flushEmbedding() {
  if (embeddedFile == nullptr) return Status::ok;  // read from the file: never rewritten
  if ((flags & TYPE0_NOTHING_TO_FLUSH) != 0) return Status::ok;
  if (!loaded()) load();
  if (!embeddedFile->isOpen()) {
    // No text was ever encoded with it (its source was not found): the
    // objects of its creation stay.
    flags |= TYPE0_NOTHING_TO_FLUSH;
    return Status::ok;
  }
  // Text in glyphs the last flush wrote (every redraw of the same text)
  // adds nothing: the objects stay as they are, in memory and in the file.
  const EmbeddingCounts now = embeddedFile->counts();
  if (now == embeddedFile->flushed) {
    flags |= TYPE0_NOTHING_TO_FLUSH;
    return Status::ok;
  }
  MemBlock<char> path;
  int32_t faceIndex = -1;
  if (!findSourceFont(&path, &faceIndex)) return Status::notAvailable;
  const uint32_t style = embeddedFile->embedFlags;
  GlobalResourcesBase* registry = document != nullptr ? document->resources : nullptr;
  FontFace* styled = nullptr;
  if ((style & 0x03) != 0 && (style & 0x08) != 0 && registry != nullptr) styled = registry->openFontFile(path.get(), faceIndex);
  const Status s = flushFont(styled, (flags & FONT_FLAG_VERTICAL) != 0);
  if (styled != nullptr) registry->freeFontFace(styled);
  // A failed flush stays due: the next save tries again (and fails again
  // rather than saving text without its font).
  if (isOk(s)) {
    flags |= TYPE0_NOTHING_TO_FLUSH;
    embeddedFile->flushed = now;
  }
  return s;
}

Status PdfFontType0::flushFont(FontFace* styled, bool vertical) {
  PdfDocument* doc = document;
  const char* name = baseFontName();
  if (doc == nullptr || name == nullptr || dict.kind != KIND_DICT || objectRef.objNum <= 0) return Status::failed;
  EmbeddedFontFile* file = embeddedFile.get();
  const uint32_t style = file->embedFlags;
  const bool embed = (style & 0x08) != 0;

  // The descendant as it stands, its BaseFont and CIDSystemInfo renewed.
  PdfValue fonts, cidFont;
  resolveInto(doc, fonts.get(), dictFind(dict.dict, "DescendantFonts"));
  if (fonts->kind != KIND_ARRAY || fonts->array->count < 1) return Status::damaged;
  const ObjectRef listedCid = refOr(&fonts->array->items[0]);
  resolveInto(doc, cidFont.get(), &fonts->array->items[0]);
  if (cidFont->kind != KIND_DICT) return Status::damaged;
  PdfDict* cid = cidFont->dict;
  if (!dictSetName(cid, "BaseFont", name) || !setIdentitySystemInfo(cid)) return Status::noMemory;

  PdfValue descriptorValue;
  PdfDict* fd = setDictValue(descriptorValue.get());
  if (fd == nullptr || !buildNewFontDescriptor(name, file->subsetter, fd)) return Status::noMemory;

  ObjectBatch batch;
  // The subset program at the FontFile2 object of the font's creation.
  if (embed) {
    if (styled != nullptr) setFaceStyle(styled, (style & 0x01) != 0, (style & 0x02) != 0, vertical ? 1 : 0);
    GrowableMemoryStream program;
    VEX_TRY(writeEmbeddedFontFile(file, &program, styled));
    if (program.end == 0) return Status::failed;
    const ObjectRef ref = orNew(doc, descriptor.fontFileRef);
    PdfValue stream;
    VEX_TRY(newFontStream(doc, ref, program.data, program.end, program.end, &stream));
    if (!dictSetRef(fd, "FontFile2", ref.objNum, ref.gen) || !batch.add(ref, &stream)) return Status::noMemory;
  }
  if (!vertical) {
    MemBlock<uint8_t> bits(file->subsetter.usedGlyphBits());
    if (bits) {
      const ObjectRef ref = orNew(doc, descriptor.cidSetRef);
      PdfValue stream;
      VEX_TRY(newFontStream(doc, ref, bits.get(), 8192, -1, &stream));
      if (!dictSetRef(fd, "CIDSet", ref.objNum, ref.gen) || !batch.add(ref, &stream)) return Status::noMemory;
    }
  }
  const ObjectRef fdRef = orNew(doc, refOr(dictFind(cid, "FontDescriptor")));
  if (!dictSetRef(cid, "FontDescriptor", fdRef.objNum, fdRef.gen) || !batch.add(fdRef, &descriptorValue))
    return Status::noMemory;
  if (embed && !dictSetName(cid, "CIDToGIDMap", "Identity")) return Status::noMemory;

  PdfArray widths;
  if (!vertical) {
    if (!buildWidths(file, &widths) || !dictSetArray(cid, "W", &widths) || !dictSetInt(cid, "DW", 1000))
      return Status::noMemory;
  } else {
    PdfArray dw2;
    if (!buildVerticalMetrics(file, &widths) || !dictSetArray(cid, "W2", &widths) || !arrayAppendInt(&dw2, 880) ||
        !arrayAppendInt(&dw2, -1000) || !dictSetArray(cid, "DW2", &dw2))
      return Status::noMemory;
  }
  // New numbers, where needed, come in the order CIDSet, FontDescriptor,
  // CIDFont, ToUnicode.
  const ObjectRef cidRef = orNew(doc, listedCid.objNum > 0 ? listedCid : descendantRef);
  if (cidRef.objNum <= 0 || !batch.add(cidRef, &cidFont)) return Status::noMemory;

  const ObjectRef unicodeRef = orNew(doc, toUnicodeRef);
  GrowableMemoryStream cmapText;
  VEX_TRY(toUnicodeText(file, &cmapText));
  PdfValue unicodeStream;
  VEX_TRY(newFontStream(doc, unicodeRef, cmapText.data, cmapText.end, -1, &unicodeStream));
  if (unicodeRef.objNum <= 0 || !batch.add(unicodeRef, &unicodeStream)) return Status::noMemory;

  PdfValue type0;
  PdfDict* t0 = setDictValue(type0.get());
  if (t0 == nullptr || !buildNewType0Dict(name, vertical, cidRef, t0) ||
      !dictSetRef(t0, "ToUnicode", unicodeRef.objNum, unicodeRef.gen) || !batch.add(objectRef, &type0))
    return Status::noMemory;

  VEX_TRY(batch.storeAll(doc));
  descendantRef = cidRef;
  toUnicodeRef = unicodeRef;
  reload();
  return Status::ok;
}

void PdfFontType0::reload() {
  releaseMaps();
  clearCidTables();
  if (descriptor.embeddedFace != nullptr && document != nullptr && document->resources != nullptr)
    document->resources->freeFontFace(descriptor.embeddedFace);
  descriptor.embeddedFace = nullptr;
  descriptor.fontProgram.reset();
  descriptor.fontProgramSize = 0;
  baseFont.reset();
  face = nullptr;
  flags &= ~FONT_FLAG_LOADED;
  clearValue(&dict);
  if (document != nullptr) document->getIndirectObject(&dict, objectRef.objNum, objectRef.gen);
  load();
}

}  // namespace vex
