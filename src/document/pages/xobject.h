// The common base of image and form XObjects: the kind, the XObject's own
// stream value and the document it reads from.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"

namespace vex {

class PdfDocument;

enum : int32_t {
  XOBJECT_IMAGE = 1,
  XOBJECT_FORM = 2,
};

class XObject {
 public:
  explicit XObject(int32_t k) : kind(k) {}
  XObject(const XObject&) = delete;
  XObject& operator=(const XObject&) = delete;
  virtual ~XObject() { clearValue(&value); }
  // 0, or the conformance code of what the XObject uses.
  virtual int32_t unsupportedCode() { return 0; }
  // True when the XObject is ready to be drawn.
  virtual bool isReady() = 0;

  int32_t kind;
  PdfObject value;  // the stream, owned
  PdfDocument* doc = nullptr;
};

}  // namespace vex
