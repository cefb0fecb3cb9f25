#include "editing/page_flatten.h"

#include "annots/pdf_annot.h"
#include "base/grow_array.h"
#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "document/file/object_store.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_page.h"
#include "document/services/form_services.h"
#include "editing/page_annots.h"
#include "editing/page_content_append.h"
#include "editing/page_resource_names.h"
#include "fonts/layout/page_content.h"
#include "forms/acro_form.h"
#include "forms/annot_widget.h"
#include "forms/form_field.h"

namespace vex {

namespace {

constexpr int32_t kInvisible = 1;
constexpr int32_t kHidden = 2;

// What flattening an annotation leaves to do once its drawing is appended.
struct FlattenNotes {
  bool signature = false;  // a signature widget went
  // Flattened widgets whose fields the form holds: looked up again at the
  // end, since one removal can take a field another entry would name.
  GrowArray<int32_t> widgets;
};

bool appendMatrix(PageContent& text, const Matrix& m) {
  return text.appendFormat("%f %f %f %f %f %f cm\r\n", static_cast<double>(fixedToFloat(m.a)),
                           static_cast<double>(fixedToFloat(m.b)), static_cast<double>(fixedToFloat(m.c)),
                           static_cast<double>(fixedToFloat(m.d)), static_cast<double>(fixedToFloat(m.e)),
                           static_cast<double>(fixedToFloat(m.f)));
}

// The form field a widget shows, when the form owns it (a field the widget
// loaded on its own goes with the widget).
FormField* formFieldOf(AnnotWidget* w) {
  if (w == nullptr || w->field == nullptr || w->fieldShared == 0) return nullptr;
  return w->field;
}

// Writes the drawing of one annotation (nothing for hidden or invisible
// ones and those without a normal appearance). False when the text could
// not be written or noted.
bool writeBlock(PdfPage* page, PdfAnnotBase* base, PageContent& text, FlattenNotes& notes) {
  AnnotWidget* widget = base->annotType() == ANNOT_WIDGET ? dynamic_cast<AnnotWidget*>(base) : nullptr;
  if (widget != nullptr && widget->field != nullptr && widget->field->fieldKind() == FIELD_KIND_SIGNATURE)
    notes.signature = true;
  if (formFieldOf(widget) != nullptr && base->annotObjNum() > 0) {
    if (!notes.widgets.append(base->annotObjNum())) return false;
  }
  if ((base->annotFlags() & (kInvisible | kHidden)) != 0) return true;
  // What the page shows is what is burnt in: a widget gets the appearance
  // it is drawn with where the file has none (or one without its text).
  if (widget != nullptr) widget->prepareAppearance();
  PdfAnnot* a = dynamic_cast<PdfAnnot*>(base);
  // An appearance that is no stream (a state naming a name, as some check
  // boxes' Off state does) draws nothing, here as on the page.
  if (a == nullptr || a->appearance == nullptr || a->appearance->value.kind != KIND_STREAM) return true;
  FormXObject* form = a->appearance;
  form->load();
  if (widget != nullptr && widget->getFieldType() != 0) {
    // The widget draws with the form's default resources where its
    // appearance has none; the flattened copy must carry them itself.
    if (form->resources == nullptr && page->form != nullptr) {
      if (PdfResources* dr = page->form->defaultResources()) form->storeResources(dr);
    }
    form->recompressContent();
  }
  // A direct annotation's appearance lives in memory: it gets an object of
  // its own here, so that the page can name what it draws.
  const ObjectRef formRef = a->appearanceObject();
  ResourceEntry* entry = formRef.objNum > 0 ? addResForm(page, formRef) : nullptr;
  if (entry == nullptr) return false;  // not drawn: the annotation is not removed either

  if (!text.appendText("q\r\n") ||
      !text.appendFormat("%f g\r\n%f G\r\n%f w\r\n%d J\r\n%d j\r\n%f M\r\n", 0.0, 0.0, 1.0, 0, 0, 10.0))
    return false;
  FixedRect box = form->bbox;
  transformRect(form->matrix, box);
  FixedRect target;
  base->getDrawRect(&target);
  const bool noRotate = (base->annotFlags() & ANNOT_FLAG_NO_ROTATE) != 0;
  Matrix placement;
  if (noRotate) {
    // Upright at the rectangle's top-left corner mapped onto the page, as
    // the renderer draws it.
    FixedPoint corner{target.x0, target.y1};
    mapPoint(page->pageMatrix, corner);
    const Fixed26 w = fixedWrapSub(target.x1, target.x0), h = fixedWrapSub(target.y1, target.y0);
    target = {corner.x, fixedWrapSub(corner.y, h), fixedWrapAdd(corner.x, w), corner.y};
  }
  if (appearancePlacement(box, target, &placement)) {
    // The appended text is in page space: a NoRotate rectangle is there
    // already (the page matrix took the crop box's origin out once).
    if (!noRotate) concatMatrix(placement, page->pageMatrix);
    if (!appendMatrix(text, placement)) return false;
    if (entry != nullptr) text.drawForm(entry);
  }
  return text.appendText("Q\r\n");
}

// Takes the widget out of a field that shows it among several widgets, or
// the field (and the parents it leaves without kids) out of the form.
void removeWidgetField(AcroForm* form, int32_t widgetObjNum) {
  FormField* field = form != nullptr ? form->findFieldByRef(widgetObjNum) : nullptr;
  if (field == nullptr) return;
  for (int32_t i = 0; i < field->widgetRefs.size(); ++i) {
    const FieldRef r = field->widgetRefs[i];
    if (r.objNum != widgetObjNum || r.objNum == field->reference.objNum) continue;
    // A pure widget in the field's Kids: only that entry goes.
    PdfValue dict, kids;
    field->document->getIndirectObject(dict.get(), field->reference.objNum, field->reference.gen);
    if (dict->kind == KIND_DICT) {
      resolveInto(field->document, kids.get(), dictFind(dict->dict, "Kids"));
      if (kids->kind == KIND_ARRAY) {
        for (int32_t k = 0; k < kids->array->count; ++k) {
          const PdfObject* item = &kids->array->items[k];
          if (item->kind == KIND_REF && item->objNum == widgetObjNum) {
            arrayRemoveAt(kids->array, k);
            break;
          }
        }
        if (dictSet(dict->dict, "Kids", kids.get()))
          (void)storeFieldDict(field->document, field->reference.objNum, field->reference.gen, dict->dict);
      }
    }
    field->widgetRefs.removeAt(i);
    if (!field->widgetRefs.empty() || !field->kids.empty()) return;
    break;
  }
  // The field goes, and each parent it leaves without kids or widgets.
  FormField* parent = field->parent;
  form->removeField(field);
  while (parent != nullptr && parent->kids.empty() && parent->widgetRefs.empty()) {
    FormField* up = parent->parent;
    form->removeField(parent);
    parent = up;
  }
}

// The drawing text appended (when there is any); false when that failed.
bool appendDrawing(PdfPage* page, const PageContent& text) {
  return text.length == 0 || addContent(page, &text, true);
}

// What is left once the annotations are off the page.
void finish(PdfPage* page, FlattenNotes& notes) {
  for (int32_t widget : notes.widgets) removeWidgetField(page->form, widget);
  if (notes.signature && page->form != nullptr) page->form->refreshSigFlags();
}

}  // namespace

bool flattenAnnot(PdfPage* page, PdfAnnotBase* annot) {
  if (page == nullptr || annot == nullptr || !pageIsOpen(page)) return false;
  int32_t index = -1;
  for (int32_t i = 0; i < page->annotCount && index < 0; ++i)
    if (page->annots[i] == annot) index = i;
  if (index < 0) return false;
  PageContent text;
  FlattenNotes notes;
  if (!writeBlock(page, annot, text, notes) || !appendDrawing(page, text)) return false;
  if (!removeAnnotAt(page, index, true)) return false;
  finish(page, notes);
  return true;
}

bool flattenAnnots(PdfPage* page) {
  if (page == nullptr || !pageIsOpen(page)) return false;
  if (page->annotCount == 0) return true;
  PageContent text;
  FlattenNotes notes;
  for (int32_t i = 0; i < page->annotCount; ++i)
    if (page->annots[i] != nullptr && !writeBlock(page, page->annots[i], text, notes)) return false;
  if (!appendDrawing(page, text)) return false;
  while (page->annotCount > 0 && removeAnnotAt(page, 0, true)) {
  }
  finish(page, notes);
  return true;
}

}  // namespace vex
