// The edits every annotation has: colour, rectangle, flags, texts, page and
// popup links, name and date, export and the additional actions. Each one
// goes through AnnotDictEdit and changes the in-memory copy only when the
// dictionary change was recorded (where a flag's rule says otherwise, it is
// said there).
#include <cstring>

#include "annots/annot_edit.h"
#include "annots/pdf_annot.h"
#include "base/pdf_value.h"
#include "document/copy/annot_clone.h"
#include "document/file/pdf_document.h"
#include "document/file/object_store.h"
#include "document/navigation/action.h"

namespace vex {

// getAdditionalAction finds the key by position, so the order of this table is part of what
// callers rely on.
const char* const additionalActionTriggers[ANNOT_TRIGGER_COUNT] = {"E",  "X",  "D",  "U",  "Fo",
                                                                   "Bl", "PO", "PC", "PV", "PI"};

namespace {

// A colour byte as a real: byte x 2^26 / 255, truncated.
Fixed26 byteReal(uint32_t byte) { return static_cast<Fixed26>((static_cast<int64_t>(byte & 0xFF) << 26) / 255); }

// Null and empty texts both clear the kept string and count as success; putText makes the same
// choice for the dictionary, so the two stay in step.
bool replaceText(ByteString* kept, const ByteString* text) {
  if (text == nullptr || text->length <= 0 || text->bytes == nullptr) {
    clearByteString(kept);
    return true;
  }
  return setByteString(kept, text->bytes, text->length);
}

// An empty text removes the key instead of storing an empty string.
bool putText(PdfDict* d, const char* key, const ByteString* text) {
  if (text == nullptr || text->length <= 0 || text->bytes == nullptr) {
    dictRemove(d, key);
    return true;
  }
  return dictSetString(d, key, text->bytes, text->length);
}

}  // namespace

// The top byte is the alpha and goes to CA; the other three go to C as red, green and blue. For
// example 0x80FF0000 gives C [1 0 0] and CA 128/255, about 0.502.
void PdfAnnot::setColor(const uint32_t* color) {
  if (color == nullptr) return;
  const uint32_t c = *color;
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) return;
  PdfValue array;
  PdfArray* a = setArrayValue(array.get());
  edit.check(a != nullptr && arrayAppendReal(a, byteReal(c >> 16)) && arrayAppendReal(a, byteReal(c >> 8)) &&
             arrayAppendReal(a, byteReal(c)));
  if (a != nullptr) edit.check(dictSet(edit.dict(), "C", array.get()) && dictSetReal(edit.dict(), "CA", byteReal(c >> 24)));
  if (edit.commit()) {
    // These follow the commit, so a refused edit leaves the colour in memory equal to the
    // dictionary's.
    colorWord = c;
    fullyTransparent = (c >> 24) == 0;
  }
}

bool PdfAnnot::setRect(const FixedRect& r) {
  if (!rectChangeAllowed()) return false;
  return writeRect(r);
}

// Does not ask rectChangeAllowed; setRect is the way in that does.
bool PdfAnnot::writeRect(const FixedRect& r) {
  if (refNum == 0) return false;
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit || !edit.check(dictSetRect(edit.dict(), "Rect", &r)) || !edit.commit()) return false;
  rect = r;
  return true;
}

// The flag word changes in memory first and is then written whole: 0x04 with bit 0x40 switched on
// is stored as 0x44. If the edit opens but fails later, the former word comes back.
bool PdfAnnot::setFlagBit(int32_t bits, bool on) {
  const int32_t before = flags;
  flags = on ? (flags | bits) : (flags & ~bits);
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) return false;  // the flag stays changed in memory
  if (edit.check(dictSetInt(edit.dict(), "F", flags)) && edit.commit()) return true;
  flags = before;
  return false;
}

// The object number is tested before setFlagBit runs, so an annotation without one keeps its flags
// untouched in memory as well. setHidden makes no such test.
bool PdfAnnot::setReadOnly(bool on) { return refNum != 0 && setFlagBit(ANNOT_FLAG_READ_ONLY, on); }

bool PdfAnnot::setLocked(bool on) { return refNum != 0 && setFlagBit(ANNOT_FLAG_LOCKED, on); }

bool PdfAnnot::setHidden(bool on) { return setFlagBit(ANNOT_FLAG_INVISIBLE | ANNOT_FLAG_HIDDEN, on); }

bool PdfAnnot::makeVisible() {
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) return false;
  // Clears bits 0x01, 0x02, 0x04 and 0x20 and keeps the rest before adding the print flag: 0x62
  // keeps only 0x40 of its own bits.
  const int32_t visible = (flags & ~0x27) | ANNOT_FLAG_PRINT;
  // Without CA the opacity falls back to the default of fully opaque, which is why
  // fullyTransparent is reset below.
  dictRemove(edit.dict(), "CA");
  if (!edit.check(dictSetInt(edit.dict(), "F", visible)) || !edit.commit()) return false;
  flags = visible;
  fullyTransparent = false;
  return true;
}

// The dictionary change and the copy are both prepared before the commit, and the kept string is
// replaced only after it, so each failure leaves the old text in memory.
bool PdfAnnot::setText(const char* key, ByteString* kept, const ByteString* text) {
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit || !edit.check(putText(edit.dict(), key, text))) return false;
  // The copy is made before the commit so that a failed copy records nothing.
  ByteString copy;
  if (!replaceText(&copy, text)) return false;
  if (!edit.commit()) {
    clearByteString(&copy);
    return false;
  }
  clearByteString(kept);
  *kept = copy;
  return true;
}

bool PdfAnnot::setSubject(const ByteString* text) { return setText("Subj", &subject, text); }
bool PdfAnnot::setContents(const ByteString* text) { return setText("Contents", &contents, text); }
bool PdfAnnot::setTitle(const ByteString* text) { return setText("T", &title, text); }

bool PdfAnnot::setModifyDate(const ByteString* text) {
  // A locked annotation refuses a new date, whereas the subject, contents and title setters above
  // make no test of the lock.
  if (refNum == 0 || (flags & ANNOT_FLAG_LOCKED) != 0) return false;
  return setText("M", &modDate, text);
}

bool PdfAnnot::setName(const ByteString* text) {
  if (refNum == 0) return false;
  // This edit only finds out whether the dictionary can be reached; the writing is done by
  // setText, which opens its own.
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) {
    // The kept name follows the caller even when the dictionary is gone.
    (void)replaceText(&name, text);
    return false;
  }
  return setText("NM", &name, text);
}

// The page numbers are kept in memory even when the result is false. setPopupRef does the opposite
// and stores its numbers only after the commit.
bool PdfAnnot::setPage(int32_t objNum, int32_t gen) {
  pageRefNum = objNum;
  pageRefGen = gen;
  AnnotDictEdit edit(doc, refNum, refGen);
  return edit && edit.check(dictSetRef(edit.dict(), "P", objNum, gen)) && edit.commit();
}

bool PdfAnnot::setPopupRef(int32_t objNum, int32_t gen) {
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit || !edit.check(dictSetRef(edit.dict(), "Popup", objNum, gen)) || !edit.commit()) return false;
  popupRefNum = objNum;
  popupRefGen = gen;
  return true;
}

bool PdfAnnot::exportDict(PdfDict* out) {
  if (out == nullptr || doc == nullptr || refNum == 0 || !exportable()) return false;
  return copyAnnotForExport(doc, out, refNum, refGen);
}

// Works from the dictionary it is handed, so unlike exportDict it needs no object number.
bool PdfAnnot::exportDirectDict(const PdfDict* direct, PdfDict* out) {
  if (out == nullptr || doc == nullptr || direct == nullptr || !exportable()) return false;
  return copyAnnotDictForExport(doc, out, direct);
}

// The caller owns the action returned and must delete it. Null stands for every other outcome: no
// object, no AA, no such trigger or an action of another kind.
Action* PdfAnnot::getAdditionalAction(int32_t index) const {
  // The cast turns a negative index into a huge one, so a single comparison refuses both ends.
  if (static_cast<uint32_t>(index) >= 9u || doc == nullptr || refNum == 0) return nullptr;
  PdfValue d;
  doc->getIndirectObject(d.get(), refNum, refGen);
  if (d->kind != KIND_DICT || d->dict->count == 0) return nullptr;
  PdfValue aa;
  resolveInto(doc, aa.get(), dictFind(d->dict, "AA"));
  if (aa->kind != KIND_DICT || aa->dict->count == 0) return nullptr;
  const PdfObject* entry = dictFind(aa->dict, additionalActionTriggers[index]);
  if (entry == nullptr) return nullptr;
  Action* action = createAction(doc, entry);
  // Only JavaScript actions are handed out; another kind was created for this call alone and must
  // be freed here.
  if (action != nullptr && action->kind != ACTION_JAVASCRIPT) {
    delete action;
    return nullptr;
  }
  return action;
}

}  // namespace vex
