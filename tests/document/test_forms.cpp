/*
 * Keeps a small in-memory list of form fields in step with the document's objects. Creating a form
 * resolves its Fields array and loads a record for each referenced entry; lookups then compare
 * names in those records without rereading the document. Adding or renaming a field changes the
 * record and then writes the matching dictionary back through the object store. The form owns its
 * records, so field pointers handed out end with it.
 */
#include "test_forms.h"

#include <vector>

#include "base/byte_string.h"
#include "base/pdf_text.h"
#include "base/utf.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"

namespace vex {

namespace {

struct TestField : FormFieldBase {
  int32_t fieldKind() const override { return kind; }
  int32_t kind = FIELD_KIND_NONE;
  PdfDocument* doc = nullptr;
  int32_t objNum = 0;
  int32_t gen = 0;
  std::vector<uint16_t> name;  // zero-terminated
};

struct TestForm {
  PdfDocument* doc = nullptr;
  // Zero means the form has no object of its own yet, which is what addField tests before making
  // one.
  int32_t objNum = 0;
  int32_t gen = 0;
  // Borrowed: the destructor leaves it alone, and addField writes through it, so it must outlive
  // the form.
  PdfObject* catalog = nullptr;
  int32_t rootNum = 0;
  int32_t rootGen = 0;
  PdfObject direct;  // a direct AcroForm until it is made indirect
  std::vector<TestField*> fields;
  ~TestForm() {
    for (TestField* f : fields) delete f;
    clearValue(&direct);
  }
};

// The opaque handle is really a TestForm, so only pointers that came from createForm may be passed
// here.
TestForm* of(AcroForm* form) { return reinterpret_cast<TestForm*>(form); }
const TestForm* of(const AcroForm* form) { return reinterpret_cast<const TestForm*>(form); }

TestField* loadField(PdfDocument* doc, int32_t objNum, int32_t gen) {
  PdfObject v;
  doc->getIndirectObject(&v, objNum, gen);
  TestField* f = new TestField();
  f->doc = doc;
  f->objNum = objNum;
  f->gen = gen;
  f->kind = FIELD_KIND_TEXT;
  f->name.assign(256, 0);
  if (v.kind == KIND_DICT) {
    const PdfObject* t = dictFind(v.dict, "T");
    if (t != nullptr && t->kind == KIND_STRING) {
      const ByteString s = {t->length, t->bytes};
      // The buffer has 256 units but 255 are offered, which keeps the last one zero as terminator.
      pdfTextToUtf16(&s, f->name.data(), 255);
    }
  }
  clearValue(&v);
  return f;
}

}  // namespace

AcroForm* TestFormServices::createForm(PdfDocument* doc, const PdfObject* acroForm, PdfObject* catalog,
                                       int32_t rootObjNum, int32_t rootGen) {
  TestForm* form = new TestForm();
  form->doc = doc;
  form->catalog = catalog;
  form->rootNum = rootObjNum;
  form->rootGen = rootGen;
  if (acroForm != nullptr && acroForm->kind == KIND_REF) {
    form->objNum = acroForm->objNum;
    form->gen = acroForm->gen;
  } else if (acroForm != nullptr && acroForm->kind == KIND_DICT) {
    copyValue(&form->direct, acroForm);
  }
  PdfObject d, fields;
  resolveInto(doc, &d, acroForm);
  if (d.kind == KIND_DICT) resolveInto(doc, &fields, dictFind(d.dict, "Fields"));
  if (fields.kind == KIND_ARRAY) {
    for (int32_t i = 0; i < fields.array->count; ++i) {
      const PdfObject* r = &fields.array->items[i];
      // Entries that are not references are skipped, since a field record needs an object number
      // to be written back.
      if (r->kind == KIND_REF) form->fields.push_back(loadField(doc, r->objNum, r->gen));
    }
  }
  clearValue(&fields);
  clearValue(&d);
  return reinterpret_cast<AcroForm*>(form);
}

void TestFormServices::deleteForm(AcroForm* form) { delete of(form); }

void TestFormServices::getFormRef(const AcroForm* form, int32_t* objNum, int32_t* gen) {
  *objNum = of(form)->objNum;
  *gen = of(form)->gen;
}

// Redirects later addField calls to this object; a nonzero number also stops them from making a
// new one.
void TestFormServices::setFormRef(AcroForm* form, int32_t objNum, int32_t gen) {
  of(form)->objNum = objNum;
  of(form)->gen = gen;
}

FormFieldBase* TestFormServices::addField(AcroForm* acro, int32_t objNum, int32_t gen) {
  TestForm* form = of(acro);
  if (objNum == 0) return nullptr;
  if (form->objNum == 0 && form->catalog != nullptr && form->catalog->kind == KIND_DICT) {
    PdfObject d;
    if (form->direct.kind == KIND_DICT) {
      copyValue(&d, &form->direct);
    } else {
      PdfObject list;
      setArrayValue(&list);
      dictSet(setDictValue(&d), "Fields", &list);
      clearValue(&list);
    }
    const int32_t n = form->doc->takeNewObjectNumber();
    // The form takes its number and the catalog its reference only once the store succeeds, so a
    // failure leaves both unchanged.
    if (n > 0 && storeObjectMove(form->doc, n, 0, &d)) {
      form->objNum = n;
      dictSetRef(form->catalog->dict, "AcroForm", n, 0);
      storeDictCopy(form->doc, form->rootNum, form->rootGen, form->catalog->dict);
    }
    clearValue(&d);
  }
  TestField* f = loadField(form->doc, objNum, gen);
  form->fields.push_back(f);
  PdfObject d;
  form->doc->getIndirectObject(&d, form->objNum, form->gen);
  if (d.kind == KIND_DICT) {
    PdfObject list;
    PdfArray* a = setArrayValue(&list);
    // Fields is rebuilt from the whole list rather than appended to: with 5 and 6 loaded, adding 9
    // writes 5 0 R, 6 0 R, 9 0 R.
    for (const TestField* g : form->fields) arrayAppendRef(a, g->objNum, g->gen);
    dictSet(d.dict, "Fields", &list);
    clearValue(&list);
    storeObjectMove(form->doc, form->objNum, form->gen, &d);
  }
  clearValue(&d);
  return f;
}

FormFieldBase* TestFormServices::findFieldByPdfName(AcroForm* form, const ByteString* name) {
  uint16_t text[256];
  pdfTextToUtf16(name, text, 256);
  return findFieldByName(form, text);
}

FormFieldBase* TestFormServices::findFieldByName(AcroForm* form, const uint16_t* name) {
  // With duplicate names the earliest in list order wins.
  for (TestField* f : of(form)->fields) {
    if (utf16Compare(f->name.data(), name) == 0) return f;
  }
  return nullptr;
}

void TestFormServices::setFieldName(FormFieldBase* field, const uint16_t* name) {
  TestField* f = static_cast<TestField*>(field);
  const int32_t n = utf16Length(name);
  f->name.assign(name, name + n);
  // Pads with zeros to the size loadField uses, so a 3-unit name is followed by 253 zeros.
  f->name.resize(256, 0);
  PdfObject d;
  f->doc->getIndirectObject(&d, f->objNum, f->gen);
  if (d.kind == KIND_DICT) {
    ByteString s;
    utf16ToPdfString(&s, name, true);
    dictSetString(d.dict, "T", s.bytes, s.length);
    clearByteString(&s);
    storeObjectMove(f->doc, f->objNum, f->gen, &d);
  }
  clearValue(&d);
}

}  // namespace vex
