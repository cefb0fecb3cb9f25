// Guards in front of the engine's builtins whose work runs in C without
// reaching the run's time checks: the string searches (indexOf,
// lastIndexOf, includes, and split and replace with a string pattern),
// whose plain scan costs up to the product of both lengths, and the array
// sort without a compare function. Each answers the engine's own result.
#pragma once

#include <duktape.h>

namespace vex {

// Puts the guards in place of those builtins; the engine's functions are
// kept in the heap's stash, out of the scripts' reach.
void installBuiltinGuards(duk_context* ctx);

}  // namespace vex
