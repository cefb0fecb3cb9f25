// Optional content and output intents: which optional-content groups and
// membership dictionaries are visible under the default configuration, and
// whether the document was made for CMYK output. Read when the catalog is
// loaded, under the document mutex.
#pragma once

#include <cstdint>

#include "document/pages/optional_content_state.h"

namespace vex {

class PdfDocument;
struct PdfObject;

// Fills the base-state flag and both lists from an OCProperties dictionary
// (null: nothing). Earlier lists are replaced.
void loadOCProperties(PdfDocument* doc, const PdfObject* ocProperties);

// 1 visible, 0 hidden, for an OC entry (a reference to, or an inline, group
// or membership dictionary) or null (visible). Membership dictionaries that
// name further membership dictionaries are followed at most kMaxOcDepth deep;
// deeper ones count as visible.
constexpr int32_t kMaxOcDepth = 16;
int32_t isOCVisible(PdfDocument* doc, const PdfObject* value);

// Sets the CMYK-output-intent flag from an OutputIntents array (null:
// nothing).
void loadOutputIntents(PdfDocument* doc, const PdfObject* outputIntents);

}  // namespace vex
