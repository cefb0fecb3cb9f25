// The colour subsystem's answers to the document layer: colour spaces for
// resources and transparency groups, and graphics-state records. Patterns,
// shadings and images keep the "not available" answers of the base until
// their own subsystems answer them. An engine installs the one shared
// instance:
//
//   engine.services.install(colorServiceImpl());
#pragma once

#include "document/services/color_services.h"

namespace vex {

class ColorServiceImpl : public ColorServices {
 public:
  ColorSpaceBase* createColorSpace(const PdfObject* value, PdfDocument* doc) override;
  ExtGStateBase* newExtGState(PdfDocument* doc, const PdfObject* value) override;
  void deleteExtGState(ExtGStateBase* state) override;
};

// The instance engines install; it holds no state of its own.
ColorServiceImpl* colorServiceImpl();

}  // namespace vex
