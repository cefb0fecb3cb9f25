// The "not available" answers of every slot and the installs.
#include "document/services/services.h"

#include "document/services/annot_services.h"
#include "document/services/color_services.h"
#include "document/services/content_services.h"
#include "document/services/font_services.h"
#include "document/services/form_services.h"
#include "document/services/signature_services.h"

namespace vex {

namespace {

// The base classes hold no state: one shared instance of each serves every
// engine and document.
ContentServices noContent;
ColorServices noColor;
FontServices noFonts;
AnnotServices noAnnots;
FormServices noForms;
SignatureServices noSignatures;

}  // namespace

ServiceSet::ServiceSet()
    : content_(&noContent),
      color_(&noColor),
      fonts_(&noFonts),
      annots_(&noAnnots),
      forms_(&noForms),
      signatures_(&noSignatures) {}

const ServiceSet& ServiceSet::none() {
  static const ServiceSet set;
  return set;
}

void ServiceSet::install(ContentServices* services) { content_ = services != nullptr ? services : &noContent; }
void ServiceSet::install(ColorServices* services) { color_ = services != nullptr ? services : &noColor; }
void ServiceSet::install(FontServices* services) { fonts_ = services != nullptr ? services : &noFonts; }
void ServiceSet::install(AnnotServices* services) { annots_ = services != nullptr ? services : &noAnnots; }
void ServiceSet::install(FormServices* services) { forms_ = services != nullptr ? services : &noForms; }
void ServiceSet::install(SignatureServices* services) { signatures_ = services != nullptr ? services : &noSignatures; }

}  // namespace vex
