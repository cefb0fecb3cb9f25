// The settings an application gives the engine before it renders: the font
// files it registers with their default faces, the CMap resources and the
// standard-font outlines; vexdoc render takes them from this machine.
#pragma once

namespace vex {

// Fills the global registry once (later calls do nothing).
void setUpHostFonts();

}  // namespace vex
