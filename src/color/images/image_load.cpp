// Loading an image XObject: its dictionary entries, its Mask and SMask
// children, its data reader (JPEG 2000 data decides its own colour space);
// the feature check, release and destruction.
#include <cstring>

#include "color/color_space.h"
#include "color/images/image_values.h"
#include "color/images/pdf_image.h"
#include "color/spaces/cmyk_table.h"
#include "color/spaces/device_spaces.h"
#include "color/value_reading.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_resources.h"
#include "filters/jpx_filter.h"

namespace vex {

namespace {

// The codes of the feature check.
constexpr int32_t kCodeNoStream = 2;
constexpr int32_t kCodeAlternates = 0x60208040;
constexpr int32_t kCodePostScript = 0x60209040;
constexpr int32_t kCodeColorFamily = 0x60204040;

const PdfDict* streamDict(const PdfImage* image) {
  if (image->value.kind != KIND_STREAM || image->value.stream == nullptr) return nullptr;
  return &image->value.stream->dict;
}

bool readFlag(PdfDocument* doc, const PdfObject* value) {
  if (value == nullptr) return false;
  PdfValue v = resolvedCopy(doc, value);
  return v->kind == KIND_BOOL && v->boolValue != 0;
}

// A child image (Mask or SMask) of the stream value; null when the value is
// not a stream or is the parent's own stream.
std::unique_ptr<PdfImage> childImage(const PdfImage* parent, const PdfObject* resolved, bool mustBeStream) {
  const bool isStream = resolved->kind == KIND_STREAM && resolved->stream != nullptr;
  if (mustBeStream && !isStream) return nullptr;
  if (isStream && resolved->stream->objNum == parent->value.stream->objNum) return nullptr;
  auto child = std::make_unique<PdfImage>();
  child->doc = parent->doc;
  if (!copyValue(&child->value, resolved)) return nullptr;
  return child;
}

// Puts an owned space in place of the image's, deleting the one it owned.
void replaceColorSpace(PdfImage* image, ColorSpace* owned) {
  image->dropOwnedColorSpace();
  image->colorSpace = owned;
  image->flags &= static_cast<uint16_t>(~BORROWED_COLOR_SPACE);
}

// JPEG 2000 data carries its own component count and alpha: the image takes
// 8 bits and a colour space of that many components.
void adoptJpxLayout(PdfImage* image, const JpxFilter* jpx) {
  image->bitsPerComponent = 8;
  if (jpx->alphaComponent >= 0) image->flags |= JPX_ALPHA;
  else image->flags &= static_cast<uint16_t>(~JPX_ALPHA);
  const int32_t n = jpx->componentCount;
  const int32_t have = image->colorSpace != nullptr ? image->colorSpace->componentCount : 0;
  ColorSpace* replacement = nullptr;
  if (n == 4) {
    if (have != 4) replacement = cmykTableLoaded() ? static_cast<ColorSpace*>(new DeviceCmykTableSpace())
                                                   : static_cast<ColorSpace*>(new DeviceCmykSpace());
  } else if (n == 1) {
    if (have != 1) replacement = new DeviceGraySpace();
  } else if (have != 3) {
    replacement = new DeviceRgbSpace();
  }
  if (replacement != nullptr) replaceColorSpace(image, replacement);
}

// The Matte of a child converted through this image's colour space.
void takeMatte(PdfImage* image, const PdfImage* child) {
  if (child == nullptr || (child->flags & HAS_MATTE) == 0 || image->colorSpace == nullptr) return;
  ColorValue c;
  for (int32_t i = 0; i < kImageMaxComponents; ++i) c.c[i] = child->matte[i];
  image->colorSpace->toBgra(c, image->matteColor);
  image->matteColor[3] = 255;
}

// Mask and SMask children are read only for a top-level image: a child's own
// masks are never loaded, which ends every cycle a file can build through
// them (A -> SMask B -> Mask A).
void loadImageAt(PdfImage* image, bool isChild) {
  // The flag, not the size, tells a loaded image: one without a size would
  // otherwise be read again at every call, over what the last read made.
  if ((image->flags & LOADED) != 0 || image->width != 0 || image->height != 0) return;
  const PdfDict* dict = streamDict(image);
  if (dict == nullptr) return;
  image->flags |= LOADED;
  PdfDocument* doc = image->doc;
  if (dict->count == 0) {
    image->width = image->height = 0;
    image->flags &= static_cast<uint16_t>(~INTERPOLATE);
  } else {
    image->width = readWhole(doc, dictFind(dict, "Width"));
    image->height = readWhole(doc, dictFind(dict, "Height"));
    if (const PdfObject* bpc = dictFind(dict, "BitsPerComponent")) {
      const int32_t b = readWhole(doc, bpc);
      image->bitsPerComponent = b < 0 || b > 0xFFFF ? 0 : static_cast<uint16_t>(b);
    }
    if (const PdfObject* cs = dictFind(dict, "ColorSpace")) replaceColorSpace(image, createColorSpace(cs, doc));
    if (readFlag(doc, dictFind(dict, "ImageMask"))) image->flags |= IMAGE_MASK;
    if (readWhole(doc, dictFind(dict, "SMaskInData")) != 0) image->flags |= SMASK_IN_DATA;
    if (readFlag(doc, dictFind(dict, "Interpolate"))) image->flags |= INTERPOLATE;
    else image->flags &= static_cast<uint16_t>(~INTERPOLATE);

    std::unique_ptr<PdfImage> maskAsSoftMask;  // a Mask image that is no stencil
    if (const PdfObject* m = dictFind(dict, "Mask")) {
      PdfValue mask = resolvedCopy(doc, m);
      if (mask->kind == KIND_ARRAY && mask->array != nullptr) {
        readValuePairs(doc, mask->array, true, image->colorKeyMin, image->colorKeyMax);
        image->flags |= HAS_MASK;
      } else if (mask->kind == KIND_STREAM && !isChild) {
        if (auto child = childImage(image, mask.get(), true)) {
          loadImageAt(child.get(), true);
          if ((child->flags & IMAGE_MASK) != 0) {
            image->maskImage = std::move(child);
            image->flags |= HAS_MASK;
          } else {
            maskAsSoftMask = std::move(child);
          }
        }
      }
    }
    if (const PdfObject* s = dictFind(dict, "SMask"); s != nullptr && !isChild) {
      PdfValue smask = resolvedCopy(doc, s);
      if (auto child = childImage(image, smask.get(), false)) {
        loadImageAt(child.get(), true);
        image->softMaskImage = std::move(child);
      }
    }
    if (maskAsSoftMask != nullptr && image->softMaskImage == nullptr) {
      // Gray samples of opacity (1 or 255 paints); without a colour space
      // they are still read as gray.
      if (maskAsSoftMask->colorSpace == nullptr) replaceColorSpace(maskAsSoftMask.get(), new DeviceGraySpace());
      image->softMaskImage = std::move(maskAsSoftMask);
    }
  }

  if (doc != nullptr) image->reader.reset(doc->openStreamReader(image->value.stream));
  if (image->reader && image->reader->kind == FILTER_JPX)
    adoptJpxLayout(image, static_cast<const JpxFilter*>(image->reader.get()));
  if (image->bitsPerComponent == 0) image->bitsPerComponent = 8;
  if (dict->count == 0) return;

  const bool indexed = image->colorSpace != nullptr && image->colorSpace->kind == CS_INDEXED;
  if (const PdfObject* d = dictFind(dict, "Decode")) {
    PdfValue decode = resolvedCopy(doc, d);
    if (decode->kind == KIND_ARRAY && decode->array != nullptr) {
      readValuePairs(doc, decode->array, indexed, image->decodeMin, image->decodeMax);
      image->flags |= HAS_DECODE;
    }
  }
  if (const PdfObject* mt = dictFind(dict, "Matte")) {
    PdfValue matte = resolvedCopy(doc, mt);
    if (matte->kind == KIND_ARRAY && matte->array != nullptr) {
      const PdfArray* a = matte->array;
      for (int32_t j = 0; j < kImageMaxComponents && j < a->count; ++j)
        image->matte[j] = indexed ? readWhole(doc, &a->items[j]) : readUnitByte(doc, &a->items[j]);
      image->flags |= HAS_MATTE;
    }
  }
  takeMatte(image, image->maskImage.get());
  takeMatte(image, image->softMaskImage.get());
}

}  // namespace

void PdfImage::dropOwnedColorSpace() {
  if (colorSpace == nullptr || (flags & BORROWED_COLOR_SPACE) != 0) return;
  delete colorSpace;
  colorSpace = nullptr;
}

PdfImage::~PdfImage() { releaseImageData(this); }

void loadImage(PdfImage* image) {
  if (image == nullptr) return;
  if (image->inlineDict != nullptr) {
    // Released (by a device that decodes it its own way, or after a draw
    // that consumed its rows): read it again from the content's copy.
    if (image->width == 0 && image->height == 0 && !image->reader)
      parseInlineImage(image, image->inlineDict, image->inlineData, image->inlineLength, image->inlineResources);
    return;
  }
  loadImageAt(image, false);
}

void releaseImageData(PdfImage* image) {
  if (image == nullptr) return;
  image->colorBitmap.reset();
  image->colorReduce = 1;
  image->grayBitmap.reset();
  image->indexBitmap.reset();
  image->savedPalette.reset();
  image->maskBitmap.reset();
  image->maskReduceX = image->maskReduceY = 1;
  image->maskImage.reset();
  image->softMaskImage.reset();
  image->dropOwnedColorSpace();
  image->reader.reset();
  const bool borrowed = image->colorSpace != nullptr && (image->flags & BORROWED_COLOR_SPACE) != 0;
  image->flags = static_cast<uint16_t>(INTERPOLATE | (borrowed ? BORROWED_COLOR_SPACE : 0));
  image->width = image->height = 0;
}

int32_t imageBitsPerPixel(const PdfImage* image) {
  if (image->colorSpace == nullptr) return image->bitsPerComponent;
  return image->bitsPerComponent * image->colorSpace->componentCount;
}

int32_t PdfImage::unsupportedCode() {
  const PdfDict* dict = streamDict(this);
  if (dict == nullptr) return kCodeNoStream;
  if (dictFind(dict, "Alternates") != nullptr || dictFind(dict, "OPI") != nullptr) return kCodeAlternates;
  if (dictFind(dict, "SubType2") != nullptr || dictFind(dict, "PS") != nullptr) return kCodePostScript;
  const bool loadedHere = (flags & LOADED) == 0 && width == 0 && height == 0;
  if (loadedHere) loadImage(this);
  if (colorSpace != nullptr) {
    const int32_t code = colorFamilyCode(colorSpace, permittedColorFamilies(doc), kCodeColorFamily);
    if (code != 0) return code;
  }
  if (loadedHere) releaseImageData(this);
  return 0;
}

}  // namespace vex
