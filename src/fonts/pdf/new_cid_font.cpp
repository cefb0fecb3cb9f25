#include "fonts/pdf/new_cid_font.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/io_stream.h"
#include "base/mem.h"
#include "base/pdf_value.h"
#include "base/regular_file.h"
#include "document/create/deflate_buffer.h"
#include "document/create/new_objects.h"
#include "document/file/pdf_document.h"
#include "document/services/resource_registry.h"
#include "fonts/embed/subset_writer.h"
#include "fonts/embed/truetype_subsetter.h"
#include "fonts/face/font_face.h"
#include "fonts/pdf/cid_font.h"
#include "fonts/pdf/new_font_dicts.h"
#include "fonts/pdf/object_batch.h"

namespace vex {

namespace {

// The registry keeps paths of up to 511 bytes.
constexpr int32_t kPathSize = 512;

// A font listed for the name and style: found (its count raised, or null
// when it left the cache) or not listed at all.
bool reuseListed(PdfDocument* doc, const char* name, int32_t style, PdfFont** out) {
  for (const NewFontEntry& e : doc->newFonts) {
    if (e.style != style || e.name == nullptr || std::strcmp(e.name, name) != 0) continue;
    *out = nullptr;
    int32_t lo = 0, hi = doc->fonts.size() - 1;
    while (lo <= hi) {
      const int32_t mid = (lo + hi) >> 1;
      FontCacheEntry& c = doc->fonts[mid];
      if (c.objNum == e.objNum) {
        if (c.font != nullptr) {
          ++c.useCount;
          *out = static_cast<PdfFont*>(c.font);
        }
        break;
      }
      if (e.objNum < c.objNum) hi = mid - 1;
      else lo = mid + 1;
    }
    return true;
  }
  return false;
}

// "VXFONT+Name" for an embedded program, else the name with the style the
// reader has to make up ("Name,Bold", ",Italic", ",BoldItalic").
bool baseFontName(const char* name, int32_t style, MemBlock<char>* out) {
  const char* prefix = "";
  const char* suffix = "";
  if ((style & NEW_FONT_EMBED) != 0) prefix = "VXFONT+";
  else if ((style & 3) == 3) suffix = ",BoldItalic";
  else if ((style & 1) != 0) suffix = ",Bold";
  else if ((style & 2) != 0) suffix = ",Italic";
  const size_t n = std::strlen(prefix) + std::strlen(name) + std::strlen(suffix) + 1;
  if (!out->allocate(n)) return false;
  std::snprintf(out->get(), n, "%s%s%s", prefix, name, suffix);
  return true;
}

// The font program for an empty character set (the flush replaces it by
// the subset of the text written), from a styled face when bold or italic.
Status writeEmptyProgram(PdfDocument* doc, TrueTypeSubsetter* subsetter, const char* path, int32_t faceIndex,
                         int32_t style, bool vertical, GrowableMemoryStream* out) {
  if ((style & 3) == 0) return writeSubsetFontRaw(subsetter, out, nullptr);
  FontFace* face = doc->resources->openFontFile(path, faceIndex);
  if (face == nullptr) return Status::failed;
  setFaceStyle(face, style & 1, (style & 2) != 0, vertical ? 1 : 0);
  const Status s = writeSubsetFont(subsetter, out, face, nullptr);
  doc->resources->freeFontFace(face);
  return s;
}

PdfFont* makeFont(PdfDocument* doc, const char* name, int32_t style, bool vertical) {
  if (doc == nullptr || name == nullptr || doc->resources == nullptr) return nullptr;
  const int32_t key = vertical ? style | NEW_FONT_VERTICAL : style;
  PdfFont* listed = nullptr;
  if (reuseListed(doc, name, key, &listed)) return listed;

  char path[kPathSize];
  int32_t faceIndex = -1;
  doc->resources->findFontFile(name, path, kPathSize, &faceIndex);
  if (path[0] == 0 || faceIndex < 0) return nullptr;

  // Collections are told by their header, whatever the file is called. A
  // file the subsetter cannot read gives zero metrics; embedding it fails.
  TrueTypeSubsetter subsetter;
  if (!isOk(subsetter.init())) return nullptr;
  // The listed file may have been replaced since it was listed: a pipe's
  // open would wait for a writer for good.
  FileStream file;
  if (!isRegularFile(path) || file.open(path, 1) != 0) return nullptr;
  (void)subsetter.loadAny(&file, faceIndex);

  const bool embed = (style & NEW_FONT_EMBED) != 0;
  MemBlock<char> base;
  if (!baseFontName(name, style, &base)) return nullptr;

  PdfValue descriptorValue, cidValue, type0Value, programValue;
  PdfDict* fd = setDictValue(descriptorValue.get());
  if (fd == nullptr || !buildNewFontDescriptor(base.get(), subsetter, fd)) return nullptr;
  ObjectRef programRef{0, 0};
  if (embed) {
    GrowableMemoryStream program;
    if (!isOk(writeEmptyProgram(doc, &subsetter, path, faceIndex, style, vertical, &program)) || program.end == 0)
      return nullptr;
    programRef = takeNewObject(doc);
    if (programRef.objNum == 0 ||
        !isOk(newFontStream(doc, programRef, program.data, program.end, program.end, &programValue)))
      return nullptr;
    if (!dictSetRef(fd, "FontFile2", programRef.objNum, programRef.gen)) return nullptr;
  }
  file.close();

  const ObjectRef fdRef = takeNewObject(doc);
  const ObjectRef cidRef = takeNewObject(doc);
  const ObjectRef type0Ref = takeNewObject(doc);
  if (fdRef.objNum == 0 || cidRef.objNum == 0 || type0Ref.objNum == 0) return nullptr;

  PdfDict* cid = setDictValue(cidValue.get());
  if (cid == nullptr || !setIdentitySystemInfo(cid) || !dictSetName(cid, "Type", "Font") ||
      !dictSetName(cid, "Subtype", "CIDFontType2") || !dictSetName(cid, "BaseFont", base.get()) ||
      !dictSetRef(cid, "FontDescriptor", fdRef.objNum, fdRef.gen) ||
      (embed && !dictSetName(cid, "CIDToGIDMap", "Identity")))
    return nullptr;

  PdfDict* t0 = setDictValue(type0Value.get());
  if (t0 == nullptr || !buildNewType0Dict(base.get(), vertical, cidRef, t0)) return nullptr;

  // Everything the font needs exists before anything is stored or listed.
  MemBlock<char> nameCopy;
  const size_t nameLength = std::strlen(name);
  if (!nameCopy.allocate(nameLength + 1) || !doc->newFonts.reserve(doc->newFonts.size() + 1)) return nullptr;
  std::memcpy(nameCopy.get(), name, nameLength + 1);
  PdfFontType0* font = new (std::nothrow) PdfFontType0();
  if (font == nullptr) return nullptr;
  font->makeEmbeddable();
  ObjectBatch batch;
  if (!font->hasEmbeddingRecord() || (embed && !batch.add(programRef, &programValue)) ||
      !batch.add(fdRef, &descriptorValue) || !batch.add(cidRef, &cidValue) || !batch.add(type0Ref, &type0Value) ||
      !isOk(batch.storeAll(doc))) {
    delete font;
    return nullptr;
  }

  PdfObject ref;
  setRefValue(&ref, type0Ref.objNum, type0Ref.gen);
  font->attach(doc, &ref);
  // A vertical font always encodes vertically, whatever flags it was given.
  font->setEmbedFlags(vertical ? style | NEW_FONT_VERTICAL : style);
  font->load();
  (void)doc->newFonts.append(NewFontEntry{nameCopy.release(), key, type0Ref.objNum, font});
  // One use for the list, one for the caller. Outside the cache a use given
  // back would delete the listed font: the caller gets none then.
  if (!doc->cacheFont(type0Ref.objNum, font)) return nullptr;
  for (FontCacheEntry& c : doc->fonts)
    if (c.font == font) ++c.useCount;
  return font;
}

}  // namespace

bool adoptNewFont(PdfDocument* doc, PdfFontBase* font, const char* name, int32_t style) {
  if (doc == nullptr || font == nullptr || name == nullptr || (style & NEW_FONT_VERTICAL) != 0 ||
      (style & NEW_FONT_EMBED) == 0)
    return false;
  for (const NewFontEntry& e : doc->newFonts)
    if (e.style == style && e.name != nullptr && std::strcmp(e.name, name) == 0) return false;
  PdfFont* f = static_cast<PdfFont*>(font);
  if (f->kind != FONT_KIND_TYPE0) return false;
  PdfFontType0* t0 = static_cast<PdfFontType0*>(f);
  if (t0->hasEmbeddingRecord()) return false;
  if (!t0->loaded()) t0->load();
  MemBlock<char> base;
  if (!baseFontName(name, style, &base) || t0->baseFontName() == nullptr ||
      std::strcmp(t0->baseFontName(), base.get()) != 0)
    return false;
  int32_t num = 0, gen = 0;
  t0->getObjectRef(&num, &gen);
  // newFontCID finds listed fonts in the cache: an uncached one cannot be listed.
  FontCacheEntry* cached = nullptr;
  for (FontCacheEntry& c : doc->fonts)
    if (c.objNum == num && c.font == font) cached = &c;
  MemBlock<char> nameCopy;
  const size_t nameLength = std::strlen(name);
  if (num <= 0 || cached == nullptr || !nameCopy.allocate(nameLength + 1) ||
      !doc->newFonts.reserve(doc->newFonts.size() + 1))
    return false;
  std::memcpy(nameCopy.get(), name, nameLength + 1);
  if (!t0->resumeEmbedding(style)) return false;
  (void)doc->newFonts.append(NewFontEntry{nameCopy.release(), style, num, font});
  ++cached->useCount;  // the list's use, as for the fonts made here
  return true;
}

PdfFont* newFontCID(PdfDocument* doc, const char* name, int32_t style) { return makeFont(doc, name, style, false); }

PdfFont* newFontCIDVertical(PdfDocument* doc, const char* name, int32_t style) {
  return makeFont(doc, name, style, true);
}

}  // namespace vex
