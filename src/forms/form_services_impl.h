// The form and signature services the document layer calls (the form
// object, field merge on page import, export, signature records), and the
// one function that installs every subsystem's services into an engine.
#pragma once

#include "document/services/services.h"

namespace vex {

class AnnotServices;
class FormServices;
class SignatureServices;

FormServices* formServiceImpl();
SignatureServices* signatureServiceImpl();
// The annotation services with the form's widget class: Widget entries
// become AnnotWidget objects bound to their fields, every other Subtype
// comes from the annotation factory.
AnnotServices* formAnnotServiceImpl();

// Installs the content interpreter, colour, fonts, annotations, forms and
// signatures into the set: what every engine of the library and its tools
// uses.
void installEngineServices(ServiceSet* services);

}  // namespace vex
