// Form drawing shared by the RGBA and gray devices: a plain form replayed in
// place inside a detached copy of the state, the pixel rectangle of a
// transparency group, and soft masks rendered from their group through a
// gray device.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class FormXObject;
class PdfFunction;
class PdfResources;
class RenderDevice;
struct GState;

// Replays the form's content on the device in a one-state copy of the top
// state, clipped to the form's BBox; the caller's stack is put back after.
void drawFormInPlace(RenderDevice* device, FormXObject* form, PdfResources* callerResources);

// Pixel rectangle {x0, y0, x1, y1} of a group (its BBox through Matrix x CTM,
// within the clip box and the soft mask) and the matrix that maps the group
// onto a raster of that rectangle; false when the rectangle is empty.
bool groupPixelRect(FormXObject* form, const GState& state, int32_t rect[4], Matrix& m);

// A pixel of a group drawn over a copy of its backdrop becomes what the group
// itself added: its own coverage, and the colour that laid over the backdrop
// pixel gives what was drawn. Compositing the group then does not lay the
// backdrop over itself a second time (on a transparent page every
// anti-aliased edge under a highlight would come out darker). An opaque or
// empty backdrop pixel leaves the pixel as it is: laid over it, that gives
// the same result. Pixels are `colours` colour bytes then alpha.
void removeGroupBackdrop(uint8_t* pixel, const uint8_t* backdrop, int32_t colours);

// Whether a transparency group starts from a copy of what lies under it (so
// that blend modes inside it mix with that backdrop) or from transparency: a
// group that is not isolated, drawn opaque, and either page content under
// the Normal blend mode, or content drawn apart from the page (annotations,
// groups inside groups) that holds groups of its own or is drawn under the
// Normal blend mode.
bool groupStartsFromBackdrop(FormXObject* form, const GState& s, uint32_t textFlags);

// Renders the group through a nested gray device and makes the chosen
// channel (gray for luminosity, alpha otherwise) the top state's soft mask.
void renderSoftMask(RenderDevice* device, FormXObject* group, int32_t luminosity, const Fixed26* backdrop,
                    int32_t backdropCount, PdfFunction* transfer, PdfResources* resources);

}  // namespace vex
