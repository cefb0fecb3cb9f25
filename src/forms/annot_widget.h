// AnnotWidget: the annotation of Subtype Widget, the visible part of a form
// field. It binds itself to its FormField when it loads (the form's field
// found by the widget's reference, else a private field read from its own
// dictionary), reads the appearance characteristics (MK: rotation, border
// and background colours), the border (BS), alignment (Q), default
// appearance (DA) and action, and from then on it is the object through
// which field values, options and states are read and changed, each change
// regenerating its appearance. The form services make every widget of a
// page through this class.
#pragma once

#include <cstdint>
#include <memory>

#include "annots/border_style.h"
#include "annots/pdf_annot.h"
#include "base/grow_array.h"
#include "base/mem_block.h"

namespace vex {

class Action;
class FormField;
class PdfFont;
struct ByteString;

class AnnotWidget : public AnnotWithoutTexts {
 public:
  AnnotWidget();
  ~AnnotWidget() override;

  // Binds the field, then reads Q, MK, the action, BS and DA; a radio button
  // whose On and Off appearances are the same bytes gets new ones.
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  // Forgets the font, deletes the action, lets the field go (deleting it
  // when the widget owns it), then the base clear.
  void clear() override;
  // Nothing when Invisible or Hidden. Else the appearance; a text field whose
  // appearance showed no text gets one made from its value (once per value);
  // then the field draws (a combo box's button) and the tint goes over the
  // widget when it has an action or a field.
  void draw(RenderDeviceBase* device, const Matrix& matrix, const FixedRect& target) override;
  FormFieldBase* widgetField() const override;

  // ReadOnly of the field (of the topmost field of a button group); without
  // a field the ReadOnly bit 0x40 of F.
  int32_t isReadOnly() const override;
  // ReadOnly of F, then of the field.
  bool setReadOnly(bool on) override;

  // The field's JavaScript for trigger 0..3 (K, F, V, C), owned by the
  // caller; null without a field.
  Action* getFieldScript(int32_t index) const;

  // The MK colours: BG and BC of dict (or of its MK dictionary) into color;
  // writing sets the entry in dict and in an MK it has (a referenced MK is
  // stored as a changed object).
  void readMKColor(const char* name, uint32_t* color, const PdfDict* dict) const;
  void writeMKColor(const char* name, uint32_t color, PdfDict* dict) const;
  // Removes the entry from dict and from its MK (an alpha-0 colour is drawn
  // by nobody, so none is written).
  void removeMKColor(const char* name, PdfDict* dict) const;

  // ---- Setters of border, colours and text: each regenerates the text
  // appearance (text fields and combo boxes) ----
  void setStrokeWidth(Fixed26 width);
  void setStrokeDash(const float* dash, int32_t count);
  // 1 when the appearance was regenerated and the MK entry written.
  int32_t setStrokeColor(uint32_t color);
  int32_t setFillColor(uint32_t color);
  void setFont(PdfFont* font);
  void setTextSize(Fixed26 size);
  int32_t setTextColor(uint32_t color);
  void setTextAlign(int32_t align);

  // ---- The field's kind, flags and names (0 without a field) ----
  int32_t getFieldType() const;
  int32_t getFieldFlags() const;
  int32_t getFieldName(uint16_t* out, int32_t capacity) const;
  int32_t getFieldNameWithoutNumber(uint16_t* out, int32_t capacity) const;
  int32_t getFieldFullName(uint16_t* out, int32_t capacity) const;
  int32_t getFieldFullName2(uint16_t* out, int32_t capacity) const;

  // ---- Text fields and combo boxes ----
  // Sets the value (V) and writes the appearance showing shown (when given
  // and not empty) or the value. Without force an unchanged text field value
  // does nothing. 1 when the appearance was written and DA recorded.
  int32_t setEditText(const ByteString* value, const ByteString* shown, int32_t force);
  // The text field's value (a string object), or null.
  const PdfObject* getEditText() const;
  int32_t getEditMaxLen() const;

  // ---- Choice fields ----
  int32_t getItemCount() const;
  const ByteString* getItemText(int32_t index) const;
  const ByteString* getItemValue(int32_t index) const;
  int32_t getComboSelection() const;
  // The selection of the field that holds the options (null when empty).
  const int32_t* getListSelections() const;
  int32_t getListSelectionCount() const;
  // Selects the option and shows its text; false (nothing changed) for an
  // index outside the options.
  bool setComboItem(int32_t index);
  // The list box's selection and appearance; false for a bad index.
  bool setListSelections(const int32_t* indices, int32_t count);
  // A new option (UTF-16 texts) and its removal; 1 when written.
  int32_t insertItem(int32_t index, const uint16_t* exportValue, const uint16_t* text);
  int32_t removeItem(int32_t index);
  // The list box's appearance: its visible items, the selected ones
  // highlighted, scrolled so that the first selected one is in view.
  void rebuildChoiceAppearance();

  // ---- Check boxes and radio buttons ----
  // Switches a check box on (its on state) or off.
  void setCheckValue(bool on);
  // 1 when a check box is checked; 0 otherwise.
  int32_t getCheckStatus() const;
  // Selects this radio button in its group; 0 without a field or parent.
  int32_t setRadio();
  // Shows the on state or Off (AS written).
  void setRadioState(bool on);
  // Shows the named state, or Off when N lacks it.
  void setAppearanceState(const char* name);

  // ---- Reset and submit ----
  // Whether the widget resets the form (a ResetForm action, or an XFA reset).
  bool isResetButton() const;
  // Runs that reset; false when the widget has none.
  bool performReset();
  // The submission target as UTF-8: the SubmitForm action's file name, else
  // the XFA submit target; false when there is none.
  bool getSubmitTarget(MemBlock<char>* utf8) const;
  // The submission body, whole, as UTF-16 with a terminating 0: the form
  // XML for a mail target, else the name=value text. False without a target.
  bool getSubmitParams(GrowArray<uint16_t>* out) const;

  // The text value of the field for regenerating (empty when none), copied.
  void currentText(ByteString* out) const;

  // ---- Generated appearances ----
  // Builds the appearance the widget is drawn with where the file gives
  // none (a field's text, a list's items, a push button's caption on its
  // colours, a check box's or radio button's states), or replaces one that
  // shows no text for a text, combo or list value. Nothing for a hidden
  // widget. Drawing and flattening call it; each text is tried once.
  void prepareAppearance();
  // Whether the appearance shows a string in a font when it runs.
  bool appearanceShowsText();

  uint32_t backgroundColor = 0;
  uint32_t borderColor = 0;
  uint32_t textColor = 0;
  Fixed26 textSize = -FIXED26_ONE;
  // The DA's font size was negative: textSize holds its magnitude and the
  // text is set in the negative size, which turns each glyph half a turn
  // about its origin (out of the field, as other readers draw it).
  bool textFlipped = false;
  BorderStyle border;
  std::unique_ptr<Action> action;
  FormField* field = nullptr;
  int32_t fieldShared = 0;
  int32_t rotation = 0;
  int32_t alignment = 0;
  int32_t appearanceReplaced = 0;
  PdfFont* textFont = nullptr;  // not owned: the document's font cache holds it

  // The field going away (deleted by the form): the widget forgets it.
  void fieldDeleted(const FormField* gone);

 private:
  const FormField* selectionHolder() const;
  void refreshChoice();
  void bindField();
  void readDefaultAppearance();
  void releaseField();
  // Regenerates with the current value (force 1); its result.
  int32_t regenerate();
  // A text field's or combo box's appearance showing the text, when it has
  // none or one without text.
  void prepareShownText(const ByteString& shown);
  // A push button's appearance: MK BG, BC and the caption CA.
  bool buildPushAppearance();
  // The text prepareShownText last looked at: a widget is looked at once
  // per text, never at every render.
  GrowArray<uint8_t> prepared_;
  bool preparedSet_ = false;
  bool listPrepared_ = false;
};

}  // namespace vex
