// What pages need of the interactive form: the form object that pages hand
// to the annotation factory (opaque here), and a field's kind and signed
// state for deciding whether a signature widget is drawn for text devices.
#pragma once

#include <cstdint>

namespace vex {

class AcroForm;  // the document's interactive form, defined by the forms code

enum : int32_t {
  FIELD_KIND_NONE = 0,
  FIELD_KIND_BUTTON = 1,
  FIELD_KIND_TEXT = 2,
  FIELD_KIND_CHOICE = 3,
  FIELD_KIND_SIGNATURE = 4,
};

class FormField {
 public:
  FormField() = default;
  FormField(const FormField&) = delete;
  FormField& operator=(const FormField&) = delete;
  virtual ~FormField() = default;
  // True for a signature field whose signature has non-empty Contents.
  virtual bool isSigned() const { return false; }
  int32_t kind = FIELD_KIND_NONE;
};

}  // namespace vex
