// The table of new and changed objects. Edits never touch the file: an
// object's value is stored whole in its slot and its cross-reference entry
// points at the slot; the loader returns the stored value and the next save
// writes the table.
#include "base/mem.h"
#include "document/file/pdf_document.h"

namespace vex {

namespace {

constexpr int32_t kChangedStep = 32;

}  // namespace

ChangedObject* PdfDocument::putObject(int32_t objNum, int32_t gen) {
  if (objNum < 1) return nullptr;
  if (objNum >= xrefCount) {
    int64_t want = (static_cast<int64_t>(objNum) + 256) & ~int64_t(255);
    if (!growXref(want)) return nullptr;
  }
  XrefEntry& e = xref[objNum];
  if (isChangedEntry(e)) {
    if (e.first >= 0 && e.first < changedCount) return &changed[e.first];
    return nullptr;
  }
  if (changedCount == changedCapacity) {
    int64_t cap = static_cast<int64_t>(changedCapacity) + kChangedStep;
    if (cap > INT32_MAX) return nullptr;
    ChangedObject* grown =
        static_cast<ChangedObject*>(memRealloc(changed, static_cast<size_t>(cap) * sizeof(ChangedObject)));
    if (!grown) return nullptr;
    for (int64_t i = changedCapacity; i < cap; i++) grown[i] = ChangedObject{0, 0, PdfObject()};
    changed = grown;
    changedCapacity = static_cast<int32_t>(cap);
  }
  int32_t slot = changedCount++;
  xref[objNum] = {XREF_CHANGED, slot, gen == -1 ? 0 : gen};
  return &changed[slot];
}

PdfObject* PdfDocument::getChangedObject(int32_t objNum, int32_t gen) {
  if (objNum < 1) return nullptr;
  while (objNum >= xrefCount) {
    if (!loadNextPending()) return nullptr;
  }
  while (xref[objNum].type == XREF_UNKNOWN && pendingCount > 0) {
    if (!loadNextPending()) break;
  }
  const XrefEntry& e = xref[objNum];
  if (isChangedEntry(e)) {
    return e.first >= 0 && e.first < changedCount ? &changed[e.first].value : nullptr;
  }
  PdfObject current;
  getIndirectObject(&current, objNum, gen);
  ChangedObject* slot = putObject(objNum, gen);
  if (!slot) {
    clearValue(&current);
    return nullptr;
  }
  clearValue(&slot->value);
  slot->value = current;  // moved: the slot owns it now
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
