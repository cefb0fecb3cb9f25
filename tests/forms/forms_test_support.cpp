#include "forms_test_support.h"

#include <sys/stat.h>

#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/file/object_walk.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "fonts/registry/global_instance.h"
#include "fonts/registry/global_resources.h"
#include "forms/form_services_impl.h"

namespace vex {
namespace formtest {

const EngineContext* formsEngine() {
  static EngineContext* engine = [] {
    EngineContext* e = new EngineContext();
    installEngineServices(&e->services);
    return e;
  }();
  return engine;
}

FormDoc::FormDoc(const std::map<int, std::string>& objects, int pages, const EngineContext* engine)
    : built(objects, pages, engine != nullptr ? engine : formsEngine()) {}

const EngineContext* formsFontEngine() {
  static const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static EngineContext* engine = []() -> EngineContext* {
    struct stat st;
    if (stat(kDejaVu, &st) != 0) return nullptr;
    GlobalResources& g = globalResources();
    if (g.fontfileListStart() != 0) return nullptr;
    g.fontfileListAdd(kDejaVu);
    g.fontfileListEnd();
    if (g.setAnnotFont("DejaVu Sans") == 0) return nullptr;
    EngineContext* e = new EngineContext();
    installEngineServices(&e->services);
    e->registry = &g;
    return e;
  }();
  return engine;
}

std::string appearanceText(PdfDocument* doc, const AnnotWidget* w) {
  if (w == nullptr || w->appearance == nullptr || w->appearance->value.kind != KIND_STREAM) return "";
  PdfValue v;
  if (w->appearance->value.stream->objNum > 0) {
    doc->getIndirectObject(v.get(), w->appearance->value.stream->objNum, w->appearance->value.stream->gen);
  } else if (!v.copyFrom(&w->appearance->value)) {
    return "";
  }
  if (v->kind != KIND_STREAM) return "";
  int32_t n = 0;
  uint8_t* bytes = decodeStreamData(doc, v->stream, 1 << 24, &n);
  std::string out(reinterpret_cast<const char*>(bytes != nullptr ? bytes : reinterpret_cast<const uint8_t*>("")),
                  static_cast<size_t>(bytes != nullptr ? n : 0));
  memFree(bytes);
  return out;
}

AcroForm* FormDoc::form() const { return built.h->getForm(); }

std::map<int, std::string> withForm(std::map<int, std::string> objects, const std::string& fields) {
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>";
  objects[3] = "<< /Fields [" + fields + "] >>";
  return objects;
}

std::string entryText(PdfDocument* doc, int num, const char* key) {
  PdfValue v;
  doc->getIndirectObject(v.get(), num, 0);
  if (v->kind != KIND_DICT) return "<none>";
  const PdfObject* e = dictFind(v->dict, key);
  return e == nullptr ? "<absent>" : valueText(e);
}

std::unique_ptr<AnnotWidget> loadWidget(const FormDoc& d, int num) {
  PdfValue ref;
  setRefValue(ref.get(), num, 0);
  PdfAnnotBase* a = formAnnotServiceImpl()->createAnnot(d.built.doc, d.form(), ref.get());
  if (a == nullptr || a->annotType() != ANNOT_WIDGET) {
    delete a;
    return nullptr;
  }
  return std::unique_ptr<AnnotWidget>(static_cast<AnnotWidget*>(a));
}

namespace {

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

std::string takeText(char* text) {
  std::string out = text != nullptr ? text : "";
  memFree(text);
  return out;
}

}  // namespace formtest
}  // namespace vex
