// vexdoc fill IN OUT [NAME=VALUE ...] [--reset]: fills form fields as an
// application does through the widgets, and saves OUT as IN with an
// incremental update appended. NAME is a field's full name (as `vexdoc
// fields` prints it). Text fields take the value as text; combo boxes an
// option's text or export value; check boxes on or off; radio groups a
// state name of one of their buttons; list boxes comma-separated option
// indices (empty for none). --reset resets the whole form first.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/doc_handle.h"
#include "api/page_handle.h"
#include "base/io_stream.h"
#include "base/object_writer.h"
#include "base/pdf_text.h"
#include "base/pdf_value.h"
#include "base/utf.h"
#include "command.h"
#include "doc_args.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "forms/acro_form.h"
#include "forms/annot_widget.h"
#include "page_engine.h"

namespace vex {

namespace {

constexpr const char* kUsage = "usage: fill IN OUT [NAME=VALUE ...] [--reset] [--password P]";

std::string utf8Of(const uint16_t* units, int32_t n) {
  std::string out(static_cast<size_t>(n) * 3 + 8, '\0');
  out.resize(static_cast<size_t>(utf16ToUtf8(units, &out[0], static_cast<int32_t>(out.size()) - 1)));
  return out;
}

std::string utf8Of(const ByteString* text) {
  if (text == nullptr) return "";
  std::string out(static_cast<size_t>(text->length) * 3 + 8, '\0');
  out.resize(static_cast<size_t>(pdfTextToUtf8(text, &out[0], static_cast<int32_t>(out.size()) - 1)));
  return out;
}

// The UTF-8 text as a PDF text string (UTF-16BE after FE FF).
void pdfTextOf(const std::string& text, OwnedBytes* out) {
  std::vector<uint16_t> units(text.size() + 1);
  utf8ToUtf16(text.c_str(), units.data(), static_cast<int32_t>(text.size()));
  utf16ToPdfString(out, units.data(), true);
}

void collectFields(FormField* f, std::vector<FormField*>* out) {
  out->push_back(f);
  for (auto& kid : f->kids) collectFields(kid.get(), out);
}

bool inSubtree(const FormField* f, const FormField* top) {
  for (; f != nullptr; f = f->parent) {
    if (f == top) return true;
  }
  return false;
}

// Every partial name from the top down, joined by '.' (names beginning
// with '#' included, as qpdf and viewers print them).
std::string dottedName(const FormField* f) {
  std::string out;
  for (; f != nullptr; f = f->parent) {
    if (f->partialName.length <= 0) continue;
    const std::string part = utf8Of(&f->partialName);
    out = out.empty() ? part : part + "." + out;
  }
  return out;
}

// The field whose full name (with or without [n] parts) is the name: among
// the form's fields, then the fields of widgets outside the form's tree.
FormField* findField(AcroForm* form, const std::vector<AnnotWidget*>& widgets, const std::string& name) {
  std::vector<FormField*> all;
  for (auto& f : form->topFields) {
    if (f != nullptr) collectFields(f.get(), &all);
  }
  for (AnnotWidget* w : widgets) {
    if (w->field != nullptr && w->fieldShared == 0) all.push_back(w->field);
  }
  for (FormField* f : all) {
    if (dottedName(f) == name) return f;
  }
  for (FormField* f : all) {
    uint16_t buf[4096];
    if (utf8Of(buf, f->getFullName2(buf, 4096)) == name) return f;
  }
  for (FormField* f : all) {
    uint16_t buf[4096];
    if (utf8Of(buf, f->getFullName(buf, 4096)) == name) return f;
  }
  for (auto& f : form->topFields) {
    if (f == nullptr) continue;
    if (FormField* hit = f->findByName(name.c_str())) return hit;
  }
  return nullptr;
}

// The widget's normal appearance states (AP N as a dictionary), or false.
bool normalStates(AnnotWidget* w, PdfValue* n) {
  PdfValue dict, ap;
  w->doc->getIndirectObject(dict.get(), w->refNum, w->refGen);
  if (dict->kind != KIND_DICT) return false;
  resolveInto(w->doc, ap.get(), dictFind(dict->dict, "AP"));
  if (ap->kind != KIND_DICT) return false;
  resolveInto(w->doc, n->get(), dictFind(ap->dict, "N"));
  return (*n)->kind == KIND_DICT;
}

// Whether the widget's normal appearance has a state of that name.
bool hasState(AnnotWidget* w, const std::string& name) {
  PdfValue n;
  return normalStates(w, &n) && dictFind(n->dict, name.c_str()) != nullptr;
}

bool parseIndices(const std::string& text, std::vector<int32_t>* out) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t comma = text.find(',', pos);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(pos, comma - pos);
    char* end = nullptr;
    const long v = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != 0 || v < 0 || v > 0x7FFFFFFF) return false;
    out->push_back(static_cast<int32_t>(v));
    pos = comma + 1;
  }
  return true;
}

// The on state of a widget's normal appearance ("" when it has none).
std::string onStateOf(AnnotWidget* w) {
  PdfValue n;
  if (!normalStates(w, &n)) return "";
  for (int32_t i = 0; i < n->dict->count; ++i) {
    const char* key = n->dict->entries[i]->key();
    if (std::strcmp(key, "Off") != 0) return key;
  }
  return "";
}

// One entry of a dictionary as the document holds it now, as PDF text.
std::string entryText(PdfDocument* doc, int32_t objNum, int32_t gen, const char* key) {
  PdfValue dict;
  doc->getIndirectObject(dict.get(), objNum, gen);
  if (dict->kind != KIND_DICT) return "";
  PdfObject* v = dictFind(dict->dict, key);
  if (v == nullptr) return "-";
  GrowableMemoryStream out;
  WriteContext ctx{0, 0, 0, nullptr};
  if (!writeObject(v, &out, &ctx)) return "?";
  return std::string(reinterpret_cast<const char*>(out.data), out.end);
}

// What a fill can change: V and I of the field and the fields below it,
// AS of the widgets that show it.
std::string valueState(const FormField* f, const std::vector<AnnotWidget*>& widgets, int32_t depth = 0) {
  std::string out = entryText(f->document, f->reference.objNum, f->reference.gen, "V") + "|" +
                    entryText(f->document, f->reference.objNum, f->reference.gen, "I") + ";";
  if (depth < kMaxFieldDepth) {
    for (const auto& kid : f->kids) out += valueState(kid.get(), {}, depth + 1);
  }
  for (AnnotWidget* w : widgets) out += entryText(w->doc, w->refNum, w->refGen, "AS") + ",";
  return out;
}

// Fills one field through its widgets; an error message, or "". A value
// the field cannot take without being wrong is named in *notSet instead.
std::string fill(FormField* field, const std::vector<AnnotWidget*>& widgets, const std::string& value,
                 std::string* notSet) {
  if (field->kind == FIELD_KIND_TEXT) {
    OwnedBytes text;
    pdfTextOf(value, &text);
    for (AnnotWidget* w : widgets) (void)w->setEditText(&text, nullptr, 1);
    // The kids that carry the value (or the field itself) get V even where
    // no widget shows them.
    field->setValue(&text);
    return "";
  }
  if (field->isCombo()) {
    const int32_t n = field->getOptionCount();
    int32_t index = -1;
    for (int32_t i = 0; i < n && index < 0; ++i) {
      if (utf8Of(field->getOptionText(i)) == value || utf8Of(field->getOptionValue(i)) == value) index = i;
    }
    if (index < 0) return "'" + value + "' is no option of the combo box";
    bool shown = false;
    for (AnnotWidget* w : widgets) shown = w->setComboItem(index) || shown;
    if (!shown && !field->setComboSelection(index)) return "the option cannot be selected";
    return "";
  }
  if (field->kind == FIELD_KIND_CHOICE) {
    std::vector<int32_t> indices;
    if (!parseIndices(value, &indices)) return "a list box takes comma-separated option indices";
    const int32_t* data = indices.empty() ? nullptr : indices.data();
    const int32_t count = static_cast<int32_t>(indices.size());
    if (!field->setSelections(data, count)) return "an index is outside the options";
    for (AnnotWidget* w : widgets) w->rebuildChoiceAppearance();
    return "";
  }
  if (field->isCheckBox()) {
    const bool on = value == "on" || value == "yes" || value == "true" || value == "1";
    const bool off = value == "off" || value == "no" || value == "false" || value == "0" || value == "Off";
    if (widgets.empty()) return "the check box has no widget on a page";
    // The widget to switch: the first that has an on state, or the one
    // whose on state the value names (a check-box group's widgets may each
    // have their own).
    AnnotWidget* chosen = nullptr;
    for (AnnotWidget* w : widgets) {
      const std::string state = onStateOf(w);
      if (chosen == nullptr && !state.empty() && (on || off || state == value)) chosen = w;
    }
    if (chosen == nullptr && !on && !off) return "a check box takes on, off or the name of its on state";
    if (chosen == nullptr) {
      *notSet = "the check box has no appearance states to show it " + std::string(on ? "on" : "off");
      return "";
    }
    chosen->setCheckValue(!off);
    // Widgets outside the field's kids (a field listing bare widgets) show
    // the same value.
    const char* shown = chosen->stateName();
    const std::string state = shown[0] != 0 ? shown : "Off";
    for (AnnotWidget* w : widgets) {
      if (w != chosen && w->field == chosen->field) w->setAppearanceState(state.c_str());
    }
    return "";
  }
  if (field->isRadio()) {
    AnnotWidget* chosen = nullptr;
    for (AnnotWidget* w : widgets) {
      if (chosen == nullptr && value != "Off" && hasState(w, value)) chosen = w;
    }
    if (chosen == nullptr && value != "Off") return "no button of the group has the state '" + value + "'";
    for (AnnotWidget* w : widgets) w->setRadioState(false);
    if (chosen == nullptr) return "";
    // The group is the field that holds the buttons.
    FormField* group = chosen->field != nullptr && chosen->field->parent != nullptr && chosen->field != field
                           ? chosen->field->parent
                           : field;
    group->selectRadio(chosen);
    return "";
  }
  return "the field cannot be filled (push button, signature or no kind)";
}

int runFill(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  UpdateOutput output;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  bool reset = false;
  std::vector<std::string> plain;
  std::vector<std::pair<std::string, std::string>> values;
  for (const std::string& a : args) {
    if (a == "--reset") {
      reset = true;
    } else if (a.rfind("--", 0) == 0) {
      return commandError("unknown option " + a + "\n" + kUsage);
    } else if (plain.size() < 2) {
      plain.push_back(a);
    } else {
      const size_t eq = a.find('=');
      if (eq == std::string::npos || eq == 0) return commandError("'" + a + "' is not NAME=VALUE\n" + kUsage);
      values.emplace_back(a.substr(0, eq), a.substr(eq + 1));
    }
  }
  if (plain.size() != 2) return commandError(kUsage);
  const std::string& in = plain[0];
  const std::string& outPath = plain[1];
  if (in == outPath) return commandError("IN and OUT must differ");
  EngineContext engine;
  setupPageEngine(&engine, false);
  if (!output.open(&d, in, outPath, &engine)) return 1;
  DocHandle* h = d.file.handle;
  AcroForm* form = h->getForm();
  if (form == nullptr) return commandError("the document has no form");

  // Every page is loaded, so that every widget on a page is bound to its
  // field and regenerates its appearance.
  std::vector<PdfPage*> pages;
  std::vector<AnnotWidget*> widgets;
  const int32_t count = h->getPageCount();
  for (int32_t i = 0; i < count; ++i) {
    PdfPage* page = h->getPage(i);
    if (page == nullptr) continue;
    if (loadPageContent(h, page, nullptr) == 0) {
      h->releasePage(page);
      continue;
    }
    pages.push_back(page);
    for (int32_t k = 0; k < page->annotCount; ++k) {
      PdfAnnotBase* a = page->annots[k];
      // The engine's services make every Widget an AnnotWidget.
      if (a != nullptr && a->annotType() == ANNOT_WIDGET) widgets.push_back(static_cast<AnnotWidget*>(a));
    }
  }
  auto releasePages = [&]() {
    for (PdfPage* page : pages) {
      releasePageContent(h, page);
      h->releasePage(page);
    }
    pages.clear();
  };

  if (reset) form->resetForm(nullptr, 1);
  std::string error;
  // Only what a fill changed counts; what it left as it was is named.
  size_t changed = 0;
  std::vector<std::string> unchanged;
  for (const auto& [name, value] : values) {
    FormField* field = findField(form, widgets, name);
    if (field == nullptr) {
      error = "no field named '" + name + "'";
      break;
    }
    std::vector<AnnotWidget*> shown;
    for (AnnotWidget* w : widgets) {
      if (w->field != nullptr && inSubtree(w->field, field)) shown.push_back(w);
    }
    const std::string before = valueState(field, shown);
    std::string notSet;
    const std::string why = fill(field, shown, value, &notSet);
    if (!why.empty()) {
      error = name + ": " + why;
      break;
    }
    if (!notSet.empty()) {
      unchanged.push_back(name + ": not set, " + notSet);
    } else if (valueState(field, shown) != before) {
      ++changed;
    } else {
      unchanged.push_back(name + ": unchanged, it already holds that value");
    }
  }
  if (!error.empty()) {
    releasePages();
    return commandError(error);
  }
  const bool saved = output.save(&d);
  releasePages();
  if (!saved) return 1;
  std::printf("saved: %s (%zu field%s filled%s, incremental)\n", outPath.c_str(), changed, changed == 1 ? "" : "s",
              reset ? " after a reset" : "");
  for (const std::string& line : unchanged) std::printf("%s\n", line.c_str());
  return 0;
}

CommandRegistration reg({"fill", "IN OUT [NAME=VALUE ...] [--reset] [--password P]",
                         "fill form fields (text, combo, check box, radio, list) and save incrementally", runFill, true});

}  // namespace

}  // namespace vex
