// The content interpreter behind ContentServices: pages and Form XObjects
// compile, replay and strip content through it once it is installed.
#pragma once

#include "document/services/content_services.h"

namespace vex {

// The interpreter, for an engine's service set
// (engine.services.install(contentInterpreter())). Stateless: every call
// works on what it is given, so one instance serves every engine.
ContentServices* contentInterpreter();

}  // namespace vex
