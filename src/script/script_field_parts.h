// The members of the Field object, by the file that holds them (shared by
// script_field*.cpp only).
#pragma once

#include <duktape.h>

#include <cstdint>

#include "base/fixed26.h"

namespace vex {

class AnnotWidget;
class DocHandle;
class PdfAnnotBase;
class PdfPage;

// Field flag bits the members read.
enum : int32_t {
  kFieldMultiline = 0x1000,
  kFieldPassword = 0x2000,
  kFieldRadio = 0x8000,
  kFieldPushbutton = 0x10000,
  kFieldCombo = 0x20000,
  kFieldMultiSelect = 0x200000,
};

// Field kinds of apiGetAnnotFieldType.
enum : int32_t { kKindButton = 1, kKindText = 2, kKindChoice = 3, kKindSignature = 4 };

// What a live Field's `this` stands for.
struct FieldTarget {
  DocHandle* doc;
  PdfPage* page;
  PdfAnnotBase* annot;
  AnnotWidget* widget;  // the form code's widget (never null for a live Field)
  int32_t kind;
  int32_t flags;
  bool parentRadio;  // the field's parent is a radio button field
};

// The Field `this` stands for: a TypeError for another value, a
// DeadObjectError once its document, page or widget is gone.
FieldTarget thisField(duk_context* ctx);

// The button classes of the value members: check box, radio button (its
// own Radio bit or its parent's), push button, or none of them.
enum class ButtonClass { none, check, radio, push };
ButtonClass buttonClassOf(const FieldTarget& f);

// A number of a script as a Fixed26: false (nothing to set) for a value
// that is not a finite number within +-limit.
bool fixedOf(duk_context* ctx, duk_idx_t idx, double limit, Fixed26* out);

// Accessors and methods (script_field_props.cpp).
duk_ret_t fieldGetFillColor(duk_context* ctx);
duk_ret_t fieldSetFillColor(duk_context* ctx);
duk_ret_t fieldGetStrokeColor(duk_context* ctx);
duk_ret_t fieldSetStrokeColor(duk_context* ctx);
duk_ret_t fieldGetTextColor(duk_context* ctx);
duk_ret_t fieldSetTextColor(duk_context* ctx);
duk_ret_t fieldGetLineWidth(duk_context* ctx);
duk_ret_t fieldSetLineWidth(duk_context* ctx);
duk_ret_t fieldGetTextSize(duk_context* ctx);
duk_ret_t fieldSetTextSize(duk_context* ctx);
duk_ret_t fieldGetReadOnly(duk_context* ctx);
duk_ret_t fieldSetReadOnly(duk_context* ctx);
duk_ret_t fieldGetRect(duk_context* ctx);
duk_ret_t fieldSetRect(duk_context* ctx);
duk_ret_t fieldSignatureValidate(duk_context* ctx);

// Value and options (script_field_value.cpp).
duk_ret_t fieldGetValue(duk_context* ctx);
duk_ret_t fieldSetValue(duk_context* ctx);
duk_ret_t fieldGetItemAt(duk_context* ctx);
duk_ret_t fieldInsertItemAt(duk_context* ctx);
duk_ret_t fieldDeleteItemAt(duk_context* ctx);

}  // namespace vex
