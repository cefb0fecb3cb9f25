// The form's field values as XML and as submit text (name=value pairs
// joined by '&'), for the whole form or for the fields a list selects.
// Every name and value is escaped whole: element names are made valid XML
// names and the document always has one root element.
#include <cstring>

#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "forms/acro_form.h"
#include "forms/field_text.h"
#include "forms/form_field.h"

namespace vex {

namespace {

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

bool isName(const PdfObject& v, const char* text) {
  return v.kind == KIND_NAME && v.name != nullptr && std::strcmp(v.name, text) == 0;
}

ByteString bytesOf(const PdfObject& v) { return ByteString{v.length, v.bytes}; }

void addEscapedText(TextOut* out, const ByteString* text, bool xml) {
  xml ? addXmlEscapedPdfText(out, text) : addUrlEscapedPdfText(out, text);
}

// The check box's value: Off, the first option's export value, or the
// state name (or string) of V, escaped for XML or for submit text.
void addCheckBoxValue(const FormField* f, TextOut* out, bool xml) {
  const PdfObject& v = f->value;
  if (v.kind == KIND_NULL || isName(v, "Off")) {
    out->add("Off");
    return;
  }
  if (!f->options.empty()) {
    addEscapedText(out, &f->options[0].exportValue, xml);
  } else if (v.kind == KIND_NAME) {
    xml ? addXmlEscapedName(out, v.name) : addUrlEscapedName(out, v.name);
  } else if (v.kind == KIND_STRING) {
    const ByteString s = bytesOf(v);
    addEscapedText(out, &s, xml);
  }
}

// The option the first selected index names, when its export value has bytes.
const FieldOption* firstSelectedOption(const FormField* f) {
  if (f->selection.empty()) return nullptr;
  const int32_t i = f->selection[0];
  if (i < 0 || i >= f->options.size() || f->options[i].exportValue.length <= 0) return nullptr;
  return &f->options[i];
}

// The value of a text field or a combo box (the export value of its first
// selected option, else V); false for the other kinds.
bool addTextOrComboValue(const FormField* f, TextOut* out, bool xml) {
  const PdfObject& v = f->value;
  if (f->kind != FIELD_KIND_TEXT && !f->isCombo()) return false;
  const FieldOption* o = f->isCombo() ? firstSelectedOption(f) : nullptr;
  if (o != nullptr) {
    addEscapedText(out, &o->exportValue, xml);
  } else if (v.kind == KIND_STRING) {
    const ByteString s = bytesOf(v);
    addEscapedText(out, &s, xml);
  }
  return true;
}

void addXmlValue(const FormField* f, TextOut* out) {
  const PdfObject& v = f->value;
  if (addTextOrComboValue(f, out, true)) return;
  if (f->isCheckBox()) {
    addCheckBoxValue(f, out, true);
  } else if (f->isRadio()) {
    if (v.kind == KIND_NAME) addXmlEscapedName(out, v.name);
  } else if (f->kind == FIELD_KIND_CHOICE) {
    for (const int32_t i : f->selection) {
      if (i < 0 || i >= f->options.size()) continue;
      out->add("<value>");
      addXmlEscapedPdfText(out, &f->options[i].exportValue);
      out->add("</value>\r\n");
    }
  }
}

// A name with nothing left once its spaces are removed.
bool hasNoName(const FormField* f) {
  GrowArray<uint16_t> name;
  decodePdfText(&f->partialName, &name);
  for (const uint16_t u : name) {
    if (u != ' ' && u != 0) return false;
  }
  return true;
}

void xmlTree(const FormField* f, TextOut* out, const FieldSelection* selection, bool withKids, int32_t depth) {
  if (f->isPushButton() || hasNoName(f) || depth > kMaxFieldDepth) return;
  if (selection != nullptr && selection->isExcluded(f)) return;
  TextOut name;
  fieldElementName(f, &name);
  if (!name.empty()) {
    out->addChar('<');
    out->add(name);
    out->addChar('>');
  }
  if (withKids) {
    for (const auto& kid : f->kids) xmlTree(kid.get(), out, selection, true, depth + 1);
  }
  addXmlValue(f, out);
  if (!name.empty()) {
    out->add("</");
    out->add(name);
    out->addChar('>');
  }
}

// The radio group's submitted value: the state V names, or the export
// value of the option at the position of the first kid (or widget) whose
// AS is that state.
void addRadioValue(const FormField* f, TextOut* out) {
  const PdfObject& v = f->value;
  if (v.kind != KIND_NAME || v.name == nullptr || f->document == nullptr) return;
  int32_t position = -1;
  const int32_t n = !f->kids.empty() ? f->kids.size() : f->widgetRefs.size();
  for (int32_t i = 0; i < n && position < 0; ++i) {
    const FieldRef r = !f->kids.empty() ? f->kids[i]->reference : f->widgetRefs[i];
    PdfValue dict;
    f->document->getIndirectObject(dict.get(), r.objNum, r.gen);
    if (dict->kind != KIND_DICT) continue;
    const PdfObject* as = dictFind(dict->dict, "AS");
    if (as != nullptr && isName(*as, v.name)) position = i;
  }
  if (position >= 0 && position < f->options.size() && f->options[position].exportValue.length > 0) {
    addUrlEscapedPdfText(out, &f->options[position].exportValue);
  } else {
    addUrlEscapedName(out, v.name);
  }
}

// The field's own pair; false when it has none.
bool submitPair(const FormField* f, TextOut* out) {
  if (f->kind == FIELD_KIND_NONE || f->isPushButton()) return false;
  TextOut name;
  fieldSubmitName(f, &name);
  if (name.empty() || name.data()[0] == '%') return false;
  out->add(name);
  out->addChar('=');
  if (addTextOrComboValue(f, out, false)) return true;
  if (f->isCheckBox()) {
    addCheckBoxValue(f, out, false);
  } else if (f->isRadio()) {
    addRadioValue(f, out);
  } else if (f->kind == FIELD_KIND_CHOICE) {
    // A list box submits one pair per selected option, as a form does.
    bool first = true;
    for (const int32_t i : f->selection) {
      if (i < 0 || i >= f->options.size()) continue;
      if (!first) {
        out->addChar('&');
        out->add(name);
        out->addChar('=');
      }
      addUrlEscapedPdfText(out, &f->options[i].exportValue);
      first = false;
    }
  }
  return true;
}

void submitTree(const FormField* f, TextOut* out, const FieldSelection* selection, bool withKids, int32_t depth) {
  if (hasNoName(f) || depth > kMaxFieldDepth) return;
  if (selection != nullptr && selection->isExcluded(f)) return;
  TextOut own;
  if (submitPair(f, &own)) {
    if (!out->empty()) out->addChar('&');
    out->add(own);
  }
  if (!withKids) return;
  for (const auto& kid : f->kids) submitTree(kid.get(), out, selection, true, depth + 1);
}

}  // namespace

namespace {

// One field's text (the field and, with kids, its subtree) as a new block,
// or null when it writes nothing.
char* fieldText(const FormField* f, bool xml, bool withKids, int32_t* outLength) {
  TextOut out;
  if (xml) {
    if (withKids || f->kind != FIELD_KIND_NONE) xmlTree(f, &out, nullptr, withKids, 0);
  } else {
    submitTree(f, &out, nullptr, withKids, 0);
  }
  if (outLength != nullptr) *outLength = 0;
  return out.empty() ? nullptr : out.release(outLength);
}

}  // namespace

char* FormField::writeXmlTree(int32_t* outLength) const { return fieldText(this, true, true, outLength); }
char* FormField::writeXml(int32_t* outLength) const { return fieldText(this, true, false, outLength); }
char* FormField::writeSubmitTree(int32_t* outLength) const { return fieldText(this, false, true, outLength); }
char* FormField::writeSubmit(int32_t* outLength) const { return fieldText(this, false, false, outLength); }

char* AcroForm::exportFormXml(const PdfArray* list, int32_t flags) {
  FieldSelection selection;
  selectFields(this, list, flags, &selection);
  TextOut out;
  out.add(kXmlDeclaration);
  out.add("<fields>");
  for (const FormField* f : selection.fields) {
    if (selection.listed) {
      if (f->kind != FIELD_KIND_NONE) xmlTree(f, &out, nullptr, false, 0);
    } else {
      xmlTree(f, &out, &selection, true, 0);
    }
  }
  out.add("</fields>");
  return out.release(nullptr);
}

char* AcroForm::submitText(const PdfArray* list, int32_t flags) {
  FieldSelection selection;
  selectFields(this, list, flags, &selection);
  TextOut out;
  for (const FormField* f : selection.fields) {
    if (selection.listed) {
      submitTree(f, &out, nullptr, false, 0);
    } else {
      submitTree(f, &out, &selection, true, 0);
    }
  }
  if (out.empty()) return nullptr;
  return out.release(nullptr);
}

}  // namespace vex
