/*
 * Loads, clears and draws links, and keeps a popup's open state and parent reference. Both load
 * methods run the base load first and then read their own entries, stopping early on a null
 * dictionary; both clear methods drop their own state before the base's. The actions a link builds
 * at load decide later whether draw adds the tint.
 */
#include "annots/annot_classes.h"

#include "annots/annot_edit.h"
#include "annots/annot_tint.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/value_readers.h"
#include "document/navigation/action.h"
#include "render/device/render_device.h"

namespace vex {

namespace {

Action* actionOf(PdfDocument* doc, const PdfDict* dict, const char* key) {
  const PdfObject* v = dictFind(dict, key);
  return v != nullptr ? createAction(doc, v) : nullptr;
}

}  // namespace

AnnotLink::~AnnotLink() = default;

void AnnotLink::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  action.reset(actionOf(doc, dict, "A"));
  // Dest is tried also when A is present but yields no action.
  if (action == nullptr) action.reset(actionOf(doc, dict, "Dest"));
  pageAction.reset(actionOf(doc, dict, "PA"));
}

void AnnotLink::clear() {
  action.reset();
  pageAction.reset();
  PdfAnnot::clear();
}

void AnnotLink::draw(RenderDeviceBase* device, const Matrix& matrix, const FixedRect& target) {
  // The appearance goes first so that the tint lies over it.
  drawAppearance(device, matrix, target);
  if (device == nullptr || (action == nullptr && pageAction == nullptr)) return;
  // A link the document hides is not shown as one either.
  if ((flags & (ANNOT_FLAG_INVISIBLE | ANNOT_FLAG_HIDDEN)) != 0) return;
  tintAnnotRect(asRenderDevice(device), target);
}

void AnnotPopup::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  PdfValue open;
  resolveInto(doc, open.get(), dictFind(dict, "Open"));
  // The local value hides the member, hence this->; an Open that is not a boolean counts as
  // closed.
  this->open = open->kind == KIND_BOOL && open->boolValue != 0 ? 1 : 0;
  const PdfObject* parent = dictFind(dict, "Parent");
  // The reference's own numbers are wanted, so Parent is not resolved; a direct Parent leaves both
  // fields unchanged.
  if (parent != nullptr && parent->kind == KIND_REF) {
    parentRefNum = parent->objNum;
    parentRefGen = parent->gen;
  }
}

bool AnnotPopup::setOpen(bool on) {
  AnnotDictEdit edit(doc, refNum, refGen);
  // The field follows only a committed write, so after a failure it keeps its old value.
  if (!edit || !edit.check(dictSetBool(edit.dict(), "Open", on ? 1 : 0)) || !edit.commit()) return false;
  open = on ? 1 : 0;
  return true;
}

void AnnotPopup::clearOwn() {
  open = 0;
  parentRefNum = 0;
  parentRefGen = 0;
}

void AnnotPopup::clear() {
  clearOwn();
  PdfAnnot::clear();
}

}  // namespace vex
