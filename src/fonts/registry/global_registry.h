// The one registry that takes the host's font and CMap settings for the whole
// life of the library. Documents opened with it get their own copy; the Java
// Global calls change only this instance.
#pragma once

#include "fonts/registry/font_registry.h"

namespace vex {

// Made at first use, destroyed at exit.
FontRegistry& globalFontRegistry();

}  // namespace vex
