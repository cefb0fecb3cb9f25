// The colour services the document layer calls.
#include "color/color_service_impl.h"

#include "color/color_space.h"
#include "color/gstate/ext_gstate.h"
#include "color/images/pdf_image.h"
#include "color/patterns/pdf_pattern.h"
#include "color/shadings/pdf_shading.h"

#include <memory>

namespace vex {

ColorSpaceBase* ColorServiceImpl::createColorSpace(const PdfObject* value, PdfDocument* doc) {
  // The qualifier reaches the free factory; an unqualified call would find this member, which
  // takes the same arguments, and recurse without end.
  return vex::createColorSpace(value, doc);
}

PdfPatternBase* ColorServiceImpl::createPattern(PdfDocument* doc, const PdfObject* value) {
  return vex::createPattern(doc, value);
}

PdfShadingBase* ColorServiceImpl::createShading(PdfDocument* doc, const PdfObject* value) {
  return vex::createShading(doc, value);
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

XObject* ColorServiceImpl::newImage(PdfDocument* doc, const PdfObject* streamValue) {
  // The unique_ptr frees the half-built image when copyValue fails; release then hands ownership
  // to the caller. A null streamValue is accepted and leaves the image's value as constructed.
  auto image = std::make_unique<PdfImage>();
  image->doc = doc;
  if (streamValue != nullptr && !copyValue(&image->value, streamValue)) return nullptr;
  return image.release();
}

Raster32* ColorServiceImpl::decodeImage(XObject* image) {
  // Every image XObject of a document was made by newImage above.
  if (image == nullptr || image->kind != XOBJECT_IMAGE) return nullptr;
  PdfImage* pdfImage = static_cast<PdfImage*>(image);
  // newImage only stores the stream value, so the dictionary has to be read here, before the
  // decode that depends on it.
  loadImage(pdfImage);
  return vex::decodeImage(pdfImage);
}

void ColorServiceImpl::releaseImageData(XObject* image) {
  // The kind test must come before the downcast; null and other kinds of XObject are ignored.
  if (image != nullptr && image->kind == XOBJECT_IMAGE) vex::releaseImageData(static_cast<PdfImage*>(image));
}

ColorServiceImpl* colorServiceImpl() {
  // Built on the first call and shared by every caller, so nobody may delete it.
  static ColorServiceImpl services;
  return &services;
}

}  // namespace vex
