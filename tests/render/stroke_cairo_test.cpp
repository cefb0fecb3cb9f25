// Strokes and dashes against cairo's: each case is stroked by the engine (user
// space outline, filled nonzero) and by cairo, both rasterised at 8 pixels per
// unit; the symmetric difference must stay under 1% of cairo's area (2% with
// round joins or caps, whose arcs are cut into chords sized for the device).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "outline_mask.h"
#include "render/stroke/dash.h"
#include "render/stroke/flatten_path.h"
#include "render/stroke/stroker.h"
#include "test_support.h"

namespace vex {
namespace {

using testsupport::fixturePath;
using testsupport::readFile;
using testsupport::runCommand;
using testsupport::scratchDir;
using testsupport::shellQuote;
using testsupport::writeFile;

// m and l read the first 2 values of v, c reads all 6 (two control points, then the end point) and
// h none; brace initialisation zeroes the rest.
struct Op {
  char kind;  // m, l, c, h
  double v[6];
};

// The name is a borrowed pointer, so its text must outlive the case. It also picks the .raw file
// read back for the case, so names must differ.
struct StrokeCase {
  const char* name;
  double width;
  // 0 butt, 1 round, 2 square; the number goes unchanged to both the engine and the script.
  int cap;
  // 0 miter, 1 round, 2 bevel, passed on in the same way.
  int join;
  double miter;
  // Empty for a solid stroke; engineOutline picks its route by this.
  std::vector<double> dash;
  double phase;
  std::vector<Op> ops;
};

constexpr int kCanvas = 100;  // units
constexpr int kScale = 8;     // pixels per unit in both masks

const std::vector<Op> kZigzag = {{'m', {10, 80}}, {'l', {30, 20}}, {'l', {50, 70}}, {'l', {70, 25}}, {'l', {90, 85}}};
const std::vector<Op> kStar = {{'m', {50, 8}},  {'l', {61, 85}}, {'l', {12, 35}},
                               {'l', {88, 35}}, {'l', {39, 85}}, {'h', {}}};
// The two cubics meet at (50, 50) with the same tangent (5, 45), so the join there has no corner
// to fill.
const std::vector<Op> kCurve = {{'m', {10, 50}}, {'c', {20, 5, 45, 5, 50, 50}}, {'c', {55, 95, 80, 95, 90, 50}}};
// Radius 30 about (50, 50): each control lies 0.5523 * 30 = 16.6 units from its quarter point, the
// usual cubic fit to a quarter circle.
const std::vector<Op> kCircle = {{'m', {80, 50}},
                                 {'c', {80, 66.6, 66.6, 80, 50, 80}},
                                 {'c', {33.4, 80, 20, 66.6, 20, 50}},
                                 {'c', {20, 33.4, 33.4, 20, 50, 20}},
                                 {'c', {66.6, 20, 80, 33.4, 80, 50}},
                                 {'h', {}}};
const std::vector<Op> kSquare = {{'m', {20, 20}}, {'l', {80, 20}}, {'l', {80, 80}}, {'l', {20, 80}}, {'h', {}}};
const std::vector<Op> kLine = {{'m', {10, 50}}, {'l', {90, 52}}};
const std::vector<Op> kTwoSubpaths = {{'m', {10, 20}}, {'l', {90, 30}}, {'m', {15, 70}}, {'l', {50, 90}}, {'l', {85, 60}}};

std::vector<StrokeCase> cases() {
  std::vector<StrokeCase> v;
  static const char* capNames[] = {"butt", "round", "square"};
  static const char* joinNames[] = {"miter", "round", "bevel"};
  // Static because the cases keep c_str() pointers into these strings after the function returns.
  static std::vector<std::string> names;
  // Reserved before the first push: a regrowth would move the strings and could leave earlier name
  // pointers dangling.
  names.reserve(64);
  for (int cap = 0; cap < 3; cap++)
    for (int join = 0; join < 3; join++) {
      names.push_back(std::string("zigzag_") + capNames[cap] + "_" + joinNames[join]);
      v.push_back({names.back().c_str(), 7, cap, join, 10, {}, 0, kZigzag});
    }
  v.push_back({"star_miter10", 4, 0, 0, 10, {}, 0, kStar});
  // The star's corners have miter ratios of about 2.6 to 7.1 (the top one is 1 / sin 8.1 degrees),
  // so limit 10 keeps every tip and limit 2 bevels them all.
  v.push_back({"star_miter2", 4, 0, 0, 2, {}, 0, kStar});
  v.push_back({"star_round", 4, 0, 1, 10, {}, 0, kStar});
  v.push_back({"curve_round", 9, 1, 1, 10, {}, 0, kCurve});
  v.push_back({"curve_butt_thin", 1.5, 0, 0, 10, {}, 0, kCurve});
  v.push_back({"circle", 6, 0, 0, 10, {}, 0, kCircle});
  v.push_back({"square_wide", 12, 0, 0, 10, {}, 0, kSquare});
  v.push_back({"two_subpaths_square", 5, 2, 2, 10, {}, 0, kTwoSubpaths});
  v.push_back({"dash_10_5", 4, 0, 0, 10, {10, 5}, 0, kZigzag});
  // Phase 7 starts inside the first dash: 3 units remain of it before the first gap of 5.
  v.push_back({"dash_10_5_phase7", 4, 2, 0, 10, {10, 5}, 7, kZigzag});
  // An odd array repeats with on and off swapped, so {3} means 3 on, 3 off.
  v.push_back({"dash_odd_3", 3, 0, 2, 10, {3}, 0, kLine});
  v.push_back({"dash_curve_round", 5, 1, 1, 10, {12, 6, 2, 6}, 3, kCurve});
  // The perimeter is 240 = 9 * 25 + 15, so the last dash ends exactly on the starting corner.
  v.push_back({"dash_square_15_10", 4, 0, 0, 10, {15, 10}, 0, kSquare});
  v.push_back({"dash_circle", 3, 0, 0, 10, {8, 4}, 2, kCircle});
  // Dashes of length zero leave only their round caps: a dot 5 wide every 9 units.
  v.push_back({"dots_round", 5, 1, 1, 10, {0, 9}, 0, kZigzag});
  // With no gaps the whole curve is covered, whatever the phase.
  v.push_back({"dash_solid_3_0", 4, 0, 0, 10, {3, 0}, 5, kCurve});
  return v;
}

std::string opsJson(const std::vector<Op>& ops) {
  std::string s = "[";
  char buf[64];
  for (size_t i = 0; i < ops.size(); i++) {
    if (i) s += ",";
    s += std::string("[\"") + ops[i].kind + "\"";
    const int n = ops[i].kind == 'c' ? 6 : ops[i].kind == 'h' ? 0 : 2;
    for (int k = 0; k < n; k++) {
      // Six significant digits hold the coordinates used here exactly as written, such as 66.6.
      snprintf(buf, sizeof buf, ",%.6g", ops[i].v[k]);
      s += buf;
    }
    s += "]";
  }
  return s + "]";
}

std::string casesJson(const std::vector<StrokeCase>& cs) {
  std::string s = "[";
  char buf[256];
  for (size_t i = 0; i < cs.size(); i++) {
    const StrokeCase& c = cs[i];
    if (i) s += ",";
    // Names go in unescaped, so they must hold no quotes or backslashes, and be short enough for
    // buf, as snprintf would cut the JSON off. The dash and ops lists vary in length and are
    // appended outside it.
    snprintf(buf, sizeof buf,
             "{\"name\":\"%s\",\"w\":%d,\"h\":%d,\"scale\":%d,\"width\":%.6g,\"cap\":%d,\"join\":%d,\"miter\":%.6g,"
             "\"phase\":%.6g,\"dash\":[",
             c.name, kCanvas, kCanvas, kScale, c.width, c.cap, c.join, c.miter, c.phase);
    s += buf;
    for (size_t k = 0; k < c.dash.size(); k++) {
      snprintf(buf, sizeof buf, "%s%.6g", k ? "," : "", c.dash[k]);
      s += buf;
    }
    s += "],\"ops\":" + opsJson(c.ops) + "}";
  }
  return s + "]";
}

// Fixed point with 26 fraction bits: 1.5 becomes 100663296. The cast drops any remainder towards
// zero.
Fixed26 fx(double v) { return static_cast<Fixed26>(v * 67108864.0); }

void buildPath(const std::vector<Op>& ops, PathData& p) {
  for (const Op& o : ops) {
    if (o.kind == 'm') pathMoveTo(p, fx(o.v[0]), fx(o.v[1]));
    if (o.kind == 'l') pathLineTo(p, fx(o.v[0]), fx(o.v[1]));
    if (o.kind == 'c') pathCurveTo(p, fx(o.v[0]), fx(o.v[1]), fx(o.v[2]), fx(o.v[3]), fx(o.v[4]), fx(o.v[5]));
    if (o.kind == 'h') pathClose(p);
  }
}

// The device slot's sequence: dashed driver, or flatten then stroke, for a
// device of 8 pixels per unit (the masks' resolution).
void engineOutline(const StrokeCase& c, PathData& out) {
  PathData path, flat;
  pathInit(path);
  pathInit(flat);
  buildPath(c.ops, path);
  const Fixed26 scale = fx(kScale), width = fx(c.width), miter = fx(c.miter);
  if (!c.dash.empty()) {
    // The dashed driver takes the path with its curves still in it; only the solid route flattens
    // first.
    std::vector<Fixed26> d;
    for (double e : c.dash) d.push_back(fx(e));
    strokeDashed(path, d.data(), static_cast<int32_t>(d.size()), fx(c.phase), width, scale, c.cap, c.join, miter,
                 out);
  } else {
    flattenPath(path, flat, &scale);
    strokeToOutline(flat, width, scale, c.cap, c.join, miter, out);
  }
  // Only the two local paths are released here; out is initialised and reset by the caller.
  pathReset(path);
  pathReset(flat);
}

TEST(StrokeCairo, OutlinesCoverCairosStrokes) {
  if (runCommand("/usr/bin/python3 -c 'import cairo' 2>/dev/null") != 0) GTEST_SKIP() << "pycairo not installed";
  const std::vector<StrokeCase> cs = cases();
  const std::string dir = scratchDir();
  ASSERT_TRUE(writeFile(dir + "/cases.json", casesJson(cs)));
  ASSERT_EQ(0, runCommand("/usr/bin/python3 " + shellQuote(fixturePath("render/cairo_strokes.py")) + " " +
                          shellQuote(dir + "/cases.json") + " " + shellQuote(dir)));
  const int side = kCanvas * kScale;
  for (const StrokeCase& c : cs) {
    std::vector<uint8_t> theirs;
    ASSERT_TRUE(readFile(dir + "/" + c.name + ".raw", theirs)) << c.name;
    // One byte per pixel, 800 * 800 = 640000. The picture code below copies whole rows by this
    // size, so a short file must stop the test here.
    ASSERT_EQ(theirs.size(), size_t(side) * side);
    PathData out;
    pathInit(out);
    engineOutline(c, out);
    const std::vector<uint8_t> ours = outlineMask(out, kScale, side, side);
    pathReset(out);
    const double diff = relativeDifference(ours, theirs);
    // Either one being round earns the wider limit, so zigzag_butt_round gets 2% too.
    const bool round = c.cap == CAP_ROUND || c.join == JOIN_ROUND;
    EXPECT_LT(diff, round ? 0.02 : 0.01) << c.name << " area " << maskArea(theirs) / (kScale * kScale);
    RecordProperty(c.name, std::to_string(diff));
    if (const char* keep = getenv("VEX_KEEP_STROKES")) {
      // Side by side: ours left, cairo's right, as a PGM picture.
      std::string pgm = "P5 " + std::to_string(2 * side) + " " + std::to_string(side) + " 255\n";
      // Each picture row is 800 bytes of ours followed by 800 of cairo's, which makes the 1600
      // declared in the header.
      for (int y = 0; y < side; y++) {
        pgm.append(reinterpret_cast<const char*>(&ours[size_t(y) * side]), side);
        pgm.append(reinterpret_cast<const char*>(&theirs[size_t(y) * side]), side);
      }
      writeFile(std::string(keep) + "/" + c.name + ".pgm", pgm);
    }
    printf("%-28s %.4f%%\n", c.name, diff * 100);
  }
}

}  // namespace
}  // namespace vex
