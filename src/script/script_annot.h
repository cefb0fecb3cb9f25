// Annot objects: the script's view of one annotation of a page. An object
// holds one page reference and one load of the page's content (recorded in
// the run's registry, which gives them back when the object is finalised, or
// at the end of the run, whichever comes first) and names the annotation,
// which belongs to the page. Once the annotation has left its page's list
// (destroyed through this or another object, removed, moved or flattened by
// any path) or its document was closed, the object is dead: every member
// raises DeadObjectError and nothing reaches the old pointer again.
#pragma once

#include <duktape.h>

#include <cstdint>

namespace vex {

class DocHandle;
class PdfAnnotBase;
class PdfPage;

// Pushes a new Annot object for annot of page; the object takes over the
// page reference and the content load the caller took (DocHandle::getPage +
// loadPageContent) and gives them back in its finalizer. Returns its index;
// on failure pushes null, gives both back and returns the index of the null.
duk_idx_t buildAnnotObject(duk_context* ctx, DocHandle* doc, PdfPage* page, PdfAnnotBase* annot);

// Doc members: getAnnot(nPage, cName) or ({nPage, cName}): the Annot object
// of the page's annotation named cName (NM), with "doc" the Doc object, or
// null. getAnnots({nPage}): the Annot objects of that page's annotations in
// list order; without nPage those of every page; [] when there are none.
duk_ret_t docGetAnnot(duk_context* ctx);
duk_ret_t docGetAnnots(duk_context* ctx);

// The type name of a type code (0 "Unknown", 1 "Text" ... 26 "RichMedia");
// "Unknown" outside the table.
const char* annotTypeName(int32_t type);

}  // namespace vex
