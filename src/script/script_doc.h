// The Doc object: the script's view of a document. The run's own document
// is the engine's global object itself, so its members are also bare global
// names; app.newDoc, app.openDoc and extractPages make further Doc objects,
// each owning its document through the run's registry until closeDoc or its
// finalizer gives it back (after which the object, its info objects and its
// bookmarks are dead).
#pragma once

#include <duktape.h>

#include <cstdint>

namespace vex {

class DocHandle;
class IoStream;

// Puts the members of a Doc object of doc (whose serial the run gave it) on
// the object at target; an own stream marks a document the object owns and
// adds the finalizer.
void buildDocObject(duk_context* ctx, DocHandle* doc, duk_idx_t target, IoStream* ownStream, uint64_t serial);
// The run's document on the global object.
void installDocObject(duk_context* ctx);

// A document a script made or opened (writable, open sequence done): handed
// to the run's registry, which owns it and stream from then on, and pushed as
// a new Doc object. False, nothing pushed and both destroyed, when the
// registry cannot take it.
bool pushOwnedDocObject(duk_context* ctx, DocHandle* doc, IoStream* stream);
// Closes and frees a document that never reached the registry.
void destroyScriptDocument(DocHandle* doc, IoStream* stream);

}  // namespace vex
