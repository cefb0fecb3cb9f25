/*
 * Fills a font's name and descriptor record from its dictionaries and opens the embedded program
 * as a memory face. readBaseFont should run before the descriptor is read, because
 * readFontDescriptor checks the name for families that need their own hinting and makes up a name
 * when there is none. Metrics are brought into a usable range first, then the font file is found,
 * decoded whole by readWholeStream and opened. The decoded bytes stay in the descriptor because
 * the face reads them in place.
 */
#include "fonts/pdf/font_descriptor.h"

#include <cstdio>
#include <cstring>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/services/resource_registry.h"
#include "filters/stream_drain.h"
#include "filters/stream_filter.h"
#include "fonts/face/font_face.h"
#include "fonts/pdf/face_select.h"
#include "fonts/pdf_font.h"

namespace vex {

namespace {

bool endsWith(const char* text, size_t n, const char* tail) {
  const size_t t = std::strlen(tail);
  return n >= t && std::memcmp(text + n - t, tail, t) == 0;
}

// A number value (a reference loaded): exact, or rounded when round is set.
bool readNumber(PdfDocument* doc, const PdfDict* dict, const char* key, bool round, Fixed26* out) {
  // On false, out is left untouched, so the callers supply their own default for a missing or
  // non-numeric entry.
  const PdfObject* v = dictFind(dict, key);
  if (v == nullptr) return false;
  PdfValue loaded;
  if (v->kind == KIND_REF) {
    resolveInto(doc, loaded.get(), v);
    v = loaded.get();
  }
  if (v->kind == KIND_INT) {
    *out = fixedFromInt(v->intValue);
    return true;
  }
  if (v->kind == KIND_REAL) {
    *out = round ? fixedFromInt(static_cast<int32_t>(fixedRound(v->real))) : v->real;
    return true;
  }
  return false;
}

int32_t fontFileKindOf(const char* subtype) {
  if (subtype == nullptr) return FONT_FILE_NONE;
  if (std::strcmp(subtype, "Type1C") == 0) return FONT_FILE_TYPE1C;
  if (std::strcmp(subtype, "TrueType") == 0) return FONT_FILE_TRUETYPE;
  if (std::strcmp(subtype, "CIDFontType0C") == 0) return FONT_FILE_CID_TYPE0C;
  if (std::strcmp(subtype, "OpenType") == 0) return FONT_FILE_OPENTYPE;
  return FONT_FILE_NONE;
}

}  // namespace

int32_t readBaseFont(PdfFont* font, const PdfDict* fontDict) {
  font->baseFont.reset();
  if (fontDict == nullptr) return 0;
  PdfValue v;
  resolveInto(font->document, v.get(), dictFind(fontDict, "BaseFont"));
  const char* text = nullptr;
  size_t n = 0;
  if (v->kind == KIND_NAME && v->name != nullptr) {
    text = v->name;
    n = std::strlen(text);
  } else if (v->kind == KIND_STRING && v->bytes != nullptr && v->length >= 0) {
    text = reinterpret_cast<const char*>(v->bytes);
    // A string value is cut at its first NUL, so the stored name and n agree with what strlen
    // would give.
    n = strnlen(text, static_cast<size_t>(v->length));
  } else {
    return 0;
  }
  if (!font->baseFont.allocate(n + 1)) return 0;
  std::memcpy(font->baseFont.get(), text, n);
  font->baseFont[n] = 0;
  // A subset prefix is six characters and a plus sign, so ABCDEF+ArialMT has the plus at index 6
  // and keeps its ending.
  if (n >= 7 && font->baseFont[6] == '+') return 1;
  // Endings with a separator come before the bare PS and MT, so Arial-MT becomes Arial and not
  // Arial-. After each cut the list is tried again from the start, since endings can stack:
  // Foo-PSMT loses MT, then -PS, and ends as Foo.
  static const char* const kTails[] = {"-MT", ",MT", " MT", "-PS", ",PS", " PS", "PS", "MT"};
  for (bool cut = true; cut;) {
    cut = false;
    for (const char* tail : kTails) {
      if (endsWith(font->baseFont.get(), n, tail)) {
        n -= std::strlen(tail);
        font->baseFont[n] = 0;
        cut = true;
        break;
      }
    }
  }
  return 1;
}

bool readWholeStream(PdfDocument* doc, const PdfObject* value, int32_t limit, MemBlock<uint8_t>* out, int32_t* length) {
  out->reset();
  *length = 0;
  PdfValue loaded;
  resolveInto(doc, loaded.get(), value);
  if (loaded->kind != KIND_STREAM || doc == nullptr) return false;
  StreamFilter* reader = doc->openStreamReader(loaded->stream);
  if (reader == nullptr) return false;
  // One byte more than the limit is asked for: a program that fills it is
  // too large and refused rather than silently cut.
  int32_t n = 0;
  uint8_t* bytes = drainFilter(reader, limit + 1, &n, DrainEnd::emptyRead);
  delete reader;
  if (bytes == nullptr) return false;
  if (n > limit) {
    memFree(bytes);
    return false;
  }
  // out takes over the block only on success; on each failure it stays empty and length stays 0.
  out->reset(bytes);
  *length = n;
  return true;
}

void readFontDescriptorOf(PdfFont* font, const PdfDict* fontDict) {
  PdfValue desc;
  resolveInto(font->document, desc.get(), dictFind(fontDict, "FontDescriptor"));
  if (desc->kind == KIND_DICT) {
    readFontDescriptor(font, &font->descriptor, font->document, desc->dict);
  } else {
    font->descriptor.ascent = fixedFromInt(880);
    font->descriptor.descent = fixedFromInt(-120);
  }
}

void readFontDescriptor(PdfFont* font, FontDescriptor* d, PdfDocument* doc, const PdfDict* dict) {
  Fixed26 v = 0;
  // Fixed26 keeps 26 fraction bits, so the shift turns the rounded value back into a plain
  // integer.
  d->flags = readNumber(doc, dict, "Flags", true, &v) ? static_cast<int32_t>(v >> 26) : 0;
  d->italicAngle = readNumber(doc, dict, "ItalicAngle", true, &v) ? v : 0;
  d->ascent = readNumber(doc, dict, "Ascent", false, &v) ? v : fixedFromInt(880);
  d->descent = readNumber(doc, dict, "Descent", false, &v) ? v : fixedFromInt(-120);
  d->missingWidth = readNumber(doc, dict, "MissingWidth", false, &v) ? v : 0;
  // An ascent of zero or less makes the pair unusable, so descent is replaced too, even if it was
  // given.
  if (d->ascent <= 0) {
    d->ascent = fixedFromInt(880);
    d->descent = fixedFromInt(-120);
  }
  // Spans from 500 to 1200 are kept as they are, and so are those of 50 or less. Ascent 200 with
  // descent -50 spans 250, giving a factor of 4 and the pair 800 and -200.
  const Fixed26 span = fixedWrapSub(d->ascent, d->descent);
  if (span > fixedFromInt(50) && span < fixedFromInt(500)) {
    // Scaled so that the two span 1000.
    const Fixed26 factor = static_cast<Fixed26>((static_cast<int64_t>(1000) << 52) / span);
    d->ascent = fixedMul(d->ascent, factor);
    d->descent = fixedMul(d->descent, factor);
  } else if (span > fixedFromInt(1200)) {
    const int64_t units = span >> 16;
    if (units != 0) {
      // This brings the span down to 1200: the shift by 16 leaves 1024 units per whole number, and
      // 19200 shifted by 32 over that gives 1200 / span in Fixed26. Ascent 1600 with descent -800
      // spans 2400, so the factor is 0.5 and the pair becomes 800 and -400.
      const Fixed26 factor = static_cast<Fixed26>((static_cast<int64_t>(19200) << 32) / units);
      d->ascent = fixedMul(d->ascent, factor);
      d->descent = fixedMul(d->descent, factor);
    }
  }
  const PdfObject* cidSet = dictFind(dict, "CIDSet");
  d->cidSetRef = cidSet != nullptr && cidSet->kind == KIND_REF ? ObjectRef{cidSet->objNum, cidSet->gen} : ObjectRef{0, 0};

  // A face from an earlier read is given back before fontProgram is reset, because it still reads
  // those bytes.
  if (d->embeddedFace != nullptr && doc != nullptr && doc->resources != nullptr) doc->resources->freeFontFace(d->embeddedFace);
  d->embeddedFace = nullptr;
  d->fontProgram.reset();
  d->fontProgramSize = 0;
  d->fontFileRef = ObjectRef{0, 0};
  d->fontFileKind = FONT_FILE_NONE;
  d->fontFileKey = 0;
  static const char* const kKeys[] = {"FontFile", "FontFile2", "FontFile3"};
  const PdfObject* file = nullptr;
  // The first key with a non-null value wins, and fontFileKey records its position plus one, so
  // FontFile2 gives 2.
  for (int32_t k = 0; k < 3 && file == nullptr; ++k) {
    file = dictFind(dict, kKeys[k]);
    if (file != nullptr && file->kind == KIND_NULL) file = nullptr;
    if (file != nullptr) d->fontFileKey = k + 1;
  }
  if (file == nullptr) return;
  if (file->kind == KIND_REF) d->fontFileRef = ObjectRef{file->objNum, file->gen};
  PdfValue stream;
  resolveInto(doc, stream.get(), file);
  if (stream->kind != KIND_STREAM) return;
  if (d->fontFileKey == 3) {
    PdfValue subtype;
    resolveInto(doc, subtype.get(), dictFind(&stream->stream->dict, "Subtype"));
    if (subtype->kind == KIND_NAME) d->fontFileKind = fontFileKindOf(subtype->name);
  }
  int32_t n = 0;
  // On failure fontFileRef and fontFileKey keep their values although no program is held;
  // embedded() is what tells whether a face is usable.
  if (!readWholeStream(doc, stream.get(), kMaxFontProgram, &d->fontProgram, &n) || n == 0) {
    d->fontProgram.reset();
    return;
  }
  d->fontProgramSize = n;
  FontFace* f = doc->resources != nullptr ? doc->resources->openFontMemory(d->fontProgram.get(), n) : nullptr;
  if (f != nullptr && f->ftFace != nullptr) {
    // FreeType keeps a face with this flag on its own hinting instead of the auto-hinter.
    if (font->baseFont && isTrickyFontFamily(font->baseFont.get())) f->ftFace->face_flags |= FT_FACE_FLAG_TRICKY;
    d->embeddedFace = f;
  } else {
    if (f != nullptr) doc->resources->freeFontFace(f);
    d->fontProgram.reset();
    d->fontProgramSize = 0;
  }
  // Only a font whose program opened gets a made-up name, built from the font file's object
  // number: object 57 gives em000000057. A font file without a reference gives em000000000.
  if (!font->baseFont && d->embeddedFace != nullptr) {
    char name[16];
    std::snprintf(name, sizeof name, "em%09d", d->fontFileRef.objNum);
    const size_t len = std::strlen(name);
    if (font->baseFont.allocate(len + 1)) std::memcpy(font->baseFont.get(), name, len + 1);
  }
}

}  // namespace vex
