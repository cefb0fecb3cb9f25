// The one registry that takes the host's font and CMap settings for the whole
// life of the library. Documents opened with it get their own copy; the Java
// Global calls change only this instance.
#pragma once

#include "fonts/registry/global_resources.h"

namespace vex {

// Made at first use, destroyed at exit. An engine points its documents at it
// through EngineContext::registry.
GlobalResources& globalResources();

}  // namespace vex
