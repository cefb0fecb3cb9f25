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

// Enters `object` (of `type`) for its close only, as the handles of a
// closed owner stay (see releaseHandle): for an object whose owner closed
// before the object was first handed out. An object already entered so
// keeps its handle. 0 for null.
int64_t registerClosableHandle(void* object, HandleType type);

// ---- Roots and their uses ----
// A root (a document) is an object whose close must not free it under a
// call running on another thread. Every handle entered with an owner chain
// that leads to a root belongs to it. A lookup of such a handle takes one use
// of the root, which the caller gives back with releaseRootUse once its call
// is over; from the moment the root's close begins, no new use is given, and
// the close waits for the uses taken before.

// Enters `object` as a root (its own handle belongs to it); as registerHandle.
int64_t registerRootHandle(void* object, HandleType type);

// The object behind a live handle of `type`; null for 0, a handle of another
// type, one closed or freed, one whose owner was closed, or one whose root is
// closing. With `root` set, a handle that belongs to a root takes one use of
// it, answered in *root (null when none was taken).
void* lookupHandle(int64_t handle, HandleType type);
void* lookupHandle(int64_t handle, HandleType type, const void** owner, const void** root = nullptr);

// Gives back one use that a lookup or a release answered.
void releaseRootUse(const void* root);

// ---- Calls with one object ----
// A lookup that takes a use of a root also counts one call with the object
// it answered, given back with releaseUse. The close or reload of an object
// that other threads may be using waits for their calls to end.

// Gives back the use of root a lookup of `object` took, and its call.
void releaseUse(const void* root, const void* object);

// Waits until no other thread is in a call with `object` (the caller has
// taken the object's handle out of the registry first, so none begins).
void awaitOthersDone(const void* object);

// Gives a live handle to the calling thread alone: from now on a call of
// another thread that begins with it waits until unparkHandle (or fails when
// that thread is inside another call already), and this waits until the
// calls of other threads with it have ended. False (nothing parked) for a
// handle that is not live or that another thread has parked.
bool parkHandle(int64_t handle, HandleType type);
// Ends parkHandle; a handle closed meanwhile is left as it is.
void unparkHandle(int64_t handle, HandleType type);

// Takes a handle of `type` out of the registry for its close or free. The
// object is answered also when its owner was closed first (`*orphan` then
// true: the owner's close has released what the object held of it, and the
// object is only to be freed); null when the handle is not one of `type`
// (closed already, freed, foreign). A handle that belongs to a root takes a
// use of it as a lookup does (also while the root closes, so that the close
// waits for this one), answered in *root.
void* releaseHandle(int64_t handle, HandleType type, bool* orphan, const void** root = nullptr);

// What the close of a root does, in this order: `cancel` runs (under the
// registry's lock, so it must only set flags) on every live handle that
// belongs to the root, to stop long work early; then, once no other thread
// holds a use, the handles of the `closable` types stay closable only (see
// releaseHandle) after `onOrphan` ran on them, every other one is refused,
// and `teardown` frees the root. When the closing thread itself still holds
// uses (a close from inside a call on the same root), the last of them runs
// these steps as it is given back.
struct RootClose {
  void (*cancel)(void* object, HandleType type);
  const HandleType* closable;
  int32_t closableCount;
  void (*onOrphan)(void* object, HandleType type);
  void (*teardown)(void* root);
};

// Closes the root behind `handle` (of `type`) as `how` says; false when the
// handle is no live root of `type` (closed already, closing, foreign).
bool closeRootHandle(int64_t handle, HandleType type, const RootClose* how);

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
