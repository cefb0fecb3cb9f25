// A test-only stand-in for the form classes: a form over the AcroForm's
// top-level Fields, with field names, added fields written back to Fields
// and renamed fields written back as T. Enough for page import's field
// merge; installed by the tests that need it.
#pragma once

#include "forms/form_services.h"

namespace vex {

class TestFormServices : public FormServices {
 public:
  bool available() const override { return true; }
  AcroForm* createForm(PdfDocument* doc, const PdfObject* acroForm, const PdfObject* catalog, int32_t rootObjNum,
                       int32_t rootGen) override;
  void deleteForm(AcroForm* form) override;
  void getFormRef(const AcroForm* form, int32_t* objNum, int32_t* gen) override;
  void setFormRef(AcroForm* form, int32_t objNum, int32_t gen) override;
  FormField* addField(AcroForm* form, int32_t objNum, int32_t gen) override;
  FormField* findFieldByPdfName(AcroForm* form, const ByteString* name) override;
  FormField* findFieldByName(AcroForm* form, const uint16_t* name) override;
  void setFieldName(FormField* field, const uint16_t* name) override;
};

// Installs the stand-in for the lifetime of the object.
class ScopedTestForms {
 public:
  ScopedTestForms() { installFormServices(&services); }
  ~ScopedTestForms() { installFormServices(nullptr); }

 private:
  TestFormServices services;
};

}  // namespace vex
