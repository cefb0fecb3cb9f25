// The engine the Java binding opens documents with: the global resource
// registry that the Global settings change, and the services installed in
// this build.
#pragma once

#include "document/services/services.h"

namespace vex {

const EngineContext& bindingEngine();

}  // namespace vex
