// The live handles: every native object Java holds is entered here when an
// export hands it out and taken out when Java closes or frees it, so a
// closed, freed, foreign or made-up handle is refused instead of followed.
// A handle is the object's address with a generation number in bits 48-62
// (user-space addresses stay below 2^47, and bit 63 stays clear so a handle
// is never mistaken for a negative open code): once an object is gone, a new
// one at the same address gets another generation, so a stale copy of the
// old handle does not reach it.
#pragma once

#include <cstdint>

namespace vex {

// Identifies the C++ type behind a handle (the address of a per-type tag).
using HandleType = const void*;

// Enters `object` (of `type`) and answers its handle; 0 for null. `owner`,
// when not null, is the object whose close ends this handle too (a page's
// document, a resource's page). An object entered again under the same type
// keeps its handle, so Java sees one value per object.
int64_t registerHandle(void* object, HandleType type, const void* owner);

// The object behind a live handle of `type`; null for 0, a handle of another
// type, one closed or freed, or one whose owner was closed.
void* lookupHandle(int64_t handle, HandleType type);
// As lookupHandle, also answering the owner the handle was entered with (null
// when it has none).
void* lookupHandle(int64_t handle, HandleType type, const void** owner);

// Takes a handle of `type` out of the registry for its close or free. The
// object is answered also when its owner was closed first (`*orphan` then
// true: the owner's close has released what the object held of it, and the
// object is only to be freed); null when the handle is not one of `type`
// (closed already, freed, foreign).
void* releaseHandle(int64_t handle, HandleType type, bool* orphan);

// Closes the handles `owner` gave out: each one of `closable` stays
// closable (and only closable, see releaseHandle) after `onOrphan` ran on
// it; every other one is refused from now on. `onOrphan` may be null.
void orphanOwnedHandles(const void* owner, HandleType closable, void (*onOrphan)(void* object));

// Removes the entry of an object that the engine freed itself (a no-op when
// it has none).
void forgetHandle(const void* object);

// Entries held now (tests watch it for leaks).
int64_t liveHandleCount();

}  // namespace vex
