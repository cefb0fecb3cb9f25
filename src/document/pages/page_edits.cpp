// Page geometry edits: rotation, crop-box deltas and the parent node. Each
// keeps the in-memory page in step and stores the page dictionary as the
// page's changed object.
#include "document/file/object_store.h"
#include "document/pages/page_tree.h"
#include "document/pages/pdf_page.h"

namespace vex {

bool PdfPage::storeDict() {
  if (objNum == 0 || doc == nullptr) return false;
  return storeDictCopy(doc, objNum, gen, &dict);
}

int32_t PdfPage::setRotate(int32_t degrees) {
  // Drop the remainder toward 0, then reduce into 0..359.
  int32_t r = degrees - degrees % 90;
  r %= 360;
  if (r < 0) r += 360;
  rotate = r;
  dictSetInt(&dict, "Rotate", r);
  rebuildMatrix();
  storeDict();
  return 1;
}

namespace {

// edge + delta when the sum stays within the page bound.
bool movedEdge(Fixed26 edge, Fixed26 delta, Fixed26* out) {
  Fixed26 sum = 0;
  if (__builtin_add_overflow(edge, delta, &sum)) return false;
  if (sum < -kMaxPageLength || sum > kMaxPageLength) return false;
  *out = sum;
  return true;
}

}  // namespace

int32_t PdfPage::changeRect(const Fixed26* dx0, const Fixed26* dy0, const Fixed26* dx1, const Fixed26* dy1) {
  FixedRect box = cropBox;
  if (!movedEdge(cropBox.x0, *dx0, &box.x0) || !movedEdge(cropBox.y0, *dy0, &box.y0) ||
      !movedEdge(cropBox.x1, *dx1, &box.x1) || !movedEdge(cropBox.y1, *dy1, &box.y1)) {
    return 0;
  }
  // A flat box would be read back as no crop box at all (a turned-over one
  // is read with its edges exchanged).
  if (!pageLengthFits(box.x1 > box.x0 ? box.x1 - box.x0 : box.x0 - box.x1) ||
      !pageLengthFits(box.y1 > box.y0 ? box.y1 - box.y0 : box.y0 - box.y1)) {
    return 0;
  }
  cropBox = box;
  dictSetRect(&dict, "CropBox", &cropBox);
  storeDict();
  rebuildMatrix();
  return 1;
}

int32_t PdfPage::setParent(PageTreeItem* node) {
  if (node == nullptr || node->kind != PAGE_ITEM_NODE) return 0;
  dictSetRef(&dict, "Parent", node->objNum, node->gen);
  storeDict();
  parent = static_cast<PageTreeNode*>(node);
  return 1;
}

}  // namespace vex
