#include "fonts/embed/subset_writer.h"

namespace vex {

Status writeSubsetFont(TrueTypeSubsetter*, IoStream*, FontFace*, const CodeRangeSet*) { return Status::notAvailable; }
Status writeSubsetFontRaw(TrueTypeSubsetter*, IoStream*, const CodeRangeSet*) { return Status::notAvailable; }

}  // namespace vex
