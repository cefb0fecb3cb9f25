// A holder of pointers to values inside containers (the application's
// low-level object handles) learns here when the storage of such values
// goes: the items of an array block that is freed or reallocated or whose
// items shift, and a dictionary entry that is freed. Every such free or move
// of value storage happens in base/pdf_object.cpp, which reports it.
//
// The watch runs before the storage goes, on the thread that frees it, with
// `count` values from `first`; it must not change or free values. Off (null)
// unless installed: a report then costs one atomic load.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"

namespace vex {

using ValueStorageWatch = void (*)(const PdfObject* first, int32_t count);

// Installs the watch (null: off).
void setValueStorageWatch(ValueStorageWatch watch);

// Called by the container code before storage of count values goes.
void reportValueStorage(const PdfObject* first, int32_t count);

}  // namespace vex
