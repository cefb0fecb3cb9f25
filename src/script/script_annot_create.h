// Doc.addAnnot: a new annotation of the type the script's object names
// ("Square", "Highlight", "Ink" ... matched without case; a note when it
// names none), made on its page by the Page creation operations and returned as
// an Annot object whose "doc" is the Doc object.
#pragma once

#include <duktape.h>

namespace vex {

// The Doc member. null for a call without exactly one object argument, a
// type no creator makes, a page outside the document, or when the creation operation added nothing;
// an empty object (with "doc") for a Line of fewer than 2 points or a
// markup of fewer than 4 (nothing is added then either).
duk_ret_t docAddAnnot(duk_context* ctx);

}  // namespace vex
