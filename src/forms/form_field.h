// One field dictionary of a document's interactive form: the entries the form
// operations need (kind, flags, names, values, options, selection, MaxLen, a
// signature value), its child fields and the widget that shows it. Loading
// takes kind and flags from the parent; every edit is stored as a changed
// object of the document at once.
#pragma once

#include <cstdint>
#include <memory>

#include "base/byte_string.h"
#include "base/geometry.h"
#include "base/grow_array.h"
#include "base/pdf_object.h"
#include "document/services/form_services.h"

namespace vex {

class AcroForm;
class Action;
class AnnotWidget;
struct FieldSelection;
class RenderDeviceBase;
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
  FIELD_FLAG_MULTILINE = 0x1000,
  FIELD_FLAG_PASSWORD = 0x2000,
  FIELD_FLAG_COMB = 0x1000000,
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
  // Draws what the field adds on screen after its widget's appearance: the
  // drop-down button of an editable combo box; nothing for other fields.
  void draw(RenderDeviceBase* device, const Matrix& matrix, const FixedRect& rect) const;
  // A text field's value: its own string V, else that of the nearest text
  // field ancestor holding one; null otherwise (choice fields too). The
  // value is a string object (length and bytes).
  const PdfObject* getValueText() const;
  // DA of a text or choice field when it is a string (not inherited).
  const PdfObject* getDAString() const;
  // Text fields only: V (and DA) become the string, written into the field's
  // dictionary and recorded. A password field keeps its value in memory
  // only (its V is removed from the file).
  void setValue(const ByteString* text);
  void setDA(const ByteString* text);
  // Choice fields: the options of the nearest field that has some (the
  // option holder), the texts (display text, else export value), the first
  // selected index (-1 none), selecting (refused, false, for an index
  // outside the options) and inserting and removing options (1 when
  // written; Opt, I and V rewritten).
  int32_t getOptionCount() const;
  const ByteString* getOptionText(int32_t index) const;
  const ByteString* getOptionValue(int32_t index) const;
  int32_t getSelectedIndex() const;
  bool setComboSelection(int32_t index);
  // The selection of a field without I: the options V names (a string, or
  // an array of them for a list box), each matched by its export value,
  // else by its text. Kept in memory only.
  void selectFromValue();
  bool setSelections(const int32_t* indices, int32_t count);
  int32_t insertOption(int32_t index, const ByteString* exportValue, const ByteString* text);
  int32_t removeOption(int32_t index);
  // Check boxes and radio groups: V of a check box (and of its group with
  // Opt); whether V is an on state; the group switched to a widget; whether
  // the widget shows an on state.
  void setCheckState(const char* name);
  // The field that holds a check box's V: the check box itself, or, for an
  // unnamed kid (one widget of a check-box group), the named field above.
  FormField* checkValueHolder();
  const FormField* checkValueHolder() const;
  int32_t isCheckOn() const;
  void selectRadio(AnnotWidget* chosen);
  int32_t isRadioOn(const AnnotWidget* w) const;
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

  // Back to DV with matching appearances (widgets of pages not loaded get
  // theirs through temporary widget objects), then the kids; fields the
  // selection excludes are passed over with their kids.
  void reset(AcroForm* form, const FieldSelection* selection);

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
  bool isPassword() const { return kind == FIELD_KIND_TEXT && (flags & FIELD_FLAG_PASSWORD) != 0; }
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
