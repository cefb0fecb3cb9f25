// Loading a Form XObject, its conformance code and its resource set.
#include "document/pages/form_xobject.h"

#include <memory>
#include <cstring>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/value_readers.h"
#include "document/pages/optional_content.h"
#include "document/pages/pdf_resources.h"
#include "document/services/color_services.h"
#include "document/services/content_services.h"
#include "filters/stream_filter.h"

namespace vex {

FormXObject::FormXObject() : XObject(XOBJECT_FORM), matrix(MATRIX_IDENTITY) { rectSetEmpty(bbox); }

FormXObject::~FormXObject() {
  dropResources();
  servicesOf(doc).content()->deleteCompiledContent(content);
  delete groupColorSpace;
}

FormXObject* FormXObject::bind(PdfDocument* document, const PdfObject* v) {
  clearValue(&value);
  resolveInto(document, &value, v);
  doc = document;
  return this;
}

void FormXObject::compileIfVisible(const char* plain, int32_t plainLength) {
  // Needs value to be a stream, which load checks before calling. A hidden form leaves content
  // null, so a later load tries again. plain, when given, is read in place of the stream's own
  // data.
  visible = isOCVisible(doc, dictFind(&value.stream->dict, "OC"));
  if (!visible) return;
  std::unique_ptr<StreamFilter> reader(
      plain != nullptr ? new StreamFilter(reinterpret_cast<const uint8_t*>(plain), plainLength, 1)
                       : doc->openStreamReader(value.stream));
  if (reader == nullptr) return;
  ContentServices* cs = servicesOf(doc).content();
  content = cs->newCompiledContent();
  StreamFilter* readers[1] = {reader.get()};
  if (content != nullptr) cs->compileContentStreams(readers, 1, content, nullptr);
}

void FormXObject::load() {
  if (content != nullptr || value.kind != KIND_STREAM || doc == nullptr) return;
  // A form loaded before without compiled content (hidden, unreadable) is
  // read again whole: what the earlier load made is dropped first.
  dropResources();
  delete groupColorSpace;
  groupColorSpace = nullptr;

  compileIfVisible();
  const PdfDict* d = &value.stream->dict;
  readRectArray(doc, &bbox, dictFind(d, "BBox"));
  const PdfObject* m = dictFind(d, "Matrix");
  // Without a Matrix entry the matrix keeps its value, the identity after construction.
  if (m != nullptr) readMatrixArray(doc, &matrix, m);
  const PdfObject* res = dictFind(d, "Resources");
  // Taken and cleared at once, so that the holder serves this load only.
  PdfResources* holder = borrowFrom_;
  borrowFrom_ = nullptr;
  // The holder's set is shared only when Resources is a reference with the same number and
  // generation as the holder's, in the same document. A direct dictionary or any other reference
  // is loaded as a set the form owns.
  if (res != nullptr && res->kind == KIND_REF && holder != nullptr && holder->doc == doc && res->objNum != 0 &&
      holder->ownObjNum == res->objNum && holder->ownGen == res->gen) {
    resources = holder;
    resourcesBorrowed_ = true;
  } else if (res != nullptr) {
    resources = new PdfResources();
    resources->bind(doc, res);
    resources->loadResources(doc);
  }
  const PdfObject* group = dictFind(d, "Group");
  if (group != nullptr) {
    groupFlag = 1;
    PdfValue g;
    resolveInto(doc, g.get(), group);
    if (g->kind == KIND_DICT) {
      const PdfObject* cs = dictFind(g->dict, "CS");
      if (cs != nullptr) groupColorSpace = servicesOf(doc).color()->createColorSpace(cs, doc);
      const char* keys[] = {"I", "K"};
      int32_t* fields[] = {&isolated, &knockout};
      for (int i = 0; i < 2; ++i) {
        const PdfObject* b = dictFind(g->dict, keys[i]);
        if (b == nullptr) continue;
        PdfValue bv;
        resolveInto(doc, bv.get(), b);
        *fields[i] = bv->kind == KIND_BOOL && bv->boolValue ? 1 : 0;
      }
    }
  }
}

void FormXObject::loadFrom(PdfResources* holder) {
  if (content != nullptr) return;
  // The form may keep a bare pointer to holder after this, so holder must outlive the form or last
  // until ownResources is called.
  borrowFrom_ = holder;
  load();
  // load may return before it takes the holder, so the pointer is cleared here as well.
  borrowFrom_ = nullptr;
}

void FormXObject::dropResources() {
  // A borrowed set belongs to its holder; deleting it here would free it twice.
  if (!resourcesBorrowed_) delete resources;
  resources = nullptr;
  resourcesBorrowed_ = false;
}

void FormXObject::ownResources() {
  // Replaces a borrowed set with one loaded from the form's own Resources entry, so that changes
  // to it do not go into the holder's set.
  if (!resourcesBorrowed_ || value.kind != KIND_STREAM) return;
  dropResources();
  const PdfObject* res = dictFind(&value.stream->dict, "Resources");
  if (res == nullptr) return;
  resources = new PdfResources();
  resources->bind(doc, res);
  resources->loadResources(doc);
}

int32_t FormXObject::unsupportedCode() {
  if (value.kind != KIND_STREAM) return 2;
  const PdfDict* d = &value.stream->dict;
  // These keys decide the result before anything is loaded. After that the first nonzero code
  // wins, the group's colour space before the resources.
  if (dictFind(d, "OPI") || dictFind(d, "SubType2") || dictFind(d, "PS")) return 0x60209040;
  load();
  const bool hasGroup = content == nullptr ? dictFind(&value.stream->dict, "Group") != nullptr : groupFlag != 0;
  if (hasGroup) {
    const int32_t c = colorFamilyCode(groupColorSpace, permittedColorFamilies(doc), 0x6020a000);
    if (c != 0) return c;
  }
  return resources != nullptr ? resources->checkConformance() : 0;
}

bool FormXObject::storeSelf() {
  if (value.kind != KIND_STREAM || value.stream->objNum <= 0) return false;
  // A copy is stored because the form goes on using value.
  return storeObjectCopy(doc, value.stream->objNum, value.stream->gen, &value);
}

PdfResources* FormXObject::getResources() {
  ownResources();
  if (value.kind != KIND_STREAM || resources == nullptr) return nullptr;
  // A set that has a number is returned as it is. A direct one gets an object of its own: the
  // dictionary is stored first under, say, 40, then Resources becomes 40 0 R, so the reference is
  // not written before its object exists. If no object can be stored, the set stays direct.
  if (resources->ownObjNum != 0) return resources;
  PdfDict* d = &value.stream->dict;
  const PdfObject* res = dictFind(d, "Resources");
  if (res == nullptr) return resources;
  PdfValue copy;
  resolveInto(doc, copy.get(), res);
  const int32_t num = doc->takeNewObjectNumber();
  if (num <= 0 || !storeObjectMove(doc, num, 0, copy.get())) {
    return resources;
  }
  dictSetRef(d, "Resources", num, 0);
  storeSelf();
  resources->ownObjNum = num;
  resources->ownGen = 0;
  return resources;
}

// Resources not loaded yet count as holding no group forms.
bool FormXObject::hasNoGroupForms() { return resources == nullptr || resources->findGroupForm() == nullptr; }

bool FormXObject::setTransparency(bool iso, bool ko) {
  if (value.kind != KIND_STREAM) return false;
  PdfValue g;
  PdfDict* gd = setDictValue(g.get());
  if (gd == nullptr) return false;
  dictSetName(gd, "S", "Transparency");
  dictSetBool(gd, "I", iso ? 1 : 0);
  dictSetBool(gd, "K", ko ? 1 : 0);
  // Stored as a changed object, or the group would live in memory only and
  // be lost at the next save.
  const bool ok = dictSet(&value.stream->dict, "Group", g.get()) && storeSelf();
  g.reset();
  isolated = iso ? 1 : 0;
  knockout = ko ? 1 : 0;
  return ok;
}

void FormXObject::storeResources(PdfResources* res) {
  if (res == nullptr || value.kind != KIND_STREAM) return;
  res->writeInto(&value.stream->dict);
  storeSelf();
}

}  // namespace vex
