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

int32_t PdfPage::changeRect(const Fixed26* dx0, const Fixed26* dy0, const Fixed26* dx1, const Fixed26* dy1) {
  cropBox.x0 = fixedWrapAdd(cropBox.x0, *dx0);
  cropBox.y0 = fixedWrapAdd(cropBox.y0, *dy0);
  cropBox.x1 = fixedWrapAdd(cropBox.x1, *dx1);
  cropBox.y1 = fixedWrapAdd(cropBox.y1, *dy1);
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
