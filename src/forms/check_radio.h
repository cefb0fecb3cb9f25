// The repair of radio buttons whose On and Off appearances are the same
// bytes, run when the widget loads (the two states get a ring and a ring
// with a dot), and the states made for buttons that have none. The
// switching operations are members of AnnotWidget and FormField.
#pragma once

namespace vex {

class AnnotWidget;

void repairRadioAppearances(AnnotWidget* w);

// A check box or radio button without an appearance dictionary gets one:
// Off (its background and border) and its on state (with a check mark, or
// a dot), in the Rect's coordinates; it then shows the state its AS or V
// names (AS written when it had none). True when it has an appearance.
bool buildButtonStates(AnnotWidget* w);

}  // namespace vex
