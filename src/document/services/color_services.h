// What the document structure needs of colour, images and shadings: the
// factories behind a Resources dictionary (colour spaces, patterns,
// shadings, graphics-state records, images), a colour space's family, and
// the image decode used by page thumbnails. The colour subsystem derives
// ColorSpace, PdfPattern, PdfShading and ExtGState from the bases here and
// installs its ColorServices (see services.h).
#pragma once

#include <cstdint>

namespace vex {

class PdfDocument;
class PdfResources;
class Raster32;
class XObject;
struct PdfObject;

// A colour space as resources and groups hold it: deleted through its
// virtual destructor, asked for its family. No fields.
class ColorSpaceBase {
 public:
  ColorSpaceBase() = default;
  ColorSpaceBase(const ColorSpaceBase&) = delete;
  ColorSpaceBase& operator=(const ColorSpaceBase&) = delete;
  virtual ~ColorSpaceBase() = default;
  // Family tests; ICCBased, Indexed, Separation, DeviceN and Pattern spaces
  // answer for their alternate or base space.
  virtual bool isGrayFamily() const { return false; }
  virtual bool isRgbFamily() const { return false; }
  virtual bool isCmykFamily() const { return false; }
};

// Patterns and shadings are only kept and deleted by the document.
class PdfPatternBase {
 public:
  virtual ~PdfPatternBase() = default;
  // The resources the pattern owns and keeps loaded (a tiling pattern's once
  // loaded), or null.
  virtual const PdfResources* heldResources() const { return nullptr; }
};

class PdfShadingBase {
 public:
  virtual ~PdfShadingBase() = default;
};

// The first field of a graphics-state parameter record: the object number
// of the ExtGState dictionary it was read from. Records are made and freed
// by the colour services only.
struct ExtGStateBase {
  int32_t objNum = 0;
};

// The base answers "not available" (null) to every factory: resource
// entries then hold no object, groups have no colour space and thumbnails
// are not drawn.
class ColorServices {
 public:
  virtual ~ColorServices() = default;
  // A new colour space for a name, array or reference (a new object on every
  // call), or null.
  virtual ColorSpaceBase* createColorSpace(const PdfObject* value, PdfDocument* doc) {
    (void)value, (void)doc;
    return nullptr;
  }
  virtual PdfPatternBase* createPattern(PdfDocument* doc, const PdfObject* value) {
    (void)doc, (void)value;
    return nullptr;
  }
  virtual PdfShadingBase* createShading(PdfDocument* doc, const PdfObject* value) {
    (void)doc, (void)value;
    return nullptr;
  }
  // A graphics-state record reset and filled from the value (a reference is
  // loaded and its object number recorded); null when not available.
  virtual ExtGStateBase* newExtGState(PdfDocument* doc, const PdfObject* value) {
    (void)doc, (void)value;
    return nullptr;
  }
  // Releases what the record holds and deletes it; null does nothing.
  virtual void deleteExtGState(ExtGStateBase* state) { delete state; }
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

}  // namespace vex
