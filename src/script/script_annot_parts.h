// What the files of the Annot object share (script_annot*.cpp only).
#pragma once

#include <duktape.h>

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class DocHandle;
class PdfAnnot;
class PdfPage;

// Hidden key of the annotation's reference word (object number and
// generation) beside its slot: an annotation made later at the address of a
// removed one is not taken for it.
inline constexpr const char* kAnnotRefKey = "\xFF\xFF" "annref";

struct AnnotTarget {
  DocHandle* doc;
  PdfPage* page;
  PdfAnnot* annot;
};

enum class AnnotLife { live, notAnnot, dead };
// The annotation `this` stands for, without raising: no engine call in it
// can throw (its reads are of the object's own hidden data).
AnnotLife annotOfThis(duk_context* ctx, AnnotTarget* out);

// The annotation `this` stands for: a TypeError for another value, a
// DeadObjectError once the document was closed or the annotation left the
// page's list (by any path). Pushes nothing.
AnnotTarget thisAnnot(duk_context* ctx);

// thisAnnot for a setter: a direct annotation (its dictionary inside Annots)
// is given an object of its own first, so that the change is written as
// for an indirect one (the object notes its new reference at its next use).
AnnotTarget changingAnnot(duk_context* ctx);

// Moves the annotation to the page of index n (the page setter and setProps'
// page step): the object at obj then holds the new page (slot 2 and the
// registry entry) and gives back the old one. An index without a page, a
// refused move or a failed hold changes nothing and gives back what was
// taken. Pushes nothing; no engine call while anything native is held.
void moveAnnotToPage(duk_context* ctx, duk_idx_t obj, const AnnotTarget& t, int32_t n);

// ---- Work on the annotation with no engine call (script_annot_ops.cpp) ----
// "Graph", "Paperclip", "Tag" (without case) give 1, 2, 3; anything else,
// null included, 0 ("PushPin").
int32_t attachIconFromName(const char* name);
enum class AnnotTextKey { title, contents, subject };
// The text as a PDF text string through the class setter under the
// document mutex (an empty text removes the key); false when refused.
bool setAnnotText(DocHandle* doc, PdfAnnot* annot, AnnotTextKey key, const uint16_t* units);
// A FreeText's callout points (at most 3; more change nothing; none
// writes an empty CL) under the document mutex.
void setFreeTextCallout(DocHandle* doc, PdfAnnot* annot, const FixedPoint* points, int32_t count);
// The stroke colour and border width as the Page exports set them: a
// stroke of alpha 0 (it would draw nothing) and a width of 0 or less are
// refused here, the operations themselves do not check.
bool setAnnotStroke(DocHandle* doc, PdfAnnot* annot, uint32_t word);
bool setAnnotWidth(DocHandle* doc, PdfAnnot* annot, Fixed26 width);
// The word with the alpha of an opacity from 0 to 1 (clamped; NaN keeps
// the word): 0.5 gives 127, 1.5 gives 255.
uint32_t withOpacity(uint32_t word, double opacity);
// The index of the page that P names, else of the object's own page; -1
// when neither is a page of the document.
int32_t annotPageIndex(const AnnotTarget& t);
// Moves the rectangle so its lower-left corner is p, keeping its size.
void movePointTo(const AnnotTarget& t, FixedPoint p);
// Pushes [x0, y0, x1, y1] as script numbers.
void pushRectArray(duk_context* ctx, const FixedRect& r);

// Writes the page slot of the object at obj, also on an object a script
// froze (null: the slot reads as absent).
void forcePageSlot(duk_context* ctx, duk_idx_t obj, PdfPage* page);

// getProps and setProps (script_annot_getset.cpp).
duk_ret_t annotGetProps(duk_context* ctx);
duk_ret_t annotSetProps(duk_context* ctx);

}  // namespace vex
