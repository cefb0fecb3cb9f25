// The colour services the document layer calls.
#include "color/color_service_impl.h"

#include "color/color_space.h"
#include "color/gstate/ext_gstate.h"

namespace vex {

ColorSpaceBase* ColorServiceImpl::createColorSpace(const PdfObject* value, PdfDocument* doc) {
  return vex::createColorSpace(value, doc);
}

ExtGStateBase* ColorServiceImpl::newExtGState(PdfDocument* doc, const PdfObject* value) {
  ExtGState* state = new ExtGState();
  parseExtGState(state, doc, value);
  return state;
}

void ColorServiceImpl::deleteExtGState(ExtGStateBase* state) {
  // Every record the document holds was made by newExtGState above.
  delete static_cast<ExtGState*>(state);
}

ColorServiceImpl* colorServiceImpl() {
  static ColorServiceImpl services;
  return &services;
}

}  // namespace vex
