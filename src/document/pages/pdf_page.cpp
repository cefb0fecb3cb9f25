// Page attributes, content loading and unloading, reload and release.
#include <algorithm>
#include <memory>

#include "document/pages/pdf_page.h"

#include "base/pdf_value.h"
#include "base/grow_array.h"
#include "base/mem.h"
#include "base/mem_block.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/value_readers.h"
#include "document/pages/page_tree.h"
#include "document/pages/pdf_resources.h"
#include "document/services/annot_services.h"
#include "document/services/color_services.h"
#include "document/services/content_services.h"
#include "filters/stream_filter.h"

namespace vex {

namespace {

// 268435455.0: a CropBox starting at or beyond it and ending at or before
// its negative is what an empty box becomes; the page then gets the default.
constexpr Fixed26 kNoBoxLimit = static_cast<Fixed26>(268435455) * FIXED26_ONE;

inline bool cancelled(const std::atomic<int32_t>* status) {
  return status != nullptr && (status->load(std::memory_order_acquire) & RENDER_CANCELLED) != 0;
}

inline bool boxNonEmpty(const FixedRect& r) { return r.x0 < r.x1 && r.y0 < r.y1; }

// Edges past the longest page side (a MediaBox 1e39 high) are held there: the
// page's size, matrix and boxes then agree, where such an edge wraps once it
// goes through the page matrix.
void holdBoxEdges(FixedRect* r) {
  for (Fixed26* e : {&r->x0, &r->y0, &r->x1, &r->y1}) *e = std::clamp(*e, -kMaxPageLength, kMaxPageLength);
}

// A box of no width or no height (an inverted box is not flat).
inline bool boxFlat(const FixedRect& r) { return r.x0 == r.x1 || r.y0 == r.y1; }

constexpr Fixed26 kLetterX1 = 612 * FIXED26_ONE;
constexpr Fixed26 kLetterY1 = 792 * FIXED26_ONE;

}  // namespace

int32_t hundredths(Fixed26 length) {
  // Lengths past 2^31 hundredths (a MediaBox of 5e9) clamp; times 100 they
  // would wrap to a negative length first.
  constexpr Fixed26 kLimit = FIXED26_MAX / 100;
  if (length > kLimit) return INT32_MAX;
  if (length < -kLimit) return INT32_MIN;
  const int64_t v = fixedShiftRight(fixedWrapAdd(fixedWrapMulRaw(length, 100), FIXED26_HALF), 26);
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

bool pageLengthFits(Fixed26 length) { return length > 0 && length <= kMaxPageLength && hundredths(length) >= 1; }

PdfPage::PdfPage() : PageTreeItem(PAGE_ITEM_PAGE), pageMatrix(MATRIX_IDENTITY) {
  rectSetEmpty(cropBox);
  rectSetEmpty(mediaBox);
}

PdfPage::~PdfPage() {
  if (useCount > 1) useCount = 1;
  unloadContent();
  delete detachedResources;
  clearDict(&dict);
}

bool PdfPage::hasOwnResources() const { return dictFind(&dict, "Resources") != nullptr; }

void PdfPage::rebuildMatrix() {
  const FixedRect& b = cropBox;
  switch (rotate) {
    case 90:
      pageMatrix = {0, -FIXED26_ONE, FIXED26_ONE, 0, fixedWrapNeg(b.y0), b.x1};
      break;
    case 180:
      pageMatrix = {-FIXED26_ONE, 0, 0, -FIXED26_ONE, b.x1, b.y1};
      break;
    case 270:
      pageMatrix = {0, FIXED26_ONE, -FIXED26_ONE, 0, b.y1, fixedWrapNeg(b.x0)};
      break;
    default:
      pageMatrix = {FIXED26_ONE, 0, 0, FIXED26_ONE, fixedWrapNeg(b.x0 < b.x1 ? b.x0 : b.x1),
                    fixedWrapNeg(b.y0 < b.y1 ? b.y0 : b.y1)};
      break;
  }
}

FixedRect PdfPage::displayedBox() const {
  FixedRect r = cropBox;
  transformRect(pageMatrix, r);
  return r;
}

void measurePageSize(const PdfPage* page, int32_t* width, int32_t* height) {
  if (page == nullptr) {
    *width = 0;
    *height = 0;
    return;
  }
  const FixedRect r = page->displayedBox();
  *width = hundredths(fixedWrapSub(r.x1, r.x0));
  *height = hundredths(fixedWrapSub(r.y1, r.y0));
}

// Boxes, Thumb, Rotate, page matrix and group colour space from the
// dictionary; what the dictionary lacks keeps the current (inherited) value.
void PdfPage::readAttributes(const FixedRect& inheritedCrop, int32_t inheritedRotate) {
  const PdfObject* media = dictFind(&dict, "MediaBox");
  if (media != nullptr) {
    readRectArray(doc, &mediaBox, media);
    // A written MediaBox of no area ([0 0 0 0]) would leave a page that
    // shows and yields nothing; readers lay such a page on Letter paper.
    if (boxNonEmpty(mediaBox)) holdBoxEdges(&mediaBox);
    if (boxFlat(mediaBox)) mediaBox = {0, 0, kLetterX1, kLetterY1};
  }
  const PdfObject* crop = dictFind(&dict, "CropBox");
  FixedRect ownCrop = cropBox;
  if (crop != nullptr && crop->kind == KIND_NULL) crop = nullptr;
  if (crop != nullptr) {
    readRectArray(doc, &ownCrop, crop);
    // A CropBox that leads to no array (null, a missing object) is no
    // CropBox: the inherited one holds.
    if (ownCrop.x0 == RECT_EMPTY_MIN && ownCrop.x1 == RECT_EMPTY_MAX) crop = nullptr;
  }
  if (crop != nullptr) {
    cropBox = ownCrop;
    // A CropBox of no area crops nothing away: the MediaBox shows.
    if (boxFlat(cropBox)) cropBox = mediaBox;
  } else if (boxNonEmpty(inheritedCrop)) {
    cropBox = inheritedCrop;
  } else {
    cropBox = mediaBox;
  }
  if (boxNonEmpty(cropBox)) {
    const FixedRect asRead = cropBox;
    if (cropBox.x0 < mediaBox.x0) cropBox.x0 = mediaBox.x0;
    if (cropBox.y0 < mediaBox.y0) cropBox.y0 = mediaBox.y0;
    if (cropBox.x1 > mediaBox.x1) cropBox.x1 = mediaBox.x1;
    if (cropBox.y1 > mediaBox.y1) cropBox.y1 = mediaBox.y1;
    // A CropBox wholly off the MediaBox would keep nothing of the page.
    if (!boxNonEmpty(cropBox) && boxNonEmpty(mediaBox) && boxNonEmpty(asRead)) cropBox = mediaBox;
  }
  if (cropBox.x0 >= kNoBoxLimit && cropBox.x1 <= -kNoBoxLimit) {
    cropBox = {0, 0, DEFAULT_PAGE_X1, DEFAULT_PAGE_Y1};
    mediaBox = cropBox;
  }
  const PdfObject* thumb = dictFind(&dict, "Thumb");
  if (thumb != nullptr && thumb->kind == KIND_REF) {
    thumbObjNum = thumb->objNum;
    thumbGen = thumb->gen;
  } else {
    thumbObjNum = 0;
    thumbGen = 0;
  }
  const PdfObject* rot = dictFind(&dict, "Rotate");
  int32_t r = rot != nullptr ? readIntValue(doc, rot) : inheritedRotate;
  r %= 360;
  if (r < 0) r += 360;
  rotate = r;
  rebuildMatrix();
  PdfValue group;
  resolveInto(doc, group.get(), dictFind(&dict, "Group"));
  if (group->kind == KIND_DICT) {
    const PdfObject* cs = dictFind(group->dict, "CS");
    if (cs != nullptr) groupColorSpace.reset(servicesOf(doc).color()->createColorSpace(cs, doc));
  }
}

int32_t PdfPage::load(PdfDocument* document, AcroForm* f, const PdfObject* value) {
  doc = document;
  form = f;
  clearDict(&dict);
  if (value != nullptr && value->kind == KIND_DICT) {
    copyDict(&dict, value->dict);
  } else if (value != nullptr && value->kind == KIND_REF) {
    objNum = value->objNum;
    gen = value->gen;
    PdfValue v;
    if (doc != nullptr) doc->getIndirectObject(v.get(), value->objNum, value->gen);
    if (v->kind == KIND_DICT) copyDict(&dict, v->dict);
  }
  const FixedRect inheritedCrop = cropBox;
  readAttributes(inheritedCrop, rotate);
  const PdfObject* sp = dictFind(&dict, "StructParents");
  if (sp != nullptr) structParents = readIntValue(doc, sp);
  refCount = 1;
  return 1;
}

void PdfPage::loadOwnResources() {
  if (hasOwnResources()) {
    PdfResources* own = new PdfResources();
    own->bind(doc, dictFind(&dict, "Resources"));
    resources = own;
    ownsResources = 1;
    own->loadResources(doc);
  } else if (resources != nullptr) {
    resources->loadResources(doc);
  }
}

void PdfPage::compileContents(std::atomic<int32_t>* status) {
  ContentServices* cs = servicesOf(doc).content();
  content = cs->newCompiledContent();
  PdfValue contents;
  resolveInto(doc, contents.get(), dictFind(&dict, "Contents"));
  if (contents->kind == KIND_STREAM) {
    contentsArray = 0;
    if (content != nullptr) {
      std::unique_ptr<StreamFilter> reader(doc->openStreamReader(contents->stream));
      StreamFilter* readers[1] = {reader.get()};
      cs->compileContentStreams(readers, 1, content, status);
    }
  } else if (contents->kind == KIND_ARRAY) {
    contentsArray = 1;
    const int32_t n = contents->array->count;
    // The readers are owned here; the compiler gets their plain list.
    GrowArray<std::unique_ptr<StreamFilter>> owned;
    MemBlock<StreamFilter*> readers;
    if (content != nullptr && n > 0 && owned.reserve(n) && readers.allocateZeroed(static_cast<size_t>(n))) {
      for (int32_t i = 0; i < n; ++i) {
        PdfValue item;
        resolveInto(doc, item.get(), &contents->array->items[i]);
        StreamFilter* reader = item->kind == KIND_STREAM ? doc->openStreamReader(item->stream) : nullptr;
        (void)owned.emplace(reader);  // room was reserved
        readers[i] = reader;
        if (cancelled(status)) break;
      }
      cs->compileContentStreams(readers.get(), owned.size(), content, status);
    }
  }
}

namespace {

// For each item of an array, the first item naming the same object (itself
// for a direct value or the first reference to an object); false when there
// is no room for the answer.
bool firstItemsOfObjects(const PdfArray* items, GrowArray<int32_t>* first) {
  const int32_t n = items->count;
  GrowArray<int32_t> order;
  if (!first->reserve(n) || !order.reserve(n)) return false;
  for (int32_t i = 0; i < n; ++i) {
    (void)first->append(i);  // room made
    if (items->items[i].kind == KIND_REF) (void)order.append(i);
  }
  std::sort(order.begin(), order.end(), [items](int32_t a, int32_t b) {
    const PdfObject& x = items->items[a];
    const PdfObject& y = items->items[b];
    if (x.objNum != y.objNum) return x.objNum < y.objNum;
    if (x.gen != y.gen) return x.gen < y.gen;
    return a < b;
  });
  for (int32_t k = 1; k < order.size(); ++k) {
    const PdfObject& x = items->items[order[k - 1]];
    const PdfObject& y = items->items[order[k]];
    if (x.objNum == y.objNum && x.gen == y.gen) (*first)[order[k]] = (*first)[order[k - 1]];
  }
  return true;
}

}  // namespace

void PdfPage::createAnnots(bool linkPopups) {
  PdfValue list;
  resolveInto(doc, list.get(), dictFind(&dict, "Annots"));
  if (list->kind == KIND_ARRAY && list->array->count > 0) {
    const int32_t n = list->array->count;
    // All or nothing: a list that cannot hold every item stays empty rather
    // than running out of step with Annots.
    const int32_t base = annots.size();
    if (!annots.reserveMore(n)) return;
    GrowArray<int32_t> first;
    if (!firstItemsOfObjects(list->array, &first)) return;
    // An object named again is the annotation already made (room made).
    for (int32_t i = 0; i < n; ++i) {
      if (first[i] != i)
        (void)annots.appendSame(base + first[i]);
      else
        (void)annots.append(servicesOf(doc).annots()->createAnnot(doc, form, &list->array->items[i]));
    }
    if (linkPopups) linkPopupsToParents();
  }
}

void PdfPage::linkPopupsToParents() {
  // The entries with an object number, by number (then by place), so that
  // each Popup finds its parents without a walk over the whole list.
  GrowArray<int32_t> byNum;
  if (!byNum.reserve(annotCount)) return;
  bool popups = false;
  for (int32_t k = 0; k < annotCount; ++k) {
    if (annots[k] == nullptr || annots[k]->annotObjNum() == 0) continue;
    (void)byNum.append(k);  // room made
    if (annots[k]->annotType() == ANNOT_POPUP) popups = true;
  }
  if (!popups) return;
  const PageAnnotList& list = annots;
  std::sort(byNum.begin(), byNum.end(), [&list](int32_t a, int32_t b) {
    const int32_t x = list[a]->annotObjNum(), y = list[b]->annotObjNum();
    return x != y ? x < y : a < b;
  });
  for (int32_t i = 0; i < annotCount; ++i) {
    PdfAnnotBase* p = annots[i];
    // A Popup without a Parent names no annotation (direct ones have 0).
    if (p == nullptr || p->annotType() != ANNOT_POPUP || p->popupParentObjNum() == 0) continue;
    const int32_t parent = p->popupParentObjNum();
    const int32_t* at = std::lower_bound(byNum.begin(), byNum.end(), parent,
                                         [&list](int32_t k, int32_t num) { return list[k]->annotObjNum() < num; });
    for (; at != byNum.end() && list[*at]->annotObjNum() == parent; ++at) list[*at]->setPopup(p);
  }
}

void PdfPage::freeContentParts() {
  annots.clear();
  servicesOf(doc).content()->deleteCompiledContent(content);
  content = nullptr;
  if (ownsResources && resources != nullptr) {
    resources->release();
    delete resources;
    resources = nullptr;
  }
  ownsResources = 0;
}

int32_t PdfPage::loadContent(std::atomic<int32_t>* status) {
  if (++useCount > 1) return 1;
  loadOwnResources();
  if (cancelled(status)) {
    unloadContent();
    return 0;
  }
  compileContents(status);
  if (!cancelled(status)) createAnnots(true);
  if (cancelled(status)) {
    unloadContent();
    return 0;
  }
  return 1;
}

void PdfPage::unloadContent() {
  if (useCount <= 0) return;
  if (--useCount > 0) return;
  freeContentParts();
}

void PdfPage::reload() {
  if (doc == nullptr) return;
  if (useCount > 0) freeContentParts();
  groupColorSpace.reset();
  // A page made from a direct dictionary has no object to read again and
  // keeps its dictionary.
  if (objNum != 0) {
    clearDict(&dict);
    PdfValue v;
    doc->getIndirectObject(v.get(), objNum, gen);
    if (v->kind == KIND_DICT) copyDict(&dict, v->dict);
  }
  // What the page does not say itself comes from its parent again, as at
  // its first load: the boxes of the old dictionary must not outlive it (a
  // new MediaBox would keep the crop box the old one gave).
  rectSetEmpty(mediaBox);
  rectSetEmpty(cropBox);
  int32_t inheritedRotate = 0;
  if (parent != nullptr) {
    if (boxNonEmpty(parent->mediaBox)) mediaBox = parent->mediaBox;
    if (boxNonEmpty(parent->cropBox)) cropBox = parent->cropBox;
    inheritedRotate = parent->rotate;
  }
  const FixedRect inheritedCrop = cropBox;
  readAttributes(inheritedCrop, inheritedRotate);
  if (useCount > 0) {
    loadOwnResources();
    compileContents(nullptr);
    createAnnots(false);
  }
}

void PdfPage::unload() {
  unloadContent();
  groupColorSpace.reset();
}

void PdfPage::pushInheritedAttributes() {
  if (dictFind(&dict, "MediaBox") == nullptr) dictSetRect(&dict, "MediaBox", &mediaBox);
  if (dictFind(&dict, "CropBox") == nullptr &&
      (cropBox.x0 != mediaBox.x0 || cropBox.y0 != mediaBox.y0 || cropBox.x1 != mediaBox.x1 || cropBox.y1 != mediaBox.y1))
    dictSetRect(&dict, "CropBox", &cropBox);
  if (dictFind(&dict, "Rotate") == nullptr && rotate != 0) dictSetInt(&dict, "Rotate", rotate);
  if (dictFind(&dict, "Resources") == nullptr && resources != nullptr) resources->writeInto(&dict);
}

int32_t PdfPage::featureCode() { return dictFind(&dict, "AA") != nullptr ? PAGE_FEATURE_ADDITIONAL_ACTIONS : 0; }

void PdfPage::release() {
  if (--refCount <= 0) delete this;
}

}  // namespace vex
