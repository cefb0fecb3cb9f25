/*
 * Hands out the names and the decoded data of media held by annotations: 3D models, movies,
 * sounds, attached files and RichMedia items. Annotations of a dedicated kind are read from their
 * own fields; for RichMedia, the general calls look at item 0 and the item calls take an index. An
 * item's source text comes from its Params or its asset name, and the writers look that text up
 * among the assets to find the stream to save. Getters fill a text object without locking. Writers
 * check their arguments, take the document mutex once and then call helpers that rely on it being
 * held.
 */
#include "api/page_annot_media_api.h"

#include <cstdio>

#include "annots/annot_attachment.h"
#include "annots/annot_media.h"
#include "api/api_text.h"
#include "api/doc_handle.h"
#include "api/safe_file_writer.h"
#include "base/byte_string.h"
#include "base/mem_block.h"
#include "base/pdf_value.h"
#include "document/file/mutex_hold.h"

namespace vex {

namespace {

// The type is tested before the cast, so the other helpers can pass any annotation, null included,
// and test just the result.
AnnotRichMedia* richMedia(PdfAnnot* annot) {
  return annot != nullptr && annot->type == ANNOT_RICH_MEDIA ? static_cast<AnnotRichMedia*>(annot) : nullptr;
}

// Both ends of the range are checked, so an empty list refuses index 0 too. The result points into
// the annotation's own list and must not be freed or kept across a change to that list.
const RichMediaInstance* itemOf(PdfAnnot* annot, int32_t index) {
  AnnotRichMedia* rm = richMedia(annot);
  if (rm == nullptr || index < 0 || index >= rm->instances.size()) return nullptr;
  return &rm->instances[index];
}

// Item 0 when it is of one of the kinds and carries an asset or Params.
const RichMediaInstance* firstItemOf(PdfAnnot* annot, int32_t kindA, int32_t kindB) {
  // Two kinds are accepted because a movie may be a video or a Flash item; callers wanting a
  // single kind pass it twice.
  const RichMediaInstance* item = itemOf(annot, 0);
  if (item == nullptr || (item->kind != kindA && item->kind != kindB)) return nullptr;
  const bool asset = item->asset != nullptr && item->asset->kind != FILESPEC_NOT_LOADED;
  return asset || item->params.length > 0 ? item : nullptr;
}

// The final test looks at the converted text, so bytes that convert to nothing count as no text.
bool setText(Utf8Text* out, const ByteString* text) {
  if (text == nullptr || text->bytes == nullptr || text->length <= 0) return false;
  out->setFromPdfString(text);
  return !out->empty();
}

// The source of item index as text.
bool sourceText(PdfAnnot* annot, int32_t index, Utf8Text* out) {
  // The source is a copy owned here, so it is cleared whether or not the conversion worked.
  ByteString source;
  const bool found = richMediaItemSource(annot, index, &source);
  const bool ok = found && setText(out, &source);
  clearByteString(&source);
  return ok;
}

// Writes the asset that the source of item index names (caller holds the mutex).
bool saveItemSourceLocked(DocHandle* doc, PdfAnnot* annot, int32_t index, const char* path) {
  // Takes no lock itself: doc->mutex is a std::mutex, which the same thread must not lock twice.
  AnnotRichMedia* rm = richMedia(annot);
  if (rm == nullptr || path == nullptr) return false;
  ByteString source;
  bool ok = richMediaItemSource(annot, index, &source);
  PdfValue file;
  // Each step runs only if the one before succeeded, while the source bytes are freed on either
  // outcome. The stream of file is read only after findAsset has reported success.
  ok = ok && rm->findAsset(&source, file.get());
  clearByteString(&source);
  return ok && saveDecodedStream(&doc->core, file->stream, path);
}

// The caller must hold the document mutex, which passes through to saveItemSourceLocked. Only the
// kind is tested here; an item without a usable source fails in the lookup.
bool saveFirstItem(DocHandle* doc, PdfAnnot* annot, int32_t kindA, int32_t kindB, const char* path) {
  const RichMediaInstance* item = itemOf(annot, 0);
  if (item == nullptr || (item->kind != kindA && item->kind != kindB)) return false;
  return saveItemSourceLocked(doc, annot, 0, path);
}

// The embedded stream of a filespec of kind 1 or 2, or null.
const PdfStream* embeddedStream(const FileSpec& filespec) {
  if (filespec.kind != FILESPEC_DICT && filespec.kind != FILESPEC_STREAM) return nullptr;
  // The stream member is read only when the object's kind says that it holds a stream.
  return filespec.embeddedFile.kind == KIND_STREAM ? filespec.embeddedFile.stream : nullptr;
}

// Letters continue after 9, so 'F' gives 70 - 65 + 10 = 15.
int hexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // an invalid digit counts as 0
}

// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
bool isSpace(uint8_t c) { return c == ' ' || (c >= 9 && c <= 13); }

}  // namespace

bool paramsSource(const uint8_t* text, int32_t length, ByteString* out) {
  if (text == nullptr || length <= 0 || out == nullptr) return false;
  static const char kKey[] = "source";
  constexpr int32_t kKeyLength = 6;
  for (int32_t at = 0; at + kKeyLength <= length; ++at) {
    bool match = true;
    for (int32_t k = 0; k < kKeyLength && match; ++k) match = text[at + k] == static_cast<uint8_t>(kKey[k]);
    if (!match) continue;
    int32_t i = at + kKeyLength;
    while (i < length && isSpace(text[i])) ++i;
    // A key not followed by '=' does not end the search: "sourceType=x&source=y" passes over the
    // first match and gives "y".
    if (i >= length || text[i] != '=') continue;
    ++i;
    while (i < length && isSpace(text[i])) ++i;
    int32_t end = i;
    while (end < length && text[end] != '&') ++end;
    while (end > i && isSpace(text[end - 1])) --end;
    // An empty value ends the search, and richMediaItemSource then falls back to the asset name.
    if (end == i) return false;
    MemBlock<uint8_t> value;
    // Decoding never makes the value longer, so its raw length is enough room.
    if (!value.allocate(static_cast<size_t>(end - i))) return false;
    int32_t n = 0;
    for (int32_t j = i; j < end; ++j) {
      // Both digits must lie inside the value. With "a%2", j is 1 and end is 3, so j + 2 < end
      // fails and the '%' is copied as it stands.
      if (text[j] == '%' && j + 2 < end) {
        value.get()[n++] = static_cast<uint8_t>(hexDigit(text[j + 1]) * 16 + hexDigit(text[j + 2]));
        // Skips the two digits; the loop's own ++j then passes the last of them.
        j += 2;
      } else {
        value.get()[n++] = text[j];
      }
    }
    return setByteString(out, value.get(), n);
  }
  return false;
}

bool richMediaItemSource(PdfAnnot* annot, int32_t index, ByteString* out) {
  const RichMediaInstance* item = itemOf(annot, index);
  if (item == nullptr || out == nullptr) return false;
  // Params win over the asset name, which is used only when they yield no source.
  if (paramsSource(item->params.bytes, item->params.length, out)) return true;
  const ByteString* name = item->asset != nullptr ? item->asset->firstName() : nullptr;
  return name != nullptr && setByteString(out, name->bytes, name->length);
}

// ---- Names ----

bool apiGetAnnot3D(DocHandle* doc, PdfAnnot* annot, Utf8Text* out) {
  out->clear();
  if (doc == nullptr || annot == nullptr) return false;
  if (annot->type == ANNOT_3D) {
    // An empty stream dictionary means there is no model to offer.
    if (static_cast<Annot3D*>(annot)->stream3D.dict.count == 0) return false;
    char name[16];
    // The name is made from the low 32 bits of the annotation's address, so it is not stable
    // between runs. An address ending in 12AB34CD gives "12AB34CD.u3d", 12 characters and a
    // terminator, which fits the 16 bytes.
    std::snprintf(name, sizeof name, "%08X.u3d", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(annot)));
    out->setFromCString(name);
    return true;
  }
  return firstItemOf(annot, RICH_MEDIA_3D, RICH_MEDIA_3D) != nullptr && sourceText(annot, 0, out);
}

bool apiGetAnnotMovie(DocHandle* doc, PdfAnnot* annot, Utf8Text* out) {
  out->clear();
  if (doc == nullptr || annot == nullptr) return false;
  if (annot->type == ANNOT_SCREEN) return setText(out, static_cast<AnnotScreen*>(annot)->getMediaFileName());
  if (annot->type == ANNOT_MOVIE) return setText(out, static_cast<AnnotMovie*>(annot)->fileSpec.firstName());
  return firstItemOf(annot, RICH_MEDIA_VIDEO, RICH_MEDIA_FLASH) != nullptr && sourceText(annot, 0, out);
}

bool apiGetAnnotSound(DocHandle* doc, PdfAnnot* annot, Utf8Text* out) {
  out->clear();
  if (doc == nullptr || annot == nullptr) return false;
  if (annot->type == ANNOT_SOUND) {
    out->setFromCString(kSoundFileName);
    return true;
  }
  return firstItemOf(annot, RICH_MEDIA_SOUND, RICH_MEDIA_SOUND) != nullptr && sourceText(annot, 0, out);
}

bool apiGetAnnotAttachment(DocHandle* doc, PdfAnnot* annot, Utf8Text* out) {
  out->clear();
  if (doc == nullptr || annot == nullptr || annot->type != ANNOT_FILE_ATTACHMENT) return false;
  const FileSpec& filespec = static_cast<AnnotFileAttachment*>(annot)->fileSpec;
  // A name is offered only when the file is embedded, so a filespec that merely points to an
  // outside file gives false.
  return embeddedStream(filespec) != nullptr && setText(out, filespec.firstName());
}

// ---- Writers ----

bool apiGetAnnot3DData(DocHandle* doc, PdfAnnot* annot, const char* path) {
  if (doc == nullptr || annot == nullptr || path == nullptr) return false;
  MutexHold hold(&doc->mutex);
  if (annot->type == ANNOT_3D) {
    const PdfStream* s = &static_cast<Annot3D*>(annot)->stream3D;
    return s->dict.count > 0 && saveDecodedStream(&doc->core, s, path);
  }
  return saveFirstItem(doc, annot, RICH_MEDIA_3D, RICH_MEDIA_3D, path);
}

bool apiGetAnnotMovieData(DocHandle* doc, PdfAnnot* annot, const char* path) {
  if (doc == nullptr || annot == nullptr || path == nullptr) return false;
  MutexHold hold(&doc->mutex);
  if (annot->type == ANNOT_SCREEN)
    return saveDecodedStream(&doc->core, static_cast<AnnotScreen*>(annot)->getMediaStream(), path);
  if (annot->type == ANNOT_MOVIE)
    return saveDecodedStream(&doc->core, embeddedStream(static_cast<AnnotMovie*>(annot)->fileSpec), path);
  return saveFirstItem(doc, annot, RICH_MEDIA_VIDEO, RICH_MEDIA_FLASH, path);
}

bool apiGetAnnotAttachmentData(DocHandle* doc, PdfAnnot* annot, const char* path) {
  if (doc == nullptr || annot == nullptr || path == nullptr || annot->type != ANNOT_FILE_ATTACHMENT) return false;
  MutexHold hold(&doc->mutex);
  return saveDecodedStream(&doc->core, embeddedStream(static_cast<AnnotFileAttachment*>(annot)->fileSpec), path);
}

bool apiGetAnnotSoundData(DocHandle* doc, PdfAnnot* annot, int32_t params[4], const char* path) {
  if (doc == nullptr || annot == nullptr) return false;
  if (annot->type == ANNOT_SOUND) {
    // params are filled before path is looked at, so a null path still delivers the four values
    // although the call returns false.
    if (params == nullptr) return false;
    const AnnotSound* sound = static_cast<AnnotSound*>(annot);
    params[0] = sound->rate;
    params[1] = sound->channels;
    params[2] = sound->bits;
    params[3] = sound->encoding;
    if (path == nullptr || sound->sound.kind != KIND_STREAM) return false;
    MutexHold hold(&doc->mutex);
    return saveDecodedStream(&doc->core, sound->sound.stream, path);
  }
  if (path == nullptr) return false;
  MutexHold hold(&doc->mutex);
  return saveFirstItem(doc, annot, RICH_MEDIA_SOUND, RICH_MEDIA_SOUND, path);
}

// ---- RichMedia items ----

int32_t apiGetAnnotRichMediaItemCount(DocHandle* doc, PdfAnnot* annot) {
  AnnotRichMedia* rm = doc != nullptr ? richMedia(annot) : nullptr;
  // -1 keeps "not a RichMedia annotation" apart from a RichMedia annotation with 0 items.
  return rm != nullptr ? rm->instances.size() : -1;
}

int32_t apiGetAnnotRichMediaItemActived(DocHandle* doc, PdfAnnot* annot) {
  AnnotRichMedia* rm = doc != nullptr ? richMedia(annot) : nullptr;
  return rm != nullptr ? rm->activeConfig : -1;
}

int32_t apiGetAnnotRichMediaItemType(DocHandle* doc, PdfAnnot* annot, int32_t index) {
  const RichMediaInstance* item = doc != nullptr ? itemOf(annot, index) : nullptr;
  return item != nullptr ? item->kind : -1;
}

bool apiGetAnnotRichMediaItemAsset(DocHandle* doc, PdfAnnot* annot, int32_t index, Utf8Text* out) {
  out->clear();
  const RichMediaInstance* item = doc != nullptr ? itemOf(annot, index) : nullptr;
  return item != nullptr && item->asset != nullptr && setText(out, item->asset->firstName());
}

bool apiGetAnnotRichMediaItemPara(DocHandle* doc, PdfAnnot* annot, int32_t index, Utf8Text* out) {
  out->clear();
  const RichMediaInstance* item = doc != nullptr ? itemOf(annot, index) : nullptr;
  return item != nullptr && setText(out, &item->params);
}

bool apiGetAnnotRichMediaItemSource(DocHandle* doc, PdfAnnot* annot, int32_t index, Utf8Text* out) {
  out->clear();
  return doc != nullptr && sourceText(annot, index, out);
}

bool apiGetAnnotRichMediaItemSourceData(DocHandle* doc, PdfAnnot* annot, int32_t index, const char* path) {
  if (doc == nullptr || richMedia(annot) == nullptr || path == nullptr) return false;
  MutexHold hold(&doc->mutex);
  return saveItemSourceLocked(doc, annot, index, path);
}

bool apiGetAnnotRichMediaData(DocHandle* doc, PdfAnnot* annot, const char* asset, const char* path) {
  // richMedia accepts a null annotation, so this may run ahead of the argument checks.
  AnnotRichMedia* rm = richMedia(annot);
  if (doc == nullptr || rm == nullptr || asset == nullptr || path == nullptr) return false;
  Utf16Text name;
  name.setFromUtf8(asset);
  // The name is converted and tested before the mutex is taken, so a name that gives no text never
  // holds up other threads.
  if (name.get() == nullptr) return false;
  MutexHold hold(&doc->mutex);
  PdfValue file;
  return rm->findAssetByName(name.get(), file.get()) && saveDecodedStream(&doc->core, file->stream, path);
}

}  // namespace vex
