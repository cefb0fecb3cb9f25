// What the application holds for the resources it names and the objects it
// makes: a resource named on a page or in a form keeps its kind, its name
// and the object it names (the table entries it came from move as the
// tables grow and re-sort, so every use finds the entry again by name and
// checks it), and a graphics state or image made by a document is a record
// of its own rather than a bare object number. The document keeps every
// record; a page handle's or form's records go with it.
#pragma once

#include <cstdint>
#include <memory>

#include "base/grow_array.h"
#include "document/create/new_objects.h"

namespace vex {

class DocHandle;
class FormXObject;
class PdfPage;
class PdfResources;
struct ResourceEntry;

enum class ResourceKind : uint8_t { Font, GState, Image, Form };

// A resource as a content builder names it: enough to tell, without the
// handle it came from, whether a page or form holds the same name for the
// same object.
struct ResourceName {
  ResourceKind kind = ResourceKind::Font;
  DocHandle* doc = nullptr;
  ObjectRef ref{0, 0};
  char name[128] = {};  // a longer name (none of ours, some of a file's) is not handed out
};

// A resource handle: the name, and the page or form (one of them set) whose
// resource set holds it.
struct NamedResource {
  ResourceName named;
  const void* holder = nullptr;  // the page handle or form whose close ends it
  PdfPage* page = nullptr;
  FormXObject* form = nullptr;
};

// A graphics state or image made by a document (Document.newGState,
// newImage*).
enum class MadeKind : uint8_t { GState, Image };
struct MadeObject {
  MadeKind kind;
  ObjectRef ref;
};

// The entry of `set` that is `named` (same name in the kind's table, naming
// the same object, an image or form as the kind says); null otherwise. The
// caller holds the document mutex.
ResourceEntry* findNamedEntry(PdfResources* set, const ResourceName& named);
// The entry a handle names in its page's or form's resources now; null when
// it is gone or no longer the same object.
ResourceEntry* resolveNamed(const NamedResource& r);

// The records of one document; every call with the document mutex held.
class NamedResourceStore {
 public:
  // The record of entry (just named or found in the holder's resources),
  // made on first use: the same holder, kind and object answer the same
  // record. Null when entry is null or memory ran out.
  NamedResource* name(DocHandle* doc, const void* holder, PdfPage* page, FormXObject* form, ResourceKind kind,
                      const ResourceEntry* entry, ObjectRef ref);
  // Frees the records of a holder (a closed page handle, a freed form).
  void dropHolder(const void* holder);
  // A new record of an object the document made; null for {0, 0}.
  MadeObject* made(MadeKind kind, ObjectRef ref);

 private:
  GrowArray<std::unique_ptr<NamedResource>> named_;
  GrowArray<std::unique_ptr<MadeObject>> made_;
};

// The store's operations for the exports, each under the document mutex:
// the records of a holder freed; a record of a graphics state or image the
// document just made (null for object number 0 or no memory).
void apiDropNamedResources(DocHandle* doc, const void* holder);
MadeObject* apiRecordMade(DocHandle* doc, MadeKind kind, int32_t objNum);

}  // namespace vex
