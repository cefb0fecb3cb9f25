// The repair of radio buttons whose On and Off appearances are the same
// bytes, run when the widget loads: the two states get a ring and a ring
// with a dot. The switching operations are members of AnnotWidget and
// FormField.
#pragma once

namespace vex {

class AnnotWidget;

void repairRadioAppearances(AnnotWidget* w);

}  // namespace vex
