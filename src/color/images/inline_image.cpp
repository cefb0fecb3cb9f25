// An inline image from its dictionary (abbreviated or full keys, direct
// values only) and the data the compiled content keeps: colour space (by
// value or by the resources' name), Decode, Interpolate, and the reader over the data
// through one filter or a chain of them.
#include <memory>

#include "color/color_space.h"
#include "color/images/image_values.h"
#include "color/images/pdf_image.h"
#include "color/value_reading.h"
#include "document/pages/pdf_resources.h"
#include "filters/filter_factory.h"
#include "filters/stream_drain.h"

namespace vex {

namespace {

// The most bytes one stage of an inline filter chain hands to the next.
constexpr int32_t kInlineChainLimit = 0x400000;

// A dictionary that gives a key both ways is read by its full name, as
// other readers do.
const PdfObject* findEither(const PdfDict* dict, const char* shortKey, const char* fullKey) {
  const PdfObject* v = dictFind(dict, fullKey);
  return v != nullptr ? v : dictFind(dict, shortKey);
}

const char* nameText(const PdfObject* v) {
  if (v->kind == KIND_NAME) return v->name;
  if (v->kind == KIND_STRING) return v->bytes != nullptr ? reinterpret_cast<const char*>(v->bytes) : "";
  return nullptr;
}

const PdfDict* dictOf(const PdfObject* v) { return v != nullptr && v->kind == KIND_DICT ? v->dict : nullptr; }

// Stage after stage: each drains the one before it into a buffer that it
// then owns. The last stage is the reader.
StreamFilter* chainReader(const uint8_t* data, int32_t length, const PdfArray* names, const PdfObject* parms) {
  const PdfArray* parmList = parms != nullptr && parms->kind == KIND_ARRAY ? parms->array : nullptr;
  std::unique_ptr<StreamFilter> stage;
  for (int32_t i = 0; i < names->count; ++i) {
    const char* name = nameText(&names->items[i]);
    if (name == nullptr) return nullptr;
    const PdfDict* p = nullptr;
    if (parmList != nullptr && i < parmList->count && (i > 0 || parmList->count >= 2))
      p = dictOf(&parmList->items[i]);
    if (i == 0) {
      stage.reset(createInlineImageFilter(data, length, name, p));
      if (!stage) return nullptr;
      continue;
    }
    // Filters may hand out their data in pieces: only an empty read ends it.
    int32_t got = 0;
    uint8_t* buffer = drainFilter(stage.get(), kInlineChainLimit, &got, DrainEnd::emptyRead);
    stage.reset();
    if (buffer == nullptr) return nullptr;
    stage.reset(createInlineImageFilter(buffer, got, name, p));
    if (!stage) {
      memFree(buffer);
      return nullptr;
    }
    stage->borrowed = 0;  // the stage frees the buffer it reads
  }
  return stage.release();
}

StreamFilter* inlineReader(const uint8_t* data, int32_t length, const PdfObject* filter, const PdfObject* parms) {
  if (filter == nullptr) return createInlineImageFilter(data, length, nullptr, nullptr);
  if (const char* name = nameText(filter); name != nullptr && filter->kind == KIND_NAME)
    return createInlineImageFilter(data, length, name, dictOf(parms));
  if (filter->kind != KIND_ARRAY || filter->array == nullptr) return nullptr;
  const PdfArray* names = filter->array;
  if (names->count == 0) return createInlineImageFilter(data, length, nullptr, nullptr);
  if (names->count == 1) {
    const char* name = nameText(&names->items[0]);
    if (name == nullptr) return nullptr;
    const PdfDict* p = nullptr;
    if (parms != nullptr && parms->kind == KIND_ARRAY && parms->array != nullptr && parms->array->count == 1)
      p = dictOf(&parms->array->items[0]);
    if (dictOf(parms) != nullptr) p = dictOf(parms);
    return createInlineImageFilter(data, length, name, p);
  }
  return chainReader(data, length, names, parms);
}

}  // namespace

void parseInlineImage(PdfImage* image, const PdfDict* dict, const uint8_t* data, int32_t length,
                      PdfResources* resources) {
  image->flags |= INLINE;
  image->inlineDict = dict;
  image->inlineData = data;
  image->inlineLength = length;
  image->inlineResources = resources;
  if (dict == nullptr || dict->count == 0) return;
  // No references in inline images: without a document they read as 0, as
  // does every value that is not a number.
  image->width = readWhole(nullptr, findEither(dict, "W", "Width"));
  image->height = readWhole(nullptr, findEither(dict, "H", "Height"));
  if (const PdfObject* bpc = findEither(dict, "BPC", "BitsPerComponent")) {
    const int32_t b = readWhole(nullptr, bpc);
    image->bitsPerComponent = b < 0 || b > 0xFFFF ? 0 : static_cast<uint16_t>(b);
  }
  if (const PdfObject* cs = findEither(dict, "CS", "ColorSpace")) {
    // Read again after a release (or with no size), the image may still
    // own the space the last reading made.
    image->dropOwnedColorSpace();
    image->flags &= static_cast<uint16_t>(~BORROWED_COLOR_SPACE);
    image->colorSpace = createColorSpace(cs, nullptr);
    const char* name = nameText(cs);
    if (image->colorSpace == nullptr && name != nullptr) {
      // A resource name: the resources keep the space; the image borrows it.
      const ResourceEntry* e =
          resources != nullptr ? findResourceByName(&resources->colorSpaces, name) : nullptr;
      image->colorSpace = e != nullptr ? static_cast<ColorSpace*>(e->colorSpace) : nullptr;
      image->flags |= BORROWED_COLOR_SPACE;
    }
  }
  if (const PdfObject* im = findEither(dict, "IM", "ImageMask"); im != nullptr && im->kind == KIND_BOOL && im->boolValue)
    image->flags |= IMAGE_MASK;
  // Like a stream image, an inline one is smoothed when drawn larger only
  // when it asks to be: a small pattern enlarged keeps its sharp blocks.
  if (const PdfObject* i = findEither(dict, "I", "Interpolate"); i != nullptr && i->kind == KIND_BOOL && i->boolValue)
    image->flags |= INTERPOLATE;
  else
    image->flags &= static_cast<uint16_t>(~INTERPOLATE);
  if (const PdfObject* d = findEither(dict, "D", "Decode"); d != nullptr && d->kind == KIND_ARRAY && d->array) {
    const bool indexed = image->colorSpace != nullptr && image->colorSpace->kind == CS_INDEXED;
    readValuePairs(nullptr, d->array, indexed, image->decodeMin, image->decodeMax);
    image->flags |= HAS_DECODE;
  }
  image->reader.reset(inlineReader(data, length, findEither(dict, "F", "Filter"), findEither(dict, "DP", "DecodeParms")));
  if (image->bitsPerComponent == 0) image->bitsPerComponent = 8;
}

}  // namespace vex
