#include "annots/line_endings.h"

#include <cmath>
#include <cstring>

namespace vex {

const char* const lineEndingNames[LINE_END_STYLE_COUNT] = {
    "None", "OpenArrow", "ClosedArrow", "Square", "Circle", "Butt", "Diamond", "ROpenArrow", "RClosedArrow", "Slash",
};

const char* lineEndingName(LineEndingStyle style) {
  const uint32_t code = static_cast<uint32_t>(style);
  return code < LINE_END_STYLE_COUNT ? lineEndingNames[code] : lineEndingNames[LINE_END_NONE];
}

LineEndingStyle lineEndingFromName(const char* name) {
  if (name == nullptr) return LINE_END_NONE;
  for (int32_t i = 0; i < LINE_END_STYLE_COUNT; ++i) {
    if (std::strcmp(name, lineEndingNames[i]) == 0) return i;
  }
  return LINE_END_NONE;
}

float directionAngle(const FixedPoint& from, const FixedPoint& to) {
  const float dx = fixedToFloat(fixedWrapSub(to.x, from.x));
  const float dy = fixedToFloat(fixedWrapSub(to.y, from.y));
  return std::atan2(dy, dx);
}

Fixed26 cosFixed(float phi) { return fixedFromFloat(std::cos(phi)); }
Fixed26 sinFixed(float phi) { return fixedFromFloat(std::sin(phi)); }

FixedPoint pointAtAngle(const FixedPoint& p, Fixed26 length, float phi) {
  return {fixedWrapAdd(p.x, fixedMul(length, cosFixed(phi))), fixedWrapAdd(p.y, fixedMul(length, sinFixed(phi)))};
}

namespace {

// The angles are single-precision values: the shapes' coordinates are the
// products of these sines and cosines, so the precision is part of the
// result, not an accident of the platform.
constexpr float ANGLE_PI_6 = static_cast<float>(M_PI / 6);
constexpr float ANGLE_PI_3 = static_cast<float>(M_PI / 3);
constexpr float ANGLE_2PI_3 = static_cast<float>(2 * M_PI / 3);
constexpr float ANGLE_PI_2 = LINE_ANGLE_HALF_PI;
constexpr float ANGLE_PI = LINE_ANGLE_PI;
static_assert(LINE_ANGLE_HALF_PI == static_cast<float>(M_PI / 2) && LINE_ANGLE_PI == static_cast<float>(M_PI));

// 1.732 (the inset of the closed arrowheads' arms) and the circle's control
// distance per unit radius.
constexpr Fixed26 SQRT3_APPROX = 116232552;
constexpr Fixed26 CIRCLE_KAPPA = 37029596;

FixedPoint polar(const FixedPoint& p, Fixed26 length, float phi) { return pointAtAngle(p, length, phi); }

// Appenders that stop at the first failed growth: once a path lost its block,
// later nodes would start a fresh block without the nodes before them.
class Appender {
 public:
  explicit Appender(PathData& path) : path_(path) {}
  bool failed() const { return failed_; }

  void move(const FixedPoint& p) { point(PATH_MOVE, p.x, p.y); }
  void line(const FixedPoint& p) { point(PATH_LINE, p.x, p.y); }
  void line(Fixed26 x, Fixed26 y) { point(PATH_LINE, x, y); }
  void move(Fixed26 x, Fixed26 y) { point(PATH_MOVE, x, y); }
  void curve(Fixed26 x1, Fixed26 y1, Fixed26 x2, Fixed26 y2, Fixed26 x3, Fixed26 y3) {
    if (failed_) return;
    const int32_t before = path_.count;
    pathCurveTo(path_, x1, y1, x2, y2, x3, y3);
    if (path_.count != before + 3) failed_ = true;
  }
  // A close only after at least three nodes, never twice.
  void close() {
    if (failed_ || path_.nodes == nullptr || path_.count < 3) return;
    if (path_.nodes[path_.count - 1].type == PATH_CLOSE) return;
    if (!pathAppendNode(path_, PATH_CLOSE, 0, 0)) failed_ = true;
  }

 private:
  void point(int32_t type, Fixed26 x, Fixed26 y) {
    if (failed_) return;
    rectInclude(path_.bbox, x, y);
    if (!pathAppendNode(path_, type, x, y)) failed_ = true;
  }

  PathData& path_;
  bool failed_ = false;
};

// The three nodes of an arrowhead with its tip at `tip`, arms of `arm` at
// axis +- pi/6.
void arrowhead(Appender& out, const FixedPoint& tip, Fixed26 arm, float axis) {
  out.move(polar(tip, arm, axis + ANGLE_PI_6));
  out.line(tip);
  out.line(polar(tip, arm, axis - ANGLE_PI_6));
}

// Axis-aligned square of half size h around m.
void square(Appender& out, const FixedPoint& m, Fixed26 h) {
  out.move(fixedWrapSub(m.x, h), fixedWrapSub(m.y, h));
  out.line(fixedWrapAdd(m.x, h), fixedWrapSub(m.y, h));
  out.line(fixedWrapAdd(m.x, h), fixedWrapAdd(m.y, h));
  out.line(fixedWrapSub(m.x, h), fixedWrapAdd(m.y, h));
  out.close();
}

// Axis-aligned diamond of half diagonal h around m.
void diamond(Appender& out, const FixedPoint& m, Fixed26 h) {
  out.move(fixedWrapSub(m.x, h), m.y);
  out.line(m.x, fixedWrapSub(m.y, h));
  out.line(fixedWrapAdd(m.x, h), m.y);
  out.line(m.x, fixedWrapAdd(m.y, h));
  out.close();
}

// Circle of radius r around m: four cubic arcs from the left point through
// the bottom, right and top.
void circle(Appender& out, const FixedPoint& m, Fixed26 r) {
  const Fixed26 k = fixedMul(r, CIRCLE_KAPPA);
  const Fixed26 xl = fixedWrapSub(m.x, r), xr = fixedWrapAdd(m.x, r);
  const Fixed26 yb = fixedWrapSub(m.y, r), yt = fixedWrapAdd(m.y, r);
  const Fixed26 xkl = fixedWrapSub(m.x, k), xkr = fixedWrapAdd(m.x, k);
  const Fixed26 ykb = fixedWrapSub(m.y, k), ykt = fixedWrapAdd(m.y, k);
  out.move(xl, m.y);
  out.curve(xl, ykb, xkl, yb, m.x, yb);
  out.curve(xkr, yb, xr, ykb, xr, m.y);
  out.curve(xr, ykt, xkr, yt, m.x, yt);
  out.curve(xkl, yt, xl, ykt, xl, m.y);
  out.close();
}

}  // namespace

Status buildLineEnding(PathData& outline, PathData& interior, FixedPoint& end, const FixedPoint& toward,
                       LineEndingStyle style, const Fixed26& width) {
  if (style < LINE_END_OPEN_ARROW || style > LINE_END_SLASH) return Status::ok;
  const Fixed26 w = width;
  const FixedPoint e = end;
  // Direction toward the other point; equal points give atan2(0, 0) = 0.
  const float theta = directionAngle(e, toward);

  const Fixed26 w2 = fixedWrapMulRaw(w, 2);
  const Fixed26 w3 = fixedWrapMulRaw(w, 3);
  const Fixed26 w9 = fixedWrapMulRaw(w, 9);
  const Fixed26 w5half = fixedWrapMulRaw(w, 5) / 2;  // truncates toward zero
  const Fixed26 insetArm = fixedWrapSub(w9, fixedMul(w, SQRT3_APPROX));

  Appender out(outline);
  Appender in(interior);
  switch (style) {
    case LINE_END_OPEN_ARROW:
      arrowhead(out, polar(e, w2, theta), w9, theta);
      end = polar(e, w, theta);
      break;
    case LINE_END_CLOSED_ARROW: {
      arrowhead(out, polar(e, w2, theta), w9, theta);
      out.close();
      const FixedPoint moved = polar(e, w, theta);
      end = moved;
      arrowhead(in, polar(moved, w2, theta), insetArm, theta);
      in.close();
      break;
    }
    case LINE_END_SQUARE:
    case LINE_END_CIRCLE:
    case LINE_END_DIAMOND: {
      const FixedPoint m = polar(e, w, theta);
      end = m;
      if (style == LINE_END_SQUARE) {
        square(out, m, w3);
        square(in, m, w5half);
      } else if (style == LINE_END_CIRCLE) {
        circle(out, m, w3);
        circle(in, m, w5half);
      } else {
        diamond(out, m, w3);
        diamond(in, m, w5half);
      }
      break;
    }
    case LINE_END_BUTT:
      out.move(polar(e, w3, theta + ANGLE_PI_2));
      out.line(polar(e, w3, theta - ANGLE_PI_2));
      break;
    case LINE_END_R_OPEN_ARROW:
    case LINE_END_R_CLOSED_ARROW: {
      const float back = theta + ANGLE_PI;
      arrowhead(out, polar(e, w, back), w9, back);
      if (style == LINE_END_R_CLOSED_ARROW) {
        out.close();
        arrowhead(in, polar(e, w2, back), insetArm, back);
        in.close();
      }
      break;
    }
    case LINE_END_SLASH:
      out.move(polar(e, w9, theta + ANGLE_PI_3));
      out.line(polar(e, w9, theta - ANGLE_2PI_3));
      break;
    default:
      break;
  }
  return out.failed() || in.failed() ? Status::noMemory : Status::ok;
}

}  // namespace vex
