/*
 * Turns object bodies into an opened document and hands its form, widgets and texts to the tests
 * in types that are easy to compare. Every FormDoc is opened with the same engine, and
 * loadWidget() then asks the annotation service for a widget of that document's form.
 */
#include "forms_test_support.h"

#include "base/mem.h"
#include "base/pdf_value.h"
#include "forms/form_services_impl.h"

namespace vex {
namespace formtest {

const EngineContext* formsEngine() {
  // Built on the first call and never deleted, so documents can keep the pointer until the program
  // ends.
  static EngineContext* engine = [] {
    EngineContext* e = new EngineContext();
    installEngineServices(&e->services);
    return e;
  }();
  return engine;
}

FormDoc::FormDoc(const std::map<int, std::string>& objects, int pages) : built(objects, pages, formsEngine()) {}

AcroForm* FormDoc::form() const { return built.h->getForm(); }

std::unique_ptr<AnnotWidget> loadWidget(const FormDoc& d, int num) {
  PdfValue ref;
  setRefValue(ref.get(), num, 0);
  PdfAnnotBase* a = formAnnotServiceImpl()->createAnnot(d.built.doc, d.form(), ref.get());
  // The type is checked before the downcast, and an annotation of another kind is freed here.
  if (a == nullptr || a->annotType() != ANNOT_WIDGET) {
    delete a;
    return nullptr;
  }
  return std::unique_ptr<AnnotWidget>(static_cast<AnnotWidget*>(a));
}

namespace {

// Units from 0x80 up become '?', so different non-ASCII names can compare equal.
std::string ascii(const uint16_t* units, int32_t n) {
  std::string out;
  for (int32_t i = 0; i < n; ++i) out += static_cast<char>(units[i] < 0x80 ? units[i] : '?');
  return out;
}

}  // namespace

std::string nameOf(const FormField* f) {
  uint16_t buf[512];
  return ascii(buf, f->getName(buf, 512));
}
std::string nameWithoutNumberOf(const FormField* f) {
  uint16_t buf[512];
  return ascii(buf, f->getNameWithoutNumber(buf, 512));
}
std::string fullNameOf(const FormField* f) {
  uint16_t buf[512];
  return ascii(buf, f->getFullName(buf, 512));
}
std::string fullName2Of(const FormField* f) {
  uint16_t buf[512];
  return ascii(buf, f->getFullName2(buf, 512));
}

// Copies before freeing, so the caller's pointer is dead afterwards.
std::string takeText(char* text) {
  std::string out = text != nullptr ? text : "";
  memFree(text);
  return out;
}

}  // namespace formtest
}  // namespace vex
