// Field objects: the script's view of one form field through one of its
// widgets, made by the Doc object's getField. A Field holds one reference on
// its page and one load of the page's content (through the run's registry)
// until its finalizer gives them back. It is dead (DeadObjectError) once its
// widget left the page (removed, flattened or reloaded away, by any path),
// its page left the document, or its document was closed: every member
// checks that before it touches a pointer.
#pragma once

#include <duktape.h>

#include <cstdint>

namespace vex {

class DocHandle;
class PdfAnnotBase;
class PdfPage;

// Doc.getField(cName): the Field object of the first widget (pages in order,
// annotations in list order) whose full field name is exactly cName, with
// its plain property "doc" set to the Doc object; null when none is.
duk_ret_t docGetField(duk_context* ctx);

// Pushes a Field object over annot, a widget of page, for the document of
// serial (as the run gave it). The caller has recorded the page reference
// and content load in the run's registry: the object's finalizer gives them
// back. Pushes null for anything but a widget with a field.
void pushFieldObject(duk_context* ctx, DocHandle* doc, uint64_t serial, PdfPage* page, PdfAnnotBase* annot);

}  // namespace vex
