// One field dictionary of a document's interactive form: the entries the form
// operations need (kind, flags, names, values, options, selection, MaxLen, a
// signature value), its child fields and the widget that shows it. Loading
// takes kind and flags from the parent; every edit is stored as a changed
// object of the document at once.
#pragma once

#include <cstdint>
#include <memory>

#include "base/byte_string.h"
#include "base/grow_array.h"
#include "base/pdf_object.h"
#include "document/services/form_services.h"

namespace vex {

class Action;
class AnnotWidget;
class ObjectNumberSet;
class PdfDocument;
class SignatureRecord;
struct SignatureFieldInfo;

// Bits of the Ff word the form code tests.
enum : int32_t {
  FIELD_FLAG_READ_ONLY = 0x1,
  FIELD_FLAG_RADIO = 0x8000,
  FIELD_FLAG_PUSHBUTTON = 0x10000,
  FIELD_FLAG_COMBO = 0x20000,
};

// Field trees deeper than this are not loaded below it (a hostile file can
// nest Kids without end).
constexpr int32_t kMaxFieldDepth = 64;

// A byte string that frees its bytes.
struct OwnedBytes : ByteString {
  OwnedBytes() = default;
  ~OwnedBytes() { clearByteString(this); }
  OwnedBytes(const OwnedBytes&) = delete;
  OwnedBytes& operator=(const OwnedBytes&) = delete;
  OwnedBytes(OwnedBytes&& o) noexcept : ByteString(o) { o.length = 0, o.bytes = nullptr; }
  OwnedBytes& operator=(OwnedBytes&& o) noexcept {
    if (this != &o) {
      clearByteString(this);
      length = o.length, bytes = o.bytes;
      o.length = 0, o.bytes = nullptr;
    }
    return *this;
  }
};

// One entry of Opt; an option given as a plain string has an empty display text.
struct FieldOption {
  OwnedBytes exportValue;
  OwnedBytes displayText;
};

struct FieldRef {
  int32_t objNum = 0;
  int32_t gen = 0;
};

class FormField : public FormFieldBase {
 public:
  FormField() = default;
  ~FormField() override;

  int32_t fieldKind() const override { return kind; }
  bool isSigned() const override;

  // Fills the field and its subtree from the field dictionary; false when the
  // reference does not load as a dictionary. Trees deeper than
  // kMaxFieldDepth and Kids that lead back to a field being loaded stop there.
  bool loadFieldTree(FormField* parentField, PdfDocument* doc, int32_t objNum, int32_t gen);

  // The field of this subtree whose dotted name matches (#n and [n] parts and
  // unnamed levels looked through).
  FormField* findByName(const char* name);
  // The field that is, or has a widget reference to, the object number.
  FormField* findByRef(int32_t objNum);
  // The JavaScript action of AA for trigger 0..3 (K, F, V, C), owned by the
  // caller; null otherwise.
  Action* getScript(int32_t trigger);
  // Removes the kid from wherever it hangs below this field; true when found.
  bool removeKid(FormField* kid);
  // Sets or clears ReadOnly (on the topmost field of a button group).
  void setFlags(int32_t readOnly);
  // Replaces T with the text as a PDF text string.
  void setName(const uint16_t* name);

  // The four names into out (capacity units, the terminating 0 included);
  // the length in units.
  int32_t getName(uint16_t* out, int32_t capacity) const;
  int32_t getNameWithoutNumber(uint16_t* out, int32_t capacity) const;
  int32_t getFullName(uint16_t* out, int32_t capacity) const;
  int32_t getFullName2(uint16_t* out, int32_t capacity) const;

  // XML and submit writers (memAlloc text, NUL-terminated, or null).
  char* writeXmlTree(int32_t* outLength) const;
  char* writeXml(int32_t* outLength) const;
  char* writeSubmitTree(int32_t* outLength) const;
  char* writeSubmit(int32_t* outLength) const;

  // Signatures.
  bool hasSignedSignature() const;
  bool buildSignatureValue(SignatureFieldInfo* info, int32_t contentsSize, const char* name, const char* reason,
                           const char* location, const char* contact);
  int32_t reloadSignature();

  bool isCheckBox() const {
    return kind == FIELD_KIND_BUTTON && (flags & (FIELD_FLAG_RADIO | FIELD_FLAG_PUSHBUTTON)) == 0;
  }
  bool isRadio() const { return kind == FIELD_KIND_BUTTON && (flags & FIELD_FLAG_RADIO) != 0; }
  bool isPushButton() const { return kind == FIELD_KIND_BUTTON && (flags & FIELD_FLAG_PUSHBUTTON) != 0; }
  bool isCombo() const { return kind == FIELD_KIND_CHOICE && (flags & FIELD_FLAG_COMBO) != 0; }
  // The own T decoded (at most capacity units with the 0).
  int32_t ownName(uint16_t* out, int32_t capacity) const;

  PdfDocument* document = nullptr;
  FieldRef reference;
  // Position among the parent's loaded kids; 32-bit so that a Kids array of
  // more than 65535 entries keeps distinct names.
  int32_t siblingIndex = 0;
  int16_t kind = FIELD_KIND_NONE;
  int32_t flags = 0;
  FormField* parent = nullptr;  // not owned
  OwnedBytes partialName;
  PdfObject value;
  PdfObject defaultValue;
  PdfObject defaultAppearance;
  GrowArray<FieldRef> widgetRefs;
  GrowArray<std::unique_ptr<FormField>> kids;
  GrowArray<FieldOption> options;
  GrowArray<int32_t> selection;  // I
  std::unique_ptr<char[]> xfaTarget;  // UTF-8, or null
  int32_t xfaAction = 0;              // 0 none, 1 submit, 2 reset
  int32_t maxLength = 0;
  SignatureRecord* signature = nullptr;  // owned
  AnnotWidget* widget = nullptr;         // not owned

 private:
  bool loadTree(FormField* parentField, PdfDocument* doc, int32_t objNum, int32_t gen, int32_t depth,
                ObjectNumberSet* seen);
  int32_t fullName(uint16_t* out, int32_t capacity, bool dropIndices) const;
};

// Records a changed dictionary: stores a deep copy under the reference.
bool storeFieldDict(PdfDocument* doc, int32_t objNum, int32_t gen, const PdfDict* dict);

}  // namespace vex
