#include "script/script_annot.h"

#include "annots/annot_freetext.h"
#include "annots/annot_line.h"
#include "annots/annot_stamp.h"
#include "annots/annot_text.h"
#include "annots/line_endings.h"
#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "api/page_annot_access_api.h"
#include "api/page_annot_geometry_api.h"
#include "api/page_annot_props_api.h"
#include "api/page_annots_api.h"
#include "api/page_fields_api.h"
#include "api/page_handle.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "script/script_annot_parts.h"
#include "script/script_annot_props.h"
#include "script/script_binding.h"
#include "script/script_color.h"
#include "script/script_doc_ref.h"
#include "script/script_run_state.h"

namespace vex {

namespace {

constexpr const char* kTypeNames[27] = {
    "Unknown",   "Text",  "Link",      "FreeText", "Line",           "Square",  "Circle",   "Polygon",   "PolyLine",
    "Highlight", "Underline", "Squiggly", "StrikeOut", "Stamp",      "Caret",   "Ink",      "Popup",     "FileAttachment",
    "Sound",     "Movie", "Widget",    "Screen",   "PrinterMark",    "TrapNet", "Watermark", "3D",       "RichMedia"};

constexpr const char* kStampNames[24] = {
    "Draft",      "Approved",  "Experimental", "NotApproved",      "AsIs",           "Expired",
    "NotForPublicRelease", "Confidential", "Final", "Sold",          "Departmental",   "ForComment",
    "TopSecret",  "ForPublicRelease", "Accepted", "Rejected",       "Witness",        "InitialHere",
    "SignHere",   "Void",      "Completed",    "PreliminaryResults", "InformationOnly", "End"};

constexpr const char* kLineEndingNames[10] = {"None",   "OpenArrow", "ClosedArrow", "Square",     "Circle",
                                              "Butt",   "Diamond",   "ROpenArrow",  "RClosedArrow", "Slash"};

constexpr const char* kTextIconNames[16] = {"Note",  "Comment",    "Key",        "Help",         "NewParagraph", "Paragraph",
                                            "Insert", "Check",     "Circle",     "Cross",        "CrossHairs",   "RightArrow",
                                            "RightPointer", "Star", "UpArrow",  "UpLeftArrow"};

constexpr const char* kAttachIconNames[4] = {"PushPin", "Graph", "Paperclip", "Tag"};

template <size_t N>
const char* nameAt(const char* const (&table)[N], int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < N ? table[i] : "";
}

// ---- The texts (author, contents, subject, name) ----

const ByteString* annotText(const PdfAnnot* a, AnnotTextKey key) {
  switch (key) {
    case AnnotTextKey::title: return a->getTitle();
    case AnnotTextKey::contents: return a->getContents();
    case AnnotTextKey::subject: return a->getSubject();
  }
  return nullptr;
}

void zeroArray(duk_context* ctx, duk_idx_t obj, const char* name, int32_t n) {
  duk_push_array(ctx);
  for (int32_t i = 0; i < n; i++) {
    duk_push_int(ctx, 0);
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
  }
  duk_put_prop_string(ctx, obj, name);
}

duk_ret_t finishSetter(duk_context* ctx) {
  duk_set_top(ctx, 1);
  return 0;
}

}  // namespace

const char* annotTypeName(int32_t type) { return type >= 0 && type < 27 ? kTypeNames[type] : "Unknown"; }

// ---- Shared with getProps and setProps ----

AnnotLife annotOfThis(duk_context* ctx, AnnotTarget* out) {
  duk_push_this(ctx);
  const duk_idx_t obj = duk_get_top_index(ctx);
  if (!isObjectOfKind(ctx, obj, ScriptKind::annot)) {
    duk_pop(ctx);
    return AnnotLife::notAnnot;
  }
  auto* doc = static_cast<DocHandle*>(objectSlot(ctx, obj, ScriptKind::annot, 1));
  auto* page = static_cast<PdfPage*>(objectSlot(ctx, obj, ScriptKind::annot, 2));
  auto* base = static_cast<PdfAnnotBase*>(objectSlot(ctx, obj, ScriptKind::annot, 3));
  duk_get_prop_string(ctx, obj, kDocSerialKey);
  const double serial = duk_get_number_default(ctx, -1, 0);
  duk_get_prop_string(ctx, obj, kAnnotRefKey);
  const double ref = duk_get_number_default(ctx, -1, -1);
  duk_pop_3(ctx);
  // A closed document first: nothing of it may be touched then.
  if (doc == nullptr || serial <= 0 || static_cast<double>(liveSerialOf(ctx, doc)) != serial) return AnnotLife::dead;
  // The address alone may be a freed annotation's; once the list holds it,
  // its reference word tells a later annotation at that address apart.
  if (page == nullptr || base == nullptr || !apiAnnotInPage(doc, page, base)) return AnnotLife::dead;
  auto* annot = static_cast<PdfAnnot*>(base);
  if (static_cast<double>(annotRefWord(annot)) != ref) return AnnotLife::dead;
  *out = AnnotTarget{doc, page, annot};
  return AnnotLife::live;
}

AnnotTarget thisAnnot(duk_context* ctx) {
  AnnotTarget t{};
  switch (annotOfThis(ctx, &t)) {
    case AnnotLife::live: break;
    case AnnotLife::notAnnot: raiseScriptError(ctx, kTypeError);
    case AnnotLife::dead: raiseScriptError(ctx, kDeadObjectError);
  }
  return t;
}

void moveAnnotToPage(duk_context* ctx, duk_idx_t obj, const AnnotTarget& t, int32_t n) {
  obj = duk_require_normalize_index(ctx, obj);
  if (n < 0 || n >= t.doc->getPageCount()) return;
  PdfPage* to = t.doc->getPage(n);
  if (to == nullptr) return;
  if (to == t.page) {
    t.doc->releasePage(to);  // already there
    return;
  }
  FixedRect rect;
  apiGetAnnotRect(t.doc, t.page, t.annot, &rect);
  ScriptRegistry& registry = runStateOf(ctx)->registry;
  const bool loaded = loadPageContent(t.doc, to, nullptr) != 0;
  bool moved = false;
  if (loaded && isOk(registry.holdPage(t.doc, to))) {
    moved = apiMoveAnnot(t.doc, t.page, to, t.annot, rect) != 0;
    if (moved) (void)registry.releasePage(t.doc, t.page);  // the old page's content and reference
    else (void)registry.releasePage(t.doc, to);            // the new one's, taken above
  } else {
    if (loaded) releasePageContent(t.doc, to);
    t.doc->releasePage(to);
  }
  if (moved) putSlot(ctx, obj, 2, to);
}

namespace {

// ---- Members ----

duk_ret_t annotDestroy(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  // The page reference and content load stay the object's until its
  // finalizer; from now on the object is dead (its annotation left the list).
  (void)apiRemoveAnnot(t.doc, t.page, t.annot);
  return pushNoOwnResult(ctx);
}

duk_ret_t annotGetStateInModel(duk_context* ctx) {
  thisAnnot(ctx);
  duk_push_array(ctx);
  return 1;
}

duk_ret_t annotTransitionToState(duk_context* ctx) {
  thisAnnot(ctx);
  return pushNoOwnResult(ctx);
}

duk_ret_t getAP(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  duk_push_string(ctx, t.annot->annotType() == ANNOT_STAMP ? nameAt(kStampNames, apiGetAnnotIcon(t.annot)) : "");
  return 1;
}
duk_ret_t setAP(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  if (t.annot->annotType() == ANNOT_STAMP) (void)apiSetAnnotIcon(t.doc, t.annot, stampIconFromName(duk_get_string(ctx, 0)));
  return finishSetter(ctx);
}

duk_ret_t getArrow(duk_context* ctx, int32_t shift) {
  const AnnotTarget t = thisAnnot(ctx);
  const char* name = "";
  if (t.annot->annotType() == ANNOT_LINE) {
    const int32_t style = (annotLineStyle(t.annot) >> shift) & 0xFFFF;
    name = style < 10 ? kLineEndingNames[style] : "None";
  }
  duk_push_string(ctx, name);
  return 1;
}
// The other end gets a number outside 0-9, which the operation leaves alone.
duk_ret_t setArrow(duk_context* ctx, int32_t shift) {
  const AnnotTarget t = thisAnnot(ctx);
  if (t.annot->annotType() == ANNOT_LINE) {
    const int32_t style = static_cast<int32_t>(lineEndingFromName(duk_get_string(ctx, 0)));
    const int32_t word = shift == 0 ? (0xFFFF << 16) | style : (style << 16) | 0xFFFF;
    (void)apiSetAnnotLineStyle(t.doc, t.annot, word);
  }
  return finishSetter(ctx);
}
duk_ret_t getArrowBegin(duk_context* ctx) { return getArrow(ctx, 0); }
duk_ret_t getArrowEnd(duk_context* ctx) { return getArrow(ctx, 16); }
duk_ret_t setArrowBegin(duk_context* ctx) { return setArrow(ctx, 0); }
duk_ret_t setArrowEnd(duk_context* ctx) { return setArrow(ctx, 16); }

duk_ret_t getAttachIcon(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  const bool attachment = t.annot->annotType() == ANNOT_FILE_ATTACHMENT;
  duk_push_string(ctx, attachment ? nameAt(kAttachIconNames, apiGetAnnotIcon(t.annot)) : "");
  return 1;
}
duk_ret_t setAttachIcon(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  if (t.annot->annotType() == ANNOT_FILE_ATTACHMENT) (void)apiSetAnnotIcon(t.doc, t.annot, attachIconFromName(duk_get_string(ctx, 0)));
  return finishSetter(ctx);
}

duk_ret_t getText(duk_context* ctx, AnnotTextKey key) {
  const AnnotTarget t = thisAnnot(ctx);
  pushAnnotText(ctx, annotText(t.annot, key));
  return 1;
}
// Only a string is taken (another value changes nothing); the kinds
// without texts refuse in their class.
duk_ret_t setText(duk_context* ctx, AnnotTextKey key) {
  const AnnotTarget t = thisAnnot(ctx);
  if (!duk_is_string(ctx, 0)) return finishSetter(ctx);
  const uint16_t* units = pushTextUnitsOf(ctx, 0);
  (void)setAnnotText(t.doc, t.annot, key, units);
  return finishSetter(ctx);
}
duk_ret_t getAuthor(duk_context* ctx) { return getText(ctx, AnnotTextKey::title); }
duk_ret_t setAuthor(duk_context* ctx) { return setText(ctx, AnnotTextKey::title); }
duk_ret_t getContents(duk_context* ctx) { return getText(ctx, AnnotTextKey::contents); }
duk_ret_t setContents(duk_context* ctx) { return setText(ctx, AnnotTextKey::contents); }
duk_ret_t getSubject(duk_context* ctx) { return getText(ctx, AnnotTextKey::subject); }
duk_ret_t setSubject(duk_context* ctx) { return setText(ctx, AnnotTextKey::subject); }

duk_ret_t getName(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  pushPdfText(ctx, &t.annot->name);
  return 1;
}
duk_ret_t setName(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  if (!duk_is_string(ctx, 0)) return finishSetter(ctx);
  const uint16_t* units = pushTextUnitsOf(ctx, 0);
  (void)apiSetAnnotName(t.doc, t.annot, units);
  return finishSetter(ctx);
}

duk_ret_t getCallout(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  duk_push_array(ctx);
  if (t.annot->annotType() != ANNOT_FREE_TEXT) return 1;
  // Copied before the pushes: nothing native is read across them.
  FixedPoint pts[3];
  int32_t count = 0;
  {
    MutexHold hold(&t.doc->mutex);
    const auto* ft = static_cast<const AnnotFreeText*>(t.annot);
    count = ft->calloutCount < 0 ? 0 : ft->calloutCount > 3 ? 3 : ft->calloutCount;
    for (int32_t i = 0; i < count; i++) pts[i] = ft->calloutPoints[i];
  }
  for (int32_t i = 0; i < count; i++) {
    duk_push_number(ctx, scriptNumberOf(pts[i].x));
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(2 * i));
    duk_push_number(ctx, scriptNumberOf(pts[i].y));
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(2 * i + 1));
  }
  return 1;
}
duk_ret_t setCallout(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  if (t.annot->annotType() != ANNOT_FREE_TEXT || !duk_is_object(ctx, 0)) return finishSetter(ctx);
  // The value is read through a one-key holder so the property reader
  // serves both this setter and setProps.
  duk_push_object(ctx);
  duk_dup(ctx, 0);
  duk_put_prop_string(ctx, -2, "callout");
  GrowArray<FixedPoint> pts;
  const Status s = readPointListProp(PropReader{ctx, duk_get_top_index(ctx)}, "callout", &pts);
  // The elements' getters may have destroyed the annotation: taken afresh
  // without raising while the points are held.
  AnnotTarget now{};
  const AnnotLife life = annotOfThis(ctx, &now);
  if (isOk(s) && life == AnnotLife::live) setFreeTextCallout(now.doc, now.annot, pts.data(), pts.size());
  pts.clear();
  if (life != AnnotLife::live) raiseScriptError(ctx, kDeadObjectError);
  return finishSetter(ctx);
}

duk_ret_t getFillColor(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  pushColorArray(ctx, apiGetAnnotFillColor(t.annot));
  return 1;
}
duk_ret_t setFillColor(duk_context* ctx) {
  thisAnnot(ctx);
  const uint32_t word = colorFromArray(ctx, 0);
  const AnnotTarget t = thisAnnot(ctx);  // the array's getters ran
  (void)apiSetAnnotFillColor(t.doc, t.annot, word);
  return finishSetter(ctx);
}
duk_ret_t getStrokeColor(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  pushColorArray(ctx, apiGetAnnotStrokeColor(t.annot));
  return 1;
}
duk_ret_t setStrokeColor(duk_context* ctx) {
  thisAnnot(ctx);
  const uint32_t word = colorFromArray(ctx, 0);
  const AnnotTarget t = thisAnnot(ctx);  // the array's getters ran
  (void)apiSetAnnotStrokeColor(t.doc, t.annot, word);
  return finishSetter(ctx);
}

// hidden, lock and readOnly: only a boolean true sets.
bool onlyTrue(duk_context* ctx) { return duk_is_boolean(ctx, 0) && duk_get_boolean(ctx, 0); }

duk_ret_t getHidden(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  duk_push_boolean(ctx, apiIsAnnotHide(t.annot));
  return 1;
}
duk_ret_t setHidden(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  apiSetAnnotHide(t.doc, t.annot, onlyTrue(ctx));
  return finishSetter(ctx);
}
duk_ret_t getLock(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  duk_push_boolean(ctx, apiIsAnnotLocked(t.annot));
  return 1;
}
duk_ret_t setLock(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  apiSetAnnotLock(t.doc, t.annot, onlyTrue(ctx));
  return finishSetter(ctx);
}
duk_ret_t getReadOnly(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  duk_push_boolean(ctx, t.annot->isReadOnly() != 0);
  return 1;
}
duk_ret_t setReadOnly(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  apiSetAnnotReadOnly(t.doc, t.annot, onlyTrue(ctx));
  return finishSetter(ctx);
}

duk_ret_t getNoteIcon(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  duk_push_string(ctx, t.annot->annotType() == ANNOT_TEXT ? nameAt(kTextIconNames, apiGetAnnotIcon(t.annot)) : "");
  return 1;
}
duk_ret_t setNoteIcon(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  if (t.annot->annotType() == ANNOT_TEXT) (void)apiSetAnnotIcon(t.doc, t.annot, textIconFromName(duk_get_string(ctx, 0)));
  return finishSetter(ctx);
}

duk_ret_t getOpacity(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  duk_push_number(ctx, static_cast<double>(apiGetAnnotStrokeColor(t.annot) >> 24) / 255.0);
  return 1;
}
duk_ret_t setOpacity(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  const double v = duk_get_number_default(ctx, 0, NAN);
  if (v == v) {
    const uint32_t word = withOpacity(apiGetAnnotStrokeColor(t.annot), v);
    (void)apiSetAnnotStrokeColor(t.doc, t.annot, word);
  }
  return finishSetter(ctx);
}

duk_ret_t getPage(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  duk_push_int(ctx, annotPageIndex(t));
  return 1;
}
duk_ret_t setPage(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  const int32_t n = intOrDefaultOf(duk_get_number_default(ctx, 0, NAN), -1);
  duk_push_this(ctx);
  moveAnnotToPage(ctx, -1, t, n);
  return finishSetter(ctx);
}

duk_ret_t getPoint(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  FixedRect r = {0, 0, 0, 0};
  if (t.annot->annotType() == ANNOT_TEXT) apiGetAnnotRect(t.doc, t.page, t.annot, &r);
  duk_push_array(ctx);
  duk_push_number(ctx, scriptNumberOf(r.x0));
  duk_put_prop_index(ctx, -2, 0);
  duk_push_number(ctx, scriptNumberOf(r.y0));
  duk_put_prop_index(ctx, -2, 1);
  return 1;
}
duk_ret_t setPoint(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  if (t.annot->annotType() != ANNOT_TEXT || !duk_is_object(ctx, 0)) return finishSetter(ctx);
  duk_push_object(ctx);
  duk_dup(ctx, 0);
  duk_put_prop_string(ctx, -2, "point");
  const FixedPoint p = readPointProp(PropReader{ctx, duk_get_top_index(ctx)}, "point", FixedPoint{0, 0});
  movePointTo(thisAnnot(ctx), p);  // the array's getters ran
  return finishSetter(ctx);
}

duk_ret_t getRect(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  FixedRect r;
  apiGetAnnotRect(t.doc, t.page, t.annot, &r);
  pushRectArray(ctx, r);
  return 1;
}
duk_ret_t setRect(duk_context* ctx) {
  thisAnnot(ctx);
  if (!duk_is_object(ctx, 0)) return finishSetter(ctx);
  duk_push_object(ctx);
  duk_dup(ctx, 0);
  duk_put_prop_string(ctx, -2, "rect");
  const FixedRect r = readRectProp(PropReader{ctx, duk_get_top_index(ctx)}, "rect", FixedRect{0, 0, 0, 0});
  const AnnotTarget now = thisAnnot(ctx);  // the array's getters ran
  (void)apiSetAnnotRect(now.doc, now.page, now.annot, r);
  return finishSetter(ctx);
}

duk_ret_t getTextSize(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  duk_push_number(ctx, scriptNumberOf(apiGetAnnotEditTextSize(t.doc, t.annot)));
  return 1;
}
duk_ret_t setTextSize(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  Fixed26 size = 0;
  if (t.annot->annotType() == ANNOT_WIDGET && fixedFromScriptNumber(duk_get_number_default(ctx, 0, NAN), &size)) {
    (void)apiSetAnnotEditTextSize(t.doc, t.annot, size);
  }
  return finishSetter(ctx);
}

duk_ret_t getType(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  duk_push_string(ctx, annotTypeName(t.annot->annotType()));
  return 1;
}

duk_ret_t getWidth(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  duk_push_number(ctx, scriptNumberOf(apiGetAnnotStrokeWidth(t.annot)));
  return 1;
}
duk_ret_t setWidth(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  Fixed26 w = 0;
  if (fixedFromScriptNumber(duk_get_number_default(ctx, 0, NAN), &w)) (void)apiSetAnnotStrokeWidth(t.doc, t.annot, w);
  return finishSetter(ctx);
}

// A getter's value under name on the object at obj, plain.
void putGetter(duk_context* ctx, duk_idx_t obj, const char* name, duk_c_function getter) {
  getter(ctx);
  duk_put_prop_string(ctx, obj, name);
}

}  // namespace

duk_ret_t annotGetProps(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  const duk_idx_t obj = duk_push_object(ctx);
  PropertyBuilder b(ctx, obj);
  b.integer("alignment", 0, false);
  putGetter(ctx, obj, "AP", getAP);
  putGetter(ctx, obj, "arrowBegin", getArrowBegin);
  putGetter(ctx, obj, "arrowEnd", getArrowEnd);
  putGetter(ctx, obj, "attachIcon", getAttachIcon);
  putGetter(ctx, obj, "author", getAuthor);
  b.integer("borderEffectIntensity", 0, false);
  b.string("borderEffectStyle", "", false);
  if (t.annot->annotType() == ANNOT_FREE_TEXT) putGetter(ctx, obj, "callout", getCallout);
  b.string("caretSymbol", "", false);
  putGetter(ctx, obj, "contents", getContents);
  b.string("creationDate", "1900-01-01 00:00:00", false);
  b.emptyArray("dash", false);
  b.boolean("delay", false, false);
  b.boolean("doCaption", false, false);
  putGetter(ctx, obj, "fillColor", getFillColor);
  b.emptyArray("gestures", false);
  putGetter(ctx, obj, "hidden", getHidden);
  b.string("inReplyTo", "", false);
  b.string("intent", "FreeTextCallout", false);
  b.integer("leaderExtend", 0, false);
  b.integer("leaderLength", 0, false);
  b.string("lineEnding", "None", false);
  putGetter(ctx, obj, "lock", getLock);
  b.string("modDate", "1900-01-01 00:00:00", false);
  putGetter(ctx, obj, "name", getName);
  putGetter(ctx, obj, "noteIcon", getNoteIcon);
  b.boolean("noView", false, false);
  putGetter(ctx, obj, "opacity", getOpacity);
  putGetter(ctx, obj, "page", getPage);
  putGetter(ctx, obj, "point", getPoint);
  zeroArray(ctx, obj, "points", 4);
  b.boolean("popupOpen", false, false);
  zeroArray(ctx, obj, "popupRect", 4);
  b.boolean("print", false, false);
  b.emptyArray("quads", false);
  putGetter(ctx, obj, "rect", getRect);
  putGetter(ctx, obj, "readOnly", getReadOnly);
  b.string("refType", "R", false);
  b.emptyArray("richContents", false);
  b.integer("rotate", 0, false);
  b.integer("seqNum", 0, true);
  b.string("soundIcon", "Speaker", false);
  b.string("state", "Accepted", false);
  b.string("stateModel", "Marked", false);
  putGetter(ctx, obj, "strokeColor", getStrokeColor);
  b.string("style", "S", false);
  putGetter(ctx, obj, "subject", getSubject);
  b.string("textFont", "Arial", false);
  putGetter(ctx, obj, "textSize", getTextSize);
  b.boolean("toggleNoView", true, false);
  b.string("type", annotTypeName(t.annot->annotType()), true);
  b.emptyArray("vertices", false);
  putGetter(ctx, obj, "width", getWidth);
  return 1;
}

void pushRectArray(duk_context* ctx, const FixedRect& r) {
  duk_push_array(ctx);
  const Fixed26 parts[4] = {r.x0, r.y0, r.x1, r.y1};
  for (duk_uarridx_t i = 0; i < 4; i++) {
    duk_push_number(ctx, scriptNumberOf(parts[i]));
    duk_put_prop_index(ctx, -2, i);
  }
}

namespace {

duk_ret_t annotFinalize(duk_context* ctx) {
  if (!isObjectOfKind(ctx, 0, ScriptKind::annot)) return 0;
  auto* doc = static_cast<DocHandle*>(objectSlot(ctx, 0, ScriptKind::annot, 1));
  auto* page = static_cast<PdfPage*>(objectSlot(ctx, 0, ScriptKind::annot, 2));
  // Only an entry still recorded is given back: the run's end, or the fatal
  // exit, may have given it back already.
  if (doc != nullptr && page != nullptr) (void)runStateOf(ctx)->registry.releasePage(doc, page);
  duk_del_prop_string(ctx, 0, kSlotKeys[2]);
  return 0;
}

#define VEX_FN(name, fn) {name, fn, DUK_VARARGS}

const duk_function_list_entry kMethods[] = {VEX_FN("destroy", annotDestroy), VEX_FN("getProps", annotGetProps),
                                            VEX_FN("getStateInModel", annotGetStateInModel),
                                            VEX_FN("setProps", annotSetProps),
                                            VEX_FN("transitionToState", annotTransitionToState), {nullptr, nullptr, 0}};


}  // namespace

duk_idx_t buildAnnotObject(duk_context* ctx, DocHandle* doc, PdfPage* page, PdfAnnotBase* annot) {
  ScriptRunState* run = runStateOf(ctx);
  const uint64_t serial = liveSerialOf(ctx, doc);
  if (doc == nullptr || page == nullptr || annot == nullptr || serial == 0 || !isOk(run->registry.holdPage(doc, page))) {
    if (doc != nullptr && page != nullptr) {
      releasePageContent(doc, page);
      doc->releasePage(page);
    }
    duk_push_null(ctx);
    return duk_get_top_index(ctx);
  }
  // From here the registry holds the page: an engine error below leaves it
  // to the end of the run.
  const int64_t ref = annotRefWord(static_cast<PdfAnnot*>(annot));
  const duk_idx_t obj = duk_push_object(ctx);
  PropertyBuilder b(ctx, obj);
  b.functions(kMethods);
  b.integer("alignment", 0, false);
  b.accessor("AP", getAP, setAP);
  b.accessor("arrowBegin", getArrowBegin, setArrowBegin);
  b.accessor("arrowEnd", getArrowEnd, setArrowEnd);
  b.accessor("attachIcon", getAttachIcon, setAttachIcon);
  b.accessor("author", getAuthor, setAuthor);
  b.integer("borderEffectIntensity", 0, false);
  b.string("borderEffectStyle", "", false);
  b.accessor("callout", getCallout, setCallout);
  b.string("caretSymbol", "", false);
  b.accessor("contents", getContents, setContents);
  b.string("creationDate", "1900-01-01 00:00:00", false);
  b.emptyArray("dash", false);
  b.boolean("delay", false, false);
  b.boolean("doCaption", false, false);
  b.accessor("fillColor", getFillColor, setFillColor);
  b.emptyArray("gestures", false);
  b.accessor("hidden", getHidden, setHidden);
  b.string("inReplyTo", "", false);
  b.string("intent", "FreeTextCallout", false);
  b.integer("leaderExtend", 0, false);
  b.integer("leaderLength", 0, false);
  b.string("lineEnding", "None", false);
  b.accessor("lock", getLock, setLock);
  b.string("modDate", "1900-01-01 00:00:00", false);
  b.accessor("name", getName, setName);
  b.accessor("noteIcon", getNoteIcon, setNoteIcon);
  b.boolean("noView", false, false);
  b.accessor("opacity", getOpacity, setOpacity);
  b.accessor("page", getPage, setPage);
  b.accessor("point", getPoint, setPoint);
  zeroArray(ctx, obj, "points", 4);
  b.boolean("popupOpen", false, false);
  zeroArray(ctx, obj, "popupRect", 4);
  b.boolean("print", false, false);
  b.emptyArray("quads", false);
  b.accessor("rect", getRect, setRect);
  b.accessor("readOnly", getReadOnly, setReadOnly);
  b.string("refType", "R", false);
  b.emptyArray("richContents", false);
  b.integer("rotate", 0, false);
  b.integer("seqNum", 0, true);
  b.string("soundIcon", "Speaker", false);
  b.string("state", "Accepted", false);
  b.string("stateModel", "Marked", false);
  b.accessor("strokeColor", getStrokeColor, setStrokeColor);
  b.string("style", "S", false);
  b.accessor("subject", getSubject, setSubject);
  b.string("textFont", "Arial", false);
  b.accessor("textSize", getTextSize, setTextSize);
  b.boolean("toggleNoView", true, false);
  b.string("type", annotTypeName(annot->annotType()), true);
  b.emptyArray("vertices", false);
  b.accessor("width", getWidth, setWidth);
  setObjectKind(ctx, obj, ScriptKind::annot);
  putDocument(ctx, obj, 1, doc, serial);
  putSlot(ctx, obj, 2, page);
  putSlot(ctx, obj, 3, annot);
  duk_push_number(ctx, static_cast<double>(ref));
  duk_put_prop_string(ctx, obj, kAnnotRefKey);
  duk_push_c_function(ctx, annotFinalize, 1);
  duk_set_finalizer(ctx, obj);
  return obj;
}

}  // namespace vex
