// vexdoc fields FILE [--xml] [--submit]: the form's field tree, one line a
// field indented two spaces per level: the full name (JSON string), the
// kind, then key=value items with JSON values (V and DV, options, selection,
// MaxLen, signed, the XFA submit target or reset). --xml prints the form
// XML and --submit the submit text instead (both: the XML first).
#include <cstdio>
#include <string>

#include "api/doc_handle.h"
#include "base/mem.h"
#include "base/pdf_text.h"
#include "base/pdf_value.h"
#include "base/utf.h"
#include "document/file/pdf_document.h"
#include "command.h"
#include "doc_args.h"
#include "document/file/mutex_hold.h"
#include "forms/acro_form.h"
#include "page_engine.h"

namespace vex {

namespace {

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  // The unsigned type matters: as a signed char, a UTF-8 byte from 0x80 up would be negative, pass
  // the test for less than 0x20 and be escaped.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      // The escape takes six characters and a terminator, so eight bytes hold it.
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// One byte of PDF text can become up to three bytes of UTF-8, so the buffer is sized for that and
// then cut to the count returned. Five bytes of text get 23 bytes, of which 22 are offered to the
// conversion.
std::string utf8Of(const ByteString& text) {
  std::string out(static_cast<size_t>(text.length) * 3 + 8, '\0');
  const int32_t n = pdfTextToUtf8(&text, &out[0], static_cast<int32_t>(out.size()) - 1);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Three bytes a unit is enough, since a surrogate pair spends two units on four bytes. The count n
// only sizes the buffer; utf16ToUtf8 is not given it and has to find the end of the units itself.
std::string utf8Of(const uint16_t* units, int32_t n) {
  std::string out(static_cast<size_t>(n) * 3 + 8, '\0');
  out.resize(static_cast<size_t>(utf16ToUtf8(units, &out[0], static_cast<int32_t>(out.size()) - 1)));
  return out;
}

// A value as JSON: names as "/Name", strings as their text, arrays of them.
std::string valueJson(const PdfObject& v, int depth = 0) {
  // A kind without a case here prints as null, so the output stays valid JSON.
  switch (v.kind) {
    case KIND_NAME: return jsonString(std::string("/") + (v.name != nullptr ? v.name : ""));
    // The length goes along with the bytes because a PDF string may contain zero bytes, as
    // UTF-16BE text does.
    case KIND_STRING: return jsonString(utf8Of(ByteString{v.length, v.bytes}));
    case KIND_INT: return std::to_string(v.intValue);
    case KIND_BOOL: return v.boolValue != 0 ? "true" : "false";
    case KIND_ARRAY: {
      std::string out = "[";
      // The depth limit ends the recursion even for an array that contains itself. Arrays at
      // depths 0 to 3 print their items; a fifth level prints as [] whatever it holds, as does an
      // array with a null pointer.
      for (int32_t i = 0; v.array != nullptr && i < v.array->count && depth < 4; ++i) {
        if (i > 0) out += ",";
        out += valueJson(v.array->items[i], depth + 1);
      }
      return out + "]";
    }
    case KIND_DICT: return "\"<<dict>>\"";
    default: return "null";
  }
}

const char* kindWord(const FormField* f) {
  switch (f->kind) {
    case FIELD_KIND_BUTTON: return f->isPushButton() ? "pushbutton" : f->isRadio() ? "radio" : "checkbox";
    case FIELD_KIND_TEXT: return "text";
    case FIELD_KIND_CHOICE: return f->isCombo() ? "combo" : "list";
    case FIELD_KIND_SIGNATURE: return "signature";
    default: return "none";
  }
}

// The kind picks the table because the same bit has different meanings: 0x2000000 is RichText on a
// text field but RadiosInUnison on a button. A text field with flags 0x1002 gives
// "Required,Multiline", common words first.
std::string flagWords(const FormField* f) {
  struct Bit {
    int32_t mask;
    const char* word;
  };
  static const Bit kCommon[] = {{0x1, "ReadOnly"}, {0x2, "Required"}, {0x4, "NoExport"}};
  static const Bit kText[] = {{0x1000, "Multiline"},      {0x2000, "Password"}, {0x100000, "FileSelect"},
                              {0x400000, "DoNotSpellCheck"}, {0x800000, "DoNotScroll"}, {0x1000000, "Comb"},
                              {0x2000000, "RichText"}};
  static const Bit kButton[] = {
      {0x4000, "NoToggleToOff"}, {0x8000, "Radio"}, {0x10000, "Pushbutton"}, {0x2000000, "RadiosInUnison"}};
  static const Bit kChoice[] = {{0x20000, "Combo"},           {0x40000, "Edit"},
                                {0x80000, "Sort"},            {0x200000, "MultiSelect"},
                                {0x400000, "DoNotSpellCheck"}, {0x4000000, "CommitOnSelChange"}};
  std::string out;
  auto add = [&](const Bit* bits, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if ((f->flags & bits[i].mask) == 0) continue;
      if (!out.empty()) out += ",";
      out += bits[i].word;
    }
  };
  // The 3 is the row count of kCommon and must change with it; the other tables compute theirs.
  add(kCommon, 3);
  if (f->kind == FIELD_KIND_TEXT) add(kText, sizeof kText / sizeof kText[0]);
  if (f->kind == FIELD_KIND_BUTTON) add(kButton, sizeof kButton / sizeof kButton[0]);
  if (f->kind == FIELD_KIND_CHOICE) add(kChoice, sizeof kChoice / sizeof kChoice[0]);
  return out;
}

// The whole line is built first and printed before the kids are visited, so a parent comes before
// its subtree.
void printField(const FormField* f, int depth) {
  uint16_t name[4096];
  const int32_t n = f->getFullName2(name, 4096);
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  line += jsonString(utf8Of(name, n)) + " " + kindWord(f) + " obj=" + std::to_string(f->reference.objNum);
  // The raw number is printed in decimal, so bits that have no word in flagWords still show.
  line += " ff=" + std::to_string(f->flags);
  const std::string words = flagWords(f);
  if (!words.empty()) line += " flags=" + words;
  // V as the field's own entry says (the loaded value falls back to DV).
  bool ownValue = false;
  if (f->document != nullptr) {
    PdfValue dict;
    f->document->getIndirectObject(dict.get(), f->reference.objNum, f->reference.gen);
    // Only the field's own dictionary is searched, so a V inherited from a parent does not count.
    // The kind is tested first because dict->dict is only meaningful for a dictionary.
    ownValue = dict->kind == KIND_DICT && dictFind(dict->dict, "V") != nullptr;
  }
  if (ownValue && f->value.kind != KIND_NULL) line += " V=" + valueJson(f->value);
  if (f->defaultValue.kind != KIND_NULL) line += " DV=" + valueJson(f->defaultValue);
  if (!f->options.empty()) {
    line += " opt=[";
    for (int32_t i = 0; i < f->options.size(); ++i) {
      if (i > 0) line += ",";
      const FieldOption& o = f->options[i];
      line += "[" + jsonString(utf8Of(o.exportValue)) + "," + jsonString(utf8Of(o.displayText)) + "]";
    }
    line += "]";
  }
  if (!f->selection.empty()) {
    line += " sel=[";
    for (int32_t i = 0; i < f->selection.size(); ++i) line += (i > 0 ? "," : "") + std::to_string(f->selection[i]);
    line += "]";
  }
  // Zero stands for no limit and is left out.
  if (f->maxLength != 0) line += " maxlen=" + std::to_string(f->maxLength);
  if (f->kind == FIELD_KIND_SIGNATURE) line += f->isSigned() ? " signed=true" : " signed=false";
  // Actions other than 1 and 2 add nothing to the line. A submit without a target still prints
  // target="".
  if (f->xfaAction == 1)
    line += " xfa=submit target=" + jsonString(f->xfaTarget != nullptr ? f->xfaTarget.get() : "");
  if (f->xfaAction == 2) line += " xfa=reset";
  std::printf("%s\n", line.c_str());
  for (const auto& kid : f->kids) printField(kid.get(), depth + 1);
}

int runFields(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  bool xml = false, submit = false;
  std::vector<std::string> files;
  for (const std::string& a : args) {
    if (a == "--xml") {
      xml = true;
    } else if (a == "--submit") {
      submit = true;
    } else {
      // An unknown switch lands here too, so "fields a.pdf --foo" counts two files and ends in the
      // usage error.
      files.push_back(a);
    }
  }
  if (files.size() != 1) return commandError("usage: fields FILE [--xml] [--submit] [--password P]");
  EngineContext engine;
  setupPageEngine(&engine, false);
  if (d.open(files[0], true, &engine) != OPEN_CODE_OK) return 1;
  DocHandle* h = d.file.handle;
  // The form is read under the document's mutex until the function returns. Being declared after
  // d, the hold is released before d is destroyed.
  MutexHold hold(&h->mutex);
  AcroForm* form = h->getForm();
  if (xml) {
    // Without a form the text stays null and an empty fields element is printed, so the reader
    // still gets well-formed XML. The returned text belongs to this function, which frees it after
    // printing.
    char* text = form != nullptr ? form->exportFormXml(nullptr, 0) : nullptr;
    std::printf("%s\n", text != nullptr ? text : "<?xml version=\"1.0\" encoding=\"UTF-8\"?><fields></fields>");
    memFree(text);
  }
  if (submit) {
    char* text = form != nullptr ? formSubmitText(form, nullptr, 0) : nullptr;
    std::printf("%s\n", text != nullptr ? text : "");
    memFree(text);
  }
  if (xml || submit) return 0;
  // A document without a form is no error: nothing is printed and the exit code is 0.
  if (form == nullptr) return 0;
  if (form->hasXfa != 0) std::printf("# xfa\n");
  for (const auto& f : form->topFields) {
    if (f != nullptr) printField(f.get(), 0);
  }
  return 0;
}

// The constructor runs during static initialization, which is how runFields is tied to its command
// name without a call in this code.
CommandRegistration reg({"fields", "FILE [--xml] [--submit] [--password P]",
                         "print the form's field tree, or its XML or submit text", runFields});

}  // namespace

}  // namespace vex
