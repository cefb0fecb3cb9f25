// What compilation and replay need of images: turning an image XObject or an
// inline image into a PdfImage, its few-images flag, releasing its decoded
// data, and the parts that the memory estimate counts, answered by the image
// objects of the colour subsystem.
#pragma once

#include <cstdint>

namespace vex {

class PdfImage;
class PdfResources;
class XObject;
struct PdfDict;

// The image of an image XObject (kind 1); null for other XObjects.
PdfImage* imageOfXObject(XObject* xobject);
// A new image read from an inline dictionary and its data (the image does not
// take the data).
PdfImage* newInlineImage(const PdfDict* dict, const uint8_t* data, int32_t length, PdfResources* resources);
void deleteImage(PdfImage* image);
// Flag bit value 4: decode at full size more often.
void setFewImagesFlag(PdfImage* image, bool on);
// Frees the decoded rasters so that the image is decoded again next time
// (defined with the image objects).
void releaseImageData(PdfImage* image);

// What an image holds decoded, for the memory estimate.
struct ImageCacheParts {
  PdfImage* mask = nullptr;   // Mask child image
  PdfImage* smask = nullptr;  // SMask child image
  uint64_t maskBytes = 0;     // decoded stencil raster: rows x stride
  uint64_t grayBytes = 0;     // decoded 16-bit gray raster
  uint64_t colorBytes = 0;    // decoded 32-bit colour raster
};
// False for a null image.
bool imageCacheParts(const PdfImage* image, ImageCacheParts* parts);

// Bytes the image's decoded data occupies: 20 for the image, its Mask and
// SMask images recursively, its mask raster, and its gray raster or else its
// colour raster. Summed in 64 bits and saturated at UINT32_MAX; a chain of
// child images deeper than 8 is not followed.
uint32_t estimateCachedBytes(const PdfImage* image);

}  // namespace vex
