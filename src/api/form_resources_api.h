// Forms made for new content (Document.newForm): their resources, content,
// box and transparency group, each change under the document mutex.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class ContentBuilder;
class DocHandle;
class FormXObject;
class PdfFont;
struct MadeObject;
struct NamedResource;

// The object named in the form's resources (an existing name, or the next
// free one of its kind), as the handle record of the form: the same form
// and object give the same record. Null on failure, for an image or
// graphics state of the other kind.
NamedResource* apiAddFormResFont(DocHandle* doc, FormXObject* form, const PdfFont* font);
NamedResource* apiAddFormResImage(DocHandle* doc, FormXObject* form, const MadeObject* image);
NamedResource* apiAddFormResGState(DocHandle* doc, FormXObject* form, const MadeObject* gstate);
NamedResource* apiAddFormResForm(DocHandle* doc, FormXObject* form, FormXObject* sub);

// The builder's text becomes the form's content (compressed) under the box;
// refused (false, the form unchanged) when the builder named a resource the
// form does not hold under that name.
bool apiSetFormContent(DocHandle* doc, FormXObject* form, const FixedRect& box, const ContentBuilder* content);
// Group {S Transparency, I, K}.
bool apiSetFormTransparency(DocHandle* doc, FormXObject* form, bool isolated, bool knockout);

}  // namespace vex
