// What the document needs of the interactive form: making the document's
// form object from its AcroForm dictionary, merging fields on page import,
// exporting and resetting, and a field's kind and signed state (FormFieldBase,
// from which the forms' FormField derives). The form classes install their
// FormServices (see services.h); until then every request answers "not
// available": no form object is made, no field is found or added, and
// export gives no text.
#pragma once

#include <cstdint>

namespace vex {

class AcroForm;  // the document's interactive form, defined by the forms code
class PdfDocument;
class PdfResources;
struct ByteString;
struct PdfObject;

enum : int32_t {
  FIELD_KIND_NONE = 0,
  FIELD_KIND_BUTTON = 1,
  FIELD_KIND_TEXT = 2,
  FIELD_KIND_CHOICE = 3,
  FIELD_KIND_SIGNATURE = 4,
};

// A form field as pages see it (deciding whether a signature widget is drawn
// for text devices). No fields, so the full field keeps its own field order.
class FormFieldBase {
 public:
  FormFieldBase() = default;
  FormFieldBase(const FormFieldBase&) = delete;
  FormFieldBase& operator=(const FormFieldBase&) = delete;
  virtual ~FormFieldBase() = default;
  // FIELD_KIND_*.
  virtual int32_t fieldKind() const { return FIELD_KIND_NONE; }
  // True for a signature field whose signature has non-empty Contents.
  virtual bool isSigned() const { return false; }
};

class FormServices {
 public:
  virtual ~FormServices() = default;

  // False until the form classes are installed: the document then makes no
  // form object and leaves its AcroForm entry as it is.
  virtual bool available() const { return false; }

  // A new form object read from the AcroForm entry (a reference or a
  // dictionary), the catalog value and the catalog's reference; null when
  // no form can be made.
  virtual AcroForm* createForm(PdfDocument* doc, const PdfObject* acroForm, const PdfObject* catalog,
                               int32_t rootObjNum, int32_t rootGen) {
    (void)doc, (void)acroForm, (void)catalog, (void)rootObjNum, (void)rootGen;
    return nullptr;
  }
  // Releases the form's resources and fields and deletes it; null is ignored.
  virtual void deleteForm(AcroForm* form) { (void)form; }
  // The form's own reference (object number 0 when the AcroForm was a
  // direct dictionary), and its replacement when it is made indirect.
  virtual void getFormRef(const AcroForm* form, int32_t* objNum, int32_t* gen) {
    (void)form;
    *objNum = 0;
    *gen = 0;
  }
  virtual void setFormRef(AcroForm* form, int32_t objNum, int32_t gen) { (void)form, (void)objNum, (void)gen; }

  // A new field appended to the form and loaded from the reference; the
  // Fields array is rewritten. Null when nothing was added.
  virtual FormFieldBase* addField(AcroForm* form, int32_t objNum, int32_t gen) {
    (void)form, (void)objNum, (void)gen;
    return nullptr;
  }
  // The first top-level field whose (inherited) partial name equals the PDF
  // text string, or the UTF-16 name; null when none.
  virtual FormFieldBase* findFieldByPdfName(AcroForm* form, const ByteString* name) {
    (void)form, (void)name;
    return nullptr;
  }
  virtual FormFieldBase* findFieldByName(AcroForm* form, const uint16_t* name) {
    (void)form, (void)name;
    return nullptr;
  }
  // The field's partial name becomes the name; T is written and stored.
  virtual void setFieldName(FormFieldBase* field, const uint16_t* name) { (void)field, (void)name; }

  // The XML text of the field values (memAlloc, NUL-terminated), or null.
  virtual char* exportFormXml(AcroForm* form, const void* fieldList, int32_t flags) {
    (void)form, (void)fieldList, (void)flags;
    return nullptr;
  }
  // Resets the listed fields (every field for no list and flags 1).
  virtual void resetForm(AcroForm* form, const void* fieldList, int32_t flags) {
    (void)form, (void)fieldList, (void)flags;
  }

  // The form's default resources (DR), owned by the form; none when it has
  // none. Appearances without Resources of their own draw with them.
  virtual PdfResources* defaultResources(AcroForm* form) { (void)form; return nullptr; }
};

}  // namespace vex
