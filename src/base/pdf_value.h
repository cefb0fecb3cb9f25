// An owning holder for one PdfObject: the payload is cleared when the holder
// goes, so functions that build or load values need no clearValue on each
// exit path. The value inside keeps the 16-byte layout that arrays and
// dictionaries store.
#pragma once

#include "base/pdf_object.h"

namespace vex {

class PdfValue {
 public:
  PdfValue() = default;
  // Only strings, names, arrays, dictionaries and streams own a payload; the
  // test stays inline so numbers, nulls and handed-on values cost no call.
  ~PdfValue() {
    if (ownsPayload(v_.kind)) clearValue(&v_);
  }
  PdfValue(const PdfValue&) = delete;
  PdfValue& operator=(const PdfValue&) = delete;
  PdfValue(PdfValue&& o) noexcept : v_(o.v_) { o.v_ = PdfObject(); }
  PdfValue& operator=(PdfValue&& o) noexcept {
    if (this != &o) {
      clearValue(&v_);
      v_ = o.v_;
      o.v_ = PdfObject();
    }
    return *this;
  }

  // Takes over what v owns; v is left null.
  static PdfValue adopt(PdfObject* v) {
    PdfValue h;
    h.v_ = *v;
    *v = PdfObject();
    return h;
  }
  // A deep copy of src (null src: a null value). False when an allocation failed.
  [[nodiscard]] bool copyFrom(const PdfObject* src) { return copyValue(&v_, src); }

  PdfObject* get() { return &v_; }
  const PdfObject* get() const { return &v_; }
  PdfObject* operator->() { return &v_; }
  const PdfObject* operator->() const { return &v_; }
  PdfObject& operator*() { return v_; }
  const PdfObject& operator*() const { return v_; }
  PdfObjectKind kind() const { return v_.kind; }

  // Hands the value to a new owner; the holder is left null.
  PdfObject release() {
    PdfObject out = v_;
    v_ = PdfObject();
    return out;
  }
  void reset() { clearValue(&v_); }
  // Frees what slot held and hands it this value; the holder is left null.
  void moveTo(PdfObject* slot) {
    if (slot == &v_) return;
    clearValue(slot);
    *slot = release();
  }

 private:
  static constexpr bool ownsPayload(PdfObjectKind k) {
    return k == KIND_STRING || k == KIND_NAME || k == KIND_ARRAY || k == KIND_DICT ||
           k == KIND_STREAM;
  }
  PdfObject v_;
};

}  // namespace vex
