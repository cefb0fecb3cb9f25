/*
 * Builds image objects along two paths. JPEG and JPEG 2000 data are probed for their size and
 * stored still encoded, while a bitmap is split into a colour plane and an optional alpha plane,
 * each deflated into its own image. The alpha image is made first, because the colour image refers
 * to it through SMask. Both paths take an object number, fill a stream record, place the data and
 * store the value last.
 */
#include "document/create/image_objects.h"

#include <cstring>
#include <new>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "document/create/deflate_buffer.h"
#include "document/create/file_bytes.h"
#include "document/create/image_probe.h"
#include "document/file/pdf_document.h"
#include "raster/raster_base.h"

namespace vex {

namespace {

// The largest image file taken (stream lengths count in 32 bits).
constexpr int64_t kMaxImageFileBytes = INT32_MAX - 64;

// Once attached, the record belongs to value, so a caller that gives up before storing has nothing
// of its own to free. On null the value is left untouched.
PdfStream* newStreamValue(PdfObject* value) {
  PdfStream* s = new (std::nothrow) PdfStream();
  if (s != nullptr) {
    value->kind = KIND_STREAM;
    value->stream = s;
  }
  return s;
}

bool imageKeys(PdfDict* d, int32_t width, int32_t height, bool interpolate) {
  bool ok = dictSetName(d, "Type", "XObject") && dictSetName(d, "Subtype", "Image") && dictSetInt(d, "Width", width) &&
            dictSetInt(d, "Height", height) && dictSetInt(d, "BitsPerComponent", 8);
  // Interpolate defaults to false in PDF, so the key is written only when it is wanted.
  if (interpolate) ok = ok && dictSetBool(d, "Interpolate", 1);
  return ok;
}

// A new image object whose stream data are bytes: taken (owned, freed on
// failure) or copied.
ObjectRef newEncodedImage(PdfDocument* doc, uint8_t* owned, const uint8_t* borrowed, int64_t length,
                          const ImageHeader& h, const char* filter, const char* colorSpace, bool interpolate) {
  ObjectRef ref = takeNewObject(doc);
  PdfValue value;
  PdfStream* s = ref.objNum != 0 ? newStreamValue(value.get()) : nullptr;
  // A null colorSpace leaves the key out, as for JPEG 2000, whose data can carry their own colour
  // space.
  bool ok = s != nullptr && imageKeys(&s->dict, h.width, h.height, interpolate) &&
            dictSetName(&s->dict, "Filter", filter) &&
            (colorSpace == nullptr || dictSetName(&s->dict, "ColorSpace", colorSpace));
  if (owned != nullptr) {
    // setStreamData takes the block over even when it fails, so it is freed here only when that
    // call is not reached; freeing it after the call would free it twice.
    if (ok) ok = setStreamData(doc, ref, s, owned, length);
    else memFree(owned);
  } else {
    ok = ok && setStreamDataCopy(doc, ref, s, borrowed, length);
  }
  ok = ok && storeNewObject(doc, ref, value.get());
  return ok ? ref : ObjectRef{0, 0};
}

// The cases are libjpeg's J_COLOR_SPACE numbers: 1 grayscale, 2 RGB, 3 YCbCr, 4 CMYK, 5 YCCK.
// YCbCr and YCCK name the space their samples are converted to on decoding. Null for another
// number makes newJpegImage refuse the image.
const char* jpegColorSpaceName(int32_t cs) {
  switch (cs) {
    case 1: return "DeviceGray";
    case 2:
    case 3: return "DeviceRGB";
    case 4:
    case 5: return "DeviceCMYK";
    default: return nullptr;
  }
}

ObjectRef newJpegImage(PdfDocument* doc, uint8_t* owned, const uint8_t* borrowed, int64_t length, bool interpolate) {
  const uint8_t* bytes = owned != nullptr ? owned : borrowed;
  ImageHeader h;
  const char* cs = probeJpegHeader(bytes, length, &h) ? jpegColorSpaceName(h.colorSpace) : nullptr;
  if (cs == nullptr) {
    // The caller has handed owned over, so a refused header must free it here; for borrowed data
    // owned is null.
    memFree(owned);
    return {0, 0};
  }
  return newEncodedImage(doc, owned, borrowed, length, h, "DCTDecode", cs, interpolate);
}

// Usable bitmap: 32 bits a pixel, positive size, pixels, rows long enough.
bool usableBitmap(const Raster* b) {
  return b != nullptr && b->pixels != nullptr && b->width >= 1 && b->height >= 1 && b->bitsPerPixel == 32 &&
         rasterBufferBytes(b->width, b->height, b->stride, 4) > 0;
}

// One plane of the bitmap, deflated: the alpha bytes (channels 1) or the
// colour bytes in the chosen order (channels 3). Null when memory runs out.
uint8_t* deflatedPlane(const Raster* b, int channels, bool swap, int64_t* packedLength) {
  *packedLength = 0;
  const int64_t count = static_cast<int64_t>(b->width) * b->height;  // both >= 1 and < 2^31
  // The limit is tested by division, before multiplying: count can come close to 2^62, and three
  // times that no longer fits in int64.
  if (count > (INT64_MAX - 1) / channels) return nullptr;
  const int64_t size = count * channels;
  // Matters where size_t is 32 bits, since the cast below would otherwise cut the size short.
  if (static_cast<uint64_t>(size) > SIZE_MAX - 1) return nullptr;
  uint8_t* plane = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(size) + 1));
  if (plane == nullptr) return nullptr;
  uint8_t* o = plane;
  for (int32_t y = 0; y < b->height; y++) {
    // Each row is located afresh through rowAt, so padding between rows never reaches the tightly
    // packed plane.
    const uint8_t* p = b->rowAt(y);
    for (int32_t x = 0; x < b->width; x++, p += 4) {
      // For pixel bytes 10, 20, 30, 255 the alpha plane gets 255, the swapped colour plane 30, 20,
      // 10 and the plain one 10, 20, 30.
      if (channels == 1) {
        *o++ = p[3];
      } else if (swap) {
        *o++ = p[2];
        *o++ = p[1];
        *o++ = p[0];
      } else {
        *o++ = p[0];
        *o++ = p[1];
        *o++ = p[2];
      }
    }
  }
  uint8_t* packed = deflateBuffer(plane, size, packedLength);
  memFree(plane);
  return packed;
}

// A Flate image object of one plane. matte: the soft mask's Matte values
// (null: none); smask: the colour image's soft mask (number 0: none).
ObjectRef newFlateImage(PdfDocument* doc, const Raster* b, int channels, bool swap, const Fixed26* matte,
                        ObjectRef smask, bool interpolate) {
  int64_t packedLength = 0;
  // Compression runs before a number is taken, so running out of memory here uses up no object
  // number.
  uint8_t* packed = deflatedPlane(b, channels, swap, &packedLength);
  if (packed == nullptr) return {0, 0};
  ObjectRef ref = takeNewObject(doc);
  PdfValue value;
  PdfStream* s = ref.objNum != 0 ? newStreamValue(value.get()) : nullptr;
  bool ok = s != nullptr && imageKeys(&s->dict, b->width, b->height, interpolate) &&
            dictSetName(&s->dict, "ColorSpace", channels == 1 ? "DeviceGray" : "DeviceRGB") &&
            dictSetName(&s->dict, "Filter", "FlateDecode");
  // Matte belongs in the soft mask's dictionary, so only the alpha plane's call passes it.
  if (ok && matte != nullptr) {
    PdfArray m;
    ok = arrayAppendReal(&m, matte[0]) && arrayAppendReal(&m, matte[1]) && arrayAppendReal(&m, matte[2]) &&
         dictSetArray(&s->dict, "Matte", &m);
  }
  if (ok && smask.objNum != 0) ok = dictSetRef(&s->dict, "SMask", smask.objNum, smask.gen);
  // As in newEncodedImage, packed is freed here only when setStreamData is not called.
  if (ok) ok = setStreamData(doc, ref, s, packed, packedLength);
  else memFree(packed);
  ok = ok && storeNewObject(doc, ref, value.get());
  return ok ? ref : ObjectRef{0, 0};
}

}  // namespace

ObjectRef newImageJpx(PdfDocument* doc, const char* path, bool interpolate) {
  if (doc == nullptr) return {0, 0};
  int64_t length = 0;
  uint8_t* bytes = readWholeFile(path, kMaxImageFileBytes, &length);
  if (bytes == nullptr) return {0, 0};
  ImageHeader h;
  // The probe opens path itself; of the bytes it looks only at the first two, to choose the
  // format.
  if (!probeJpxFile(path, bytes, length, &h)) {
    memFree(bytes);
    return {0, 0};
  }
  return newEncodedImage(doc, bytes, nullptr, length, h, "JPXDecode", nullptr, interpolate);
}

ObjectRef newImageJpegFile(PdfDocument* doc, const char* path, bool interpolate) {
  if (doc == nullptr) return {0, 0};
  int64_t length = 0;
  uint8_t* bytes = readWholeFile(path, kMaxImageFileBytes, &length);
  if (bytes == nullptr) return {0, 0};
  return newJpegImage(doc, bytes, nullptr, length, interpolate);
}

ObjectRef newImageJpegData(PdfDocument* doc, const uint8_t* bytes, int64_t length, bool interpolate) {
  // Here the bytes stay the caller's: they are passed as borrowed and end up copied. The length
  // limit matches the one for files.
  if (doc == nullptr || bytes == nullptr || length <= 0 || length > kMaxImageFileBytes) return {0, 0};
  return newJpegImage(doc, nullptr, bytes, length, interpolate);
}

ObjectRef newImageFromBitmap(PdfDocument* doc, const Raster* bitmap, bool swap, bool alpha, bool interpolate) {
  if (doc == nullptr || !usableBitmap(bitmap)) return {0, 0};
  ObjectRef smask = {0, 0};
  if (alpha) {
    smask = newFlateImage(doc, bitmap, 1, false, nullptr, {0, 0}, interpolate);
    // Without its mask the image would lose its transparency, so the whole call fails. When alpha
    // is false, smask keeps number 0 and no SMask key is written.
    if (smask.objNum == 0) return {0, 0};
  }
  return newFlateImage(doc, bitmap, 3, swap, nullptr, smask, interpolate);
}

ObjectRef newImageFromBitmapMatte(PdfDocument* doc, const Raster* bitmap, bool swap, uint32_t matte,
                                  bool interpolate) {
  if (doc == nullptr || !usableBitmap(bitmap)) return {0, 0};
  // Each component / 255 in single precision, scaled to 26 fraction bits and
  // truncated (255 gives exactly 1.0).
  Fixed26 m[3];
  for (int i = 0; i < 3; i++) {
    // The shifts are 16, 8 and 0, so 0xFF8000 gives 255, 128 and 0 in the order red, green, blue,
    // whatever swap says about the bitmap.
    uint32_t c = (matte >> (16 - 8 * i)) & 0xFF;
    m[i] = fixedFromFloat(static_cast<float>(c) / 255.0f);
  }
  ObjectRef smask = newFlateImage(doc, bitmap, 1, false, m, {0, 0}, interpolate);
  if (smask.objNum == 0) return {0, 0};
  // The colour bytes are stored as they come; Matte in the mask tells a PDF reader that they are
  // already blended with that colour.
  return newFlateImage(doc, bitmap, 3, swap, nullptr, smask, interpolate);
}

}  // namespace vex
