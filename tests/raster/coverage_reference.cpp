/*
 * Turns ring sides into upward-sorted edges that keep their direction in dir, then works through
 * the image one pixel row at a time. Within a strip the crossings are sorted by x and dir is
 * summed from left to right, which gives the winding number of the region after each crossing.
 * clampedMean turns a region's two slanted sides into its area in one pixel column, and that area
 * goes into cov when the fill rule counts the region as inside. The same walk tracks the lowest
 * and highest winding per pixel, from which simple is filled at the end.
 */
#include "coverage_reference.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vex {

namespace coverage {
namespace {

struct Edge {
  double x0, y0, x1, y1;  // y0 < y1
  int dir;                // +1 when the ring runs downwards (towards larger y)
  double xAt(double y) const { return x0 + (x1 - x0) * (y - y0) / (y1 - y0); }
};

// Integral over t in [0, 1] of clamp(u0 + (u1 - u0) t, 0, 1).
double clampedMean(double u0, double u1) {
  // Two ends plus at most two places where the line crosses level 0 or 1. Between them the clamped
  // function is linear, so the trapezoid rule is exact: from -1 to 1 the split is at t = 0.5 and
  // the sum is 0 + 0.25.
  double ts[4] = {0, 1, 0, 1};
  int n = 2;
  if (u0 != u1) {
    for (double level : {0.0, 1.0}) {
      double t = (level - u0) / (u1 - u0);
      if (t > 0 && t < 1) ts[n++] = t;
    }
  }
  for (int i = 1; i < n; ++i)  // insertion sort of at most four values
    for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
  double sum = 0;
  for (int i = 0; i + 1 < n; ++i) {
    auto f = [&](double t) { return std::clamp(u0 + (u1 - u0) * t, 0.0, 1.0); };
    sum += (f(ts[i]) + f(ts[i + 1])) * 0.5 * (ts[i + 1] - ts[i]);
  }
  return sum;
}

}  // namespace

std::vector<double> exactCoverage(const Rings& rings, int width, int height, bool evenOdd,
                                  std::vector<uint8_t>* simple) {
  std::vector<Edge> edges;
  for (const auto& ring : rings) {
    for (size_t i = 0; i < ring.size(); ++i) {
      Point a = ring[i], b = ring[(i + 1) % ring.size()];
      // A horizontal side changes no winding between rows, and xAt would divide by zero on it.
      if (a.y == b.y) continue;
      if (a.y < b.y)
        edges.push_back({a.x, a.y, b.x, b.y, +1});
      else
        edges.push_back({b.x, b.y, a.x, a.y, -1});
    }
  }
  std::vector<double> cov(static_cast<size_t>(width) * height, 0.0);
  // A pixel no region reaches keeps these values; their difference, -2^31, still fits an int and
  // leaves the pixel simple.
  std::vector<int> minW(cov.size(), 1 << 30), maxW(cov.size(), -(1 << 30));
  for (int row = 0; row < height; ++row) {
    const double top = row, bottom = row + 1;
    std::vector<const Edge*> here;
    for (const Edge& e : edges)
      if (e.y1 > top && e.y0 < bottom) here.push_back(&e);
    if (here.empty()) continue;
    std::vector<double> cuts = {top, bottom};
    for (const Edge* e : here) {
      if (e->y0 > top) cuts.push_back(e->y0);
      if (e->y1 < bottom) cuts.push_back(e->y1);
    }
    for (size_t i = 0; i < here.size(); ++i)
      for (size_t j = i + 1; j < here.size(); ++j) {
        const Edge& a = *here[i];
        const Edge& b = *here[j];
        double lo = std::max({a.y0, b.y0, top}), hi = std::min({a.y1, b.y1, bottom});
        if (lo >= hi) continue;
        // The gap between two edges is linear in y, so a change of sign places the crossing: da =
        // -1 and db = 3 meet a quarter of the way down. A gap of zero at lo or hi needs no cut, as
        // both are already edge ends or row borders.
        double da = a.xAt(lo) - b.xAt(lo), db = a.xAt(hi) - b.xAt(hi);
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) cuts.push_back(lo + (hi - lo) * da / (da - db));
      }
    std::sort(cuts.begin(), cuts.end());
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
      const double ya = cuts[k], yb = cuts[k + 1], h = yb - ya;
      if (h <= 1e-12) continue;
      const double ym = (ya + yb) / 2;
      struct Cross {
        double xm, xa, xb;
        int dir;
      };
      std::vector<Cross> xs;
      for (const Edge* e : here)
        if (e->y0 <= ya + 1e-12 && e->y1 >= yb - 1e-12) xs.push_back({e->xAt(ym), e->xAt(ya), e->xAt(yb), e->dir});
      // Edges may meet at the top or bottom of a strip, so the order is taken at mid-height.
      std::sort(xs.begin(), xs.end(), [](const Cross& p, const Cross& q) { return p.xm < q.xm; });
      // Regions between consecutive crossings, with winding 0 beyond both ends.
      xs.insert(xs.begin(), Cross{-2.0, -2.0, -2.0, 0});
      xs.push_back(Cross{width + 2.0, width + 2.0, width + 2.0, 0});
      int w = 0;
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        w += xs[i].dir;
        const bool inside = evenOdd ? (w & 1) != 0 : w != 0;
        const Cross& l = xs[i];
        const Cross& r = xs[i + 1];
        int c0 = static_cast<int>(std::floor(std::min(l.xa, l.xb)));
        int c1 = static_cast<int>(std::floor(std::max(r.xa, r.xb)));
        c0 = std::max(c0, 0);
        for (int c = c0; c <= c1 && c < width; ++c) {
          // Sides at 2.25 and 2.75 give column 2 a width of 0.75 - 0.25 = 0.5, and column 3 gives
          // 0 - 0.
          double a = clampedMean(r.xa - c, r.xb - c) - clampedMean(l.xa - c, l.xb - c);
          const size_t at = static_cast<size_t>(row) * width + c;
          if (inside) cov[at] += a * h;
          // Slivers made by rounding must not widen the winding range.
          if (a * h > 1e-9) {
            minW[at] = std::min(minW[at], w);
            maxW[at] = std::max(maxW[at], w);
          }
        }
      }
    }
  }
  if (simple) {
    simple->assign(cov.size(), 1);
    for (size_t i = 0; i < cov.size(); ++i)
      if (maxW[i] - minW[i] > 1) (*simple)[i] = 0;
  }
  return cov;
}

}  // namespace coverage

}  // namespace vex
