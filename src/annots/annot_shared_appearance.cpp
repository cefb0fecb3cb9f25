// Icon appearances shared by the notes (and attachments) of one look. A
// page of many thousand notes shows a handful of icons in a handful of
// colours: the first note of a look makes its form as any note would, the
// others name that form. An edit of one such note's look copies the form
// first, so that the others keep theirs.
#include <new>

#include "annots/annot_edit.h"
#include "annots/pdf_annot.h"
#include "base/mem_block.h"
#include "base/pdf_value.h"
#include "document/create/new_objects.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"

namespace vex {

bool PdfAnnot::drawIconShared(uint32_t color, const char* iconStream, const FixedRect& box) {
  if (appearance != nullptr || doc == nullptr || iconStream == nullptr) return false;
  const FormLook look{iconStream, color, box};
  const int32_t shared = doc->sharedForms.find(look);
  if (shared == 0) {
    if (!createEmptyAppearance() || !writeIconAppearance(color, iconStream, box)) return false;
    // An in-memory form (an annotation without an object) is nobody else's.
    if (!appearanceInMemory() && appearance->value.kind == KIND_STREAM && appearance->value.stream->gen == 0)
      (void)doc->sharedForms.remember(look, appearance->value.stream->objNum);
    return true;
  }
  AnnotDictEdit edit(doc, refNum, refGen);
  // The file's appearance stays, as createEmptyAppearance keeps it.
  if (!edit || hasNormalAppearanceEntry(edit.dict())) return false;
  PdfValue ap;
  PdfDict* apDict = setDictValue(ap.get());
  edit.check(apDict != nullptr && dictSetRef(apDict, "N", shared, 0) && dictSet(edit.dict(), "AP", ap.get()));
  if (!edit.commit()) return false;
  PdfValue refValue;
  setRefValue(refValue.get(), shared, 0);
  appearance = (new FormXObject())->bind(doc, refValue.get());
  return true;
}

bool PdfAnnot::appearanceShared() const {
  if (appearance == nullptr || doc == nullptr || appearanceInMemory() || appearance->value.kind != KIND_STREAM)
    return false;
  return doc->sharedForms.contains(appearance->value.stream->objNum);
}

bool PdfAnnot::unshareAppearance() {
  if (!appearanceShared()) return true;
  const PdfStream* form = appearance->value.stream;
  int32_t length = 0;
  // Decrypted: the copy is a new object, written (and encrypted) by the next save.
  MemBlock<uint8_t> raw(doc->readDecryptedStream(form, &length));
  if (!raw || length <= 0) return false;
  const ObjectRef ref = takeNewObject(doc);
  if (ref.objNum == 0) return false;
  PdfValue value;
  PdfStream* s = new (std::nothrow) PdfStream();
  if (s == nullptr) return false;
  value->kind = KIND_STREAM;
  value->stream = s;
  if (!copyDict(&s->dict, &form->dict) || !setStreamDataCopy(doc, ref, s, raw.get(), length) ||
      !storeNewObject(doc, ref, value.get()))
    return false;
  return setNormalAppearance(ref.objNum, ref.gen);
}

}  // namespace vex
