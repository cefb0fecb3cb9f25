// Page import: copying a page of one open document, with its resources and
// everything it references, into another, and merging the source's form
// fields into the destination's form. An ImportContext lives from
// Document.importStart to Document.importEnd and remembers which source
// objects were copied, so that objects shared by several imported pages are
// copied once and links between imported pages land on the imported pages.
//
// Copies are stored as changed objects of the destination; both documents
// are used under the destination's document mutex.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/pdf_object.h"
#include "document/copy/object_copy.h"
#include "document/create/new_objects.h"
#include "document/file/number_set.h"

namespace vex {

class AcroForm;
class DocumentModel;
class PdfDocument;
class PdfPage;

class ImportContext {
 public:
  // A new context, or null when a document is missing.
  static ImportContext* create(PdfDocument* destination, DocumentModel* source, PdfDocument* sourceDoc);
  ~ImportContext();
  ImportContext(const ImportContext&) = delete;
  ImportContext& operator=(const ImportContext&) = delete;

  // The end of the import: every page number that a destination reserved
  // but whose page was never imported gets a null object, so that the links
  // to it read as null. The caller holds the destination's mutex.
  void finish();

  DocumentModel* source;
  int32_t fieldsMerged = 0;
  // Source object number -> number of its copy (or of a number reserved
  // for it); sized to the source's object count at first.
  ObjectNumberMap map;
  PdfDocument* destination;
  PdfDocument* sourceDoc;
  // Destination numbers holding a page that importPageObject stored.
  ObjectNumberSet importedPages;
  // Numbers reserved for pages by destination arrays.
  GrowArray<int32_t> reservedPages;

 private:
  ImportContext(PdfDocument* dest, DocumentModel* src, PdfDocument* srcDoc)
      : source(src), destination(dest), sourceDoc(srcDoc) {}
};

// The copy of a source object: (number, 0), or {0, 0} when the object
// number is 0 or its copy failed. An object copied before keeps its copy.
ObjectRef importObject(PdfDocument* dest, PdfDocument* src, ImportContext* ctx, int32_t objNum, int32_t gen);
// Rewrite every reference inside to its copy; false when a reference to
// object 0 is met (the walk stops there).
bool importDictRefs(PdfDocument* dest, PdfDocument* src, ImportContext* ctx, PdfDict* dict);
bool importArrayRefs(PdfDocument* dest, PdfDocument* src, ImportContext* ctx, PdfArray* array);

// The copy of a page: its dictionary without Parent, Group, StructParents
// and B, with its own Resources object and its inherited boxes and Rotate
// made explicit. (number, 0), or {0, 0}.
ObjectRef importPageObject(PdfDocument* dest, PdfDocument* src, ImportContext* ctx, PdfPage* page);
// A new Resources object holding copies of the entries; {0, 0} for a
// missing or empty dictionary.
ObjectRef importResources(PdfDocument* dest, PdfDocument* src, ImportContext* ctx, const PdfDict* resources);

// Copies the source's AcroForm object into a destination that has none;
// false unless both trailers' Root values are references.
bool importAcroForm(PdfDocument* dest, PdfDocument* src, ImportContext* ctx);
// Copies every field of the source form into the destination form, giving
// a field whose name the destination holds the first free name with a
// number 0-127 after it. False when nothing was done.
bool mergeAcroFormFields(PdfDocument* dest, PdfDocument* src, ImportContext* ctx, AcroForm* form);

}  // namespace vex
