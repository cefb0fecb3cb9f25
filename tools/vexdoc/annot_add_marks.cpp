// vexdoc annot add: the ink, note, popup and markup kinds, through the
// same API operations as the application's Page calls.
//   annot add IN OUT --page N ink --path X,Y,X,Y...[;X,Y...] [--color C] [--width W]
//   annot add IN OUT --page N note --point X,Y
//   annot add IN OUT --page N popup --parent I --rect R [--open 0|1]
//   annot add IN OUT --page N markup --type T --rect R[;R...] [--color C]
// Coordinates are page coordinates (the displayed page, points, y up); a
// path's subpaths are separated by ';', and one ending in z is closed;
// colours are AARRGGBB in hex (ink black, markup yellow by default); the
// markup types are 1 Underline, 2 StrikeOut, 3 Highlight, 4 Squiggly and
// any other a Highlight with bulged ends; I counts the page's annotations
// from 0.
#include <cstdlib>
#include <string>
#include <vector>

#include "annot_cli.h"
#include "annots/annot_geometry.h"
#include "api/page_annot_create_marks.h"
#include "command.h"
#include "document/pages/pdf_page.h"

namespace vex {

namespace {

std::vector<std::string> splitOn(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// AARRGGBB; def when the option is absent.
bool colorOption(const AnnotArgs& a, uint32_t def, uint32_t* out) {
  const std::string text = a.option("--color");
  if (text.empty()) {
    *out = def;
    return true;
  }
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 16);
  if (text.size() != 8 || *end != 0) return commandError("--color takes AARRGGBB in hex"), false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// "X,Y,X,Y...[;...]": each subpath a move and lines, closed when it ends in z.
bool pathOption(const std::string& text, PathData& path) {
  if (text.empty()) return false;
  for (const std::string& sub : splitOn(text, ';')) {
    std::vector<std::string> items = splitOn(sub, ',');
    const bool closed = !items.empty() && items.back() == "z";
    if (closed) items.pop_back();
    if (items.size() < 2 || items.size() % 2 != 0) return false;
    for (size_t i = 0; i < items.size(); i += 2) {
      double x = 0, y = 0;
      if (!annotNumber(items[i], &x) || !annotNumber(items[i + 1], &y)) return false;
      if (i == 0) {
        pathMoveTo(path, annotFixed(x), annotFixed(y));
      } else {
        pathLineTo(path, annotFixed(x), annotFixed(y));
      }
    }
    if (closed) pathClose(path);
  }
  return path.count > 0;
}

bool addInk(AnnotSession* s, PdfPage* page, const AnnotArgs& a) {
  OwnedPath path;
  uint32_t color = 0;
  double width = 1;
  if (a.plain.size() != 3 || !pathOption(a.option("--path"), path.p))
    return commandError("ink needs --path X,Y,X,Y...[;X,Y...] (z after a subpath closes it)"), false;
  if (a.has("--width") && (!annotNumber(a.option("--width"), &width) || width <= 0))
    return commandError("--width takes a positive number"), false;
  if (!colorOption(a, 0xFF000000u, &color)) return false;
  return apiAddAnnotInk(s->h, page, &path.p, color, annotFixed(width));
}

bool addNote(AnnotSession* s, PdfPage* page, const AnnotArgs& a) {
  const std::vector<std::string> xy = splitOn(a.option("--point"), ',');
  double x = 0, y = 0;
  if (a.plain.size() != 3 || xy.size() != 2 || !annotNumber(xy[0], &x) || !annotNumber(xy[1], &y))
    return commandError("note needs --point X,Y"), false;
  return apiAddAnnotText(s->h, page, {annotFixed(x), annotFixed(y)});
}

bool addPopup(AnnotSession* s, PdfPage* page, const AnnotArgs& a) {
  FixedRect rect;
  int parent = 0, open = 0;
  if (a.plain.size() != 3 || !annotRect(a.option("--rect"), &rect) ||
      !annotInt(a.option("--parent"), 0, 0x7FFFFFFF, &parent))
    return commandError("popup needs --parent I and --rect X0,Y0,X1,Y1"), false;
  if (a.has("--open") && !annotInt(a.option("--open"), 0, 1, &open)) return commandError("--open takes 0 or 1"), false;
  if (parent >= page->annotCount || page->annots[parent] == nullptr)
    return commandError("page has no annotation " + std::to_string(parent)), false;
  return apiAddAnnotPopup(s->h, page, page->annots[parent], rect, open != 0);
}

bool addMarkup(AnnotSession* s, PdfPage* page, const AnnotArgs& a) {
  int type = 0;
  uint32_t color = 0;
  if (a.plain.size() != 3 || !annotInt(a.option("--type"), -0x7FFFFFFF, 0x7FFFFFFF, &type))
    return commandError("markup needs --type T and --rect R[;R...]"), false;
  std::vector<FixedRect> rects;
  for (const std::string& r : splitOn(a.option("--rect"), ';')) {
    FixedRect one;
    if (!annotRect(r, &one)) return commandError("--rect takes X0,Y0,X1,Y1, several separated by ';'"), false;
    rects.push_back(one);
  }
  if (!colorOption(a, 0xFFFFFF00u, &color)) return false;
  return apiAddAnnotMarkup(s->h, page, rects.data(), static_cast<int64_t>(rects.size()), color, type);
}

AnnotAddRegistration inkKind({"ink", "ink --path X,Y,X,Y...[;X,Y...] [--color AARRGGBB] [--width W]",
                              {"--path", "--color", "--width"}, addInk});
AnnotAddRegistration noteKind({"note", "note --point X,Y", {"--point"}, addNote});
AnnotAddRegistration popupKind({"popup", "popup --parent I --rect R [--open 0|1]", {"--parent", "--open"}, addPopup});
AnnotAddRegistration markupKind({"markup", "markup --type T --rect R[;R...] [--color AARRGGBB]", {"--type", "--color"},
                                 addMarkup});

}  // namespace

}  // namespace vex
