#include "editing/annot_create_ink.h"

#include <cstring>

#include "annots/annot_geometry.h"
#include "annots/appearance_content.h"
#include "annots/pdf_annot.h"
#include "base/pdf_value.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_create_marks_form.h"
#include "editing/annot_form.h"
#include "editing/annot_geometry_edit_space.h"
#include "editing/page_annots.h"

namespace vex {

namespace {

// Curves become 2^2 segments in InkList: the appearance keeps the curves,
// the strokes only need to follow them closely enough to be redrawn.
constexpr int32_t kInkFlattenDepth = 2;

// Ends the stroke being collected: appended to the list when it has points.
bool endStroke(PdfArray* list, PdfArray* stroke) {
  const bool ok = stroke->count == 0 || arrayAppendArray(list, stroke);
  clearArray(stroke);
  return ok;
}

// One array of x, y reals per subpath of the flattened path; a close
// repeats the subpath's first point.
bool inkListOf(const PathData& mapped, PdfArray* list) {
  OwnedPath flat;
  flattenPathCopy(mapped, flat.p, kInkFlattenDepth);
  if (flat.p.count == 0) return false;
  PdfArray stroke;
  FixedPoint start = {0, 0};
  bool ok = true;
  for (int32_t i = 0; ok && i < flat.p.count; ++i) {
    const PathNode& n = flat.p.nodes[i];
    FixedPoint at = {n.x, n.y};
    if (n.type == PATH_MOVE) {
      ok = endStroke(list, &stroke);
      start = at;
    } else if (n.type == PATH_CLOSE) {
      at = start;
    }
    ok = ok && arrayAppendReal(&stroke, at.x) && arrayAppendReal(&stroke, at.y);
  }
  ok = ok && endStroke(list, &stroke);
  return ok && list->count > 0;
}

}  // namespace

bool addAnnotInk(PdfPage* page, const PathData& path, uint32_t color, Fixed26 width) {
  if (!pageIsOpen(page) || path.count <= 0 || path.nodes == nullptr) return false;
  // The stroke text takes at most this much a node.
  if (static_cast<int64_t>(pathOperatorTextSize(path.count)) > MARK_CONTENT_LIMIT) return false;
  const Matrix toUser = pageToUserMatrix(page);
  OwnedPath mapped;
  copyPath(path, mapped.p);
  if (mapped.p.count == 0) return false;
  transformPath(mapped.p, toUser);

  const uint32_t alpha = color >> 24;
  const char* gs = alpha < ANNOT_OPAQUE_ALPHA ? "gs0" : nullptr;
  MemBlock<char> text = buildStrokeContent(mapped.p, &width, &color, gs, 1, 1);
  if (text.get() == nullptr) return false;

  FixedRect box = path.bbox;
  const Fixed26 half = fixedShiftRight(width, 1);
  box = {fixedWrapSub(box.x0, half), fixedWrapSub(box.y0, half), fixedWrapAdd(box.x1, half),
         fixedWrapAdd(box.y1, half)};
  box = pageRectToUser(page, box);

  // Everything but the appearance, in memory, before anything is stored.
  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  PdfArray c, list;
  PdfDict bs;
  bool ok = d != nullptr && arrayAppendReal(&c, colorByteReal(color >> 16)) &&
            arrayAppendReal(&c, colorByteReal(color >> 8)) && arrayAppendReal(&c, colorByteReal(color)) &&
            dictSetArray(d, "C", &c) && inkListOf(mapped.p, &list) && dictSetArray(d, "InkList", &list) &&
            dictSetName(&bs, "Type", "Border") && dictSetReal(&bs, "W", width) && dictSetName(&bs, "S", "S") &&
            dictSetDict(d, "BS", &bs);
  if (ok && alpha <= ANNOT_OPAQUE_ALPHA + 1) ok = dictSetReal(d, "CA", colorByteReal(alpha));
  if (!ok || !page->annots.reserveMore(1)) return false;

  const ObjectRef form = createMarkForm(page, box, text.get(), static_cast<int64_t>(std::strlen(text.get())),
                                        gs, static_cast<int32_t>(alpha), nullptr);
  if (form.objNum == 0 || !initAnnotDict(page, d, "Ink", box, form, ANNOT_F_PRINT)) return false;
  return addAnnotToPage(page, d).objNum != 0;
}

}  // namespace vex
