// The image calls of compilation and replay, answered by the image objects
// of the colour subsystem; and the memory estimate over what an image holds.
#include "render/content/image_access.h"

#include "color/images/pdf_image.h"

namespace vex {

PdfImage* imageOfXObject(XObject* xobject) {
  // Every image XObject of a resources table is a PdfImage (kind 1).
  return xobject != nullptr && xobject->kind == XOBJECT_IMAGE ? static_cast<PdfImage*>(xobject) : nullptr;
}

PdfImage* newInlineImage(const PdfDict* dict, const uint8_t* data, int32_t length, PdfResources* resources) {
  auto* image = new PdfImage();
  parseInlineImage(image, dict, data, length, resources);
  return image;
}

void deleteImage(PdfImage* image) { delete image; }

void setFewImagesFlag(PdfImage* image, bool on) {
  if (image == nullptr) return;
  if (on) image->flags |= LARGE_FULL_SIZE;
  else image->flags &= static_cast<uint16_t>(~LARGE_FULL_SIZE);
}

namespace {

uint64_t rasterBytes(const Raster* r) {
  return r == nullptr ? 0 : static_cast<uint64_t>(r->height > 0 ? r->height : 0) * static_cast<uint64_t>(r->stride > 0 ? r->stride : 0);
}

}  // namespace

bool imageCacheParts(const PdfImage* image, ImageCacheParts* parts) {
  if (image == nullptr) return false;
  parts->mask = image->maskImage.get();
  parts->smask = image->softMaskImage.get();
  parts->maskBytes = rasterBytes(image->maskBitmap.get());
  parts->grayBytes = rasterBytes(image->grayBitmap.get());
  parts->colorBytes = rasterBytes(image->colorBitmap.get());
  return true;
}

namespace {

uint64_t saturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Child images nest through Mask and SMask only one level in valid files; the
// bound keeps a damaged, cyclic image graph from recursing without end.
constexpr int kMaxImageNesting = 8;

uint64_t estimate(const PdfImage* image, int depth) {
  if (image == nullptr) return 0;
  uint64_t total = 20;
  ImageCacheParts parts;
  if (!imageCacheParts(image, &parts)) return total;
  if (depth < kMaxImageNesting) {
    total = saturatingAdd(total, estimate(parts.mask, depth + 1));
    total = saturatingAdd(total, estimate(parts.smask, depth + 1));
  }
  total = saturatingAdd(total, parts.maskBytes);
  total = saturatingAdd(total, parts.grayBytes != 0 ? parts.grayBytes : parts.colorBytes);
  return total;
}

}  // namespace

uint32_t estimateCachedBytes(const PdfImage* image) {
  const uint64_t n = estimate(image, 0);
  return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}

}  // namespace vex
