/*
 * Gives scripts an Annot object that stands for one annotation on a page of an open document. The
 * object holds the document, page and annotation pointers in slots, plus the document's serial and
 * the annotation's reference word, and every accessor and method first checks these through
 * annotOfThis before touching native data. Getters go through thisAnnot, while most setters go
 * through changingAnnot, which may first give the annotation an object of its own. One property
 * table serves both the live object and the getProps snapshot. The run's registry holds the page
 * until the object's finalizer, a move or the end of the run gives it back.
 */
#include "script/script_annot.h"

#include <cmath>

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

// Indexed by annotation type number, so the order is fixed: 4 is "Line", 9 is "Highlight" and 26
// is "RichMedia". annotTypeName repeats the length 27 in its range check, and the two must change
// together.
constexpr const char* kTypeNames[27] = {
    "Unknown",   "Text",  "Link",      "FreeText", "Line",           "Square",  "Circle",   "Polygon",   "PolyLine",
    "Highlight", "Underline", "Squiggly", "StrikeOut", "Stamp",      "Caret",   "Ink",      "Popup",     "FileAttachment",
    "Sound",     "Movie", "Widget",    "Screen",   "PrinterMark",    "TrapNet", "Watermark", "3D",       "RichMedia"};

// Reading an icon indexes this table and writing one goes through stampIconFromName, so the order
// here has to match the numbers that function gives; otherwise a script would read back another
// name than it set.
constexpr const char* kStampNames[24] = {
    "Draft",      "Approved",  "Experimental", "NotApproved",      "AsIs",           "Expired",
    "NotForPublicRelease", "Confidential", "Final", "Sold",          "Departmental",   "ForComment",
    "TopSecret",  "ForPublicRelease", "Accepted", "Rejected",       "Witness",        "InitialHere",
    "SignHere",   "Void",      "Completed",    "PreliminaryResults", "InformationOnly", "End"};

// Indexed by one 16-bit half of a line style word, see getArrow; the length 10 is repeated there
// as the bound.
constexpr const char* kLineEndingNames[10] = {"None",   "OpenArrow", "ClosedArrow", "Square",     "Circle",
                                              "Butt",   "Diamond",   "ROpenArrow",  "RClosedArrow", "Slash"};

constexpr const char* kTextIconNames[16] = {"Note",  "Comment",    "Key",        "Help",         "NewParagraph", "Paragraph",
                                            "Insert", "Check",     "Circle",     "Cross",        "CrossHairs",   "RightArrow",
                                            "RightPointer", "Star", "UpArrow",  "UpLeftArrow"};

constexpr const char* kAttachIconNames[4] = {"PushPin", "Graph", "Paperclip", "Tag"};

// ---- The texts (author, contents, subject, name) ----

const ByteString* annotText(const PdfAnnot* a, AnnotTextKey key) {
  switch (key) {
    case AnnotTextKey::title: return a->getTitle();
    case AnnotTextKey::contents: return a->getContents();
    case AnnotTextKey::subject: return a->getSubject();
  }
  return nullptr;
}

// Common end of the setters: drops whatever was pushed above the argument, such as holder objects
// and text units, and reports no return value. Native pointers into those stack values must not be
// used after it.
duk_ret_t finishSetter(duk_context* ctx) {
  duk_set_top(ctx, 1);
  return 0;
}

}  // namespace

const char* annotTypeName(int32_t type) { return type >= 0 && type < 27 ? kTypeNames[type] : "Unknown"; }

// ---- Shared with getProps and setProps ----

AnnotLife annotOfThis(duk_context* ctx, AnnotTarget* out) {
  // Tests from the outside in, so that no pointer is followed before it is known to be good: the
  // object's kind, then the document's serial, then the page's annotation list, then the reference
  // word. The outcome is returned, not raised, which lets a caller that holds native memory
  // release it first. The target is written only for a live annotation.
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
  // A missing serial reads as 0, which the test below counts as dead.
  const double serial = duk_get_number_default(ctx, -1, 0);
  duk_get_prop_string(ctx, obj, kAnnotRefKey);
  // A missing reference reads as -1, so that it cannot pass for the 0 of a direct annotation.
  const double ref = duk_get_number_default(ctx, -1, -1);
  duk_pop_3(ctx);
  // A closed document first: nothing of it may be touched then.
  if (doc == nullptr || serial <= 0 || static_cast<double>(liveSerialOf(ctx, doc)) != serial) return AnnotLife::dead;
  // The address alone may be a freed annotation's; once the list holds it,
  // its reference word tells a later annotation at that address apart.
  if (page == nullptr || base == nullptr || !apiAnnotInPage(doc, page, base)) return AnnotLife::dead;
  auto* annot = static_cast<PdfAnnot*>(base);
  const double now = static_cast<double>(annotRefWord(annot));
  // Say the object was made with reference 57: if the annotation at this address now has 60, it is
  // a later one and the object is dead. Made with 0, with 57 found now and givenObject set, it is
  // still the same annotation and 57 is noted.
  if (now != ref) {
    // A direct annotation (reference 0 when the object was made) given an
    // object of its own for a change since is the same annotation: the
    // object notes its reference from now on.
    if (ref != 0 || !annot->givenObject) return AnnotLife::dead;
    // The object was popped above, so it is pushed again. With key and value on top of it, it sits
    // at index -3.
    duk_push_this(ctx);
    duk_push_string(ctx, kAnnotRefKey);
    duk_push_number(ctx, now);
    // Forced, because a script may have frozen the object; a plain write would then fail and leave
    // the old reference in place.
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
    duk_pop(ctx);
  }
  *out = AnnotTarget{doc, page, annot};
  return AnnotLife::live;
}

// Turns the two failures into script errors, so a target that is returned is live. It stays so
// only until script code runs again: a setter that reads an array or object argument can trigger
// getters that destroy the annotation, and has to call this once more afterwards. Native memory
// must be released before a call, since a raise does not return here.
AnnotTarget thisAnnot(duk_context* ctx) {
  AnnotTarget t{};
  switch (annotOfThis(ctx, &t)) {
    case AnnotLife::live: break;
    case AnnotLife::notAnnot: raiseScriptError(ctx, kTypeError);
    case AnnotLife::dead: raiseScriptError(ctx, kDeadObjectError);
  }
  return t;
}

// For setters. An annotation with refNum 0 has no object of its own in the file, so one is asked
// for before the change. The reference noted on the script object then no longer matches, and the
// next annotOfThis accepts the new one because givenObject is set.
AnnotTarget changingAnnot(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  // A refusal leaves the annotation direct: its setters then change what
  // they change for a direct one.
  if (t.annot->refNum == 0) (void)apiAnnotForChange(t.doc, t.page, t.annot);
  return t;
}

// Normalized before the pushes, because a negative index such as -1 would then point at the key
// instead of the object.
void forcePageSlot(duk_context* ctx, duk_idx_t obj, PdfPage* page) {
  obj = duk_require_normalize_index(ctx, obj);
  duk_push_string(ctx, kSlotKeys[2]);
  duk_push_pointer(ctx, page);
  duk_def_prop(ctx, obj, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
}

// Moves the annotation and swaps the page that the script object keeps held. Getting the new page
// takes a reference and loading it takes a content load; from there each path either hands both to
// the registry or gives them back, so that exactly one page stays held for the object.
void moveAnnotToPage(duk_context* ctx, duk_idx_t obj, const AnnotTarget& t, int32_t n) {
  obj = duk_require_normalize_index(ctx, obj);
  // Pages count from 0, so in a document of 5 pages 4 is the last one accepted. setPage also
  // relies on this line to refuse the -1 it uses for a value that is no number.
  if (n < 0 || n >= t.doc->getPageCount()) return;
  PdfPage* to = t.doc->getPage(n);
  if (to == nullptr) return;
  if (to == t.page) {
    t.doc->releasePage(to);  // already there
    return;
  }
  // Read while the annotation is still on its old page and passed on to the move along with the
  // annotation.
  FixedRect rect;
  apiGetAnnotRect(t.doc, t.page, t.annot, &rect);
  ScriptRegistry& registry = runStateOf(ctx)->registry;
  const bool loaded = loadPageContent(t.doc, to, nullptr) != 0;
  bool moved = false;
  // A successful hold makes the registry answer for both the reference and the content load, so
  // after it they are given back through releasePage of the registry and not by hand.
  if (loaded && isOk(registry.holdPage(t.doc, to))) {
    moved = apiMoveAnnot(t.doc, t.page, to, t.annot, rect) != 0;
    if (moved) (void)registry.releasePage(t.doc, t.page);  // the old page's content and reference
    else (void)registry.releasePage(t.doc, to);            // the new one's, taken above
  } else {
    // The page could not be loaded or recorded: only what was really taken is undone, the content
    // load if there was one and the page reference in either case.
    if (loaded) releasePageContent(t.doc, to);
    t.doc->releasePage(to);
  }
  // The slot changes only after a real move. annotOfThis looks for the annotation in the list of
  // the slot's page, so a slot that disagreed with the move would make the object dead.
  if (moved) forcePageSlot(ctx, obj, to);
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
  // Called for its check alone: a dead object raises here instead of getting the empty answer.
  thisAnnot(ctx);
  duk_push_array(ctx);
  return 1;
}

duk_ret_t annotTransitionToState(duk_context* ctx) {
  thisAnnot(ctx);
  return pushNoOwnResult(ctx);
}

// The icon names of Stamp ("AP"), FileAttachment ("attachIcon") and Text
// ("noteIcon"): "" for the other kinds, whose setters change nothing.
struct IconKind {
  // The one annotation type the property applies to; getIcon and setIcon compare against it before
  // they touch the icon.
  int32_t type;
  const char* const* names;
  // Length of names. getIcon uses it as the bound, so it has to match the table.
  int32_t count;
  int32_t (*fromName)(const char*);
};
const IconKind kStampIcons{ANNOT_STAMP, kStampNames, 24, stampIconFromName};
const IconKind kAttachIcons{ANNOT_FILE_ATTACHMENT, kAttachIconNames, 4, attachIconFromName};
const IconKind kNoteIcons{ANNOT_TEXT, kTextIconNames, 16, textIconFromName};

duk_ret_t getIcon(duk_context* ctx, const IconKind& kind) {
  const AnnotTarget t = thisAnnot(ctx);
  // Another kind of annotation gives -1, which fails the range test below and yields "". For a
  // stamp 23 gives "End", and 24 or more gives "".
  const int32_t icon = t.annot->annotType() == kind.type ? apiGetAnnotIcon(t.annot) : -1;
  duk_push_string(ctx, icon >= 0 && icon < kind.count ? kind.names[icon] : "");
  return 1;
}
// A value that is no string counts as an unknown name.
duk_ret_t setIcon(duk_context* ctx, const IconKind& kind) {
  const AnnotTarget t = changingAnnot(ctx);
  // duk_get_string does not convert: for a number or a missing argument it returns null, so the
  // fromName functions have to accept a null pointer.
  if (t.annot->annotType() == kind.type) (void)apiSetAnnotIcon(t.doc, t.annot, kind.fromName(duk_get_string(ctx, 0)));
  return finishSetter(ctx);
}
duk_ret_t getAP(duk_context* ctx) { return getIcon(ctx, kStampIcons); }
duk_ret_t setAP(duk_context* ctx) { return setIcon(ctx, kStampIcons); }
duk_ret_t getAttachIcon(duk_context* ctx) { return getIcon(ctx, kAttachIcons); }
duk_ret_t setAttachIcon(duk_context* ctx) { return setIcon(ctx, kAttachIcons); }
duk_ret_t getNoteIcon(duk_context* ctx) { return getIcon(ctx, kNoteIcons); }
duk_ret_t setNoteIcon(duk_context* ctx) { return setIcon(ctx, kNoteIcons); }

duk_ret_t getArrow(duk_context* ctx, int32_t shift) {
  const AnnotTarget t = thisAnnot(ctx);
  const char* name = "";
  if (t.annot->annotType() == ANNOT_LINE) {
    // One word holds both ends, the beginning in the low 16 bits and the end in the high 16. For
    // 0x00040001, shift 0 gives 1, "OpenArrow", and shift 16 gives 4, "Circle". The mask also
    // clears the sign bits that a right shift of a negative word brings in, so style is never
    // negative and needs only the upper bound.
    const int32_t style = (annotLineStyle(t.annot) >> shift) & 0xFFFF;
    name = style < 10 ? kLineEndingNames[style] : "None";
  }
  duk_push_string(ctx, name);
  return 1;
}
// The other end gets a number outside 0-9, which the operation leaves alone.
duk_ret_t setArrow(duk_context* ctx, int32_t shift) {
  const AnnotTarget t = changingAnnot(ctx);
  if (t.annot->annotType() == ANNOT_LINE) {
    const int32_t style = static_cast<int32_t>(lineEndingFromName(duk_get_string(ctx, 0)));
    // The half that is not being set becomes 0xFFFF, the out-of-range number. Setting the
    // beginning to 1 gives 0xFFFF0001, and setting the end to 4 gives 0x0004FFFF.
    const int32_t word = shift == 0 ? (0xFFFF << 16) | style : (style << 16) | 0xFFFF;
    (void)apiSetAnnotLineStyle(t.doc, t.annot, word);
  }
  return finishSetter(ctx);
}
duk_ret_t getArrowBegin(duk_context* ctx) { return getArrow(ctx, 0); }
duk_ret_t getArrowEnd(duk_context* ctx) { return getArrow(ctx, 16); }
duk_ret_t setArrowBegin(duk_context* ctx) { return setArrow(ctx, 0); }
duk_ret_t setArrowEnd(duk_context* ctx) { return setArrow(ctx, 16); }

duk_ret_t getText(duk_context* ctx, AnnotTextKey key) {
  const AnnotTarget t = thisAnnot(ctx);
  pushAnnotText(ctx, annotText(t.annot, key));
  return 1;
}
// Only a string is taken (another value changes nothing); the kinds
// without texts refuse in their class.
duk_ret_t setText(duk_context* ctx, AnnotTextKey key) {
  const AnnotTarget t = changingAnnot(ctx);
  // No conversion is tried, so assigning a number or null leaves the text as it was.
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
  const AnnotTarget t = changingAnnot(ctx);
  if (!duk_is_string(ctx, 0)) return finishSetter(ctx);
  const uint16_t* units = pushTextUnitsOf(ctx, 0);
  (void)apiSetAnnotName(t.doc, t.annot, units);
  return finishSetter(ctx);
}

// The setter's value (argument 0) under key of a new one-key object left on
// the stack, so the property readers serve both the setters and setProps.
PropReader holdValue(duk_context* ctx, const char* key) {
  // For setPoint with the value [10, 20] the holder is {point: [10, 20]}. The reader refers to it
  // by stack index, so the holder has to stay on the stack while the reader is in use, and the key
  // given here has to be the one read later.
  duk_push_object(ctx);
  duk_dup(ctx, 0);
  duk_put_prop_string(ctx, -2, key);
  return PropReader{ctx, duk_get_top_index(ctx)};
}

// Pushes the values as an array of script numbers.
void pushFixedArray(duk_context* ctx, const Fixed26* values, int32_t n) {
  // Leaves the array on top for the caller to return. With n at 0 no element of values is read,
  // which getCallout relies on for annotations without a callout.
  duk_push_array(ctx);
  for (int32_t i = 0; i < n; i++) {
    duk_push_number(ctx, scriptNumberOf(values[i]));
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
  }
}

duk_ret_t getCallout(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  // Copied before the pushes: nothing native is read across them.
  Fixed26 values[6];
  int32_t count = 0;
  if (t.annot->annotType() == ANNOT_FREE_TEXT) {
    // Held only for this block. The engine calls below can raise or run finalizers, and neither
    // may happen while the document's mutex is held.
    MutexHold hold(&t.doc->mutex);
    const auto* ft = static_cast<const AnnotFreeText*>(t.annot);
    // Clamped to 0-3 because values has room for three points of two numbers. A count of 5 is read
    // as 3, and a negative one as none, which gives an empty array.
    count = ft->calloutCount < 0 ? 0 : ft->calloutCount > 3 ? 3 : ft->calloutCount;
    for (int32_t i = 0; i < count; i++) {
      // Points are laid out as x, y pairs: point 1 goes to places 2 and 3.
      values[2 * i] = ft->calloutPoints[i].x;
      values[2 * i + 1] = ft->calloutPoints[i].y;
    }
  }
  pushFixedArray(ctx, values, 2 * count);
  return 1;
}
duk_ret_t setCallout(duk_context* ctx) {
  const AnnotTarget t = changingAnnot(ctx);
  if (t.annot->annotType() != ANNOT_FREE_TEXT || !duk_is_object(ctx, 0)) return finishSetter(ctx);
  const PropReader r = holdValue(ctx, "callout");
  GrowArray<FixedPoint> pts;
  const Status s = readPointListProp(r, "callout", &pts);
  // The elements' getters may have destroyed the annotation: taken afresh
  // without raising while the points are held.
  AnnotTarget now{};
  const AnnotLife life = annotOfThis(ctx, &now);
  // Points that could not be read leave the callout unchanged without an error, while an
  // annotation that died during the reading raises below.
  if (isOk(s) && life == AnnotLife::live) setFreeTextCallout(now.doc, now.annot, pts.data(), pts.size());
  // Emptied before the possible raise, so that nothing is left owing if the raise skips this
  // function's destructors.
  pts.clear();
  if (life != AnnotLife::live) raiseScriptError(ctx, kDeadObjectError);
  return finishSetter(ctx);
}

duk_ret_t getColor(duk_context* ctx, uint32_t (*get)(const PdfAnnot*)) {
  const AnnotTarget t = thisAnnot(ctx);
  pushColorArray(ctx, get(t.annot));
  return 1;
}
duk_ret_t setColor(duk_context* ctx, bool (*set)(DocHandle*, PdfAnnot*, uint32_t)) {
  // A dead object raises before any script code of the array runs. changingAnnot waits until the
  // colour is read, so a read that raises has not yet given the annotation an object.
  thisAnnot(ctx);
  const uint32_t word = colorFromArray(ctx, 0);
  const AnnotTarget t = changingAnnot(ctx);  // the array's getters ran
  (void)set(t.doc, t.annot, word);
  return finishSetter(ctx);
}
duk_ret_t getFillColor(duk_context* ctx) { return getColor(ctx, apiGetAnnotFillColor); }
duk_ret_t setFillColor(duk_context* ctx) { return setColor(ctx, apiSetAnnotFillColor); }
duk_ret_t getStrokeColor(duk_context* ctx) { return getColor(ctx, apiGetAnnotStrokeColor); }
duk_ret_t setStrokeColor(duk_context* ctx) { return setColor(ctx, setAnnotStroke); }

// hidden, lock and readOnly: only a boolean true sets.
bool onlyTrue(duk_context* ctx) { return duk_is_boolean(ctx, 0) && duk_get_boolean(ctx, 0); }

duk_ret_t getFlag(duk_context* ctx, bool (*get)(const PdfAnnot*)) {
  const AnnotTarget t = thisAnnot(ctx);
  duk_push_boolean(ctx, get(t.annot));
  return 1;
}
duk_ret_t setFlag(duk_context* ctx, void (*set)(DocHandle*, PdfAnnot*, bool)) {
  const AnnotTarget t = changingAnnot(ctx);
  set(t.doc, t.annot, onlyTrue(ctx));
  return finishSetter(ctx);
}
// The class's own rule (a Widget answers for its field).
bool annotReadOnly(const PdfAnnot* annot) { return annot->isReadOnly() != 0; }

duk_ret_t getHidden(duk_context* ctx) { return getFlag(ctx, apiIsAnnotHide); }
duk_ret_t setHidden(duk_context* ctx) { return setFlag(ctx, apiSetAnnotHide); }
duk_ret_t getLock(duk_context* ctx) { return getFlag(ctx, apiIsAnnotLocked); }
duk_ret_t setLock(duk_context* ctx) { return setFlag(ctx, apiSetAnnotLock); }
duk_ret_t getReadOnly(duk_context* ctx) { return getFlag(ctx, annotReadOnly); }
duk_ret_t setReadOnly(duk_context* ctx) { return setFlag(ctx, apiSetAnnotReadOnly); }

duk_ret_t getOpacity(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  // A Highlight is drawn in its fill colour, which carries its opacity.
  const bool filled = t.annot != nullptr && t.annot->type == ANNOT_HIGHLIGHT;
  const uint32_t word = filled ? apiGetAnnotFillColor(t.annot) : apiGetAnnotStrokeColor(t.annot);
  // The opacity is the top byte of the colour word: 0x80 gives 128 / 255, about 0.5, and 0xFF
  // gives 1.
  duk_push_number(ctx, static_cast<double>(word >> 24) / 255.0);
  return 1;
}
duk_ret_t setOpacity(duk_context* ctx) {
  const AnnotTarget t = changingAnnot(ctx);
  const double v = duk_get_number_default(ctx, 0, NAN);
  // False only for NaN, the stand-by for an argument that is no number; the opacity then stays as
  // it is.
  if (v == v) {
    const uint32_t word = withOpacity(apiGetAnnotStrokeColor(t.annot), v);
    (void)setAnnotStroke(t.doc, t.annot, word);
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
  // A value that is no number becomes -1, which moveAnnotToPage ignores.
  const int32_t n = intOrDefaultOf(duk_get_number_default(ctx, 0, NAN), -1);
  duk_push_this(ctx);
  moveAnnotToPage(ctx, -1, t, n);
  return finishSetter(ctx);
}

duk_ret_t getPoint(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  // Kinds other than Text answer [0, 0].
  FixedRect r = {0, 0, 0, 0};
  if (t.annot->annotType() == ANNOT_TEXT) apiGetAnnotRect(t.doc, t.page, t.annot, &r);
  const Fixed26 corner[2] = {r.x0, r.y0};
  pushFixedArray(ctx, corner, 2);
  return 1;
}
duk_ret_t setPoint(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  if (t.annot->annotType() != ANNOT_TEXT || !duk_is_object(ctx, 0)) return finishSetter(ctx);
  const FixedPoint p = readPointProp(holdValue(ctx, "point"), "point", FixedPoint{0, 0});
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
  // The target is not kept, only checked: a dead object raises even when the value would be
  // ignored.
  thisAnnot(ctx);
  if (!duk_is_object(ctx, 0)) return finishSetter(ctx);
  const FixedRect r = readRectProp(holdValue(ctx, "rect"), "rect", FixedRect{0, 0, 0, 0});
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
  const AnnotTarget t = changingAnnot(ctx);
  Fixed26 size = 0;
  // Only a Widget takes a text size. A value that is no number arrives as NaN and has to be
  // refused by the conversion for the size to stay.
  if (t.annot->annotType() == ANNOT_WIDGET && fixedFromScriptNumber(duk_get_number_default(ctx, 0, NAN), &size)) {
    (void)apiSetAnnotEditTextSize(t.doc, t.annot, size);
  }
  return finishSetter(ctx);
}

duk_ret_t getWidth(duk_context* ctx) {
  const AnnotTarget t = thisAnnot(ctx);
  duk_push_number(ctx, scriptNumberOf(apiGetAnnotStrokeWidth(t.annot)));
  return 1;
}
duk_ret_t setWidth(duk_context* ctx) {
  const AnnotTarget t = changingAnnot(ctx);
  Fixed26 w = 0;
  if (fixedFromScriptNumber(duk_get_number_default(ctx, 0, NAN), &w)) (void)setAnnotWidth(t.doc, t.annot, w);
  return finishSetter(ctx);
}

// The Annot object's properties in the order they are made, shared by the
// object and getProps: plain values (never read back), read-only values and
// accessors (getProps puts the getter's value, plain).
enum class Prop { integer, text, boolean, emptyArray, zeroRect, readOnlyInt, typeName, accessor };
// Which fields count depends on kind: number serves integers and also booleans as 0 or 1, text
// serves strings, and get and set serve accessors. zeroRect, emptyArray and typeName need the name
// only.
struct PropEntry {
  const char* name;
  Prop kind;
  int32_t number = 0;
  const char* text = nullptr;
  duk_c_function get = nullptr;
  duk_c_function set = nullptr;
};

PropEntry plainInt(const char* n, int32_t v) { return {n, Prop::integer, v}; }
PropEntry plainText(const char* n, const char* v) { return {n, Prop::text, 0, v}; }
PropEntry plainBool(const char* n, bool v) { return {n, Prop::boolean, v ? 1 : 0}; }
PropEntry plainArray(const char* n) { return {n, Prop::emptyArray}; }
PropEntry accessor(const char* n, duk_c_function get, duk_c_function set) { return {n, Prop::accessor, 0, nullptr, get, set}; }

// A row added here appears both on the object and in the result of getProps. Plain rows are only
// values on the script object, so writing one, for example rotate, changes nothing in the
// annotation.
const PropEntry kProps[] = {
    plainInt("alignment", 0), accessor("AP", getAP, setAP), accessor("arrowBegin", getArrowBegin, setArrowBegin),
    accessor("arrowEnd", getArrowEnd, setArrowEnd), accessor("attachIcon", getAttachIcon, setAttachIcon),
    accessor("author", getAuthor, setAuthor), plainInt("borderEffectIntensity", 0), plainText("borderEffectStyle", ""),
    accessor("callout", getCallout, setCallout), plainText("caretSymbol", ""),
    accessor("contents", getContents, setContents), plainText("creationDate", "1900-01-01 00:00:00"),
    plainArray("dash"), plainBool("delay", false), plainBool("doCaption", false),
    accessor("fillColor", getFillColor, setFillColor), plainArray("gestures"), accessor("hidden", getHidden, setHidden),
    plainText("inReplyTo", ""), plainText("intent", "FreeTextCallout"), plainInt("leaderExtend", 0),
    plainInt("leaderLength", 0), plainText("lineEnding", "None"), accessor("lock", getLock, setLock),
    plainText("modDate", "1900-01-01 00:00:00"), accessor("name", getName, setName),
    accessor("noteIcon", getNoteIcon, setNoteIcon), plainBool("noView", false),
    accessor("opacity", getOpacity, setOpacity), accessor("page", getPage, setPage),
    accessor("point", getPoint, setPoint), {"points", Prop::zeroRect}, plainBool("popupOpen", false),
    {"popupRect", Prop::zeroRect}, plainBool("print", false), plainArray("quads"), accessor("rect", getRect, setRect),
    accessor("readOnly", getReadOnly, setReadOnly), plainText("refType", "R"), plainArray("richContents"),
    plainInt("rotate", 0), {"seqNum", Prop::readOnlyInt, 0}, plainText("soundIcon", "Speaker"),
    plainText("state", "Accepted"), plainText("stateModel", "Marked"),
    accessor("strokeColor", getStrokeColor, setStrokeColor), plainText("style", "S"),
    accessor("subject", getSubject, setSubject), plainText("textFont", "Arial"),
    accessor("textSize", getTextSize, setTextSize), plainBool("toggleNoView", true), {"type", Prop::typeName},
    plainArray("vertices"), accessor("width", getWidth, setWidth)};

// Puts the properties on the object at obj: accessors as accessors, or
// (getProps) as the getters' values.
void putProps(duk_context* ctx, duk_idx_t obj, int32_t type, bool values) {
  // The index obj has to be absolute, since getters and answerZeroRect push their values above the
  // object before they are stored into it. Both callers pass the index that duk_push_object
  // returned.
  PropertyBuilder b(ctx, obj);
  for (const PropEntry& e : kProps) {
    switch (e.kind) {
      case Prop::integer: b.integer(e.name, e.number, false); break;
      case Prop::text: b.string(e.name, e.text, false); break;
      case Prop::boolean: b.boolean(e.name, e.number != 0, false); break;
      case Prop::emptyArray: b.emptyArray(e.name, false); break;
      case Prop::zeroRect:
        answerZeroRect(ctx);
        duk_put_prop_string(ctx, obj, e.name);
        break;
      case Prop::readOnlyInt: b.integer(e.name, e.number, true); break;
      case Prop::typeName: b.string(e.name, annotTypeName(type), true); break;
      case Prop::accessor:
        if (!values) {
          b.accessor(e.name, e.get, e.set);
        } else if (e.get != getCallout || type == ANNOT_FREE_TEXT) {  // a FreeText's callout only
          // Called as a plain C function inside the frame of getProps, so "this" is still the
          // annotation, and the value the getter leaves on top is stored by the next line. A
          // getter in the table therefore must not read arguments: index 0 here belongs to
          // getProps.
          e.get(ctx);
          duk_put_prop_string(ctx, obj, e.name);
        }
        break;
    }
  }
}

}  // namespace

duk_ret_t annotGetProps(duk_context* ctx) {
  // Takes a snapshot: the result is an ordinary object of values with no slots and no link back to
  // the annotation, so writing to it changes only the copy.
  const AnnotTarget t = thisAnnot(ctx);
  const duk_idx_t obj = duk_push_object(ctx);
  putProps(ctx, obj, t.annot->annotType(), true);
  return 1;
}

void pushRectArray(duk_context* ctx, const FixedRect& r) {
  // Two opposite corners as four numbers in the order x0, y0, x1, y1.
  const Fixed26 parts[4] = {r.x0, r.y0, r.x1, r.y1};
  pushFixedArray(ctx, parts, 4);
}

namespace {

duk_ret_t annotFinalize(duk_context* ctx) {
  // Since a script may call the finalizer itself, with any value, the kind is checked before the
  // slots are read.
  if (!isObjectOfKind(ctx, 0, ScriptKind::annot)) return 0;
  auto* doc = static_cast<DocHandle*>(objectSlot(ctx, 0, ScriptKind::annot, 1));
  auto* page = static_cast<PdfPage*>(objectSlot(ctx, 0, ScriptKind::annot, 2));
  // A null page marks an object whose hold was already given back.
  if (doc == nullptr || page == nullptr) return 0;
  // The slot is cleared first (forced: a script may have frozen the object),
  // so a finalizer run again (a script may call it) gives back nothing more.
  forcePageSlot(ctx, 0, nullptr);
  // Only an entry still recorded is given back: the run's end, or the fatal
  // exit, may have given it back already.
  (void)runStateOf(ctx)->registry.releasePage(doc, page);
  return 0;
}

#define VEX_FN(name, fn) {name, fn, DUK_VARARGS}

const duk_function_list_entry kMethods[] = {VEX_FN("destroy", annotDestroy), VEX_FN("getProps", annotGetProps),
                                            VEX_FN("getStateInModel", annotGetStateInModel),
                                            VEX_FN("setProps", annotSetProps),
                                            VEX_FN("transitionToState", annotTransitionToState), {nullptr, nullptr, 0}};


}  // namespace

// Takes over the caller's page reference and content load, whatever the outcome: on success the
// registry holds them, on failure they are released here and null is pushed in place of the
// object. Either way one value is added to the stack and its index returned.
duk_idx_t buildAnnotObject(duk_context* ctx, DocHandle* doc, PdfPage* page, PdfAnnotBase* annot) {
  ScriptRunState* run = runStateOf(ctx);
  const uint64_t serial = liveSerialOf(ctx, doc);
  // The hold comes last in the chain, so it is tried only when the other tests pass and a refusal
  // never leaves a page recorded. A serial of 0 means the document is not live.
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
  PropertyBuilder(ctx, obj).functions(kMethods);
  // Installs accessors without calling them. That matters at this point, because the kind and the
  // slots the getters depend on are not set yet.
  putProps(ctx, obj, annot->annotType(), false);
  setObjectKind(ctx, obj, ScriptKind::annot);
  putDocument(ctx, obj, 1, doc, serial);
  // The slot numbers are a contract with annotOfThis and the finalizer: 1 is the document, 2 the
  // page and 3 the annotation.
  putSlot(ctx, obj, 2, page);
  putSlot(ctx, obj, 3, annot);
  // Stored as a script number, a double. annotOfThis converts the current word the same way before
  // comparing, so both sides are rounded alike.
  duk_push_number(ctx, static_cast<double>(ref));
  duk_put_prop_string(ctx, obj, kAnnotRefKey);
  // Set last, once the slots it reads are in place. Setting it takes the function off the stack
  // and leaves the object on top.
  duk_push_c_function(ctx, annotFinalize, 1);
  duk_set_finalizer(ctx, obj);
  return obj;
}

}  // namespace vex
