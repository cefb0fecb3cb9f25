// The engine the page commands (text, reflow) open documents with: content
// interpreter, font and colour services, the global font registry, and the
// CMap and standard-font files of the build tree when they are there.
#pragma once

#include "document/services/services.h"

namespace vex {

// withOutlines: load the standard-font outlines too (only drawing needs them).
void setupPageEngine(EngineContext* engine, bool withOutlines);

}  // namespace vex
