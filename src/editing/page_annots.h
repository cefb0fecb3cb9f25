// Putting annotations on a page and taking them off: the common dictionary
// header of a new annotation, the creation frame every creator ends with,
// insertion and removal by position. The page's Annots array and its
// in-memory annotation list (PdfPage::annots, there while the content is
// loaded: the page is "open") change together and stay parallel; Annots
// becomes an indirect array at the first addition. Nothing in the document
// or the list changes before every object the change names is stored. The
// caller holds the document mutex.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/pdf_object.h"
#include "document/create/new_objects.h"

namespace vex {

class PdfAnnot;
class PdfAnnotBase;
class PdfPage;

// F values the creators write.
enum : int32_t {
  ANNOT_F_PRINT = 4,
  ANNOT_F_PRINT_NO_ROTATE = 20,
  ANNOT_F_PRINT_LOCKED = 132,
};

// Whether the page's content (and so its annotation list) is loaded.
bool pageIsOpen(const PdfPage* page);
// F for the upright creators (stamps, notes, popups, attachments): Print
// and NoRotate on a rotated page, Print alone otherwise.
int32_t uprightAnnotFlags(const PdfPage* page);

// Type Annot, Subtype, Rect, P (the page), F when flags is not 0, AP
// << /N appearance >> when its number is not 0; other entries stay. False
// when an entry could not be set.
bool initAnnotDict(const PdfPage* page, PdfDict* dict, const char* subtype, const FixedRect& rect,
                   ObjectRef appearance, int32_t flags);

// The creation frame: dict is stored as a new object, its reference is
// appended to Annots and, on an open page, an annotation object for it to
// the list. With requireOpen a page that is not open is refused. {0, 0}
// when refused or when the list slot, the number or a store could not be
// had; the list and Annots are then as they were.
ObjectRef addAnnotToPage(PdfPage* page, const PdfDict* dict, bool requireOpen = true);

// Takes a new object number and appends its reference to Annots (the
// caller then stores the annotation under it); {0, 0} when Annots could
// not be stored. Prefer addAnnotToPage, which stores the annotation first.
ObjectRef newAnnotRef(PdfPage* page);

// On an open page, inserts the annotation object made for ref by the
// installed annotation services at index of the list (later entries move
// up); true on a page that is not open. False, nothing changed, for an
// index outside 0..count or when the list cannot grow.
bool createAnnotObject(PdfPage* page, ObjectRef ref, int32_t index);

// Inserts an existing annotation reference into Annots at index and its
// object into the list. Refused (nothing changed) for an index outside
// 0..count, a reference that does not load as a dictionary with a Subtype
// name, a list out of step with Annots, or when a store fails.
bool insertAnnot(PdfPage* page, ObjectRef ref, int32_t index);

// Makes the dictionary of a new signature field its own widget annotation
// (Subtype Widget, rect, the appearance, F 132) and puts it last on the
// page, opening the page's content for the time of the call.
bool addSignatureWidget(PdfPage* page, ObjectRef field, ObjectRef appearance, const FixedRect& rect);

// Removes the annotation at index from Annots and from the list; with
// destroy the annotation object is deleted, otherwise the caller (who
// holds its pointer) takes it over. An annotation listed at another index
// too stays there, undeleted; it cannot be taken over (false, nothing
// changed). The last removal removes the Annots key. False, nothing
// changed, for an index outside the list, a list out of step with Annots,
// or a store that fails.
bool removeAnnotAt(PdfPage* page, int32_t index, bool destroy);
// The same for the last list entry holding annot.
bool removeAnnot(PdfPage* page, PdfAnnotBase* annot, bool destroy);

// Gives a direct annotation of the open page's list (its dictionary written
// into Annots itself) an object of its own, for a change that writes the
// annotation: the dictionary is stored as a new object, with an appearance
// kept in memory stored as a form it names as AP N, and the Annots entry
// becomes a reference to it, in the same update. Nothing can point at a
// direct dictionary (Popup, Parent and IRT name objects), so nothing else
// changes. True at once for an annotation that has an object; false,
// nothing changed, when annot is not in the list, the list is out of step
// with Annots, its entry is no dictionary, or a store fails.
bool giveAnnotObject(PdfPage* page, PdfAnnot* annot);

// ---- Shared with the other page edits of this folder ----

// Annots as it stands: the array (an empty one when there is none or it is
// not an array) into out, and the reference of an indirect array into
// *indirect ({0, 0} for a direct or absent one).
bool loadPageAnnots(PdfPage* page, PdfObject* out, ObjectRef* indirect);
// Stores array as the page's Annots: under indirect when it is set, else
// as a new indirect object named by the page dictionary (stored too). The
// page dictionary is unchanged when a store fails.
bool storePageAnnots(PdfPage* page, const PdfObject* array, ObjectRef indirect);
// Sets (or with null removes) an entry of the page dictionary and stores
// the dictionary; the entry is put back when the store fails.
bool setPageEntry(PdfPage* page, const char* key, const PdfObject* value);

}  // namespace vex
