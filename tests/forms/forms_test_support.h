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
  explicit FormDoc(const std::map<int, std::string>& objects, int pages = 1);
  AcroForm* form() const;
  navtest::BuiltModel built;
};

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
