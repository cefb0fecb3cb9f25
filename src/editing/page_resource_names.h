// Naming new page resources: an ExtGState, font, image or form enters the
// page's Resources under the first name of its series that the page does not
// use yet ("vxg%04d", "vxf%03d", "vxi%03d"), or keeps the name it already has
// there. The page's content must be loaded; the caller holds the document
// mutex.
#pragma once

#include <cstdint>

#include "document/create/new_objects.h"

namespace vex {

class PdfPage;
struct ResourceEntry;

// The page's resource-table entry for the object, or null (no resources and
// none can be made, object number 0, or every name of the series taken).
ResourceEntry* addResGState(PdfPage* page, ObjectRef ref);
ResourceEntry* addResFont(PdfPage* page, ObjectRef ref);
ResourceEntry* addResImage(PdfPage* page, ObjectRef ref);
ResourceEntry* addResForm(PdfPage* page, ObjectRef ref);

// Gives a page without resources, or whose Resources is no dictionary, an
// empty Resources object of its own.
bool ensureResources(PdfPage* page);
// Whether the Resources the page will be written with (its own dictionary,
// else the one it inherits) name objNum under name in category ("Font",
// "ExtGState", "XObject"). The loaded table alone does not tell: pages that
// inherit one dictionary share its table, while a name added for one of
// them may live in that page's own copy only.
bool pageResourcesName(PdfPage* page, const char* category, const char* name, int32_t objNum);
// Writes name -> ref under category into the page dictionary's own
// Resources (made direct; a page that inherited its resources starts from a
// copy of them) with ImageC in its ProcSet, and stores the page dictionary.
bool addResourceEntry(PdfPage* page, const char* category, const char* name, ObjectRef ref);

}  // namespace vex
