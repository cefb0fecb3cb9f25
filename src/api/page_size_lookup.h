// The size of one page in hundredths of a point, as Document.getPageWidth and
// getPageHeight report it and the viewer and outline positions use it: from
// the page-size cache, measured and recorded there when it does not know it.
#pragma once

#include <cstdint>

namespace vex {

class DocHandle;

// Width and height of page index in hundredths of a point; 0 and 0 for a
// negative index or an index without a page. A miss in the cache measures
// the page under the document mutex and stores the record under the cache's
// own mutex (when the cache holds a record for the index).
void lookupPageSize(DocHandle* doc, int32_t index, int32_t* width, int32_t* height);

}  // namespace vex
