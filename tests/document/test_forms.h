// A test-only stand-in for the form classes: a form over the AcroForm's
// top-level Fields, with field names, added fields written back to Fields
// and renamed fields written back as T; a missing or direct AcroForm is
// made an object of its own at the first added field. Enough for page import's field
// merge; the tests that need it open their documents with TestFormsEngine.
#pragma once

#include "document/file/pdf_document.h"
#include "document/services/form_services.h"

namespace vex {

class TestFormServices : public FormServices {
 public:
  bool available() const override { return true; }
  AcroForm* createForm(PdfDocument* doc, const PdfObject* acroForm, PdfObject* catalog, int32_t rootObjNum,
                       int32_t rootGen) override;
  void deleteForm(AcroForm* form) override;
  void getFormRef(const AcroForm* form, int32_t* objNum, int32_t* gen) override;
  void setFormRef(AcroForm* form, int32_t objNum, int32_t gen) override;
  FormFieldBase* addField(AcroForm* form, int32_t objNum, int32_t gen) override;
  FormFieldBase* findFieldByPdfName(AcroForm* form, const ByteString* name) override;
  FormFieldBase* findFieldByName(AcroForm* form, const uint16_t* name) override;
  void setFieldName(FormFieldBase* field, const uint16_t* name) override;
};

// An engine with the stand-in installed; documents opened with it use the
// stand-in (it must outlive them).
class TestFormsEngine {
 public:
  TestFormsEngine() { context.services.install(&services); }
  const EngineContext* engine() const { return &context; }

 private:
  TestFormServices services;
  EngineContext context;
};

}  // namespace vex
