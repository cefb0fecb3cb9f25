// Anti-aliased path fill rate of the bitmap device (scan converter, span
// fills, Normal blending) against cairo filling the same paths into an image
// surface, both in one run: small glyph-like paths (text) and large random
// polygons. Pixels are counted as the paths' bounding-box areas.
//   bench_raster --benchmark_filter=...
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "base/path.h"
#include "raster/bitmap_device.h"
#include "raster/raster32.h"
#include "raster/scan_converter.h"

using namespace vex;

namespace {

// Builds sets of shapes as lists of drawing operations in doubles and fills each set with both
// engines, timing them separately inside every iteration. The device gets PathData converted once
// before the loop, while cairo has its path rebuilt from the operations within its timed part. The
// rates come from these two clock sums; the time the benchmark library itself reports covers both
// engines together.
constexpr int kWidth = 1024, kHeight = 768;

// Fixed point with 26 fractional bits, rounded to nearest: 1.5 becomes 100663296.
Fixed26 fx(double v) { return static_cast<Fixed26>(std::llround(v * 67108864.0)); }

// One shape in plain coordinates, replayed into both engines.
struct Op {
  int kind;  // 0 move, 1 line, 3 cubic, 4 close
  // Move and line use the first two slots, a cubic all six with its end point last, close none.
  double p[6];
};

struct Shape {
  std::vector<Op> ops;
  // The box starts inside out so that the first point sets all four sides. pixels() is meaningful
  // only once a point has been added.
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  void point(double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  void move(double x, double y) { ops.push_back({0, {x, y}}), point(x, y); }
  void line(double x, double y) { ops.push_back({1, {x, y}}), point(x, y); }
  // Control points widen the box too; a cubic stays within the hull of its four points, so the box
  // is sure to contain the curve.
  void cubic(double a, double b, double c, double d, double x, double y) {
    ops.push_back({3, {a, b, c, d, x, y}});
    point(a, b), point(c, d), point(x, y);
  }
  void close() { ops.push_back({4, {}}); }
  // Circle of four cubics, either direction.
  void circle(double cx, double cy, double r, bool reverse) {
    // k is the usual control point distance for a quarter circle as a cubic, about 2.209 for r =
    // 4. A negative s mirrors the y offsets, which reverses the direction of travel.
    const double k = 0.5522847498 * r, s = reverse ? -1 : 1;
    move(cx + r, cy);
    cubic(cx + r, cy + s * k, cx + k, cy + s * r, cx, cy + s * r);
    cubic(cx - k, cy + s * r, cx - r, cy + s * k, cx - r, cy);
    cubic(cx - r, cy - s * k, cx - k, cy - s * r, cx, cy - s * r);
    cubic(cx + k, cy - s * r, cx + r, cy - s * k, cx + r, cy);
    close();
  }
  double pixels() const { return (x1 - x0) * (y1 - y0); }
};

// Text: a grid of 12-pixel "o", "l" and "v" shapes.
std::vector<Shape> glyphs() {
  std::vector<Shape> out;
  for (int row = 0; row < kHeight / 16 - 1; ++row)
    for (int col = 0; col < kWidth / 12 - 1; ++col) {
      // The fractional steps place equal shapes at different subpixel positions: x shifts by 0,
      // 0.37 or 0.74 with the row, y by 0 to 0.84 with the column.
      const double x = 4 + col * 12 + 0.37 * (row % 3), y = 6 + row * 16 + 0.21 * (col % 5);
      Shape s;
      switch ((row + col) % 3) {
        case 0:
          s.circle(x + 4, y + 6, 4, false);
          // Running against the outer circle brings the winding number inside to zero, so the
          // non-zero rule leaves a hole and a ring 1.4 wide.
          s.circle(x + 4, y + 6, 2.6, true);
          break;
        case 1:
          s.move(x + 3, y), s.line(x + 4.4, y), s.line(x + 4.4, y + 10), s.line(x + 3, y + 10), s.close();
          break;
        default:
          s.move(x, y + 3), s.line(x + 1.5, y + 3), s.line(x + 4, y + 9), s.line(x + 6.5, y + 3);
          s.line(x + 8, y + 3), s.line(x + 4.7, y + 10), s.line(x + 3.3, y + 10), s.close();
      }
      out.push_back(s);
    }
  return out;
}

// Large random polygons (self-intersecting, about 500 pixels across).
std::vector<Shape> polygons() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> px(0, kWidth), py(0, kHeight);
  std::vector<Shape> out;
  for (int n = 0; n < 40; ++n) {
    Shape s;
    // One move and 23 lines; the close adds the 24th edge.
    for (int i = 0; i < 24; ++i) (i == 0 ? s.move(px(rng), py(rng)) : s.line(px(rng), py(rng)));
    s.close();
    out.push_back(s);
  }
  return out;
}

void toPath(const Shape& s, PathData& p) {
  pathInit(p);
  for (const Op& o : s.ops) switch (o.kind) {
      case 0:
        pathMoveTo(p, fx(o.p[0]), fx(o.p[1]));
        break;
      case 1:
        pathLineTo(p, fx(o.p[0]), fx(o.p[1]));
        break;
      case 3:
        pathCurveTo(p, fx(o.p[0]), fx(o.p[1]), fx(o.p[2]), fx(o.p[3]), fx(o.p[4]), fx(o.p[5]));
        break;
      default:
        pathClose(p);
    }
}

void toCairo(const Shape& s, cairo_t* cr) {
  cairo_new_path(cr);
  for (const Op& o : s.ops) switch (o.kind) {
      case 0:
        cairo_move_to(cr, o.p[0], o.p[1]);
        break;
      case 1:
        cairo_line_to(cr, o.p[0], o.p[1]);
        break;
      case 3:
        cairo_curve_to(cr, o.p[0], o.p[1], o.p[2], o.p[3], o.p[4], o.p[5]);
        break;
      default:
        cairo_close_path(cr);
    }
}

void fillRate(benchmark::State& state, const std::vector<Shape>& shapes) {
  std::vector<PathData> paths(shapes.size());
  double pixels = 0;
  for (size_t i = 0; i < shapes.size(); ++i) {
    toPath(shapes[i], paths[i]);
    pixels += shapes[i].pixels();
  }
  Raster32 target;
  target.initZeroed(kWidth, kHeight, kWidth * 4);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  // Must match fillPathNonZero, or the "o" holes and self-intersecting polygons could be filled
  // differently.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_source_rgba(cr, 0.1, 0.2, 0.6, 0.9);
  ScanConverter converter;
  // The cairo source colour above in bytes, alpha first: 0.9, 0.1, 0.2 and 0.6 times 255 round to
  // E6, 1A, 33 and 99.
  const uint32_t colour = 0xE61A3399;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    // Set up before t0, so the device's construction is not counted.
    BitmapDevice device(&target, 0xFFFFFFFF);
    device.flags = BitmapDeviceBase::kHold;
    auto t0 = std::chrono::steady_clock::now();
    for (const PathData& p : paths) device.fillPathNonZero(&p, &p.bbox, &converter, &colour);
    auto t1 = std::chrono::steady_clock::now();
    for (const Shape& s : shapes) {
      toCairo(s, cr);
      cairo_fill(cr);
    }
    // Flushed before t2 so that any pending drawing counts towards cairo's time.
    cairo_surface_flush(surface);
    auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirs += std::chrono::duration<double>(t2 - t1).count();
    benchmark::DoNotOptimize(target.pixels[0]);
  }
  const double total = pixels * static_cast<double>(state.iterations());
  state.counters["vexdoc_px_per_s"] = total / ours;
  state.counters["cairo_px_per_s"] = total / theirs;
  // The pixel total cancels out, leaving the ratio of the rates: above 1 means the bitmap device
  // was faster.
  state.counters["vexdoc_over_cairo"] = theirs / ours;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  for (PathData& p : paths) pathReset(p);
}

void glyphFill(benchmark::State& state) {
  // Static because the library may call this function several times while choosing an iteration
  // count; the shapes are built once.
  static const std::vector<Shape> shapes = glyphs();
  fillRate(state, shapes);
}

void polygonFill(benchmark::State& state) {
  static const std::vector<Shape> shapes = polygons();
  fillRate(state, shapes);
}

}  // namespace

BENCHMARK(glyphFill)->Unit(benchmark::kMillisecond);
BENCHMARK(polygonFill)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
