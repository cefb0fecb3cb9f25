/*
 * Makes a loaded annotation object from an item of an Annots array. createAnnot resolves the item
 * and hands the dictionary to createAnnotOfDict, which turns the Subtype into a type code, has
 * newAnnotOfType make the object, gives it its reference and loads it. The name table and the
 * switch are both keyed by the ANNOT_ codes, so a new type needs its name at the index of its code
 * and a case of its own.
 */
#include "annots/annot_factory.h"

#include <cstring>

#include "annots/annot_attachment.h"
#include "annots/annot_classes.h"
#include "annots/annot_edit.h"
#include "annots/annot_markup.h"
#include "annots/annot_media.h"
#include "annots/annot_text.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"

namespace vex {

namespace {

// Subtype names by type code (index 0 unused).
constexpr const char* kSubtypeNames[] = {
    nullptr,     "Text",   "Link",           "FreeText", "Line",   "Square", "Circle",      "Polygon", "PolyLine",
    "Highlight", "Underline", "Squiggly",    "StrikeOut", "Stamp", "Caret",  "Ink",         "Popup",   "FileAttachment",
    "Sound",     "Movie",  "Widget",         "Screen",   "PrinterMark", "TrapNet", "Watermark", "3D", "RichMedia",
};
constexpr int32_t kTypeCount = static_cast<int32_t>(sizeof kSubtypeNames / sizeof kSubtypeNames[0]);

// Does not return null: a code without a case, 0 included, gives the base class, so callers use
// the result unchecked.
PdfAnnot* newAnnotOfType(int32_t type) {
  switch (type) {
    case ANNOT_TEXT: return new AnnotText();
    case ANNOT_LINK: return new AnnotLink();
    case ANNOT_FREE_TEXT: return new AnnotFreeText();
    case ANNOT_LINE: return new AnnotLine();
    case ANNOT_SQUARE: return new AnnotSquare();
    case ANNOT_CIRCLE: return new AnnotCircle();
    case ANNOT_POLYGON: return new AnnotPolygon();
    case ANNOT_POLYLINE: return new AnnotPolyLine();
    case ANNOT_HIGHLIGHT: return new AnnotHighlight();
    case ANNOT_UNDERLINE: return new AnnotUnderline();
    case ANNOT_SQUIGGLY: return new AnnotSquiggly();
    case ANNOT_STRIKEOUT: return new AnnotStrikeOut();
    case ANNOT_STAMP: return new AnnotStamp();
    case ANNOT_CARET: return new AnnotCaret();
    case ANNOT_INK: return new AnnotInk();
    case ANNOT_POPUP: return new AnnotPopup();
    case ANNOT_FILE_ATTACHMENT: return new AnnotFileAttachment();
    case ANNOT_SOUND: return new AnnotSound();
    case ANNOT_MOVIE: return new AnnotMovie();
    case ANNOT_WIDGET: return new AnnotBareWidget();
    case ANNOT_SCREEN: return new AnnotScreen();
    case ANNOT_PRINTER_MARK: return new AnnotPrinterMark();
    case ANNOT_TRAP_NET: return new AnnotTrapNet();
    case ANNOT_WATERMARK: return new AnnotWatermark();
    case ANNOT_3D: return new Annot3D();
    case ANNOT_RICH_MEDIA: return new AnnotRichMedia();
    default: return new PdfAnnot(ANNOT_UNKNOWN);
  }
}

class AnnotServiceImpl : public AnnotServices {
 public:
  PdfAnnotBase* createAnnot(PdfDocument* doc, AcroForm* form, const PdfObject* item) override {
    // The qualifier is needed: a plain createAnnot would find this member and call itself without
    // end.
    return vex::createAnnot(doc, form, item);
  }
};

}  // namespace

int32_t annotTypeFromName(const char* name) {
  if (name == nullptr) return ANNOT_UNKNOWN;
  // Starts at 1 because entry 0 is a null pointer, which strcmp must not get. "Ink" gives 15,
  // while "ink" matches nothing.
  for (int32_t t = 1; t < kTypeCount; ++t)
    if (std::strcmp(name, kSubtypeNames[t]) == 0) return t;
  return ANNOT_UNKNOWN;
}

PdfAnnot* createAnnot(PdfDocument* doc, AcroForm* form, const PdfObject* item) {
  if (item == nullptr) return nullptr;
  // Holds the resolved dictionary until the load below has returned.
  PdfValue value;
  resolveInto(doc, value.get(), item);
  if (value->kind != KIND_DICT) return nullptr;
  return createAnnotOfDict(doc, form, item, value->dict);
}

PdfAnnot* createAnnotOfDict(PdfDocument* doc, AcroForm* form, const PdfObject* item, const PdfDict* dict) {
  if (item == nullptr || dict == nullptr) return nullptr;
  PdfValue subtype;
  resolveInto(doc, subtype.get(), dictFind(dict, "Subtype"));
  if (subtype->kind != KIND_NAME || subtype->name == nullptr) return nullptr;
  PdfAnnot* annot = newAnnotOfType(annotTypeFromName(subtype->name));
  // The reference comes from the item, since the resolved dictionary does not carry it. It must be
  // set before the scope and the load, whose edits find the object by it; for 12 0 R, refNum is 12
  // and refGen 0.
  if (item->kind == KIND_REF) {
    annot->refNum = item->objNum;
    annot->refGen = item->gen;
  }
  // Has to outlive the load call. Its destructor puts back the held object from before, so a load
  // inside another load leaves the outer one's intact.
  AnnotLoadScope scope(doc, annot->refNum, annot->refGen, dict);
  annot->load(doc, form, dict);
  return annot;
}

AnnotServices* annotServiceImpl() {
  // Made at the first call and shared by all callers, who must not delete it.
  static AnnotServiceImpl services;
  return &services;
}

}  // namespace vex
