// The plug-in services of the document layer, in one place: content
// (compiling and replaying content streams), colour, fonts, annotations,
// forms and signatures. The document layer depends only on the small
// interfaces of this folder; each higher subsystem implements its interface
// (and derives its objects from the bases given there) and is installed in an
// engine's service set:
//
//   MyColorServices colors;           // lives as long as the engine
//   engine.services.install(&colors);
//
// Every document opened with that EngineContext copies the set at its open
// (PdfDocument::services()); one document can be given another set with
// PdfDocument::setServices. No slot is ever null: until a subsystem is
// installed, its slot holds the base class, which answers "not available".
#pragma once

namespace vex {

class AnnotServices;
class ColorServices;
class ContentServices;
class FontServices;
class FormServices;
class GlobalResourcesBase;
class SignatureServices;

class ServiceSet {
 public:
  // Every slot "not available".
  ServiceSet();
  // A shared set with every slot "not available" (for code that has no
  // document to ask).
  static const ServiceSet& none();

  ContentServices* content() const { return content_; }
  ColorServices* color() const { return color_; }
  FontServices* fonts() const { return fonts_; }
  AnnotServices* annots() const { return annots_; }
  FormServices* forms() const { return forms_; }
  SignatureServices* signatures() const { return signatures_; }

  // Puts an implementation in its slot (borrowed: it must outlive every
  // document using the set); null puts back the "not available" answers.
  void install(ContentServices* services);
  void install(ColorServices* services);
  void install(FontServices* services);
  void install(AnnotServices* services);
  void install(FormServices* services);
  void install(SignatureServices* services);

 private:
  ContentServices* content_;
  ColorServices* color_;
  FontServices* fonts_;
  AnnotServices* annots_;
  FormServices* forms_;
  SignatureServices* signatures_;
};

// What one engine instance gives every document it opens: the resource
// registry each document copies and the installed services.
struct EngineContext {
  const GlobalResourcesBase* registry = nullptr;  // null: documents get an empty registry
  ServiceSet services;
};

}  // namespace vex
