// The application's PageContent operations: the builder Java holds (the
// content text, its current font's handle and every resource it named), the
// plain operators (graphics state, paths, colours, text state), and the
// operations that name a resource or reach a font, which find the resource
// again in its page's or form's set under that document's mutex, so that
// measuring and writing never run beside a save that flushes the same font.
// Every number written is a finite PDF number: a call given NaN or an
// infinity writes nothing.
#pragma once

#include <cstdint>

#include "api/named_resource.h"
#include "base/geometry.h"
#include "base/grow_array.h"
#include "base/path.h"
#include "fonts/layout/page_content.h"

namespace vex {

class DocHandle;
class PdfResources;
struct ResourceEntry;

// What Java holds as a PageContent.
class ContentBuilder : public PageContent {
 public:
  int64_t fontHandle = 0;        // the handle of the current font resource, 0 for none
  GrowArray<ResourceName> used;  // every resource named so far, each once
};

// Whether each resource the builder named is, in `set` of `doc`, the same
// name for the same object: what may be appended there. The caller holds
// the document mutex.
bool builderResourcesHeld(const ContentBuilder* c, const DocHandle* doc, PdfResources* set);

// ---- Plain operators: each appends one operator, "\r\n"-terminated, with
// floats printed "%f" (decimal point whatever the locale). Those taking
// floats answer false, writing nothing, for NaN or an infinity. ----
void contentGsSave(PageContent* c);     // q
void contentGsRestore(PageContent* c);  // Q
void contentGsSetMatrix(PageContent* c, const Matrix& m);  // cm
void contentTextBegin(PageContent* c);  // BT
void contentTextEnd(PageContent* c);    // ET
void contentTextNextLine(PageContent* c);  // T*
// The path's operators then S, f / f*, or W n / W* n; nothing for a null
// or empty path.
void contentStrokePath(PageContent* c, const PathData* path);
void contentFillPath(PageContent* c, const PathData* path, bool winding);
void contentClipPath(PageContent* c, const PathData* path, bool winding);
void contentSetFillColor(PageContent* c, uint32_t color);    // rg from 0xRRGGBB
void contentSetStrokeColor(PageContent* c, uint32_t color);  // RG
void contentSetStrokeCap(PageContent* c, int32_t cap);       // J
void contentSetStrokeJoin(PageContent* c, int32_t join);     // j
bool contentSetStrokeWidth(PageContent* c, float width);     // w
bool contentSetStrokeMiter(PageContent* c, float miter);     // M
bool contentTextSetCharSpace(PageContent* c, float v);       // Tc
bool contentTextSetWordSpace(PageContent* c, float v);       // Tw
bool contentTextSetLeading(PageContent* c, float v);         // TL
bool contentTextSetRise(PageContent* c, float v);            // Ts
void contentTextSetHScale(PageContent* c, int32_t scale);    // Tz
void contentTextSetRenderMode(PageContent* c, int32_t mode); // Tr
bool contentTextMove(PageContent* c, float x, float y);      // Td

// ---- Text operations in the builder's current font entry (set by
// PageContent::setFont), under the mutex of the font's document when it
// belongs to one. Failure values as below. ----
void apiContentDrawText(PageContent* c, const uint16_t* text);
int32_t apiContentDrawText2(PageContent* c, const uint16_t* text, int32_t alignment, float width);
int32_t apiContentDrawText3(PageContent* c, const uint16_t* text, int32_t alignment, float width, int32_t limit);
// Width and height of the laid-out text in the font of the entry (the
// builder is not read): out[0], out[1]; {0, 0} for a missing entry or font,
// false (and {0, 0}) for a non-finite size or spacing.
bool apiTextGetSize(const ResourceEntry* font, const uint16_t* text, float xSize, float ySize, float charSpace,
                    float wordSpace, float out[2]);

// ---- The same operations given resource handles, each finding the
// resource again in its page's or form's set under its document's mutex.
// Each answers its failure value and writes nothing for a resource of
// another kind, one no longer in its page's or form's resources, or a
// non-finite number. ----
// "/name size Tf"; the font becomes current.
bool apiContentSetFont(ContentBuilder* c, const NamedResource* font, float size);
// "/name gs" for a graphics state, "/name Do" for an image or a form.
bool apiContentUseResource(ContentBuilder* c, const NamedResource* r, ResourceKind kind);
// The text operations in the current font, given as its resource (null
// when the font handle went). drawText2: the number of lines laid out plus
// one, 0 on failure; drawText3: (lines << 20) | index where the layout
// stopped (the first unit not written), 0 on failure.
bool apiContentDrawText(ContentBuilder* c, const NamedResource* font, const uint16_t* text);
int32_t apiContentDrawText2(ContentBuilder* c, const NamedResource* font, const uint16_t* text, int32_t alignment,
                            float width);
int32_t apiContentDrawText3(ContentBuilder* c, const NamedResource* font, const uint16_t* text, int32_t alignment,
                            float width, int32_t limit);
bool apiTextGetSize(const NamedResource* font, const uint16_t* text, float xSize, float ySize, float charSpace,
                    float wordSpace, float out[2]);

}  // namespace vex
