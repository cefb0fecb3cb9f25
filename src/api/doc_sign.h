// Signing a document with a detached PKCS#7 signature (Adobe.PPKLite,
// adbe.pkcs7.detached): on an existing unsigned signature field
// (signField) or on a new visible field added to a page (signPage). The
// arguments, the field, Info and the identity are checked before anything
// changes, and the Contents reserve is sized by a trial signature of the
// same identity, so a refusal leaves the document and its file as they
// were. The update is written through a staging stream and reaches the
// file only once it is complete: a failed save leaves the file as it was.
// Each operation takes the document mutex itself.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class DocHandle;
class FormXObject;
class IoStream;
class PdfAnnotBase;
class PdfPage;

// Result codes of both operations.
enum : int32_t {
  SIGN_DONE = 0,
  SIGN_MISSING_ARGUMENT = -1,  // annotation or page, identity stream or password missing
  SIGN_NO_FIELD = -2,          // no usable signature field or AcroForm, or SigFlags cannot be set
  SIGN_BAD_INFO = -3,          // the document's Info is not a dictionary
  SIGN_SAVE_FAILED = -4,       // the update could not be written (the file is as it was)
  SIGN_BAD_IDENTITY = -5,      // the PKCS#12 file cannot be loaded (wrong password or damaged)
  SIGN_NO_SIGNATURE = -6,      // no signature could be made, or it outgrew its reserve
};

// The texts of the signature dictionary (UTF-8; null means empty).
struct SignTexts {
  const char* name = nullptr;
  const char* reason = nullptr;
  const char* location = nullptr;
  const char* contact = nullptr;
};

// Signs the unsigned signature field of a widget annotation. appearance
// (may be null) becomes the widget's normal appearance.
int32_t signField(DocHandle* doc, PdfAnnotBase* widget, FormXObject* appearance, IoStream* identity,
                  const char* password, const SignTexts& texts);

// Signs the document with a new signature field whose widget shows the
// appearance (may be null) at rect on the page.
int32_t signPage(DocHandle* doc, PdfPage* page, FormXObject* appearance, const FixedRect& rect, IoStream* identity,
                 const char* password, const SignTexts& texts);

}  // namespace vex
