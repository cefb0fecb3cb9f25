// Bookmark objects: the script's view of the outline. The root stands for
// the outline as a whole (no item of its own); every other bookmark is made
// when a script reads "children". A bookmark owns nothing: its item belongs
// to the document's outline. Once the item (or an ancestor) is removed, by
// any object or by Java, or the document is closed, the bookmark is dead
// and its members raise DeadObjectError.
#pragma once

#include <duktape.h>

#include <cstdint>

namespace vex {

class DocHandle;

// Pushes the root Bookmark object of doc (serial as the run gave it), whose
// read-only "doc" is the Doc object at docObject and "parent" null.
void pushBookmarkRoot(duk_context* ctx, DocHandle* doc, uint64_t serial, duk_idx_t docObject);

}  // namespace vex
