// What the document structure needs of colour, images and shadings: the
// factories behind a Resources dictionary (colour spaces, patterns,
// shadings, graphics-state records, images), a colour space's family, and
// the image decode used by page thumbnails.
//
// Until the colour subsystem installs its services, every factory answers
// "not available" (null): resource entries then hold no object, groups have
// no colour space and thumbnails are not drawn.
#pragma once

#include <cstdint>

namespace vex {

class PdfDocument;
class Raster32;
class XObject;
struct PdfObject;

class ColorSpace {
 public:
  ColorSpace() = default;
  ColorSpace(const ColorSpace&) = delete;
  ColorSpace& operator=(const ColorSpace&) = delete;
  virtual ~ColorSpace() = default;
  // Family tests; ICCBased, Indexed, Separation, DeviceN and Pattern spaces
  // answer for their alternate or base space.
  virtual bool isGrayFamily() const { return false; }
  virtual bool isRgbFamily() const { return false; }
  virtual bool isCmykFamily() const { return false; }
};

class PdfPattern {
 public:
  virtual ~PdfPattern() = default;
};

class PdfShading {
 public:
  virtual ~PdfShading() = default;
};

// A graphics-state parameter record; its first field is the object number
// of the ExtGState dictionary it was read from.
class ExtGState {
 public:
  virtual ~ExtGState() = default;
  int32_t objNum = 0;
};

class ColorServices {
 public:
  virtual ~ColorServices() = default;
  // A new colour space for a name, array or reference (a new object on every
  // call), or null.
  virtual ColorSpace* createColorSpace(const PdfObject* value, PdfDocument* doc) {
    (void)value, (void)doc;
    return nullptr;
  }
  virtual PdfPattern* createPattern(PdfDocument* doc, const PdfObject* value) {
    (void)doc, (void)value;
    return nullptr;
  }
  virtual PdfShading* createShading(PdfDocument* doc, const PdfObject* value) {
    (void)doc, (void)value;
    return nullptr;
  }
  // A graphics-state record reset and filled from the value (a reference is
  // loaded and its object number recorded); null when not available.
  virtual ExtGState* newExtGState(PdfDocument* doc, const PdfObject* value) {
    (void)doc, (void)value;
    return nullptr;
  }
  // Releases what the record holds and deletes it; null does nothing.
  virtual void deleteExtGState(ExtGState* state) { delete state; }
  // A new image XObject (kind 1) holding a copy of the image stream value and
  // the document, not decoded; null when not available.
  virtual XObject* newImage(PdfDocument* doc, const PdfObject* streamValue) {
    (void)doc, (void)streamValue;
    return nullptr;
  }
  // Reads the image dictionary, then decodes: the image keeps the bitmap
  // until releaseImageData. Null when it cannot be decoded.
  virtual Raster32* decodeImage(XObject* image) {
    (void)image;
    return nullptr;
  }
  virtual void releaseImageData(XObject* image) { (void)image; }
};

inline ColorServices*& colorServicesSlot() {
  static ColorServices none;
  static ColorServices* current = &none;
  return current;
}
inline ColorServices* colorServices() { return colorServicesSlot(); }
inline void installColorServices(ColorServices* services) {
  static ColorServices none;
  colorServicesSlot() = services != nullptr ? services : &none;
}

}  // namespace vex
