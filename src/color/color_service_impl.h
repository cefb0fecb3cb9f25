// The colour subsystem's answers to the document layer: colour spaces for
// resources and transparency groups, graphics-state records, images,
// patterns and shadings. An engine installs the one shared
// instance:
//
//   engine.services.install(colorServiceImpl());
#pragma once

#include "document/services/color_services.h"

namespace vex {

class ColorServiceImpl : public ColorServices {
 public:
  ColorSpaceBase* createColorSpace(const PdfObject* value, PdfDocument* doc) override;
  PdfPatternBase* createPattern(PdfDocument* doc, const PdfObject* value) override;
  PdfShadingBase* createShading(PdfDocument* doc, const PdfObject* value) override;
  ExtGStateBase* newExtGState(PdfDocument* doc, const PdfObject* value) override;
  void deleteExtGState(ExtGStateBase* state) override;
  XObject* newImage(PdfDocument* doc, const PdfObject* streamValue) override;
  Raster32* decodeImage(XObject* image) override;
  void releaseImageData(XObject* image) override;
};

// The instance engines install; it holds no state of its own.
ColorServiceImpl* colorServiceImpl();

}  // namespace vex
