// Helpers of the form tests: an engine with every subsystem's services, a
// document built from object bodies with its form, and UTF-16 names as text.
#pragma once

#include <map>
#include <string>

#include "document/services/services.h"
#include "forms/acro_form.h"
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

// The field's names as UTF-8 (ASCII tests).
std::string nameOf(const FormField* f);
std::string nameWithoutNumberOf(const FormField* f);
std::string fullNameOf(const FormField* f);
std::string fullName2Of(const FormField* f);

// Takes over a memAlloc text ("" for null).
std::string takeText(char* text);

}  // namespace formtest
}  // namespace vex
