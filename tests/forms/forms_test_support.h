// Helpers of the form tests: an engine with every subsystem's services, a
// document built from object bodies with its form, and UTF-16 names as text.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "document/services/services.h"
#include "forms/acro_form.h"
#include "forms/annot_widget.h"
#include "pdf_builder.h"
#include "nav_test_support.h"

namespace vex {
namespace formtest {

// The engine with forms and signatures installed (lives for the program).
const EngineContext* formsEngine();

// A document over the bodies (object 1 the catalog when given) opened with
// formsEngine(), and its form.
struct FormDoc {
  // engine: formsEngine() when null.
  explicit FormDoc(const std::map<int, std::string>& objects, int pages = 1, const EngineContext* engine = nullptr);
  AcroForm* form() const;
  navtest::BuiltModel built;
};

// formsEngine() with the global font registry, DejaVu Sans registered and
// made the annotation font (widget text needs it); null when the font file
// is missing. For programs of their own: it registers fonts globally.
const EngineContext* formsFontEngine();

// The decoded data of the widget's appearance form ("" without one).
std::string appearanceText(PdfDocument* doc, const AnnotWidget* w);

// The objects with a catalog at 1 and an AcroForm at 3 whose Fields are the
// given references.
std::map<int, std::string> withForm(std::map<int, std::string> objects, const std::string& fields);

// An entry of object num as the document holds it now (changes included),
// written as PDF text; "<absent>" or "<none>" (no dictionary).
std::string entryText(PdfDocument* doc, int num, const char* key);

// The widget of object num made by the form's annotation services (as a
// page makes it), or null when the object is no widget.
std::unique_ptr<AnnotWidget> loadWidget(const FormDoc& d, int num);

// The field's names as UTF-8 (ASCII tests).
std::string nameOf(const FormField* f);
std::string nameWithoutNumberOf(const FormField* f);
std::string fullNameOf(const FormField* f);
std::string fullName2Of(const FormField* f);

// Takes over a memAlloc text ("" for null).
std::string takeText(char* text);

}  // namespace formtest
}  // namespace vex
