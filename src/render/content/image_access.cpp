// The image calls of compilation and replay, "not available" until the image
// subsystem provides PdfImage; and the memory estimate over what an image
// reports it holds.
#include "render/content/image_access.h"

namespace vex {

PdfImage* imageOfXObject(XObject* xobject) {
  (void)xobject;
  return nullptr;
}

PdfImage* newInlineImage(const PdfDict* dict, const uint8_t* data, int32_t length, PdfResources* resources) {
  (void)dict, (void)data, (void)length, (void)resources;
  return nullptr;
}

void deleteImage(PdfImage* image) {
  // No image is ever made while images are not available.
  (void)image;
}

void setFewImagesFlag(PdfImage* image, bool on) { (void)image, (void)on; }

void releaseImageData(PdfImage* image) { (void)image; }

bool imageCacheParts(const PdfImage* image, ImageCacheParts* parts) {
  (void)image, (void)parts;
  return false;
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
