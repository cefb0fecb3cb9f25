// The geometry part of a `vexdoc annots` line for the annotations whose
// appearance the engine draws: points and line-ending styles, leader lines
// and caption mode of a Line; vertices of a Polygon or PolyLine; strokes
// with their point counts of an Ink; RD margins; IC and BS.
#pragma once

#include <string>

namespace vex {

class PdfAnnot;

// " L=[...] LE=[...] ..." for those classes, "" for the others.
std::string annotGeometryText(const PdfAnnot* annot);

}  // namespace vex
