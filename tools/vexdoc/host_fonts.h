// The settings an application gives the engine before it renders: the font
// files it registers with their default faces, the CMap resources, the
// standard-font outlines and the face annotation and form text is set in;
// vexdoc render takes them from this machine.
#pragma once

#include <string>

namespace vex {

// The face of annotation and form text the registry gets when it is set up,
// "DejaVu Sans" unless changed before (vexdoc --annot-font NAME).
constexpr const char* kDefaultAnnotFont = "DejaVu Sans";
void chooseAnnotFont(const std::string& name);

// Fills the global registry once (later calls do nothing) and sets the
// annotation font; false when no registered face has the chosen name.
bool setUpHostFonts();
// Whether setUpHostFonts has run (documents opened since see its fonts).
bool hostFontsSetUp();

}  // namespace vex
