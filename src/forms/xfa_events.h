// The walk of an XFA template for the submit and reset events of its fields
// (AcroForm::load runs it and matches the events to the form's fields).
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "forms/field_text.h"

class TiXmlElement;

namespace vex {

// One event: the field's dotted path (".form1.page1.submit"), the submit
// target (empty for a reset) and the kind (1 submit, 2 reset script).
struct XfaEventItem {
  TextOut path;
  TextOut target;
  int32_t kind = 0;
};
using XfaEventList = GrowArray<XfaEventItem>;

bool appendNameValueItem(XfaEventList* list, const char* path, const char* target, int32_t kind);
// Walks one subform: its name extends the path (which grows as deep as the
// names need), fields with an event are appended, subforms walked in turn.
void parseXfaSubform(XfaEventList* list, const TiXmlElement* element, TextOut* path, int32_t depth);

}  // namespace vex
