// The content interpreter behind ContentServices: pages and Form XObjects
// compile, replay and strip content through it once it is installed.
#pragma once

#include "render/content_services.h"

namespace vex {

// The process's one interpreter (stateless: every call works on what it is
// given).
ContentServices* contentInterpreter();
// Makes the interpreter the installed content services.
void installContentInterpreter();

}  // namespace vex
