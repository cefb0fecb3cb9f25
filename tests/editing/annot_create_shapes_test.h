// What the shape, line and edit-box creation tests share: the pikepdf dump
// of tests/editing/annot_shapes_oracle.py, read as one line per
// annotation with its entries picked out by key, and mutool's listing of
// the annotations on the displayed page.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annot_edit_doc.h"
#include "document/pages/pdf_page.h"

namespace vex {
namespace annotedit {

inline bool haveShapeOracles() {
  return testsupport::haveTool(kDebianPython) && testsupport::runCommand(std::string(kDebianPython) +
                                                                         " -c 'import pikepdf, cairo, numpy'") == 0;
}

inline std::vector<std::string> commandLines(const std::string& command) {
  std::string out;
  std::vector<std::string> lines;
  if (testsupport::runCommand(command, &out) != 0) return lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string shapeOracle() { return std::string(kDebianPython) + " " + testsupport::shellQuote(editingTestFile("annot_shapes_oracle.py")); }

// The dump line of annotation index on page ("" when there is none).
inline std::string dumpLine(const std::string& path, int32_t page, int32_t index) {
  const std::string head = std::to_string(page) + " " + std::to_string(index) + " ";
  for (const std::string& l : commandLines(shapeOracle() + " dump " + testsupport::shellQuote(path)))
    if (l.rfind(head, 0) == 0) return l.substr(head.size());
  return "";
}

// The value of key in a dump line: from " key=" to the next key of the
// dump's order that follows ("" when absent).
inline std::string entry(const std::string& line, const std::string& key) {
  static const char* const kOrder[] = {"F",        "Rect",   "C",  "IC", "CA", "BS",   "L",   "LE",
                                       "Vertices", "Rotate", "DA", "DS", "BBox", "Res", "Text"};
  size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  at += key.size() + 2;
  size_t end = line.size();
  bool later = false;
  for (const char* k : kOrder) {
    if (later) {
      const size_t next = line.find(std::string(" ") + k + "=", at);
      if (next != std::string::npos && next < end) end = next;
    }
    if (key == k) later = true;
  }
  return key == "Text" ? line.substr(at) : line.substr(at, end - at);
}

// mutool's reading of the annotations: a script that runs body (JavaScript
// seeing i, the page index, h, the displayed page's height, and a, the
// annotation) for every annotation of every page; its output lines.
inline std::vector<std::string> mutoolAnnots(const std::string& path, const std::string& body) {
  const std::string script = testsupport::scratchDir() + "/annot_listing.js";
  testsupport::writeFile(script,
                         "var doc = new Document(scriptArgs[0]);\n"
                         "for (var i = 0; i < doc.countPages(); ++i) {\n"
                         "  var page = doc.loadPage(i);\n"
                         "  var h = page.bound()[3];\n"
                         "  var list = page.getAnnotations();\n"
                         "  for (var k = 0; k < list.length; ++k) {\n"
                         "    var a = list[k];\n" +
                             body +
                             "\n  }\n"
                             "}\n");
  return commandLines("mutool run " + testsupport::shellQuote(script) + " " + testsupport::shellQuote(path) +
                      " 2>/dev/null");
}

// "page index subtype x0,y0,x1,y1" with the rectangle on the displayed
// page, y up from its bottom edge.
inline std::vector<std::string> mutoolRects(const std::string& path) {
  return mutoolAnnots(path,
                      "    var b = a.bound();\n"
                      "    print(i + ' ' + k + ' ' + a.getType() + ' ' + [b[0], h - b[3], b[2], h - b[1]]\n"
                      "        .map(function (v) { return v.toFixed(1); }).join(','));");
}

// Whether mutool lists an annotation of subtype on page whose rectangle is
// within tol of want on every side (Link annotations are not in mutool's
// list, so indices are not compared).
inline bool listedNear(const std::vector<std::string>& got, int32_t page, const std::string& subtype,
                       const std::vector<double>& want, double tol) {
  for (const std::string& line : got) {
    std::istringstream in(line);
    int32_t p = -1, index = -1;
    std::string type, rect;
    in >> p >> index >> type >> rect;
    if (p != page || type != subtype) continue;
    std::istringstream nums(rect);
    std::vector<double> v;
    for (std::string t; std::getline(nums, t, ',');) v.push_back(std::stod(t));
    bool near = v.size() == 4;
    for (size_t i = 0; near && i < 4; ++i) near = v[i] >= want[i] - tol && v[i] <= want[i] + tol;
    if (near) return true;
  }
  return false;
}

inline std::string rect1(double x0, double y0, double x1, double y1) {
  char t[128];
  std::snprintf(t, sizeof t, "%.1f,%.1f,%.1f,%.1f", x0, y0, x1, y1);
  return t;
}

// The decoded stream of object n as qpdf gives it.
inline std::string qpdfStream(const std::string& path, int32_t n) {
  std::string out;
  if (testsupport::runCommand("qpdf --show-object=" + std::to_string(n) + " --filtered-stream-data " +
                                  testsupport::shellQuote(path),
                              &out) != 0)
    return "(qpdf failed)";
  return out;
}

// pdftoppm, mutool draw and pycairo agree on what each new annotation
// paints: strokes within a pixel, fills within 1% of their area.
struct RenderCase {
  const char* kind;
  const char* geometry;
};

inline void expectRendersAgree(const std::string& before, const std::string& after, int32_t page, const RenderCase& c) {
  SCOPED_TRACE(std::string(c.kind) + " " + c.geometry + " page " + std::to_string(page));
  const std::vector<std::string> rows =
      commandLines(shapeOracle() + " compare " + testsupport::shellQuote(before) + " " + testsupport::shellQuote(after) + " " +
                   std::to_string(page) + " " + c.kind + " '" + c.geometry + "'");
  ASSERT_EQ(rows.size(), 3u);
  for (const std::string& row : rows) {
    std::istringstream in(row);
    std::string pair;
    double far = 1, sym = 1;
    long pixels = 0;
    in >> pair >> far >> sym >> pixels;
    SCOPED_TRACE(row);
    std::printf("%s %s page %d: %s\n", c.kind, c.geometry, page, row.c_str());
    EXPECT_GT(pixels, 50);
    // Strokes: every changed pixel within one pixel of the other picture's.
    EXPECT_LT(far, 0.001);
    // Fills (the large sets): the symmetric difference under 1% of the
    // area; thin strokes differ only in their anti-aliased edges.
    EXPECT_LT(sym, pixels > 20000 ? 0.01 : 0.05);
  }
}

inline void renderCases(const char* name, const std::vector<RenderCase>& cases,
                 bool (*make)(PdfPage*, const RenderCase&)) {
  if (!haveShapeOracles() || !testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no renderers";
  for (int32_t page : {1, 4}) {  // Rotate 90; a CropBox off the origin
    for (const RenderCase& c : cases) {
      // The baseline: the same pages opened and saved with nothing added
      // (loading a page may give its annotations appearances).
      AnnotEditDoc base;
      ASSERT_TRUE(base.open("annot_pages.pdf", std::string("base_") + name + "_" + std::to_string(page) + ".pdf"));
      base.page(page);
      ASSERT_TRUE(base.save());
      AnnotEditDoc d;
      const std::string file = std::string(name) + "_" + std::to_string(page) + "_" + c.kind + ".pdf";
      ASSERT_TRUE(d.open("annot_pages.pdf", file));
      ASSERT_TRUE(make(d.page(page), c));
      ASSERT_TRUE(d.save());
      expectRendersAgree(base.path, d.path, page, c);
    }
  }
}

inline std::vector<double> numbers(const std::string& group) {
  std::vector<double> v;
  std::istringstream in(group);
  for (std::string t; std::getline(in, t, ',');) v.push_back(std::stod(t));
  return v;
}

inline std::vector<std::string> groups(const char* geometry) {
  std::vector<std::string> g;
  std::istringstream in(geometry);
  for (std::string t; std::getline(in, t, ';');) g.push_back(t);
  return g;
}

inline uint32_t colourOf(const std::string& hex) { return hex == "-" ? 0 : 0xFF000000u | std::stoul(hex, nullptr, 16); }

}  // namespace annotedit
}  // namespace vex
