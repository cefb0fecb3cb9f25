// The console object (clear, hide, println and show through the host) and
// the color object (the named colour arrays that colour setters read).
#pragma once

#include <duktape.h>

namespace vex {

void installConsoleObject(duk_context* ctx);
void installColorObject(duk_context* ctx);

}  // namespace vex
