// `annot add` kinds for edit boxes, shapes and lines:
//   freetext --rect R [--color C] [--fill C] [--style C] [--width W] [--size S]
//   square|circle --rect R [--color C] [--fill C] [--width W]
//   glyph --points X,Y,... [--color C] [--rule nonzero|evenodd]
//   line --points X1,Y1,X2,Y2 [--start E] [--end E] [--color C] [--fill C] [--width W]
//   polyline --points X,Y,... [--start E] [--end E] [--color C] [--fill C] [--width W]
//   polygon --points X,Y,... [--color C] [--fill C] [--width W]
// in page coordinates (points, y up), colours AARRGGBB (hexadecimal), line
// endings 0-9; through the API operations the Page exports call.
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "annot_cli.h"
#include "annots/annot_geometry.h"
#include "api/page_annot_create_shapes.h"
#include "command.h"

namespace vex {

namespace {

// An AARRGGBB option: def when absent; false (with a message) when not
// eight hexadecimal digits.
bool colourOption(const AnnotArgs& a, const char* name, uint32_t def, uint32_t* out) {
  *out = def;
  if (!a.has(name)) return true;
  const std::string s = a.option(name);
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(s.c_str(), &end, 16);
  // strtoul accepts a sign and stops quietly at the first character it cannot read, so its result
  // alone is not enough: *end must be the terminator, a sign is refused, and the length of eight
  // keeps the value within 32 bits. 80FF0000 gives 0x80FF0000; FF00 is refused for its length.
  if (s.size() != 8 || *end != 0 || errno != 0 || s[0] == '-' || s[0] == '+')
    return commandError(std::string(name) + " takes a colour AARRGGBB"), false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// def is in the same plain units as the typed value and goes through annotFixed with it, so a
// caller passes 1 or 12, not a Fixed26. When the text is refused, out is left unset.
bool numberOption(const AnnotArgs& a, const char* name, double def, Fixed26* out) {
  double v = def;
  // commandError gives an exit status, which runAnnotEdit returns as it is; here the comma
  // operator drops it so that the function answers false.
  if (a.has(name) && !annotNumber(a.option(name), &v))
    return commandError(std::string(name) + " takes a number"), false;
  *out = annotFixed(v);
  return true;
}

// out becomes 0 before the option is looked at, so an absent option means no ending.
bool endingOption(const AnnotArgs& a, const char* name, int* out) {
  *out = 0;
  if (a.has(name) && !annotInt(a.option(name), 0, 9, out))
    return commandError(std::string(name) + " takes a line ending 0-9"), false;
  return true;
}

// --points X,Y,... (at least `least` points) as a path of lines, closed
// when close is set.
bool pointsOption(const AnnotArgs& a, size_t least, bool close, PathData* path) {
  std::vector<double> v;
  const std::string s = a.option("--points");
  size_t start = 0;
  // start doubles as the success mark: it reaches s.size() + 1 just when the last field has been
  // read. A bad number breaks out with start no greater than s.size(), and so does a trailing
  // comma, because the field after it is empty and annotNumber refuses that. An absent option
  // skips the loop and leaves start at 0.
  while (!s.empty() && start <= s.size()) {
    const size_t comma = s.find(',', start);
    double x = 0;
    if (!annotNumber(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start), &x)) break;
    v.push_back(x);
    if (comma == std::string::npos) {
      start = s.size() + 1;
      break;
    }
    start = comma + 1;
  }
  // Callers pass a least of 2 or 3, so past this test v[0] and v[1] exist and the pairs below stay
  // in range. 0,0,10,0,10 is refused for its odd count; 0,0,10,0,10,20 makes three points.
  if (start != s.size() + 1 || v.size() % 2 != 0 || v.size() / 2 < least)
    return commandError("--points X,Y,... needs at least " + std::to_string(least) + " points"), false;
  pathMoveTo(*path, annotFixed(v[0]), annotFixed(v[1]));
  for (size_t i = 2; i < v.size(); i += 2) pathLineTo(*path, annotFixed(v[i]), annotFixed(v[i + 1]));
  if (close) pathClose(*path);
  // Points were added above, so a path that is still empty is taken to mean that its nodes could
  // not be allocated.
  if (path->count <= 0) return commandError("out of memory"), false;
  return true;
}

// An absent --rect reads as an empty string, which annotRect refuses, so absent and malformed
// share one message.
bool rectOption(const AnnotArgs& a, FixedRect* rect) {
  if (annotRect(a.option("--rect"), rect)) return true;
  return commandError("--rect X0,Y0,X1,Y1 is needed"), false;
}

bool addFreeText(AnnotSession* s, PdfPage* page, const AnnotArgs& a) {
  FixedRect r;
  uint32_t text, fill, style;
  Fixed26 width, size;
  // The three plain words are IN, OUT and the kind. The chain stops at the first option that
  // fails, so one message is printed at most, and --color must be read before --style because text
  // is the default of style.
  if (a.plain.size() != 3 || !rectOption(a, &r) || !colourOption(a, "--color", 0xFF000000, &text) ||
      !colourOption(a, "--fill", 0, &fill) || !colourOption(a, "--style", text, &style) ||
      !numberOption(a, "--width", 1, &width) || !numberOption(a, "--size", 12, &size))
    return false;
  return apiAddAnnotEditbox(s->h, page, r, text, width, fill, size, style);
}

bool addBox(AnnotSession* s, PdfPage* page, const AnnotArgs& a, bool ellipse) {
  FixedRect r;
  uint32_t color, fill;
  Fixed26 width;
  if (a.plain.size() != 3 || !rectOption(a, &r) || !colourOption(a, "--color", 0xFF000000, &color) ||
      !colourOption(a, "--fill", 0, &fill) || !numberOption(a, "--width", 1, &width))
    return false;
  // Width comes before the colours here, but last in the polyline and polygon calls below.
  return ellipse ? apiAddAnnotEllipse(s->h, page, r, width, color, fill)
                 : apiAddAnnotRect(s->h, page, r, width, color, fill);
}

// AnnotEdit is a plain function pointer that carries no context, so each shape has its own
// function to fix the flag.
bool addSquare(AnnotSession* s, PdfPage* page, const AnnotArgs& a) { return addBox(s, page, a, false); }
bool addCircle(AnnotSession* s, PdfPage* page, const AnnotArgs& a) { return addBox(s, page, a, true); }

bool addGlyph(AnnotSession* s, PdfPage* page, const AnnotArgs& a) {
  OwnedPath path;
  uint32_t color;
  const std::string rule = a.has("--rule") ? a.option("--rule") : "nonzero";
  // Without this test an unknown word would count as evenodd, since the API call below is given
  // just the result of comparing with nonzero.
  if (rule != "nonzero" && rule != "evenodd") return commandError("--rule is nonzero or evenodd"), false;
  if (a.plain.size() != 3 || !pointsOption(a, 3, true, &path.p) || !colourOption(a, "--color", 0xFF000000, &color))
    return false;
  return apiAddAnnotGlyph(s->h, page, path.p, color, rule == "nonzero");
}

// Line, PolyLine and Polygon: points, colours, width and endings.
bool addLines(AnnotSession* s, PdfPage* page, const AnnotArgs& a, char kind) {
  OwnedPath path;
  uint32_t color, fill;
  Fixed26 width;
  int start = 0, end = 0;
  // Kind 'g' gets a closed path and needs three points, the fewest that bound an area; 'l' and 'p'
  // stay open and need two.
  if (a.plain.size() != 3 || !pointsOption(a, kind == 'g' ? 3 : 2, kind == 'g', &path.p) ||
      !colourOption(a, "--color", 0xFF000000, &color) || !colourOption(a, "--fill", 0, &fill) ||
      !numberOption(a, "--width", 1, &width) || !endingOption(a, "--start", &start) ||
      !endingOption(a, "--end", &end))
    return false;
  if (kind == 'l') {
    // pointsOption sets a lower limit only, so surplus points are caught here. The path is open,
    // with one node for each point: 0,0,5,5,9,0 gives three nodes and is refused.
    if (path.p.count != 2) return commandError("line takes --points X1,Y1,X2,Y2"), false;
    const FixedPoint p1 = {path.p.nodes[0].x, path.p.nodes[0].y}, p2 = {path.p.nodes[1].x, path.p.nodes[1].y};
    return apiAddAnnotLine(s->h, page, p1, p2, start, end, width, color, fill);
  }
  if (kind == 'p') return apiAddAnnotPolyline(s->h, page, path.p, start, end, color, fill, width);
  return apiAddAnnotPolygon(s->h, page, path.p, color, fill, width);
}

bool addLine(AnnotSession* s, PdfPage* page, const AnnotArgs& a) { return addLines(s, page, a, 'l'); }
bool addPolyline(AnnotSession* s, PdfPage* page, const AnnotArgs& a) { return addLines(s, page, a, 'p'); }
bool addPolygon(AnnotSession* s, PdfPage* page, const AnnotArgs& a) { return addLines(s, page, a, 'g'); }

// These objects exist for their constructors, which add the kinds to the registry during static
// initialisation; nothing refers to them by name. The list holds what the kind takes beyond the
// base options, so --rect is not in it.
AnnotAddRegistration freetextKind({"freetext", "freetext --rect R [--color C] [--fill C] [--style C] [--width W] [--size S]",
                                   {"--color", "--fill", "--style", "--width", "--size"}, addFreeText});
AnnotAddRegistration squareKind({"square", "square --rect R [--color C] [--fill C] [--width W]",
                                 {"--color", "--fill", "--width"}, addSquare});
AnnotAddRegistration circleKind({"circle", "circle --rect R [--color C] [--fill C] [--width W]",
                                 {"--color", "--fill", "--width"}, addCircle});
AnnotAddRegistration glyphKind({"glyph", "glyph --points X,Y,... [--color C] [--rule nonzero|evenodd]",
                                {"--points", "--color", "--rule"}, addGlyph});
// endingOption checks just the range 0-9, so this text is where a user learns the codes; the two
// must change together.
AnnotAddRegistration lineKind({"line",
                               "line --points X1,Y1,X2,Y2 [--start E] [--end E] [--color C] [--fill C] [--width W]"
                               " (E: 0 none, 1 open arrow, 2 closed arrow, 3 square, 4 circle, 5 butt, 6 diamond,"
                               " 7 reversed open arrow, 8 reversed closed arrow, 9 slash)",
                               {"--points", "--start", "--end", "--color", "--fill", "--width"}, addLine});
AnnotAddRegistration polylineKind({"polyline",
                                   "polyline --points X,Y,... [--start E] [--end E] [--color C] [--fill C] [--width W]",
                                   {"--points", "--start", "--end", "--color", "--fill", "--width"}, addPolyline});
AnnotAddRegistration polygonKind({"polygon", "polygon --points X,Y,... [--color C] [--fill C] [--width W]",
                                  {"--points", "--color", "--fill", "--width"}, addPolygon});

}  // namespace

}  // namespace vex
