// The decoded bytes of a stream the editing tests wrote, as text.
#pragma once

#include <string>

#include "base/pdf_object.h"

namespace vex {

class PdfDocument;

// The stream ref names, decoded; "(no stream)" or "(undecodable)" otherwise.
std::string streamText(PdfDocument* doc, const PdfObject* ref);

}  // namespace vex
