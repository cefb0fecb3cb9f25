// Forms made for new content (Document.newForm): their resources, content,
// box and transparency group, each change under the document mutex.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class DocHandle;
class FormXObject;
class PageContent;
class PdfFont;
struct ResourceEntry;

// The object's resource entry in the form (an existing name, or the next
// free one of its kind); null on failure.
ResourceEntry* apiAddFormResFont(DocHandle* doc, FormXObject* form, PdfFont* font);
ResourceEntry* apiAddFormResImage(DocHandle* doc, FormXObject* form, int32_t imageObjNum);
ResourceEntry* apiAddFormResGState(DocHandle* doc, FormXObject* form, int32_t gstateObjNum);
ResourceEntry* apiAddFormResForm(DocHandle* doc, FormXObject* form, FormXObject* sub);

// The builder's text becomes the form's content (compressed) under the box.
bool apiSetFormContent(DocHandle* doc, FormXObject* form, const FixedRect& box, const PageContent* content);
// Group {S Transparency, I, K}.
bool apiSetFormTransparency(DocHandle* doc, FormXObject* form, bool isolated, bool knockout);

}  // namespace vex
