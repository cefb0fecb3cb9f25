// The engine the page commands (text, reflow, fields) open documents with:
// every subsystem's services, the global font registry, and the
// CMap and standard-font files of the build tree when they are there.
#pragma once

#include <cstdint>

#include "document/services/services.h"

namespace vex {

// withOutlines: load all 14 standard-font outline files (drawing needs
// them; text needs only those of the standard Type 1 fonts a page shows
// without a face of their own, see loadStdFontOutline).
void setupPageEngine(EngineContext* engine, bool withOutlines);
// Loads the outline file of standard font index (0-13) from the build tree;
// true when the slot holds glyphs afterwards.
bool loadStdFontOutline(int32_t index);

}  // namespace vex
