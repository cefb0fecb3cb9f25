// The appearance of a created ink, note or markup annotation: the form is
// made first, so that the compression (the step that can fail for reasons
// other than memory) comes before any other object is stored, then the
// graphics-state resources, which the form is then made to name. Shared by
// the three creators; the caller holds the document mutex.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "document/create/new_objects.h"

namespace vex {

class PdfPage;

// The largest content text a creator writes: more could not be counted by
// the stream and its readers.
constexpr int64_t MARK_CONTENT_LIMIT = 0x7FFFFFFF;

// A new form over box with the content text; gsName with blendMode gives
// it << /ExtGState << /gsName << /BM blendMode >> >> >>, gsName alone an
// alpha state of alpha, no name no resources. {0, 0} when something could
// not be made.
ObjectRef createMarkForm(PdfPage* page, const FixedRect& box, const char* text, int64_t length, const char* gsName,
                         int32_t alpha, const char* blendMode);

}  // namespace vex
