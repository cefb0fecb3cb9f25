/*
 * Connects the document layer's service interfaces to the form code. Form calls are passed on to
 * the AcroForm they are given, annotation entries become widgets here or go on to the annotation
 * factory, and signature calls free or verify a SignatureRecord. The three service classes have no
 * data members, so one static object of each serves every caller. installEngineServices puts them
 * into a ServiceSet beside the content interpreter, colour and font services.
 */
#include "forms/form_services_impl.h"

#include <cstring>
#include <new>

#include "annots/annot_edit.h"
#include "annots/annot_factory.h"
#include "color/color_service_impl.h"
#include "document/services/form_services.h"
#include "document/services/signature_services.h"
#include "fonts/font_service_impl.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "forms/acro_form.h"
#include "forms/annot_widget.h"
#include "forms/signature_record.h"
#include "forms/signature_verify.h"
#include "render/content_interpreter.h"

namespace vex {

namespace {

class FormServicesImpl : public FormServices {
 public:
  bool available() const override { return true; }

  // init runs before load, and the form is returned whatever load found; null means only that the
  // allocation failed. The form is created with new and ends in deleteForm.
  AcroForm* createForm(PdfDocument* doc, const PdfObject* acroForm, PdfObject* catalog, int32_t rootObjNum,
                       int32_t rootGen) override {
    AcroForm* form = new (std::nothrow) AcroForm();
    if (form == nullptr) return nullptr;
    form->init();
    form->load(doc, acroForm, catalog, {rootObjNum, rootGen});
    return form;
  }
  void deleteForm(AcroForm* form) override { delete form; }
  void getFormRef(const AcroForm* form, int32_t* objNum, int32_t* gen) override {
    *objNum = form != nullptr ? form->formReference.objNum : 0;
    *gen = form != nullptr ? form->formReference.gen : 0;
  }
  void setFormRef(AcroForm* form, int32_t objNum, int32_t gen) override {
    if (form != nullptr) form->formReference = {objNum, gen};
  }
  FormFieldBase* addField(AcroForm* form, int32_t objNum, int32_t gen) override {
    return form != nullptr ? form->addField(objNum, gen) : nullptr;
  }
  FormFieldBase* findFieldByPdfName(AcroForm* form, const ByteString* name) override {
    return form != nullptr ? form->findFieldByPdfName(name) : nullptr;
  }
  FormFieldBase* findFieldByName(AcroForm* form, const uint16_t* name) override {
    return form != nullptr ? form->findFieldByName(name) : nullptr;
  }
  void setFieldName(FormFieldBase* field, const uint16_t* name) override {
    // Every field the form hands out is a FormField.
    if (field != nullptr) static_cast<FormField*>(field)->setName(name);
  }
  // fieldList crosses the service interface as an untyped pointer and is cast without a check, so
  // the caller must pass a PdfArray or null. resetForm has the same rule.
  char* exportFormXml(AcroForm* form, const void* fieldList, int32_t flags) override {
    return form != nullptr ? form->exportFormXml(static_cast<const PdfArray*>(fieldList), flags) : nullptr;
  }
  void resetForm(AcroForm* form, const void* fieldList, int32_t flags) override {
    if (form != nullptr) form->resetForm(static_cast<const PdfArray*>(fieldList), flags);
  }
  PdfResources* defaultResources(AcroForm* form) override {
    return form != nullptr ? form->defaultResources() : nullptr;
  }
};

// Widgets become the form code's AnnotWidget, bound to their fields; every
// other Subtype goes to the annotation factory.
class FormAnnotServices : public AnnotServices {
 public:
  PdfAnnotBase* createAnnot(PdfDocument* doc, AcroForm* form, const PdfObject* item) override {
    if (item == nullptr) return nullptr;
    PdfValue value;
    resolveInto(doc, value.get(), item);
    if (value->kind != KIND_DICT) return nullptr;
    PdfValue subtype;
    resolveInto(doc, subtype.get(), dictFind(value->dict, "Subtype"));
    // An entry whose Subtype is not a name takes this path too; strcmp is reached only with a
    // non-null name.
    if (subtype->kind != KIND_NAME || subtype->name == nullptr || std::strcmp(subtype->name, "Widget") != 0)
      return createAnnotOfDict(doc, form, item, value->dict);
    AnnotWidget* widget = new (std::nothrow) AnnotWidget();
    if (widget == nullptr) return nullptr;
    // Only a reference carries an object number. A widget dictionary written directly into the
    // array leaves refNum and refGen as the constructor set them.
    if (item->kind == KIND_REF) {
      widget->refNum = item->objNum;
      widget->refGen = item->gen;
    }
    // The scope takes the widget's reference, so refNum and refGen must be set before it; it stays
    // open until load has finished.
    AnnotLoadScope scope(doc, widget->refNum, widget->refGen, value->dict);
    widget->load(doc, form, value->dict);
    return widget;
  }
};

class SignatureServicesImpl : public SignatureServices {
 public:
  // The destructor calls release a second time, which is harmless because the first call leaves
  // the record empty.
  void deleteRecord(SignatureRecord* record) override {
    if (record == nullptr) return;
    record->release();
    delete record;
  }
  int32_t verifySignature(SignatureRecord* record, PdfDocument* doc) override {
    // The vex:: is needed: the bare name would find this member function, which takes the same
    // arguments, and call itself without end.
    return vex::verifySignature(record, doc);
  }
};

}  // namespace

FormServices* formServiceImpl() {
  // Built on the first call and kept until the program ends, so callers must not delete the
  // pointer. The two functions below work the same way.
  static FormServicesImpl services;
  return &services;
}

AnnotServices* formAnnotServiceImpl() {
  static FormAnnotServices services;
  return &services;
}

SignatureServices* signatureServiceImpl() {
  static SignatureServicesImpl services;
  return &services;
}

void installEngineServices(ServiceSet* services) {
  services->install(contentInterpreter());
  services->install(colorServiceImpl());
  services->install(fontServiceImpl());
  services->install(formAnnotServiceImpl());
  services->install(formServiceImpl());
  services->install(signatureServiceImpl());
}

}  // namespace vex
