// The normal appearance of an annotation as its classes make and change it:
// a new empty form, an existing form set as the appearance, a new state
// form, and the steps of a generated appearance (transparency state, new
// content). An annotation whose dictionary cannot be written (a direct one)
// keeps a generated appearance in memory only: it is drawn, but nothing is
// added to the document, so viewing its page never grows the next save.
#include <cstdio>
#include <cstring>
#include <new>

#include "annots/annot_edit.h"
#include "annots/appearance_content.h"
#include "annots/pdf_annot.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/create/new_objects.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "document/services/form_services.h"

namespace vex {

namespace {

constexpr char kEmptyContent[] = "%empty\r\n";
constexpr int32_t kEmptyLength = 8;
// gs00 .. gs99999: the names fill the 8-byte name buffer. Every colour
// change of a regenerated appearance takes the next free name, so a fixed
// small count would silently end colour changes after so many edits.
constexpr int32_t kMaxGStateNames = 100000;

// A resources sub-dictionary of the form's stream (resolved copy), or null.
bool streamResourceHas(PdfDocument* doc, const FormXObject* form, const char* key, const char* name) {
  if (form->value.kind != KIND_STREAM) return false;
  PdfValue res;
  resolveInto(doc, res.get(), dictFind(&form->value.stream->dict, "Resources"));
  if (res->kind != KIND_DICT) return false;
  PdfValue sub;
  resolveInto(doc, sub.get(), dictFind(res->dict, key));
  return sub->kind == KIND_DICT && dictFind(sub->dict, name) != nullptr;
}

// Whether a value read from a file holds what want holds: the same kind
// (an integer and a real of the same value are the same number), the same
// name or bytes, arrays item by item, dictionaries key by key. The depth is
// that of want, a value this code made.
bool sameValue(PdfDocument* doc, const PdfObject* have, const PdfObject* want);

bool sameNumber(const PdfObject* have, const PdfObject* want) {
  auto number = [](const PdfObject* v, int64_t* out) {
    if (v->kind == KIND_INT) *out = static_cast<int64_t>(v->intValue) * FIXED26_ONE;
    else if (v->kind == KIND_REAL) *out = v->real;
    else return false;
    return true;
  };
  int64_t a = 0, b = 0;
  return number(have, &a) && number(want, &b) && a == b;
}

bool sameDict(PdfDocument* doc, const PdfDict* have, const PdfDict* want) {
  if (have->count != want->count) return false;
  for (int32_t i = 0; i < want->count; ++i) {
    const DictEntry* e = want->entries[i];
    const PdfObject* h = dictFind(have, e->key());
    if (h == nullptr || !sameValue(doc, h, &e->value)) return false;
  }
  return true;
}

bool sameValue(PdfDocument* doc, const PdfObject* have, const PdfObject* want) {
  PdfValue resolved;
  if (have->kind == KIND_REF) {
    resolveInto(doc, resolved.get(), have);
    have = resolved.get();
  }
  switch (want->kind) {
    case KIND_INT:
    case KIND_REAL:
      return sameNumber(have, want);
    case KIND_BOOL:
      return have->kind == KIND_BOOL && (have->boolValue != 0) == (want->boolValue != 0);
    case KIND_NAME:
      return have->kind == KIND_NAME && std::strcmp(have->name, want->name) == 0;
    case KIND_STRING:
      return have->kind == KIND_STRING && have->length == want->length &&
             (want->length == 0 || std::memcmp(have->bytes, want->bytes, static_cast<size_t>(want->length)) == 0);
    case KIND_ARRAY:
      if (have->kind != KIND_ARRAY || have->array->count != want->array->count) return false;
      for (int32_t i = 0; i < want->array->count; ++i)
        if (!sameValue(doc, &have->array->items[i], &want->array->items[i])) return false;
      return true;
    case KIND_DICT:
      return have->kind == KIND_DICT && sameDict(doc, have->dict, want->dict);
    default:
      return false;
  }
}

// The name of a graphics state of the form's own Resources whose values are
// those of want, into name; false when there is none. Every colour change
// of a generated appearance asks for a state: taking an equal one that is
// there keeps the resources from growing with each change, and a state
// that other content of shared resources names is only read, never changed.
bool findEqualGState(PdfDocument* doc, const FormXObject* form, const PdfObject* want, char name[8]) {
  if (form->value.kind != KIND_STREAM) return false;
  PdfValue res, states;
  resolveInto(doc, res.get(), dictFind(&form->value.stream->dict, "Resources"));
  if (res->kind != KIND_DICT) return false;
  resolveInto(doc, states.get(), dictFind(res->dict, "ExtGState"));
  if (states->kind != KIND_DICT) return false;
  for (int32_t i = 0; i < states->dict->count; ++i) {
    const DictEntry* e = states->dict->entries[i];
    const size_t length = std::strlen(e->key());
    // Names this code writes fit the buffer; a longer one is left alone.
    if (length == 0 || length >= 8) continue;
    if (!sameValue(doc, &e->value, want)) continue;
    std::memcpy(name, e->key(), length + 1);
    return true;
  }
  return false;
}

bool gstateNameTaken(PdfDocument* doc, const FormXObject* form, const char* name) {
  if (form->resources != nullptr && findResourceByName(&form->resources->gstates, name) != nullptr) return true;
  return streamResourceHas(doc, form, "ExtGState", name);
}

// {Type ExtGState, ca, CA} plus the extra entries.
bool makeGStateDict(PdfObject* out, uint32_t alpha, const PdfDict* extra) {
  PdfDict* d = setDictValue(out);
  if (d == nullptr) return false;
  if (extra != nullptr && !copyDict(d, extra)) return false;
  const Fixed26 a = static_cast<Fixed26>((static_cast<int64_t>(alpha & 0xFF) << 26) / 255);
  return dictSetName(d, "Type", "ExtGState") && dictSetReal(d, "ca", a) && dictSetReal(d, "CA", a);
}

}  // namespace

PdfResources* PdfAnnot::fallbackResources() const {
  if (form == nullptr) return nullptr;
  return servicesOf(doc).forms()->defaultResources(form);
}

bool PdfAnnot::bindLocalForm(const PdfDict* dict, const char* text, int32_t length) {
  if (doc == nullptr || text == nullptr || length <= 0) return false;
  MemBlock<uint8_t> data;
  if (!data.allocate(static_cast<size_t>(length))) return false;
  std::memcpy(data.get(), text, static_cast<size_t>(length));
  std::unique_ptr<MemoryStream> source(new (std::nothrow) MemoryStream(data.get(), length));
  if (source == nullptr) return false;
  PdfValue value;
  PdfStream* s = new (std::nothrow) PdfStream();
  if (s == nullptr) return false;
  value->kind = KIND_STREAM;
  value->stream = s;
  if (dict != nullptr && !copyDict(&s->dict, dict)) return false;
  dictRemove(&s->dict, "Filter");
  dictRemove(&s->dict, "DecodeParms");
  if (!dictSetInt(&s->dict, "Length", length)) return false;
  s->dataOffset = 0;
  s->dataLength = length;
  s->plainData = 1;
  s->source = source.get();
  FormXObject* made = (new FormXObject())->bind(doc, value.get());
  // The old form reads the old data: it goes first.
  delete appearance;
  appearance = made;
  localStream_ = std::move(source);
  localData_ = std::move(data);
  appearance->load();
  return true;
}

bool PdfAnnot::hasNormalAppearanceEntry(const PdfDict* dict) const {
  if (dict == nullptr || doc == nullptr) return false;
  PdfValue ap;
  resolveInto(doc, ap.get(), dictFind(dict, "AP"));
  return ap->kind == KIND_DICT && dictFind(ap->dict, "N") != nullptr;
}

bool PdfAnnot::createEmptyAppearance() {
  if (appearance != nullptr || doc == nullptr) return false;
  AnnotDictEdit edit(doc, refNum, refGen);
  // The file's appearance stays, even one this annotation does not show
  // (a state the annotation does not name): only a user's edit replaces it.
  if (edit && hasNormalAppearanceEntry(edit.dict())) return false;
  if (!edit) {
    // Nothing can point at a new form: it lives in memory with the page.
    PdfValue d;
    PdfDict* dict = setDictValue(d.get());
    if (dict == nullptr || !dictSetName(dict, "Type", "XObject") || !dictSetName(dict, "Subtype", "Form") ||
        !dictSetRect(dict, "BBox", &rect))
      return false;
    return bindLocalForm(dict, kEmptyContent, kEmptyLength);
  }
  const ObjectRef ref = newFormXObject(doc, rect, reinterpret_cast<const uint8_t*>(kEmptyContent), kEmptyLength, {0, 0});
  if (ref.objNum == 0) return false;
  PdfValue ap;
  PdfDict* apDict = setDictValue(ap.get());
  edit.check(apDict != nullptr && dictSetRef(apDict, "N", ref.objNum, ref.gen) && dictSet(edit.dict(), "AP", ap.get()));
  if (!edit.commit()) return false;
  PdfValue refValue;
  setRefValue(refValue.get(), ref.objNum, ref.gen);
  appearance = (new FormXObject())->bind(doc, refValue.get());
  return true;
}

bool PdfAnnot::setNormalAppearance(int32_t objNum, int32_t gen) {
  if (objNum == 0 || doc == nullptr) return false;
  AnnotDictEdit edit(doc, refNum, refGen);
  if (edit) {
    PdfValue ap;
    PdfDict* apDict = setDictValue(ap.get());
    dictRemove(edit.dict(), "AS");
    edit.check(apDict != nullptr && dictSetRef(apDict, "N", objNum, gen) && dictSet(edit.dict(), "AP", ap.get()));
    if (!edit.commit()) return false;
  }
  PdfValue refValue;
  setRefValue(refValue.get(), objNum, gen);
  FormXObject* made = (new FormXObject())->bind(doc, refValue.get());
  delete appearance;
  appearance = made;
  localStream_.reset();
  localData_.reset();
  state.reset();
  appearance->load();
  return true;
}

void PdfAnnot::adoptObject(ObjectRef ref, ObjectRef appearanceRef) {
  refNum = ref.objNum;
  refGen = ref.gen;
  givenObject = true;
  if (!appearanceInMemory()) return;
  FormXObject* made = nullptr;
  if (appearanceRef.objNum > 0) {
    PdfValue refValue;
    setRefValue(refValue.get(), appearanceRef.objNum, appearanceRef.gen);
    made = (new FormXObject())->bind(doc, refValue.get());
  }
  // The old form reads the in-memory data: it goes first.
  delete appearance;
  appearance = made;
  localStream_.reset();
  localData_.reset();
  if (appearance != nullptr) appearance->load();
}

FormXObject* PdfAnnot::addAppearanceState(const char* stateName) {
  if (stateName == nullptr || doc == nullptr) return nullptr;
  const ObjectRef ref = newFormXObject(doc, rect, reinterpret_cast<const uint8_t*>(kEmptyContent), kEmptyLength, {0, 0});
  if (ref.objNum == 0) return nullptr;
  AnnotDictEdit edit(doc, refNum, refGen);
  if (edit) {
    PdfValue ap, n;
    resolveInto(doc, ap.get(), dictFind(edit.dict(), "AP"));
    if (ap->kind != KIND_DICT) setDictValue(ap.get());
    if (ap->kind == KIND_DICT) resolveInto(doc, n.get(), dictFind(ap->dict, "N"));
    // A single N stream is dropped for the state dictionary.
    if (n->kind != KIND_DICT) setDictValue(n.get());
    edit.check(ap->kind == KIND_DICT && n->kind == KIND_DICT && dictSetRef(n->dict, stateName, ref.objNum, ref.gen) &&
               dictSet(ap->dict, "N", n.get()) && dictSet(edit.dict(), "AP", ap.get()));
    (void)edit.commit();
  }
  PdfValue refValue;
  setRefValue(refValue.get(), ref.objNum, ref.gen);
  return (new FormXObject())->bind(doc, refValue.get());
}

bool PdfAnnot::addAppearanceGState(uint32_t alpha, const PdfDict* extra, char name[8], bool always) {
  name[0] = '\0';
  if (appearance == nullptr || doc == nullptr) return false;
  if (alpha >= ANNOT_OPAQUE_ALPHA && !always) return true;
  if (!unshareAppearance()) return false;
  appearance->load();
  PdfValue gs;
  if (!makeGStateDict(gs.get(), alpha, extra)) return false;
  char candidate[8] = "gs00";
  // A state of the same values the drawing can name already: no new one.
  if (findEqualGState(doc, appearance, gs.get(), candidate) && gstateNameTaken(doc, appearance, candidate)) {
    std::memcpy(name, candidate, sizeof candidate);
    return true;
  }
  std::memcpy(candidate, "gs00", 5);
  for (int32_t i = 1; gstateNameTaken(doc, appearance, candidate); ++i) {
    if (i >= kMaxGStateNames) return false;
    std::snprintf(candidate, sizeof candidate, "gs%02d", static_cast<int>(i));
  }

  if (appearanceInMemory()) {
    if (!putLocalResource("ExtGState", candidate, gs.get())) return false;
    std::memcpy(name, candidate, sizeof candidate);
    return true;
  }

  const ObjectRef ref = addNewObject(doc, gs.get());
  if (ref.objNum == 0) return false;
  if (!appearance->putGState(doc, candidate, ref.objNum, ref.gen)) return false;
  std::memcpy(name, candidate, sizeof candidate);
  return true;
}

bool PdfAnnot::putLocalResource(const char* category, const char* name, PdfObject* value) {
  // A direct entry in the form's own Resources; the form is bound again
  // over the same data so that its resource tables see it.
  if (!appearanceInMemory() || appearance->value.kind != KIND_STREAM) return false;
  PdfValue dict;
  PdfDict* d = setDictValue(dict.get());
  if (d == nullptr || !copyDict(d, &appearance->value.stream->dict)) return false;
  PdfValue res, sub;
  resolveInto(doc, res.get(), dictFind(d, "Resources"));
  if (res->kind != KIND_DICT) setDictValue(res.get());
  if (res->kind != KIND_DICT) return false;
  resolveInto(doc, sub.get(), dictFind(res->dict, category));
  if (sub->kind != KIND_DICT) setDictValue(sub.get());
  if (sub->kind != KIND_DICT || !dictSet(sub->dict, name, value) || !dictSet(res->dict, category, sub.get()) ||
      !dictSet(d, "Resources", res.get()))
    return false;
  MemBlock<char> text;
  const int32_t length = static_cast<int32_t>(localStream_->size);
  if (!text.allocate(static_cast<size_t>(length) + 1)) return false;
  std::memcpy(text.get(), localData_.get(), static_cast<size_t>(length));
  return bindLocalForm(d, text.get(), length);
}

bool PdfAnnot::putAppearanceFont(const char* name, int32_t objNum, int32_t gen) {
  if (appearance == nullptr || doc == nullptr || objNum <= 0) return false;
  if (!unshareAppearance()) return false;
  if (!appearanceInMemory()) return appearance->putFont(doc, name, objNum, gen);
  PdfValue ref;
  setRefValue(ref.get(), objNum, gen);
  return putLocalResource("Font", name, ref.get());
}

ObjectRef PdfAnnot::appearanceObject() {
  if (appearance == nullptr || doc == nullptr || appearance->value.kind != KIND_STREAM) return {0, 0};
  const PdfStream* form = appearance->value.stream;
  if (!appearanceInMemory()) return form->objNum > 0 ? ObjectRef{form->objNum, form->gen} : ObjectRef{0, 0};
  const ObjectRef ref = takeNewObject(doc);
  if (ref.objNum == 0) return {0, 0};
  PdfValue value;
  PdfStream* s = new (std::nothrow) PdfStream();
  if (s == nullptr) return {0, 0};
  value->kind = KIND_STREAM;
  value->stream = s;
  if (!copyDict(&s->dict, &form->dict) ||
      !setStreamDataCopy(doc, ref, s, localData_.get(), static_cast<int64_t>(localStream_->size)) ||
      !storeNewObject(doc, ref, value.get()))
    return {0, 0};
  return ref;
}

bool PdfAnnot::setAppearanceContent(const FixedRect& box, const char* text, int32_t length) {
  if (appearance == nullptr || text == nullptr || length <= 0) return false;
  if (!unshareAppearance()) return false;
  if (!appearanceInMemory()) return appearance->setContent(box, text, length);
  if (appearance->value.kind != KIND_STREAM) return false;
  // The glyphs the new text uses are written into its fonts now, as a form
  // object's new content does: unwritten, the text would not be drawn.
  if (appearance->resources != nullptr && !isOk(appearance->resources->flushFonts())) return false;
  PdfValue dict;
  PdfDict* d = setDictValue(dict.get());
  if (d == nullptr || !copyDict(d, &appearance->value.stream->dict)) return false;
  dictRemove(d, "Matrix");
  if (!dictSetRect(d, "BBox", &box)) return false;
  return bindLocalForm(d, text, length);
}

bool PdfAnnot::writeIconAppearance(uint32_t color, const char* iconStream, const FixedRect& box) {
  if (appearance == nullptr || iconStream == nullptr) return false;
  char gsName[8];
  if (!addAppearanceGState(color >> 24, nullptr, gsName)) return false;
  ContentText content;
  appendIconFillColor(&content, color);
  if (gsName[0] != '\0') content.appendGState(gsName);
  content.append(iconStream);
  if (!content.ok()) return false;
  return setAppearanceContent(box, content.text(), content.length());
}

bool PdfAnnot::writeIconName(const char* iconName) {
  AnnotDictEdit edit(doc, refNum, refGen);
  return edit && edit.check(dictSetName(edit.dict(), "Name", iconName)) && edit.commit();
}

bool PdfAnnot::setIconForm(const char* iconName, const FormXObject* iconForm) {
  if (iconName == nullptr || iconForm == nullptr) return false;
  const bool indirect = iconForm->value.kind == KIND_STREAM && iconForm->value.stream->objNum > 0;
  // Everything that can refuse is asked before anything is written.
  if (!indirect || !AnnotDictEdit(doc, refNum, refGen)) return false;
  if (!setNormalAppearance(iconForm->value.stream->objNum, iconForm->value.stream->gen)) return false;
  if (!writeIconName(iconName)) return false;
  (void)setRect(rect);
  const uint32_t c = colorWord;
  PdfAnnot::setColor(&c);
  return true;
}

}  // namespace vex
