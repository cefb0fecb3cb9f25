// The engine's image object: one per image XObject, inline image and Mask or
// SMask child, how it reads its dictionary and opens its data, and the five
// ways it decodes (colour, stencil mask, soft mask, palette indices, gray).
#pragma once

#include <cstdint>
#include <memory>

#include "base/mem_block.h"
#include "document/pages/xobject.h"
#include "filters/stream_filter.h"
#include "raster/fed_draw.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/raster8.h"

namespace vex {

class ColorSpace;
class PdfResources;

enum ImageFlags : uint16_t {
  IMAGE_MASK = 0x1,             // a stencil: only decodeStencilMask decodes it
  SMASK_IN_DATA = 0x2,          // the colour decoders leave it alone
  LARGE_FULL_SIZE = 0x4,        // full size up to 0x5000000 pixels, never quarter
  HAS_MATTE = 0x8,              // matte holds the Matte array
  INLINE = 0x10,                // an inline image
  HAS_DECODE = 0x20,            // decodeMin/decodeMax hold the Decode array
  INTERPOLATE = 0x40,           // draw with interpolation
  HAS_MASK = 0x80,              // colour-key ranges, or the stencil child maskImage
  BORROWED_COLOR_SPACE = 0x100, // colorSpace belongs to the resources
  JPX_ALPHA = 0x200,            // JPEG 2000 data with an alpha component
  OPAQUE_MASK = 0x400,          // the stencil is small and all painted (set by devices)
  LOADED = 0x800,               // loadImage has read the dictionary, whatever the size it found
  HOLLOW_JPEG = 0x1000,         // JPEG data far too short for its size, decoded at 1/8 (set by devices)
};

constexpr int32_t kImageMaxComponents = 16;

class PdfImage : public XObject {
 public:
  PdfImage() : XObject(XOBJECT_IMAGE) {}
  ~PdfImage() override;

  int32_t unsupportedCode() override;
  bool isReady() override { return width > 0 && height > 0; }

  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitsPerComponent = 0;
  uint16_t flags = INTERPOLATE;
  ColorSpace* colorSpace = nullptr;  // owned unless BORROWED_COLOR_SPACE
  std::unique_ptr<PdfImage> maskImage;  // stencil child of a stream Mask
  int32_t colorKeyMin[kImageMaxComponents] = {};
  int32_t colorKeyMax[kImageMaxComponents] = {};
  std::unique_ptr<PdfImage> softMaskImage;
  std::unique_ptr<StreamFilter> reader;  // consumed by the first decode
  std::unique_ptr<Raster32> colorBitmap;
  int32_t colorReduce = 1;  // JPEG samples per colorBitmap pixel along each side (1, 2, 4 or 8)
  std::unique_ptr<Raster16> grayBitmap;
  std::unique_ptr<Raster8> indexBitmap;
  MemBlock<uint8_t> savedPalette;  // 256 entries B, G, R, A beside indexBitmap
  std::unique_ptr<Raster8> maskBitmap;
  int32_t maskReduceX = 1, maskReduceY = 1;  // samples averaged per maskBitmap pixel
  int32_t decodeMin[kImageMaxComponents] = {};
  int32_t decodeMax[kImageMaxComponents] = {};
  int32_t matte[kImageMaxComponents] = {};
  uint8_t matteColor[4] = {};  // B, G, R, A; A 255 once set
  // An inline image's dictionary, data and resources (the compiled content
  // owns them and outlives the image): what loadImage reads again after a
  // release, since an inline image has no stream to open anew.
  const PdfDict* inlineDict = nullptr;
  const uint8_t* inlineData = nullptr;
  int32_t inlineLength = 0;
  PdfResources* inlineResources = nullptr;

  // Deletes the colour space unless it is borrowed; nulls the pointer then.
  void dropOwnedColorSpace();
};

// Reads the stream dictionary, attaches the Mask and SMask children and
// opens the data; an inline image whose data was released reads its
// dictionary and data again. Nothing when already loaded (LOADED, or a size
// set by hand) or the value is no stream. A Mask image without ImageMask
// true is no stencil: it becomes the soft mask (its samples the opacity)
// unless an SMask is there.
void loadImage(PdfImage* image);
// Fills a fresh image from an inline dictionary; the data stays the caller's
// (the compiled content's) and must outlive the image's reader.
void parseInlineImage(PdfImage* image, const PdfDict* dict, const uint8_t* data, int32_t length,
                      PdfResources* resources);
// Frees everything loading and decoding made; the next loadImage reads the
// dictionary again.
void releaseImageData(PdfImage* image);
// bitsPerComponent times the colour space's components (bitsPerComponent
// alone without a colour space).
int32_t imageBitsPerPixel(const PdfImage* image);

// The 32-bit bitmap (bottom row first), decoded once and kept; null when
// the image cannot be decoded as colour.
Raster32* decodeImage(PdfImage* image);
// The rows of the image's full-size colour decode, for a draw that does not
// keep them; null when decodeImage would add more than its rows (colour key,
// alpha of its own, a reduced size) or the image has no data to read. The
// image's reader is consumed by reading.
std::unique_ptr<RowFeed> openImageRowFeed(PdfImage* image);
// The colour bitmap of a JPEG image decoded by the JPEG decoder's own
// scaling at 1/reduce (2, 4 or 8) of its size, for an image drawn far
// smaller than that; any other image, or a reduction no larger than the
// size rule's own, decodes as decodeImage does. A kept bitmap is returned
// as it is (the caller releases one that is coarser than it needs).
Raster32* decodeImageReduced(PdfImage* image, int32_t reduce);
// 8-bit masks (255 painted): of a stencil or a Mask child, and of an SMask
// child.
Raster8* decodeStencilMask(PdfImage* image);
Raster8* decodeSoftMask(PdfImage* image);
// The soft mask averaged over blocks of reduceX x reduceY samples (blocks at
// the right and top ends hold what is left), for a mask drawn far smaller
// than its size. A kept mask averaged over no larger blocks is returned as
// it is; a coarser one is decoded again from its stream.
Raster8* decodeSoftMaskReduced(PdfImage* image, int32_t reduceX, int32_t reduceY);
// Palette indices of a one-component 1- or 8-bit image and its 256 B, G, R, A
// entries; null when the image does not take this path.
Raster8* buildImagePalette(PdfImage* image, uint8_t palette[1024]);
// Gray and alpha for the gray device.
Raster16* decodeImageGray(PdfImage* image);

}  // namespace vex
