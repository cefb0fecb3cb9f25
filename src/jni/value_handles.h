// Handles of values nested inside the document's changed objects (the items
// and entries that adv.Obj hands out). Such a value lives in its container's
// storage, which any edit may free or move: an annotation or field setter
// that stores its object again, a page edit, flattening, an adv operation.
// Each nested handle's address is watched (base/value_storage_watch.h), so
// whatever frees or moves the storage withdraws the handle first and a stale
// handle is refused instead of followed. The watch is installed only while
// nested handles are live; otherwise the engine pays one atomic load per
// container storage it frees or moves.
//
// The values of changed objects themselves keep their addresses while the
// document is open (document/file/changed_table.h): their handles are plain.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"

namespace vex {

// The handle of value (null: 0), which lies inside a changed object of the
// document `owner` (its close ends the handle too).
int64_t nestedValueHandle(PdfObject* value, const void* owner);

// Addresses watched now (tests).
int64_t watchedValueCount();

}  // namespace vex
