// The document's interactive form: the catalog's AcroForm dictionary, the
// tree of top-level fields of Fields, the default resources DR and what an
// XFA entry says. Opening a document makes the form object without writing
// anything; the first edit (a field added or removed, SigFlags, DR) makes
// the AcroForm an indirect object of its own, creating it when the catalog
// has none.
#pragma once

#include <cstdint>
#include <memory>

#include "base/grow_array.h"
#include "base/pdf_object.h"
#include "document/pages/pdf_resources.h"
#include "forms/form_field.h"

namespace vex {

class PdfDocument;
struct ByteString;

// What the signing code passes to the signature writers and gets back.
struct SignatureFieldInfo {
  int32_t dateLength = 0;
  char* dateText = nullptr;  // memAlloc block of 64 bytes; the caller frees it
  FieldRef signatureReference;
  FieldRef fieldReference;
};

class AcroForm {
 public:
  AcroForm() = default;
  ~AcroForm();
  AcroForm(const AcroForm&) = delete;
  AcroForm& operator=(const AcroForm&) = delete;

  void init();
  // Reads the form from the catalog's AcroForm value (null: no form yet).
  // catalog is the document's cached catalog, kept to add or rewrite the
  // AcroForm entry at the first edit.
  void load(PdfDocument* doc, const PdfObject* acroForm, PdfObject* catalog, FieldRef root);
  // Frees DR and the fields.
  void clear();

  FormField* addField(int32_t objNum, int32_t gen);
  void removeField(FormField* field);
  FormField* findFieldByRef(int32_t objNum);
  FormField* findFieldByName(const uint16_t* name);
  FormField* findFieldByPdfName(const ByteString* name);

  // DR bound to an indirect dictionary (made indirect, or created, here).
  PdfResources* getResources();
  // The DR resources as they stand (loaded on first use), or null.
  PdfResources* defaultResources();
  bool addResourceFont(const char* name, int32_t objNum, int32_t gen);

  bool setSigFlags(int32_t isSigned);
  void refreshSigFlags();
  bool buildSignatureField(SignatureFieldInfo* info, int32_t contentsSize, const char* name, const char* reason,
                           const char* location, const char* contact);

  // Resets the fields a list and its flags select (every field for none).
  void resetForm(const PdfArray* list, int32_t flags);

  // Form XML (never null unless memory ran out) and submit text (null when
  // no field gives text) of the fields a list and its flags select.
  char* exportFormXml(const PdfArray* list, int32_t flags);
  char* submitText(const PdfArray* list, int32_t flags);

  // Makes sure the AcroForm is an indirect dictionary whose reference is
  // formReference (the catalog is rewritten when it had none or a direct
  // one); false when that cannot be done.
  bool ensureDictionary();

  FieldRef formReference;
  FieldRef datasetsReference;
  int32_t loaded = 0;
  int32_t hasXfa = 0;
  // One slot per Fields entry; null where the entry did not load.
  GrowArray<std::unique_ptr<FormField>> topFields;
  std::unique_ptr<PdfResources> drResources;
  PdfDocument* document = nullptr;

 private:
  bool loadDict(PdfObject* out);
  bool storeDict(const PdfDict* dict);
  void matchXfaTemplate(const PdfObject* templateValue);

  PdfObject* catalog_ = nullptr;  // the document's cached catalog, not owned
  FieldRef root_;
  PdfObject direct_;          // a direct AcroForm dictionary, until it is made indirect
  bool drLoaded_ = false;     // DR read (or found missing)
};

// The fields a field list selects: with a list (flag 0x1 clear, at least one
// entry), the fields its references and names find, in list order; otherwise
// every top-level field, and with the exclude flag the listed fields are
// left out (excluded, with their kids).
struct FieldSelection {
  bool listed = false;
  GrowArray<FormField*> fields;
  GrowArray<const FormField*> excluded;
  bool isExcluded(const FormField* f) const;
};
void selectFields(AcroForm* form, const PdfArray* list, int32_t flags, FieldSelection* out);

// Submit text of the form (free function name kept for callers).
inline char* formSubmitText(AcroForm* form, const PdfArray* list, int32_t flags) {
  return form != nullptr ? form->submitText(list, flags) : nullptr;
}

}  // namespace vex
