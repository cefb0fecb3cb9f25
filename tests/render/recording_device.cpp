/*
 * Turns path and text calls into plain records that tests can inspect after a replay. Points are
 * mapped when the call arrives, so later matrix changes do not affect them.
 */
#include "recording_device.h"

#include <cstdio>

namespace vex {

namespace rendertest {

void RecordingDevice::drawForm(FormXObject* form, PdfResources* resources) {
  log.push_back("form");
  if (formRunner) formRunner(this, form, resources);
}

// Curve control points are recorded like any other point. Without a graphics state the width is 0
// and points stay unmapped.
void RecordingDevice::record(const char* kind, const PathData* path, bool nonzero) {
  log.push_back(kind);
  PathCall c;
  c.kind = kind;
  c.nonzero = nonzero;
  // Fixed26 carries 26 fraction bits, and 67108864 is 2^26.
  c.lineWidth = top != nullptr ? static_cast<double>(top->stroke.lineWidth) / 67108864.0 : 0;
  const Matrix m = top != nullptr ? top->ctm : MATRIX_IDENTITY;
  for (int32_t i = 0; i < path->count; ++i) {
    const PathNode& n = path->nodes[i];
    if (n.type == PATH_CLOSE) {
      if (!c.subpaths.empty()) c.subpaths.back().closed = true;
      continue;
    }
    if (n.type == PATH_MOVE || c.subpaths.empty() || c.subpaths.back().closed) {
      // A segment after a close starts from the closed subpath's start.
      if (n.type != PATH_MOVE && !c.subpaths.empty()) {
        // For example, "0 0 m 4 0 l h 5 5 l" yields a second subpath (0 0) (5 5).
        Subpath s;
        s.points.push_back(c.subpaths.back().points.front());
        c.subpaths.push_back(s);
      } else {
        c.subpaths.push_back(Subpath());
      }
    }
    Fixed26 x = n.x, y = n.y;
    transformPoint(m, x, y);
    c.subpaths.back().points.push_back({static_cast<double>(x) / 67108864.0, static_cast<double>(y) / 67108864.0});
  }
  paths.push_back(c);
}

// Needs a current state. The string, array and token are kept as pointers, valid only while the
// replayed content lives.
void RecordingDevice::text(const PdfObject* s, const PdfArray* a) {
  log.push_back("text");
  const GState* g = top;
  TextCall t{currentOperation, a != nullptr, g->ctm, g->textMatrix, g->textToDevice, g->lineX, g->lineY,
             g->textX, g->textY, g->fontSize, g->horizontalScale, g->rise, g->leading, g->charSpacing,
             g->wordSpacing, g->renderMode, s, a};
  texts.push_back(t);
}

std::string describe(const PathCall& c) {
  std::string s = c.kind + (c.nonzero ? " nonzero:" : " evenodd:");
  char b[64];
  for (const Subpath& p : c.subpaths) {
    for (const DevicePoint& d : p.points) {
      snprintf(b, sizeof b, " (%g %g)", d.x, d.y);
      s += b;
    }
    s += p.closed ? " close |" : " |";
  }
  return s;
}

}  // namespace rendertest

}  // namespace vex
