// The form steps of page import: the source's AcroForm copied into a
// destination without one, or the source's fields merged into the
// destination's form under names of their own.
#include "base/pdf_value.h"
#include "base/pdf_text.h"
#include "base/utf.h"
#include "document/copy/import_context.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/services/form_services.h"

namespace vex {

// Gives the destination the source's form in one of two ways, both resting on importObject and the
// number map in the ImportContext, so an object copied earlier in the import keeps its number.
// importAcroForm copies the AcroForm object together with what it references, links it from the
// destination's Root and stores that Root again. It needs AcroForm to be a reference, and returns
// true even when there was nothing to copy. mergeAcroFormFields walks the source's Fields instead,
// copying each one and adding it to the given form.
bool importAcroForm(PdfDocument* dest, PdfDocument* src, ImportContext* ctx) {
  if (dest == nullptr || src == nullptr || ctx == nullptr) return false;
  if (dest->root.kind != KIND_REF || src->root.kind != KIND_REF) return false;
  PdfValue destRoot, srcRoot;
  dest->getIndirectObject(destRoot.get(), &dest->root);
  src->getIndirectObject(srcRoot.get(), &src->root);
  if (destRoot->kind == KIND_DICT && srcRoot->kind == KIND_DICT) {
    const PdfObject* form = dictFind(srcRoot->dict, "AcroForm");
    // A destination that has an AcroForm keeps it: replacing it would drop
    // its fields.
    if (form != nullptr && form->kind == KIND_REF && dictFind(destRoot->dict, "AcroForm") == nullptr) {
      const ObjectRef copy = importObject(dest, src, ctx, form->objNum, form->gen);
      // A failed copy comes back as {0, 0}; the destination's Root then stays unchanged.
      if (copy.objNum > 0) {
        dictSetRef(destRoot->dict, "AcroForm", copy.objNum, copy.gen);
        storeObjectMove(dest, dest->root.objNum, dest->root.gen, destRoot.get());
      }
    }
  }
  return true;
}

namespace {

constexpr int32_t kNameUnits = 255;
constexpr int32_t kMaxSuffix = 128;

// The field's name: T when it resolves to a string, else TU.
bool fieldName(PdfDocument* src, const PdfDict* field, PdfObject* out) {
  static const char* const kKeys[2] = {"T", "TU"};
  for (const char* key : kKeys) {
    // Cleared before each key, so a T that is not a string leaves nothing behind when TU is
    // absent.
    clearValue(out);
    if (const PdfObject* v = dictFind(field, key)) resolveInto(src, out, v);
    if (out->kind == KIND_STRING) return true;
  }
  clearValue(out);
  return false;
}

}  // namespace

bool mergeAcroFormFields(PdfDocument* dest, PdfDocument* src, ImportContext* ctx, AcroForm* form) {
  if (dest == nullptr || src == nullptr || ctx == nullptr) return false;
  if (src->root.kind == KIND_NULL || ctx->fieldsMerged) return false;
  FormServices* forms = dest->services().forms();
  PdfValue root, acro, fields;
  resolveInto(src, root.get(), &src->root);
  bool done = false;
  if (root->kind == KIND_DICT) {
    if (const PdfObject* a = dictFind(root->dict, "AcroForm")) resolveInto(src, acro.get(), a);
    if (acro->kind == KIND_DICT) {
      // An AcroForm dictionary is enough for a true result, even when Fields is missing or empty.
      done = true;
      if (const PdfObject* f = dictFind(acro->dict, "Fields")) resolveInto(src, fields.get(), f);
    }
  }
  if (fields->kind == KIND_ARRAY && fields->array != nullptr) {
    for (int32_t i = 0; i < fields->array->count; ++i) {
      const PdfObject* item = &fields->array->items[i];
      // importObject works by object number, so a field written directly in the array is passed
      // over.
      if (item->kind != KIND_REF) continue;
      PdfValue field;
      src->getIndirectObject(field.get(), item->objNum, item->gen);
      if (field->kind != KIND_DICT) {
        field.reset();
        continue;
      }
      PdfValue name;
      const bool named = fieldName(src, field->dict, name.get());
      const ByteString pdfName = {name->length, name->bytes};
      // Asked before addField, since afterwards the added field could itself match the name.
      const bool taken = named && form != nullptr && forms->findFieldByPdfName(form, &pdfName) != nullptr;
      const ObjectRef copy = importObject(dest, src, ctx, item->objNum, item->gen);
      // With a null form the field is still copied, but neither added nor renamed.
      FormFieldBase* added = copy.objNum > 0 && form != nullptr ? forms->addField(form, copy.objNum, copy.gen) : nullptr;
      if (taken && added != nullptr) {
        // The first of name0 .. name127 that no destination field has.
        uint16_t text[kNameUnits + 12];
        const int32_t length = pdfTextToUtf16(&pdfName, text, kNameUnits);
        for (int32_t k = 0; k < kMaxSuffix; ++k) {
          // Each try writes at the same offset, replacing the last suffix: if "a" and "a0" are
          // taken, the next try is "a1", not "a01". When all 128 are taken, the field keeps its
          // name.
          intToUtf16(text + length, k);
          if (forms->findFieldByName(form, text) == nullptr) {
            forms->setFieldName(added, text);
            break;
          }
        }
      }
    }
  }
  return done;
}

}  // namespace vex
