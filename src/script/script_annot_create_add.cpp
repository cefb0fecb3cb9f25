// The document side of Doc.addAnnot (no engine call here): the creation
// operation of each kind over what the script's object gave, the new
// annotation found as the one the page's list gained, and the properties
// every kind takes.
#include "annots/annot_geometry.h"
#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "api/page_annot_create_links.h"
#include "api/page_annot_create_marks.h"
#include "api/page_annot_create_shapes.h"
#include "api/page_annot_props_api.h"
#include "api/page_annots_api.h"
#include "api/page_fields_api.h"
#include "base/mem_block.h"
#include "document/file/mutex_hold.h"
#include "forms/form_field.h"
#include "script/script_annot_create_parts.h"
#include "script/script_annot_props.h"

namespace vex {

namespace {

// Line endings of a PolyLine made from a script: none at either end.
constexpr int32_t kNoEnding = 0;

int32_t markupTypeCode(int32_t markupType) {
  switch (markupType) {
    case 1:
      return ANNOT_UNDERLINE;
    case 2:
      return ANNOT_STRIKEOUT;
    case 4:
      return ANNOT_SQUIGGLY;
    default:
      return ANNOT_HIGHLIGHT;
  }
}

int32_t typeCodeOf(const CreateRequest& q) {
  switch (q.kind) {
    case CreateKind::freeText: return ANNOT_FREE_TEXT;
    case CreateKind::line: return ANNOT_LINE;
    case CreateKind::square: return ANNOT_SQUARE;
    case CreateKind::circle: return ANNOT_CIRCLE;
    case CreateKind::polygon: return ANNOT_POLYGON;
    case CreateKind::polyLine: return ANNOT_POLYLINE;
    case CreateKind::markup: return markupTypeCode(q.markupType);
    case CreateKind::stamp: return ANNOT_STAMP;
    case CreateKind::ink: return ANNOT_INK;
    case CreateKind::text: return ANNOT_TEXT;
  }
  return ANNOT_UNKNOWN;
}

// Each group of four points gives the rectangle that bounds it.
bool addMarkup(DocHandle* doc, PdfPage* page, const CreateRequest& q, const FixedPoint* points, int32_t count) {
  const int64_t rects = count / 4;
  MemBlock<FixedRect> boxes;
  if (rects <= 0 || !boxes.allocate(static_cast<size_t>(rects))) return false;
  for (int64_t i = 0; i < rects; i++) {
    FixedRect& b = boxes.get()[i];
    rectSetEmpty(b);
    for (int32_t k = 0; k < 4; k++) rectInclude(b, points[4 * i + k].x, points[4 * i + k].y);
  }
  // A Highlight takes the fill colour, the others the stroke colour.
  const uint32_t color = q.markupType == 0 ? q.fillColor : q.strokeColor;
  return apiAddAnnotMarkup(doc, page, boxes.get(), rects, color, q.markupType);
}

bool addKind(DocHandle* doc, PdfPage* page, const CreateRequest& q, const FixedPoint* points, int32_t count) {
  switch (q.kind) {
    case CreateKind::square:
      return apiAddAnnotRect(doc, page, q.rect, q.width, q.strokeColor, q.fillColor);
    case CreateKind::circle:
      return apiAddAnnotEllipse(doc, page, q.rect, q.width, q.strokeColor, q.fillColor);
    case CreateKind::freeText:
      // The text and its opacity take the stroke colour; the style text is black.
      return apiAddAnnotEditbox(doc, page, q.rect, q.strokeColor, q.width, q.fillColor, q.textSize, 0xFF000000u);
    case CreateKind::line:
      return count >= 2 && apiAddAnnotLine(doc, page, points[0], points[1], q.startStyle, q.endStyle, q.width,
                                           q.strokeColor, q.fillColor);
    case CreateKind::polygon:
    case CreateKind::polyLine: {
      const bool closed = q.kind == CreateKind::polygon;
      OwnedPath path;
      if (!buildStrokePath(q.strokes, closed ? StrokeShape::closed : StrokeShape::open, path.p)) return false;
      return closed ? apiAddAnnotPolygon(doc, page, path.p, q.strokeColor, q.fillColor, q.width)
                    : apiAddAnnotPolyline(doc, page, path.p, kNoEnding, kNoEnding, q.strokeColor, q.fillColor,
                                          q.width);
    }
    case CreateKind::markup:
      return addMarkup(doc, page, q, points, count);
    case CreateKind::stamp:
      return apiAddAnnotStamp(doc, page, q.rect, q.icon);
    case CreateKind::ink: {
      OwnedPath path;
      return buildStrokePath(q.strokes, StrokeShape::ink, path.p) && apiAddAnnotInk(doc, page, &path.p, q.strokeColor, q.width);
    }
    case CreateKind::text:
      return apiAddAnnotText(doc, page, q.point);
  }
  return false;
}

enum class TextKey { title, contents, name, subject };

// One text of the annotation, encoded as a PDF text string, under the
// document mutex.
void setText(DocHandle* doc, PdfAnnot* annot, TextKey key, const uint16_t* units) {
  OwnedBytes text;
  if (units == nullptr || !pdfTextOfUnits(units, &text)) return;
  MutexHold hold(&doc->mutex);
  switch (key) {
    case TextKey::title: (void)annot->setTitle(&text); break;
    case TextKey::contents: (void)annot->setContents(&text); break;
    case TextKey::name: (void)annot->setName(&text); break;
    case TextKey::subject: (void)annot->setSubject(&text); break;
  }
}

}  // namespace

PdfAnnotBase* addRequestedAnnot(DocHandle* doc, PdfPage* page, const CreateRequest& q, const FixedPoint* points,
                                int32_t pointCount) {
  const int32_t before = apiGetAnnotCount(doc, page);
  if (!addKind(doc, page, q, points, pointCount)) return nullptr;
  // The operation appends its annotation: the list grew by exactly one.
  if (apiGetAnnotCount(doc, page) != before + 1) return nullptr;
  PdfAnnotBase* made = apiGetAnnot(doc, page, before);
  if (made == nullptr || made->annotType() != typeCodeOf(q)) return nullptr;
  auto* annot = static_cast<PdfAnnot*>(made);
  if (q.kind == CreateKind::markup && q.width > 0) (void)apiSetAnnotStrokeWidth(doc, annot, q.width);
  if (q.kind == CreateKind::text && q.icon > 0) (void)apiSetAnnotIcon(doc, annot, q.icon);
  return made;
}

void applySharedProps(DocHandle* doc, PdfAnnotBase* made, const CreateRequest& q) {
  auto* annot = static_cast<PdfAnnot*>(made);
  setText(doc, annot, TextKey::title, q.author);
  if (q.contents != nullptr && q.kind == CreateKind::freeText) {
    (void)apiSetAnnotEditText(doc, annot, q.contents, nullptr);  // rebuilds the box's appearance
  } else {
    setText(doc, annot, TextKey::contents, q.contents);
  }
  if (q.lock) apiSetAnnotLock(doc, annot, true);
  if (q.hidden) apiSetAnnotHide(doc, annot, true);
  setText(doc, annot, TextKey::name, q.name);
  if (q.readOnly) apiSetAnnotReadOnly(doc, annot, true);
  setText(doc, annot, TextKey::subject, q.subject);
}

}  // namespace vex
