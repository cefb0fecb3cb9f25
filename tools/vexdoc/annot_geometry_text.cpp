/*
 * Writes the geometry of one annotation as a run of " KEY=value" pieces, each starting with a
 * space so that they can be appended to a line. The type tag picks the class to cast to, and small
 * formatters shared by the cases turn numbers, colours, borders and paths into text.
 */
#include "annot_geometry_text.h"

#include <cstdio>

#include "annots/annot_classes.h"

namespace vex {

namespace {

// Four significant digits are kept, not four decimals: 1234.75 prints as 1235 and 20000 as 2e+04.
std::string number(Fixed26 v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4g", static_cast<double>(v) / FIXED26_ONE);
  return text;
}

std::string point(const FixedPoint& p) { return number(p.x) + " " + number(p.y); }

std::string colorText(uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%08X", c);
  return text;
}

std::string borderText(const BorderStyle& b) {
  static const char* const styles[] = {"S", "D", "B", "I", "U"};
  // A style outside the table prints as its number. The temporary string behind c_str() lives
  // until the end of this statement, by which time its text has been copied.
  std::string out = " BS=[W " + number(b.width) + " S " +
                    (b.style >= 0 && b.style < 5 ? styles[b.style] : std::to_string(b.style).c_str());
  // Dash lengths 3 and 1 add " D 3 1", after the style letter.
  if (b.style == BORDER_DASHED) {
    out += " D";
    for (int32_t i = 0; i < b.dash.size(); ++i) out += " " + number(b.dash.data()[i]);
  }
  return out + "]";
}

std::string endings(LineEndingStyle s, LineEndingStyle e) {
  return std::string(" LE=[") + lineEndingName(s) + " " + lineEndingName(e) + "]";
}

// Move and line nodes both print as bare points, so a closed triangle reads "0 0 10 0 10 20 h".
std::string pathText(const PathData& path) {
  std::string out;
  for (int32_t i = 0; i < path.count; ++i) {
    const PathNode& n = path.nodes[i];
    if (!out.empty()) out += " ";
    if (n.type == PATH_CLOSE) {
      out += "h";
    } else {
      out += (n.type == PATH_CUBIC ? "c:" : "") + point({n.x, n.y});
    }
  }
  return out;
}

}  // namespace

std::string annotGeometryText(const PdfAnnot* a) {
  switch (a->type) {
    case ANNOT_LINE: {
      const auto* l = static_cast<const AnnotLine*>(a);
      static const char* const caps[] = {"none", "inline", "top"};
      // A caption mode outside the table prints as none, unlike a border style.
      return " L=[" + point(l->start) + " " + point(l->end) + "]" + endings(l->startStyle, l->endStyle) +
             " LL=" + number(l->leaderLength) + " LLE=" + number(l->leaderExtension) + " LLO=" +
             number(l->leaderOffset) + " Cap=" + caps[l->captionMode >= 0 && l->captionMode < 3 ? l->captionMode : 0] +
             " IC=" + colorText(l->fillColor) + borderText(l->border);
    }
    case ANNOT_SQUARE:
    case ANNOT_CIRCLE: {
      const auto* s = static_cast<const AnnotSquare*>(a);
      return " RD=[" + number(s->margins.x0) + " " + number(s->margins.y0) + " " + number(s->margins.x1) + " " +
             number(s->margins.y1) + "] IC=" + colorText(s->fillColor) + borderText(s->border);
    }
    case ANNOT_POLYGON:
    case ANNOT_POLYLINE: {
      const auto* p = static_cast<const AnnotPolygon*>(a);
      std::string out = " vertices=" + std::to_string(p->vertices.count) + " [" + pathText(p->vertices) + "]";
      // Both kinds are read as AnnotPolygon, but the endings need the cast to AnnotPolyLine, which
      // is valid for this type only.
      if (a->type == ANNOT_POLYLINE) {
        const auto* pl = static_cast<const AnnotPolyLine*>(a);
        out += endings(pl->startStyle(), pl->endStyle());
      }
      return out + " IC=" + colorText(p->fillColor) + borderText(p->border);
    }
    case ANNOT_INK: {
      const auto* ink = static_cast<const AnnotInk*>(a);
      std::string counts;
      int32_t strokes = 0, inStroke = 0;
      for (int32_t i = 0; i < ink->points.count; ++i) {
        // A move closes the count of the stroke before it; i > 0 keeps the first move from writing
        // an empty count, and the last stroke is written after the loop. Move, line, line, move,
        // line gives strokes=2 points=[3,2].
        if (ink->points.nodes[i].type == PATH_MOVE && i > 0) {
          counts += (counts.empty() ? "" : ",") + std::to_string(inStroke);
          inStroke = 0;
        }
        if (ink->points.nodes[i].type == PATH_MOVE) ++strokes;
        ++inStroke;
      }
      if (inStroke > 0) counts += (counts.empty() ? "" : ",") + std::to_string(inStroke);
      return " strokes=" + std::to_string(strokes) + " points=[" + counts + "]" + borderText(ink->border);
    }
    default:
      return "";
  }
}

}  // namespace vex
