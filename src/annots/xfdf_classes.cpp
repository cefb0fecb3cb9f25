/*
 * Turns one annotation into the parts of its XFDF element that depend on its type: the tag word,
 * the extra attributes and the child elements. The steps switch on the type code and append to the
 * caller's text, mostly from values already loaded into the annotation object. Ink strokes and the
 * free-text border and DA are instead read afresh from the dictionary, unless the annotation is
 * direct and only its loaded state exists. An attachment's bytes travel apart from the text, in
 * the caller's XfdfFileData: the attribute step fills it, and the child step only opens the data
 * element.
 */
#include "annots/xfdf_classes.h"

#include <cstring>

#include "annots/annot_attachment.h"
#include "annots/annot_classes.h"
#include "annots/annot_icons.h"
#include "annots/annot_markup.h"
#include "annots/annot_text.h"
#include "annots/annot_values.h"
#include "annots/appearance_content.h"
#include "annots/line_endings.h"
#include "annots/xfdf_text.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"

namespace vex {

namespace {

constexpr Fixed26 kDefaultWidth = FIXED26_ONE;
// Indexed by the icon code; entry 0 is null, so the code must be checked to lie in 1-3 before it
// is used here.
constexpr const char* kAttachmentIconWords[] = {nullptr, "Graph", "Paperclip", "Tag"};

void attributeStart(ContentText* out, const char* name) {
  out->append(name);
  out->append("=\"", 2);
}

// The space after the closing quote separates attributes, so they can be written in any number
// without knowing which come before or after.
void attributeEnd(ContentText* out) { out->append("\" ", 2); }

// The value goes in as it stands, so callers pass only fixed words from tables; text taken from
// the document goes through appendXfdfText instead.
void textAttribute(ContentText* out, const char* name, const char* value) {
  attributeStart(out, name);
  out->append(value);
  attributeEnd(out);
}

void interiorColor(ContentText* out, uint32_t fill) {
  // A zero top (alpha) byte means no fill: 0x00FF0000 writes nothing, 0x01FF0000 writes the
  // attribute.
  if (fill <= 0xFFFFFFu) return;
  attributeStart(out, "interior-color");
  appendXfdfColor(out, fill);
  attributeEnd(out);
}

// A width of exactly 1 is left out; any other, 0 included, is written.
void width(ContentText* out, Fixed26 w) {
  if (w == kDefaultWidth) return;
  attributeStart(out, "width");
  appendXfdfNumber(out, w);
  attributeEnd(out);
}

// The range check keeps a bad code from indexing past the table. Such a code is not 0, so
// headAndTail still writes it, as "None".
const char* endingName(int32_t style) {
  return style >= 0 && style < LINE_END_STYLE_COUNT ? lineEndingNames[style] : "None";
}

void headAndTail(ContentText* out, int32_t startStyle, int32_t endStyle) {
  if (startStyle != 0) textAttribute(out, "head", endingName(startStyle));
  if (endStyle != 0) textAttribute(out, "tail", endingName(endStyle));
}

// Pairs are joined by commas here, not by the semicolons of vertices and gestures. Without points
// the attribute is still written, with an empty value.
void quadCoords(ContentText* out, const AnnotTextMarkup* m) {
  attributeStart(out, "coords");
  const FixedPoint* p = m->quadPoints.get();
  for (int32_t i = 0; p != nullptr && i < m->pointCount; ++i) {
    if (i > 0) out->append(",", 1);
    appendXfdfPair(out, p[i].x, p[i].y);
  }
  attributeEnd(out);
}

// The attached file's element data: the embedded stream's bytes as the
// document's security handler decrypts them, still Flate-compressed (the
// data element says so). failed without such a stream.
Status readAttachmentData(AnnotFileAttachment* a, XfdfFileData* data) {
  const PdfObject& file = a->fileSpec.embeddedFile;
  if (file.kind != KIND_STREAM || file.stream == nullptr || a->doc == nullptr) return Status::failed;
  PdfValue filter;
  resolveInto(a->doc, filter.get(), dictFind(&file.stream->dict, "Filter"));
  // Only a plain name passes; a filter array fails even when FlateDecode is its one entry. The
  // data element has that filter name fixed in its tag, so bytes packed otherwise would be
  // mislabelled.
  if (filter->kind != KIND_NAME || filter->name == nullptr || std::strcmp(filter->name, "FlateDecode") != 0)
    return Status::failed;
  int32_t length = 0;
  data->bytes.reset(a->doc->readDecryptedStream(file.stream, &length));
  if (data->bytes.get() == nullptr || length <= 0) return Status::failed;
  // Set only on success, so the length means something only when the status is ok.
  data->length = length;
  return Status::ok;
}

Status attachmentAttributes(AnnotFileAttachment* a, ContentText* out, XfdfFileData* data) {
  // The data is read before anything is appended, so a failure leaves the text as it was.
  const Status read = readAttachmentData(a, data);
  if (read != Status::ok) return read;
  const ByteString* name = a->fileSpec.firstName();
  if (name != nullptr) {
    attributeStart(out, "file");
    appendXfdfText(out, name);
    attributeEnd(out);
  }
  if (a->icon >= 1 && a->icon <= 3) textAttribute(out, "icon", kAttachmentIconWords[a->icon]);
  return Status::ok;
}

// "x,y;x,y..." of the nodes; Polygon leaves out a final close node.
void vertices(ContentText* out, const PathData& path, bool dropClose) {
  int32_t count = path.count;
  // At most one close node goes: move, line, line, close gives three pairs. The count test comes
  // first so that an empty path reads no node.
  if (dropClose && count > 0 && path.nodes[count - 1].type == PATH_CLOSE) --count;
  out->append("<vertices>");
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) out->append(";", 1);
    appendXfdfPair(out, path.nodes[i].x, path.nodes[i].y);
  }
  out->append("</vertices>\n");
}

// An unreadable number becomes 0 rather than being skipped, which keeps the later x and y values
// of a stroke paired.
Fixed26 numberOr0(PdfDocument* doc, const PdfObject* v) {
  Fixed26 out = 0;
  return readNumberValue(doc, v, &out) ? out : 0;
}

void gesture(PdfDocument* doc, ContentText* out, const PdfObject* item) {
  out->append("<gesture>");
  PdfValue g;
  resolveInto(doc, g.get(), item);
  if (g->kind == KIND_ARRAY) {
    const PdfArray* a = g->array;
    // A last number without a partner is dropped: five numbers give two pairs. An item that is no
    // array still gives an empty gesture.
    for (int32_t i = 0; i + 1 < a->count; i += 2) {
      if (i > 0) out->append(";", 1);
      appendXfdfPair(out, numberOr0(doc, &a->items[i]), numberOr0(doc, &a->items[i + 1]));
    }
  }
  out->append("</gesture>\n");
}

// A direct Ink's dictionary is not kept: the strokes loaded from its
// InkList (a move, then lines, per stroke) stand for it.
void inkListOfPoints(const PathData& points, ContentText* out) {
  if (points.count == 0) return;  // as an InkList that is no array
  out->append("<inklist>\n");
  bool open = false;
  for (int32_t i = 0; i < points.count; ++i) {
    const PathNode& n = points.nodes[i];
    // Each move closes the stroke before it and starts the next; the last one is closed after the
    // loop. Move, line, move gives one gesture of two pairs and one of a single pair.
    if (n.type == PATH_MOVE) {
      if (open) out->append("</gesture>\n");
      out->append("<gesture>");
      open = true;
    } else if (!open || n.type == PATH_CLOSE) {
      // Skips close nodes, and any node ahead of the first move, which would have no gesture to
      // stand in.
      continue;
    } else {
      out->append(";", 1);
    }
    appendXfdfPair(out, n.x, n.y);
  }
  if (open) out->append("</gesture>\n");
  out->append("</inklist>\n");
}

// InkList as the dictionary holds it (not the strokes kept in memory).
Status inkList(PdfAnnot* a, ContentText* out) {
  if (a->doc == nullptr) return Status::failed;
  if (a->refNum == 0) {
    // The cast holds because only the ANNOT_INK case calls this function.
    inkListOfPoints(static_cast<const AnnotInk*>(a)->points, out);
    return Status::ok;
  }
  PdfValue d;
  a->doc->getIndirectObject(d.get(), a->refNum, a->refGen);
  if (d->kind != KIND_DICT || d->dict->count == 0) return Status::failed;
  PdfValue list;
  resolveInto(a->doc, list.get(), dictFind(d->dict, "InkList"));
  // A missing InkList is no error: the element is left out, whereas a dictionary that is empty or
  // does not load fails.
  if (list->kind != KIND_ARRAY) return Status::ok;
  out->append("<inklist>\n");
  for (int32_t i = 0; i < list->array->count; ++i) gesture(a->doc, out, &list->array->items[i]);
  out->append("</inklist>\n");
  return Status::ok;
}

// The free-text entries as the dictionary holds them: the border width
// (BS, else Border) and DA. A direct annotation's dictionary is not kept:
// its border as loaded and the DA its drawing made (else the DA as read)
// stand for it, as its indirect twin's dictionary holds them.
struct FreeTextEntries {
  Fixed26 width = FIXED26_ONE;
  PdfValue da;
};

bool readFreeText(PdfAnnot* a, FreeTextEntries* e) {
  if (a->doc == nullptr) return false;
  if (a->refNum == 0) {
    const auto* ft = static_cast<const AnnotFreeText*>(a);
    e->width = ft->border.width;
    const PdfObject* da = ft->unwrittenDa->kind != KIND_NULL ? ft->unwrittenDa.get() : ft->defaultAppearance.get();
    // When the copy fails the result is false, and the callers then use neither DA nor the width
    // set above.
    return e->da.copyFrom(da);
  }
  PdfValue d;
  a->doc->getIndirectObject(d.get(), a->refNum, a->refGen);
  if (d->kind != KIND_DICT) return false;
  BorderStyle border;
  readDrawnBorder(a->doc, d->dict, &border);
  e->width = border.width;
  resolveInto(a->doc, e->da.get(), dictFind(d->dict, "DA"));
  return true;
}

}  // namespace

// Null marks a type without an element; these are the same types for which appendXfdfOwnAttributes
// answers unsupported.
const char* xfdfTagOfType(int32_t type) {
  switch (type) {
    case ANNOT_TEXT: return "text";
    case ANNOT_FREE_TEXT: return "freetext";
    case ANNOT_LINE: return "line";
    case ANNOT_SQUARE: return "square";
    case ANNOT_CIRCLE: return "circle";
    case ANNOT_POLYGON: return "polygon";
    case ANNOT_POLYLINE: return "polyline";
    case ANNOT_HIGHLIGHT: return "highlight";
    case ANNOT_UNDERLINE: return "underline";
    case ANNOT_SQUIGGLY: return "squiggly";
    case ANNOT_STRIKEOUT: return "strikeout";
    case ANNOT_INK: return "ink";
    case ANNOT_FILE_ATTACHMENT: return "fileattachment";
    default: return nullptr;
  }
}

// The casts trust the type code, so it must match the object's real class. Only a file attachment
// touches data.
Status appendXfdfOwnAttributes(PdfAnnot* annot, ContentText* out, XfdfFileData* data) {
  switch (annot->type) {
    case ANNOT_TEXT: {
      const int32_t icon = static_cast<AnnotText*>(annot)->icon;
      if (icon > 0 && icon < TEXT_ICON_COUNT) textAttribute(out, "icon", textIconNames[icon]);
      return Status::ok;
    }
    case ANNOT_FREE_TEXT: {
      FreeTextEntries e;
      // Unreadable entries only cost the width attribute; the annotation is still written.
      if (readFreeText(annot, &e)) width(out, e.width);
      return Status::ok;
    }
    case ANNOT_LINE: {
      const auto* l = static_cast<AnnotLine*>(annot);
      interiorColor(out, l->fillColor);
      width(out, l->border.width);
      attributeStart(out, "start");
      appendXfdfPair(out, l->start.x, l->start.y);
      attributeEnd(out);
      attributeStart(out, "end");
      appendXfdfPair(out, l->end.x, l->end.y);
      attributeEnd(out);
      headAndTail(out, l->startStyle, l->endStyle);
      return Status::ok;
    }
    case ANNOT_SQUARE:
    case ANNOT_CIRCLE: {
      // Circles are read through AnnotSquare too, so their class must remain one that this cast
      // fits.
      const auto* s = static_cast<AnnotSquare*>(annot);
      interiorColor(out, s->fillColor);
      width(out, s->border.width);
      return Status::ok;
    }
    case ANNOT_POLYGON:
    case ANNOT_POLYLINE: {
      const auto* p = static_cast<AnnotPolygon*>(annot);
      interiorColor(out, p->fillColor);
      width(out, p->border.width);
      if (annot->type == ANNOT_POLYLINE) {
        const auto* l = static_cast<AnnotPolyLine*>(annot);
        headAndTail(out, l->startStyle(), l->endStyle());
      }
      return Status::ok;
    }
    case ANNOT_HIGHLIGHT:
    case ANNOT_UNDERLINE:
    case ANNOT_SQUIGGLY:
    case ANNOT_STRIKEOUT: quadCoords(out, static_cast<AnnotTextMarkup*>(annot)); return Status::ok;
    case ANNOT_INK: width(out, static_cast<AnnotInk*>(annot)->border.width); return Status::ok;
    case ANNOT_FILE_ATTACHMENT: return attachmentAttributes(static_cast<AnnotFileAttachment*>(annot), out, data);
    default: return Status::unsupported;
  }
}

Status appendXfdfChildren(PdfAnnot* annot, ContentText* out) {
  switch (annot->type) {
    case ANNOT_FREE_TEXT: {
      FreeTextEntries e;
      // A DA that is absent or no string leaves the element out and still counts as success.
      if (!readFreeText(annot, &e) || e.da->kind != KIND_STRING) return Status::ok;
      const ByteString da = {e.da->length, e.da->bytes};
      if (!hasXfdfText(&da)) return Status::ok;
      out->append("<defaultappearance>");
      appendXfdfText(out, &da);
      out->append("</defaultappearance>\n");
      return Status::ok;
    }
    case ANNOT_POLYGON:
    case ANNOT_POLYLINE:
      vertices(out, static_cast<AnnotPolygon*>(annot)->vertices, annot->type == ANNOT_POLYGON);
      return Status::ok;
    case ANNOT_INK: return inkList(annot, out);
    // The element stays open: the hex bytes and the end tag have to follow from the data that
    // appendXfdfOwnAttributes filled, so that call must have succeeded first.
    case ANNOT_FILE_ATTACHMENT: out->append("<data MODE=\"raw\" encoding=\"hex\" filter=\"FlateDecode\">\n"); return Status::ok;
    default: return Status::ok;
  }
}

}  // namespace vex
