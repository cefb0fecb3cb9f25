// The reflow device's pictures: images large enough become picture items;
// transparency-group forms are drawn into bitmaps of their own (cut to the
// page) and become picture items when large enough and not blank; other
// forms run through the reflower so that their text is collected.
#include <cstring>
#include <new>

#include "base/mem.h"
#include "document/pages/form_xobject.h"
#include "raster/bitmap_device.h"
#include "raster/raster32.h"
#include "raster/raster8.h"
#include "render/device/render_device.h"
#include "render/draw/device_paint.h"
#include "render/draw/group_bitmap_device.h"
#include "render/draw/rgba_device.h"
#include "render/replay/content_run.h"
#include "text/reflow/page_reflower.h"

namespace vex {

namespace {

// The picture item: an empty last item reused, else a new one; then the
// empty item that follows every picture.
void addPictureItem(PageReflower* dev, const FixedRect& box, const ReflowEntry& entry, bool* taken) {
  *taken = false;
  // An early return here leaves taken false, which tells drawForm that its bitmap found no item
  // and is still its own to delete.
  if (!dev->startItem()) return;
  ReflowItem* item = dev->currentItem();
  if (!dev->appendToItem(item, entry)) return;
  *taken = true;
  item->box = box;
  (void)dev->startItem();
}

// Both values carry the same fraction bits, so no shift is needed; the 128-bit product keeps a
// large scale from overflowing. The limit is strict: at a page scale of 2 a side of exactly 40
// fails and anything longer passes.
bool largerThanLimit(Fixed26 size, Fixed26 pageScale) {
  return static_cast<__int128>(size) > static_cast<__int128>(pageScale) * 20;
}

// Whether a form bitmap shows nothing but one colour in its inner part.
// Bitmaps too small to hold the sample pixel are judged by their height
// alone, without reading it.
bool isBlank(const Raster32& r) {
  const int32_t w = r.width, h = r.height;
  if (h == 10) return true;
  if (h < 10) return false;
  if (w < 12) return true;  // no inner column to compare
  // The sample is pixel (5, 5), and the loops below leave a border of five pixels out of the test.
  // In a 12 by 12 bitmap that leaves column 6 of rows 5 and 6 to compare.
  const uint32_t* sample = reinterpret_cast<const uint32_t*>(r.rowAt(5)) + 5;
  const uint32_t ref = *sample;
  for (int32_t y = 5; y <= h - 6; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(r.rowAt(y));
    for (int32_t x = 6; x <= w - 6; ++x)
      if (row[x] != ref) return false;
  }
  return true;
}

int32_t floorPx(Fixed26 v) {
  const int64_t p = fixedShiftRight(v, 26);
  return p < INT32_MIN ? INT32_MIN : p > INT32_MAX ? INT32_MAX : static_cast<int32_t>(p);
}

// Adding one unit less than a whole before the shift rounds up: 2.25 becomes 3 while 2.0 stays 2.
// The clamp keeps the narrowing to 32 bits from wrapping.
int32_t ceilPx(Fixed26 v) {
  const int64_t p = fixedShiftRight(fixedWrapAdd(v, 0x3FFFFFF), 26);
  return p < INT32_MIN ? INT32_MIN : p > INT32_MAX ? INT32_MAX : static_cast<int32_t>(p);
}

}  // namespace

int32_t PageReflower::drawImage(PdfImage* image) {
  // The result 0 means the image was not considered at all; one dropped for its size, or for want
  // of an item, still gives 1.
  if (image == nullptr || hidden() || collectPictures == 0 || top == nullptr) return 0;
  const Matrix& ctm = top->ctm;
  // The box made below no longer tells a mirrored image from a plain one, so the signs are kept
  // here: bit 0 for a negative a, bit 1 for a positive d. With a = -100 and d = 50 info is 3.
  const uint32_t info = (ctm.a < 0 ? 1u : 0u) | (ctm.d > 0 ? 2u : 0u);
  const Fixed26 xs = vectorLength(ctm.a, ctm.b), ys = vectorLength(ctm.c, ctm.d);
  Matrix m = ctm;
  invertMatrix(m);
  // Left in place, the translation of the inverse would cancel that of ctm, and the box of an
  // image would start at the origin wherever it was drawn.
  m.e = m.f = 0;
  scaleMatrix(m, xs, ys);
  Matrix p = ctm;
  concatMatrix(p, m);
  FixedRect box{0, 0, FIXED26_ONE, FIXED26_ONE};
  transformRect(p, box);
  if (!largerThanLimit(fixedWrapSub(box.x1, box.x0), pageScale) ||
      !largerThanLimit(fixedWrapSub(box.y1, box.y0), pageScale))
    return 1;
  ReflowEntry e;
  std::memset(&e, 0, sizeof e);
  e.styleIndex = kPictureStyle;
  // charCode tells what object points at: a PdfImage here, a Raster32 for kPictureForm. Code
  // reading object has to look at charCode first.
  e.charCode = kPictureImage;
  e.info = info;
  e.object = image;
  e.x = box.x0;
  e.y = box.y0;
  bool taken;
  addPictureItem(this, box, e, &taken);
  return 1;
}

void PageReflower::drawForm(FormXObject* form, PdfResources* callerResources) {
  if (form == nullptr || hidden() || top == nullptr) return;
  form->load();
  GState& s = *top;
  // Plain forms are replayed before collectPictures is looked at, so their text is collected with
  // pictures switched off too.
  if (!form->groupFlag) {
    replayFormOnStateCopy(this, form, callerResources);
    return;
  }
  if (collectPictures == 0) return;
  Matrix m = form->matrix;
  concatMatrix(m, s.ctm);
  FixedRect box = form->bbox;
  transformRect(m, box);
  if (!(box.x0 < box.x1) || !(box.y0 < box.y1)) return;
  if (!rectIsEmpty(s.clipBox)) intersectRect(box, s.clipBox);
  // A hostile BBox cannot size the bitmap beyond the page.
  intersectRect(box, pageBox);
  // Start edges round down and end edges up, so that partly covered pixels are included: a box
  // from 10.3 to 20.1 takes pixels 10 to 20, a width of 11.
  int32_t px0 = floorPx(box.x0), py0 = floorPx(box.y0);
  if (px0 < 0) px0 = 0;
  if (py0 < 0) py0 = 0;
  const int32_t px1 = ceilPx(box.x1), py1 = ceilPx(box.y1);
  if (px0 >= px1 || py1 <= py0) return;
  // Both sides are below 2^31, so their 64-bit product cannot overflow before it is held against
  // the cap.
  const int64_t w = static_cast<int64_t>(px1) - px0, h = static_cast<int64_t>(py1) - py0;
  if (w * h > kMaxReflowPicturePixels) return;
  // Moves the form so that page pixel (px0, py0) falls on pixel (0, 0) of the bitmap; box stays in
  // page coordinates for the item.
  m.e = fixedWrapSub(m.e, fixedFromInt(px0));
  m.f = fixedWrapSub(m.f, fixedFromInt(py0));

  // The bitmap belongs to this method until addPictureItem takes it, so the steps below clear keep
  // instead of returning, and the last line frees it.
  Raster32* raster = new (std::nothrow) Raster32();
  if (raster == nullptr) return;
  const int32_t rect[4] = {0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
  bool keep = raster->initFromRect(nullptr, rect);
  if (keep) {
    GroupBitmapDevice bitmap(raster, form->knockout != 0);
    bitmap.setBlendMode(0);
    RgbaDevice nested(&bitmap, 1);
    nested.nestingParent = this;
    if (nested.top != nullptr) {
      nested.top->clipBox = {0, 0, fixedFromInt(rect[2]), fixedFromInt(rect[3])};
      // The form may paint without setting a colour first, so the nested state starts with the
      // colours in force at the call.
      nested.top->fill.space = s.fill.space;
      nested.setFillColor(s.fill.components);
      nested.top->stroke.space = s.stroke.space;
      nested.setStrokeColor(s.stroke.components);
      nested.top->stroke.pattern = nullptr;
    }
    if (form->content != nullptr) {
      ContentRun run;
      run.matrix = m;
      run.content = form->content;
      run.resources = form->resources != nullptr ? form->resources : callerResources;
      run.device = &nested;
      replayFormContent(&run);
    }
    nested.endRun();
    bitmap.flush();
    keep = bitmap.drew;
  }
  if (keep) {
    const int32_t origin[2] = {px0, py0};
    // Masks are placed in page pixels, hence the subtraction: a mask at x = 50 over a bitmap
    // starting at 10 goes to 40.
    if (s.clipMask != nullptr)
      raster->applyMask(s.clipMask, s.clipMaskX - px0, s.clipMaskY - py0);
    else if (!rectIsEmpty(s.clipBox))
      raster->intersectRect(s.clipBox, origin);
    if (s.softMask != nullptr) {
      if ((s.softMaskColour >> 24) != 0)
        raster->removeMatte(s.softMask, s.softMaskColour, s.softMaskX - px0, s.softMaskY - py0);
      else
        raster->intersectMask(s.softMask, s.softMaskX - px0, s.softMaskY - py0);
    }
    // Alpha is applied once to the finished bitmap, so shapes overlapping inside the form do not
    // show through one another because of it.
    raster->multiplyAlpha(static_cast<uint8_t>(s.fill.alpha));
    keep = largerThanLimit(fixedFromInt(raster->width), pageScale) &&
           largerThanLimit(fixedFromInt(raster->height), pageScale) && !isBlank(*raster);
  }
  if (keep) {
    ReflowEntry e;
    std::memset(&e, 0, sizeof e);
    e.styleIndex = kPictureStyle;
    e.charCode = kPictureForm;
    e.info = form->value.kind == KIND_STREAM && form->value.stream != nullptr
                 ? static_cast<uint32_t>(form->value.stream->objNum)
                 : 0;
    e.object = raster;
    e.x = box.x0;
    e.y = box.y0;
    // keep now reports whether the item took the bitmap; once it did, deleting it here would leave
    // the entry with a dangling pointer.
    addPictureItem(this, box, e, &keep);
  }
  if (!keep) delete raster;
}

}  // namespace vex
