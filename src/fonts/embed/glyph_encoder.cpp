/*
 * Rewrites a face outline as one simple glyph whose curves have become short straight lines.
 * Contours are flattened one after another into a shared point list, with the index of each
 * contour's last point kept beside it. Nothing is appended to the caller's area until the whole
 * outline has been converted, so an outline rejected on the way leaves no bytes behind.
 */
#include "fonts/embed/glyph_encoder.h"

#include "fonts/face/font_face.h"

namespace vex {

namespace {

GlyphPoint mid(GlyphPoint a, GlyphPoint b) { return {(a.x + b.x) >> 1, (a.y + b.y) >> 1}; }

// The point at t = 1/2 of a quadratic piece, one coordinate.
int64_t conicMiddle(int64_t p0, int64_t c, int64_t p2) { return (((p0 + p2) >> 1) + c) >> 1; }

bool put(GrowArray<GlyphPoint>* out, int64_t x, int64_t y) { return out->append(GlyphPoint{x, y}); }

// One cubic coordinate split at t = 1/2: the middle point, the left and the
// right control pairs.
struct CubicSplit {
  int64_t middle, l1, l2, r1, r2;
};

CubicSplit splitCubic(int64_t p0, int64_t c1, int64_t c2, int64_t p3) {
  CubicSplit s;
  // This is (p0 + 3 c1 + 3 c2 + p3) / 8 done with shifts: 0, 0, 100, 100 gives 25 + 25 = 50.
  s.middle = ((c1 + c2) >> 2) + ((p0 + c1 + c2 + p3) >> 3);
  s.l1 = (p0 + c1) >> 1;
  s.l2 = (c1 + ((p0 + c2) >> 1)) >> 1;
  s.r1 = (c2 + ((c1 + p3) >> 1)) >> 1;
  s.r2 = (c2 + p3) >> 1;
  return s;
}

bool cubicPieces(GlyphPoint p0, GlyphPoint c1, GlyphPoint c2, GlyphPoint p3, int depth, GrowArray<GlyphPoint>* out) {
  const CubicSplit x = splitCubic(p0.x, c1.x, c2.x, p3.x), y = splitCubic(p0.y, c1.y, c2.y, p3.y);
  const GlyphPoint m{x.middle, y.middle};
  // Depths 0 to 3 end in eight pieces of two points each, 16 in all. p0 is left out because it was
  // written before this piece.
  if (depth == 3) return put(out, m.x, m.y) && put(out, p3.x, p3.y);
  return cubicPieces(p0, {x.l1, y.l1}, {x.l2, y.l2}, m, depth + 1, out) &&
         cubicPieces(m, {x.r1, y.r1}, {x.r2, y.r2}, p3, depth + 1, out);
}

bool isOn(const GlyphOutline* o, int32_t i) { return (o->tags[i] & 1) != 0; }
bool isCubic(const GlyphOutline* o, int32_t i) { return (o->tags[i] & 3) == 2; }
GlyphPoint pointAt(const GlyphOutline* o, int32_t i) { return {o->points[2 * i], o->points[2 * i + 1]}; }

// The written points of contour [first, last].
bool flattenContour(const GlyphOutline* o, int32_t first, int32_t last, GrowArray<GlyphPoint>* out) {
  GlyphPoint start;
  int32_t i = first;
  if (isOn(o, first)) {
    start = pointAt(o, first);
    i = first + 1;
  } else if (isOn(o, last)) {
    // i stays at first, so the loop comes to this on-curve point again and ends the contour on it.
    start = pointAt(o, last);
  } else {
    start = mid(pointAt(o, first), pointAt(o, last));
  }
  if (!put(out, start.x, start.y)) return false;
  GlyphPoint prev = start;
  while (i <= last) {
    const GlyphPoint p = pointAt(o, i);
    if (isOn(o, i)) {
      if (!put(out, p.x, p.y)) return false;
      prev = p;
      ++i;
    } else if (isCubic(o, i)) {
      // A missing second control point falls back to the first, and a missing end point to the
      // contour's start, which closes the curve.
      const GlyphPoint c2 = i + 1 <= last ? pointAt(o, i + 1) : p;
      const GlyphPoint end = i + 2 <= last ? pointAt(o, i + 2) : start;
      if (!flattenCubic(prev, p, c2, end, out)) return false;
      prev = end;
      i += 3;
    } else {
      GlyphPoint end;
      if (i == last) {
        end = start;
        ++i;
      } else if (isOn(o, i + 1)) {
        end = pointAt(o, i + 1);
        i += 2;
      } else {
        // Two quadratic control points in a row imply an on-curve point halfway: (0, 100) and
        // (100, 100) give (50, 100). i moves by one only, so the second control point shapes the
        // next piece.
        end = mid(p, pointAt(o, i + 1));
        ++i;
      }
      if (!flattenConic(prev, p, end, out)) return false;
      prev = end;
    }
  }
  return true;
}


}  // namespace

bool flattenConic(GlyphPoint p0, GlyphPoint c, GlyphPoint p2, GrowArray<GlyphPoint>* out) {
  const GlyphPoint lc = mid(p0, c), rc = mid(c, p2);
  // With 0, 100, 100 in one coordinate the middle is 75; the halves, with control points 50 and
  // 100, then give 43 and 93.
  const GlyphPoint m{conicMiddle(p0.x, c.x, p2.x), conicMiddle(p0.y, c.y, p2.y)};
  return put(out, conicMiddle(p0.x, lc.x, m.x), conicMiddle(p0.y, lc.y, m.y)) && put(out, m.x, m.y) &&
         put(out, conicMiddle(m.x, rc.x, p2.x), conicMiddle(m.y, rc.y, p2.y)) && put(out, p2.x, p2.y);
}

bool flattenCubic(GlyphPoint p0, GlyphPoint c1, GlyphPoint c2, GlyphPoint p3, GrowArray<GlyphPoint>* out) {
  return cubicPieces(p0, c1, c2, p3, 0, out);
}

void encodeGlyphOutline(const GlyphOutline* o, uint16_t unitsPerEm, ByteArea* out, EncodedGlyphStats* stats) {
  *stats = {};
  if (o == nullptr || o->nContours <= 0 || o->nPoints <= 0 || o->points == nullptr || o->tags == nullptr ||
      o->contourEnds == nullptr) {
    return;
  }
  GrowArray<GlyphPoint> points;
  GrowArray<uint16_t> ends;
  int32_t first = 0;
  for (int32_t c = 0; c < o->nContours; ++c) {
    const int32_t last = o->contourEnds[c];
    // Contour ends that run backwards or past the points make no glyph.
    if (last < first || last >= o->nPoints) return;
    if (!flattenContour(o, first, last, &points)) {
      out->failed = true;
      return;
    }
    // The format stores a contour's end as a 16-bit index, so the last index has to fit, not the
    // count.
    if (points.size() - 1 > 0xFFFF) return;
    if (!ends.append(static_cast<uint16_t>(points.size() - 1))) {
      out->failed = true;
      return;
    }
    first = last + 1;
  }
  // The box of the outline's own points, from a start of one em each way.
  int32_t box[4] = {unitsPerEm, unitsPerEm, -static_cast<int32_t>(unitsPerEm), -static_cast<int32_t>(unitsPerEm)};
  for (int32_t i = 0; i < o->nPoints; ++i) {
    const int16_t x = static_cast<int16_t>(o->points[2 * i]), y = static_cast<int16_t>(o->points[2 * i + 1]);
    if (x < box[0]) box[0] = x;
    if (y < box[1]) box[1] = y;
    if (x > box[2]) box[2] = x;
    if (y > box[3]) box[3] = y;
  }
  out->u16(static_cast<uint16_t>(o->nContours));
  for (int32_t v : box) out->u16(static_cast<uint16_t>(v));
  for (uint16_t e : ends) out->u16(e);
  out->u16(0);  // no instructions
  const int32_t n = points.size();
  // The glyph holds its flags first, then the x deltas, then the y deltas; three areas let one
  // pass fill them.
  ByteArea flags, xs, ys;
  int16_t px = 0, py = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int16_t x = static_cast<int16_t>(points[i].x), y = static_cast<int16_t>(points[i].y);
    uint8_t flag = 0x01;
    // Deltas wrap in 16 bits: from -30000 to 30000 is 60000, stored as -5536, and adding that in
    // 16 bits gives 30000 again.
    const int16_t d[2] = {static_cast<int16_t>(static_cast<uint16_t>(x - px)),
                          static_cast<int16_t>(static_cast<uint16_t>(y - py))};
    ByteArea* area[2] = {&xs, &ys};
    const uint8_t shortFlag[2] = {0x02, 0x04}, positive[2] = {0x10, 0x20};
    for (int k = 0; k < 2; ++k) {
      // A short delta keeps its size in one byte and its sign in the flag: -100 is byte 100 with
      // the positive bit clear. Zero also takes a byte.
      if (d[k] >= -255 && d[k] <= 255) {
        flag |= shortFlag[k];
        if (d[k] > 0) flag |= positive[k];
        area[k]->u8(static_cast<uint32_t>(d[k] < 0 ? -d[k] : d[k]));
      } else {
        // The positive bit must stay clear here: without the short bit it tells readers that the
        // coordinate is unchanged and has no bytes.
        area[k]->u16(static_cast<uint16_t>(d[k]));
      }
    }
    flags.u8(flag);
    px = x;
    py = y;
  }
  if (flags.failed || xs.failed || ys.failed) {
    out->failed = true;
    return;
  }
  // No padding is added, so a glyph may have an odd length; the subset writer uses long "loca"
  // offsets whenever it encodes from a face.
  out->put(flags.data(), flags.size());
  out->put(xs.data(), xs.size());
  out->put(ys.data(), ys.size());
  stats->points = static_cast<uint32_t>(n);
  stats->contours = static_cast<uint32_t>(o->nContours);
}

}  // namespace vex
