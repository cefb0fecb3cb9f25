// The table of new and changed objects. Edits never touch the file: an
// object's value is stored whole in its slot and its cross-reference entry
// points at the slot; the loader returns the stored value and the next save
// writes the table.
#include "base/pdf_value.h"
#include "document/file/pdf_document.h"

namespace vex {

ChangedObject* PdfDocument::putObject(int32_t objNum, int32_t gen) {
  if (objNum < 1) return nullptr;
  if (objNum >= xrefCount) {
    int64_t want = (static_cast<int64_t>(objNum) + 256) & ~int64_t(255);
    if (!isOk(growXref(want))) return nullptr;
  }
  XrefEntry& e = xref[objNum];
  if (isChangedEntry(e)) {
    if (e.first >= 0 && e.first < changed.size()) return &changed[static_cast<int32_t>(e.first)];
    return nullptr;
  }
  const int32_t slot = changed.size();
  if (!changed.append(ChangedObject{0, 0, PdfObject()})) return nullptr;
  xref[objNum] = {XREF_CHANGED, slot, gen == -1 ? 0 : gen};
  return &changed[slot];
}

PdfObject* PdfDocument::getChangedObject(int32_t objNum, int32_t gen) {
  if (objNum < 1) return nullptr;
  while (objNum >= xrefCount) {
    if (!isOk(loadNextPending())) return nullptr;
  }
  while (xref[objNum].type == XREF_UNKNOWN && pendingCount > 0) {
    if (!isOk(loadNextPending())) break;
  }
  const XrefEntry& e = xref[objNum];
  if (isChangedEntry(e)) {
    return e.first >= 0 && e.first < changed.size() ? &changed[static_cast<int32_t>(e.first)].value : nullptr;
  }
  PdfValue current;
  getIndirectObject(current.get(), objNum, gen);
  ChangedObject* slot = putObject(objNum, gen);
  if (!slot) return nullptr;
  current.moveTo(&slot->value);  // the slot owns it now
  slot->objNum = objNum;
  slot->gen = gen;
  return &slot->value;
}

int32_t PdfDocument::takeNewObjectNumber() {
  loadAllPending();
  if (nextObjectNumber < 1) nextObjectNumber = 1;
  // Never hand out a number the table already knows.
  while (nextObjectNumber < xrefCount && xref[nextObjectNumber].type != XREF_UNKNOWN) nextObjectNumber++;
  if (nextObjectNumber >= INT32_MAX - 256) return 0;
  return nextObjectNumber++;
}

}  // namespace vex
