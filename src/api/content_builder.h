// The application's PageContent operations: the plain operators (graphics
// state, paths, colours, text state), and the text operations that reach a
// font, which take the font's document mutex so that measuring and writing
// never run beside a save that flushes the same font.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/path.h"
#include "fonts/layout/page_content.h"

namespace vex {

struct ResourceEntry;

// ---- Plain operators: each appends one operator, "\r\n"-terminated, with
// floats printed "%f" (decimal point whatever the locale). ----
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
void contentSetStrokeWidth(PageContent* c, float width);     // w
void contentSetStrokeMiter(PageContent* c, float miter);     // M
void contentTextSetCharSpace(PageContent* c, float v);       // Tc
void contentTextSetWordSpace(PageContent* c, float v);       // Tw
void contentTextSetLeading(PageContent* c, float v);         // TL
void contentTextSetRise(PageContent* c, float v);            // Ts
void contentTextSetHScale(PageContent* c, int32_t scale);    // Tz
void contentTextSetRenderMode(PageContent* c, int32_t mode); // Tr
void contentTextMove(PageContent* c, float x, float y);      // Td

// ---- Text operations (under the font's document mutex when the font
// belongs to a document). ----
void apiContentDrawText(PageContent* c, const uint16_t* text);
// drawText2 with the width as Fixed26: the number of lines laid out plus
// one (0 without a font).
int32_t apiContentDrawText2(PageContent* c, const uint16_t* text, int32_t alignment, float width);
// drawTextLinesLimited: (lines << 20) | index where the layout stopped.
int32_t apiContentDrawText3(PageContent* c, const uint16_t* text, int32_t alignment, float width, int32_t limit);
// Width and height of the laid-out text in the font of the entry (the
// builder is not read): out[0], out[1].
void apiTextGetSize(const ResourceEntry* font, const uint16_t* text, float xSize, float ySize, float charSpace,
                    float wordSpace, float out[2]);

}  // namespace vex
