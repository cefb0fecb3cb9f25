// The app object: alerts through the host, documents a script makes
// (newDoc) or opens (openDoc), the viewer's fixed facts and the media
// constants. Opening a path the script chose asks the host first.
#pragma once

#include <duktape.h>

namespace vex {

void installAppObject(duk_context* ctx);

}  // namespace vex
