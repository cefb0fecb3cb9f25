// Choice fields: the option list (Opt) and selection (I and V) as the field
// keeps and writes them, the widget operations over them, and the list-box
// appearance. Indices outside the option list are refused, and V always
// holds export values.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "annots/annot_edit.h"
#include "base/pdf_text.h"
#include "base/pdf_value.h"
#include "base/utf.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "fonts/layout/page_content.h"
#include "forms/acro_form.h"
#include "forms/annot_widget.h"
#include "forms/field_text.h"
#include "forms/form_field.h"
#include "forms/widget_text.h"

namespace vex {

namespace {

// Used when the default appearance string gives no size, or gives zero.
constexpr Fixed26 kDefaultListSize = 12 * FIXED26_ONE;

// Climbs from a field without options through its choice parents to the nearest one that has them.
// When none has, the topmost choice field comes back with an empty list, so callers still check
// their index against it.
const FormField* optionHolderOf(const FormField* f) {
  while (f->options.size() <= 0 && f->parent != nullptr && f->parent->kind == FIELD_KIND_CHOICE) f = f->parent;
  return f;
}

FormField* optionHolderOf(FormField* f) {
  return const_cast<FormField*>(optionHolderOf(static_cast<const FormField*>(f)));
}

// The result points into the option itself, so it can go stale when options are inserted or
// removed.
const OwnedBytes* textOf(const FieldOption& o) { return o.displayText.bytes != nullptr ? &o.displayText : &o.exportValue; }

// An option with a display text becomes a pair, one without becomes a plain string: export value 1
// shown as One is written as [(1) (One)], and a lone export value 1 as (1).
bool appendOptionEntry(PdfArray* opt, const FieldOption& o) {
  if (o.displayText.length != 0) {
    PdfArray pair;
    const bool ok = arrayAppendString(&pair, o.exportValue.bytes, o.exportValue.length) &&
                    arrayAppendString(&pair, o.displayText.bytes, o.displayText.length) &&
                    arrayAppendArray(opt, &pair);
    clearArray(&pair);
    return ok;
  }
  return arrayAppendString(opt, o.exportValue.bytes, o.exportValue.length);
}

// I and V of the selection against the options: V names export values (a
// combo box's V is the one string).
bool writeSelectionEntries(const FormField* f, PdfDict* d) {
  // The selection indexes the options here without a check, so each index must already be in
  // range; the setters refuse others, and insertOption and removeOption shift the indices along
  // with the list.
  PdfArray indices, values;
  bool ok = true;
  for (const int32_t i : f->selection) {
    const FieldOption& o = f->options[i];
    ok = ok && arrayAppendInt(&indices, i) && arrayAppendString(&values, o.exportValue.bytes, o.exportValue.length);
  }
  ok = ok && dictSetArray(d, "I", &indices);
  // With options a, b, c and the selection {0, 2}, a list box gets I [0 2] and V [(a) (c)]. A
  // combo box gets only the first value as a string, and loses V when nothing is selected.
  if (f->isCombo()) {
    if (!f->selection.empty()) {
      const FieldOption& o = f->options[f->selection[0]];
      ok = ok && dictSetString(d, "V", o.exportValue.bytes, o.exportValue.length);
    } else {
      dictRemove(d, "V");
    }
  } else {
    ok = ok && dictSetArray(d, "V", &values);
  }
  clearArray(&indices);
  clearArray(&values);
  return ok;
}

// A null pointer is accepted together with a count of zero, which is how a caller clears the
// selection.
bool indicesValid(const FormField* f, const int32_t* indices, int32_t count) {
  if (count < 0 || count > 65535 || (count > 0 && indices == nullptr)) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (indices[i] < 0 || indices[i] >= f->options.size()) return false;
  }
  return true;
}

// The kept value of a choice field after a selection change: the first
// selected option's export value (a string), or none.
void keepSelectedValue(FormField* f) {
  clearValue(&f->value);
  if (f->selection.empty()) return;
  const FieldOption& o = f->options[f->selection[0]];
  (void)setStringValue(&f->value, o.exportValue.bytes, o.exportValue.length);
}

// Whether two PDF text strings say the same: the same bytes, or the same
// text once decoded (one may be UTF-16 and the other PDFDocEncoding).
bool sameText(const ByteString& a, const ByteString& b) {
  // Equal bytes settle it without decoding, and the length test keeps memcmp away from the
  // pointers of empty strings.
  if (a.length == b.length && (a.length == 0 || std::memcmp(a.bytes, b.bytes, a.length) == 0)) return true;
  GrowArray<uint16_t> x, y;
  // The bytes 4A 61 and FE FF 00 4A 00 61 differ, yet both decode to the units 004A 0061 and so
  // count as the same text.
  decodePdfText(&a, &x);
  decodePdfText(&b, &y);
  return x.size() == y.size() && std::memcmp(x.data(), y.data(), sizeof(uint16_t) * x.size()) == 0;
}

// The option a value names: by export value first, then by text; -1.
int32_t optionNamed(const FormField* f, const ByteString& v) {
  // The first pass covers the whole list before any display text is tried. With option 0 exporting
  // A and shown as B, and option 1 exporting B, the value B names option 1.
  for (int32_t i = 0; i < f->options.size(); ++i) {
    if (sameText(f->options[i].exportValue, v)) return i;
  }
  for (int32_t i = 0; i < f->options.size(); ++i) {
    if (f->options[i].displayText.bytes != nullptr && sameText(f->options[i].displayText, v)) return i;
  }
  return -1;
}

}  // namespace

// Derives the selection from the field's value when there is none yet. An existing selection wins,
// and only the field's own options are searched, not a parent's. The document is not written.
void FormField::selectFromValue() {
  if (kind != FIELD_KIND_CHOICE || options.empty() || !selection.empty()) return;
  auto take = [this](const PdfObject& item) {
    if (item.kind != KIND_STRING) return;
    const int32_t i = optionNamed(this, ByteString{item.length, item.bytes});
    if (i < 0) return;
    // Two values may name the same option, for example one by export value and one by text; it is
    // selected once.
    for (const int32_t s : selection) {
      if (s == i) return;
    }
    (void)selection.append(i);
  };
  if (value.kind == KIND_STRING) {
    take(value);
  } else if (value.kind == KIND_ARRAY && value.array != nullptr) {
    // A combo box shows one choice; a list box may hold several.
    for (int32_t k = 0; k < value.array->count && selection.size() < 65535; ++k) {
      take(value.array->items[k]);
      // Items that name no option add nothing, so a combo box takes the first item that does name
      // one.
      if (isCombo() && !selection.empty()) break;
    }
  }
}

int32_t FormField::getOptionCount() const {
  if (kind != FIELD_KIND_CHOICE) return 0;
  return optionHolderOf(this)->options.size();
}

// The index counts in the list of the field that holds the options, so a kid without its own list
// answers with its parent's texts.
const ByteString* FormField::getOptionText(int32_t index) const {
  if (kind != FIELD_KIND_CHOICE) return nullptr;
  const FormField* h = optionHolderOf(this);
  if (index < 0 || index >= h->options.size()) return nullptr;
  return textOf(h->options[index]);
}

const ByteString* FormField::getOptionValue(int32_t index) const {
  if (kind != FIELD_KIND_CHOICE) return nullptr;
  const FormField* h = optionHolderOf(this);
  if (index < 0 || index >= h->options.size()) return nullptr;
  return &h->options[index].exportValue;
}

// The selection is read where the options are, because the setters pass the call up to that field
// and store it there. Of several selected options the first one in the selection is reported.
int32_t FormField::getSelectedIndex() const {
  if (kind != FIELD_KIND_CHOICE) return -1;
  const FormField* h = optionHolderOf(this);
  return h->selection.empty() ? -1 : h->selection[0];
}

// Passes the call up to the parent until a field with options takes it. True means the selection
// in memory changed; the dictionary is updated where it loads, and the result does not depend on
// that.
bool FormField::setComboSelection(int32_t index) {
  if (kind != FIELD_KIND_CHOICE) return false;
  if (options.size() <= 0 && parent != nullptr) return parent->setComboSelection(index);
  if (index < 0 || index >= options.size()) return false;
  selection.truncate(0);
  if (!selection.append(index)) return false;
  // Must follow the append, since it reads the first entry of the selection.
  keepSelectedValue(this);
  if (document == nullptr) return true;
  PdfValue dict;
  document->getIndirectObject(dict.get(), reference.objNum, reference.gen);
  if (dict->kind != KIND_DICT) return true;
  const FieldOption& o = options[index];
  // Choosing index 3 with the export value DE writes I [3] and V (DE). The dictionary is stored
  // only when both entries were set, so the two stay in step.
  PdfArray one;
  const bool ok = arrayAppendInt(&one, index) && dictSetArray(dict->dict, "I", &one) &&
                  dictSetString(dict->dict, "V", o.exportValue.bytes, o.exportValue.length);
  clearArray(&one);
  if (ok) (void)storeFieldDict(document, reference.objNum, reference.gen, dict->dict);
  return true;
}

bool FormField::setSelections(const int32_t* indices, int32_t count) {
  if (kind != FIELD_KIND_CHOICE) return false;
  if (options.size() <= 0 && parent != nullptr) return parent->setSelections(indices, count);
  // Every index is checked before the old selection is dropped, so a refused call leaves it as it
  // was.
  if (!indicesValid(this, indices, count)) return false;
  selection.truncate(0);
  if (count > 0 && !selection.appendRange(indices, count)) return false;
  if (document == nullptr) return true;
  PdfValue dict;
  document->getIndirectObject(dict.get(), reference.objNum, reference.gen);
  if (dict->kind != KIND_DICT) return true;
  if (writeSelectionEntries(this, dict->dict)) (void)storeFieldDict(document, reference.objNum, reference.gen, dict->dict);
  return true;
}

// Opt, I and V written into the holder's dictionary; false when it does not
// load or an entry cannot be set.
static bool writeOptions(FormField* f) {
  if (f->document == nullptr) return false;
  PdfValue dict;
  f->document->getIndirectObject(dict.get(), f->reference.objNum, f->reference.gen);
  if (dict->kind != KIND_DICT) return false;
  PdfArray opt;
  bool ok = true;
  for (const FieldOption& o : f->options) ok = ok && appendOptionEntry(&opt, o);
  ok = ok && dictSetArray(dict->dict, "Opt", &opt) && writeSelectionEntries(f, dict->dict);
  clearArray(&opt);
  return ok && storeFieldDict(f->document, f->reference.objNum, f->reference.gen, dict->dict);
}

// Asked before insertOption and removeOption touch the lists, so that a field whose dictionary
// does not load is refused with its options in memory unchanged.
static bool holderDictLoads(const FormField* f) {
  if (f->document == nullptr) return false;
  PdfValue dict;
  f->document->getIndirectObject(dict.get(), f->reference.objNum, f->reference.gen);
  return dict->kind == KIND_DICT;
}

// An index equal to the option count appends. The result is 1 only when the changed list was also
// stored in the document.
int32_t FormField::insertOption(int32_t index, const ByteString* exportValue, const ByteString* text) {
  if (kind != FIELD_KIND_CHOICE) return 0;
  if (options.size() <= 0 && parent != nullptr) return parent->insertOption(index, exportValue, text);
  if (index < 0 || index > options.size() || !holderDictLoads(this)) return 0;
  // The option is completed before it enters the list, so a failed string copy changes nothing. An
  // empty text is left unset, which makes textOf fall back to the export value.
  FieldOption o;
  if (exportValue != nullptr && exportValue->length > 0 &&
      !setByteString(&o.exportValue, exportValue->bytes, exportValue->length))
    return 0;
  if (text != nullptr && text->length > 0 && !setByteString(&o.displayText, text->bytes, text->length)) return 0;
  if (!options.insertAt(index, std::move(o))) return 0;
  // Selected options keep their identity as the list grows: inserting at 2 turns the selection {1,
  // 3} into {1, 4}.
  for (int32_t& s : selection) {
    if (s >= index) ++s;
  }
  if (kind == FIELD_KIND_CHOICE && isCombo()) keepSelectedValue(this);
  return writeOptions(this) ? 1 : 0;
}

int32_t FormField::removeOption(int32_t index) {
  if (kind != FIELD_KIND_CHOICE) return 0;
  if (options.size() <= 0 && parent != nullptr) return parent->removeOption(index);
  if (index < 0 || index >= options.size() || !holderDictLoads(this)) return 0;
  GrowArray<int32_t> kept;
  // The removed option leaves the selection and later ones move down: removing 1 from {1, 3}
  // leaves {2}, and removing 0 gives {0, 2}.
  for (const int32_t s : selection) {
    if (s == index) continue;
    (void)kept.append(s > index ? s - 1 : s);
  }
  selection = std::move(kept);
  options.removeAt(index);
  // Both lists must be updated first, because the value is looked up through the new index. If the
  // selected option was removed, the value is cleared here and writeOptions drops V.
  if (isCombo()) keepSelectedValue(this);
  return writeOptions(this) ? 1 : 0;
}

// ---- Widget operations ----

int32_t AnnotWidget::getItemCount() const { return field != nullptr ? field->getOptionCount() : 0; }

const ByteString* AnnotWidget::getItemText(int32_t index) const {
  return field != nullptr ? field->getOptionText(index) : nullptr;
}

const ByteString* AnnotWidget::getItemValue(int32_t index) const {
  return field != nullptr ? field->getOptionValue(index) : nullptr;
}

int32_t AnnotWidget::getComboSelection() const { return field != nullptr ? field->getSelectedIndex() : -1; }

// Unlike optionHolderOf, this climbs through parents of any kind. It is null only when the widget
// has no field.
const FormField* AnnotWidget::selectionHolder() const {
  const FormField* f = field;
  while (f != nullptr && f->options.size() <= 0 && f->parent != nullptr) f = f->parent;
  return f;
}

// Points into the field's own array, with its length given by getListSelectionCount; a later
// change of the selection can invalidate it. Null when nothing is selected.
const int32_t* AnnotWidget::getListSelections() const {
  const FormField* f = selectionHolder();
  return f != nullptr && !f->selection.empty() ? f->selection.data() : nullptr;
}

int32_t AnnotWidget::getListSelectionCount() const {
  const FormField* f = selectionHolder();
  return f != nullptr ? f->selection.size() : 0;
}

bool AnnotWidget::setComboItem(int32_t index) {
  if (field == nullptr || !field->setComboSelection(index)) return false;
  const ByteString* text = field->getOptionText(index);
  if (text == nullptr) return false;
  // What the widget shows is the option's display text, which may differ from the export value
  // just selected. It is limited to what fits this buffer.
  uint16_t units[512];
  (void)pdfTextToUtf16(text, units, 512);
  OwnedBytes shown;
  utf16ToPdfString(&shown, units, true);
  (void)setEditText(&shown, nullptr, 0);
  return true;
}

bool AnnotWidget::setListSelections(const int32_t* indices, int32_t count) {
  if (field == nullptr || !field->setSelections(indices, count)) return false;
  // Has to come after the selection is stored, since the highlight and the scroll position are
  // taken from it.
  rebuildChoiceAppearance();
  return true;
}

void AnnotWidget::refreshChoice() {
  if (field == nullptr) return;
  if (!field->isCombo()) {
    rebuildChoiceAppearance();
    return;
  }
  // Selecting the same option again makes the widget show it anew, with the index as shifted by
  // the insertion or removal.
  const int32_t sel = field->getSelectedIndex();
  if (sel >= 0) (void)setComboItem(sel);
}

int32_t AnnotWidget::insertItem(int32_t index, const uint16_t* exportValue, const uint16_t* text) {
  if (field == nullptr) return 0;
  OwnedBytes v, t;
  // A null argument stays an empty string, which insertOption treats as absent.
  if (exportValue != nullptr) utf16ToPdfString(&v, exportValue, true);
  if (text != nullptr) utf16ToPdfString(&t, text, true);
  const int32_t r = field->insertOption(index, &v, &t);
  if (r != 0) refreshChoice();
  return r;
}

int32_t AnnotWidget::removeItem(int32_t index) {
  if (field == nullptr) return 0;
  const int32_t r = field->removeOption(index);
  if (r != 0) refreshChoice();
  return r;
}

// ---- The list-box appearance ----

std::string rewriteListDA(const char* da, int32_t length, Fixed26* size) {
  *size = kDefaultListSize;
  std::string in(da, static_cast<size_t>(length)), out;
  // Each round handles one Tf and copies what lies before it. From "0 g /Helv 10 Tf" it keeps "0 g
  // ", replaces Helv with the widget font name, keeps " 10" and reports the size 10.
  size_t pos = 0;
  bool any = false;
  while (true) {
    const size_t tf = in.find(" Tf", pos);
    if (tf == std::string::npos) break;
    const size_t slash = in.rfind('/', tf);
    // A slash before pos belongs to a Tf already handled, so this operator has no font name of its
    // own and is copied unchanged.
    if (slash == std::string::npos || slash < pos) {
      out += in.substr(pos, tf + 3 - pos);
      pos = tf + 3;
      continue;
    }
    // The name runs to the first white space; what follows up to Tf is the
    // size and its white space.
    size_t nameEnd = slash + 1;
    while (nameEnd < tf && in[nameEnd] != ' ' && in[nameEnd] != '\t' && in[nameEnd] != '\r' && in[nameEnd] != '\n')
      ++nameEnd;
    out += in.substr(pos, slash - pos);
    out += "/";
    out += kWidgetFontName;
    const std::string rest = in.substr(nameEnd, tf - nameEnd);
    out += rest;
    out += " Tf";
    const float v = std::strtof(rest.c_str(), nullptr);
    // The factor is 2 to the 26th, one unit of Fixed26. The self-comparison rejects NaN and the
    // bounds keep the cast within 64 bits. A size of 0 stays in the string while the caller keeps
    // the default of 12; with several Tf operators the last usable size counts.
    const float scaled = v * 67108864.0f;
    if (v != 0.0f && scaled == scaled && scaled < 9.2e18f && scaled > -9.2e18f) *size = static_cast<Fixed26>(scaled);
    any = true;
    pos = tf + 3;
  }
  out += in.substr(pos);
  (void)any;
  return out;
}

// Redraws a list box from its options and selection: it settles the box, the font and the size,
// makes sure the form and its font resource exist, works out which rows are in view, and writes
// them as the new content. Combo boxes are left to setComboItem.
void AnnotWidget::rebuildChoiceAppearance() {
  if (field == nullptr || field->kind != FIELD_KIND_CHOICE || field->isCombo() || form == nullptr || doc == nullptr)
    return;
  if (!widgetAnnotFontConfigured(this)) return;
  FixedRect box;
  // An existing form keeps its own coordinate box, known once it is loaded; a new one starts at
  // the origin with the size of the Rect.
  if (appearance != nullptr) {
    appearance->load();
    box = appearance->bbox;
  } else {
    box = {0, 0, fixedWrapSub(rect.x1, rect.x0), fixedWrapSub(rect.y1, rect.y0)};
  }
  Fixed26 size = kDefaultListSize;
  std::string da;
  if (const PdfObject* own = field->getDAString()) {
    da = rewriteListDA(reinterpret_cast<const char*>(own->bytes), own->length, &size);
  } else {
    char text[kDaTextSize];
    std::snprintf(text, sizeof text, "0 0 0 rg /%s %f Tf", kWidgetFontName, 12.0);
    // The %f format follows the locale and may print a decimal comma, but PDF numbers need a
    // point.
    for (char* p = text; *p != 0; ++p) {
      if (*p == ',') *p = '.';
    }
    da = text;
  }
  const ObjectRef font = resolveWidgetFont(this);
  if (font.objNum == 0) return;
  if (appearance == nullptr) {
    FormXObject* made = newWidgetForm(doc, box, font);
    // A form the widget did not take over is still owned here and must be deleted.
    if (made == nullptr || !replaceWidgetAppearance(this, made)) {
      delete made;
      return;
    }
  }
  // The DA string names this font, so the form's default resources need an entry for it as well as
  // the appearance.
  PdfResources* dr = form->getResources();
  if (dr != nullptr && findResourceByName(&dr->fonts, kWidgetFontName) == nullptr)
    (void)form->addResourceFont(kWidgetFontName, font.objNum, font.gen);
  appearance->load();
  PdfResources* res = appearance->resources;
  if (res == nullptr || findResourceByName(&res->fonts, kWidgetFontName) == nullptr) {
    (void)appearance->putFont(doc, kWidgetFontName, font.objNum, font.gen);
    // The resources are fetched again after the font is added, as the earlier pointer may be null
    // or lack the new entry.
    appearance->load();
    res = appearance->resources;
  }
  ResourceEntry* entry = res != nullptr ? findResourceByName(&res->fonts, kWidgetFontName) : nullptr;

  const FormField* holder = optionHolderOf(field);
  const int32_t n = field->getOptionCount();
  // A row is the font size plus 4 units, so 16 for size 12.
  const Fixed26 h = size + 4 * FIXED26_ONE;
  const Fixed26 boxH = fixedWrapSub(box.y1, box.y0);
  const int32_t sel = holder->selection.empty() ? -1 : holder->selection[0];
  int64_t top = 0, end = n;
  // Scrolling applies only when the rows are taller than the box; the product is formed in 128
  // bits so that a long list cannot overflow it.
  if (n > 0 && h > 0 && static_cast<__int128>(boxH) < static_cast<__int128>(h) * n) {
    const int64_t fit = boxH > 0 ? boxH / h : 0;               // items wholly in view
    const int64_t shown = boxH > 0 ? (boxH + h - 1) / h : 0;   // items at least partly in view
    // The last top row that still fills the box. With a height of 100, rows of 16 and 10 items,
    // fit is 6, shown is 7 and last is 4: selecting item 2 shows items 2 to 8, and selecting item
    // 8 shows 4 to 9.
    int64_t last = n - fit;
    if (last < 0) last = 0;
    top = sel < 0 ? 0 : (sel < last ? sel : last);
    end = top + shown < n ? top + shown : n;
  }

  PageContent out;
  out.appendText("/Tx BMC\r\n");
  appendBackground(&out, backgroundColor, box);
  out.appendText("q\r\nBT\r\n");
  // The font outlives its text object until the closing Q, so the rows below need not set it
  // again.
  out.setFont(entry, fixedToFloat(size));
  out.appendText("ET\r\n");
  if (box.y1 > 0 && top < end) {
    Fixed26 y = box.y1;
    const Fixed26 width = fixedWrapSub(box.x1, box.x0);
    for (int64_t i = top; i < end; ++i) {
      bool selected = false;
      // Every selected row is highlighted, while only the first selected index decides the scroll
      // position.
      for (const int32_t s : holder->selection) selected = selected || s == i;
      if (selected) {
        out.appendText("q\r\n");
        out.appendFormat("%f %f %f rg\r\n", static_cast<double>(0.6f), static_cast<double>(193.0f / 255.0f),
                         static_cast<double>(218.0f / 255.0f));
        appendRectPath(&out, {0, fixedWrapSub(y, h), width, y});
        out.appendText("f\r\nQ\r\n");
      }
      const ByteString* text = field->getOptionText(static_cast<int32_t>(i));
      GrowArray<uint16_t> units;
      // A text decodes to at most one UTF-16 unit per byte, plus the terminator.
      const int64_t room = text != nullptr ? int64_t{text->length} + 1 : 1;
      if (room <= INT32_MAX && units.reserve(room)) {
        const int32_t got = pdfTextToUtf16(text, units.data(), static_cast<int32_t>(room));
        // The decoder wrote straight into the reserved storage, which leaves the array's size at
        // zero. Appending each unit onto its own place brings the size up to match.
        for (int32_t k = 0; k < got; ++k) (void)units.append(units.data()[k]);
      }
      (void)units.append(0);
      // The terminator is not counted: with a maxLength of 5, a text of 8 units is cut by a zero
      // at index 5.
      if (field->maxLength > 0 && units.size() - 1 > field->maxLength) units[field->maxLength] = 0;
      out.appendText("BT\r\n");
      // The baseline lies 0.85 of the size plus 2 units below the row's top: for size 12 and a top
      // of 100 that is 87.8, in a row reaching down to 84. A text object per row makes this an
      // absolute position.
      const Fixed26 baseline = y - (17 * size) / 20 - 2 * FIXED26_ONE;
      out.appendFormat("%f %f Td\r\n", 2.0, static_cast<double>(fixedToFloat(baseline)));
      out.drawText(units.data());
      out.appendText("ET\r\n");
      y = fixedWrapSub(y, h);
      // The value is fixed point, so 1 is its smallest step and the loop ends once the next row
      // would start at zero or lower. From 100 with rows of 16 that happens after seven rows.
      if (y < 1) break;
    }
  }
  out.appendText("Q\r\n");
  // The border goes over the items' highlight.
  appendWidgetBorder(&out, this, appearance, box);
  out.appendText("EMC\r\n");
  if (out.length <= 0 || !appearance->setContent(box, out.data(), out.length)) return;
  // The widget's DA is changed only once the content is in place, so both name the same font.
  AnnotDictEdit edit(doc, refNum, refGen);
  if (edit && dictSetString(edit.dict(), "DA", da.data(), static_cast<int32_t>(da.size()))) (void)edit.commit();
}

}  // namespace vex
