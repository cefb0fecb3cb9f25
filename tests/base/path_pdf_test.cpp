// The operator text of a path, wrapped in a hand-built one-page PDF, must be a
// valid file for qpdf and must paint where the path lies when pdftoppm renders it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/mem.h"
#include "base/path.h"
#include "test_support.h"

using namespace vex;

namespace {

using namespace testsupport;

constexpr Fixed26 fx(double v) { return static_cast<Fixed26>(v * 67108864.0); }

// A one-page PDF (100 x 100 points) whose content stream is `content`, with a
// cross-reference table giving every object's byte offset.
std::string onePagePdf(const std::string& content) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f\r\n";
  for (size_t off : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Reads a binary PGM (P5, maxval 255).
bool readPgm(const std::string& path, int& w, int& h, std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> data;
  if (!readFile(path, data)) return false;
  int maxval = 0, consumed = 0;
  std::string head(data.begin(), data.begin() + std::min<size_t>(data.size(), 64));
  if (std::sscanf(head.c_str(), "P5 %d %d %d%n", &w, &h, &maxval, &consumed) != 3 || maxval != 255) return false;
  const size_t start = static_cast<size_t>(consumed) + 1;  // one white-space byte after maxval
  if (data.size() < start + static_cast<size_t>(w) * h) return false;
  pixels.assign(data.begin() + start, data.begin() + start + static_cast<size_t>(w) * h);
  return true;
}

TEST(PathPdf, OperatorTextRendersInAValidFile) {
  if (!haveTool("qpdf") || !haveTool("pdftoppm")) GTEST_SKIP() << "qpdf or pdftoppm missing";
  PathData p;
  pathInit(p);
  appendRectToPath(p, {fx(10), fx(10), fx(40), fx(40)});
  // A region bounded by a quadratic (written with v), two lines and a close.
  pathMoveTo(p, fx(50), fx(10));
  pathQuadTo(p, fx(90), fx(10), fx(90), fx(40));
  pathLineTo(p, fx(50), fx(40));
  pathClose(p);
  // A disc-like shape of four cubics around (70, 75), radius 15, with fractional
  // coordinates.
  const double k = 15 * 0.5523;
  pathMoveTo(p, fx(85), fx(75));
  pathCurveTo(p, fx(85), fx(75 + k), fx(70 + k), fx(90), fx(70), fx(90));
  pathCurveTo(p, fx(70 - k), fx(90), fx(55), fx(75 + k), fx(55), fx(75));
  pathCurveTo(p, fx(55), fx(75 - k), fx(70 - k), fx(60), fx(70), fx(60));
  pathCurveTo(p, fx(70 + k), fx(60), fx(85), fx(75 - k), fx(85), fx(75));
  pathClose(p);
  char* ops = pathToOperators(p);
  ASSERT_NE(ops, nullptr);
  const std::string content = std::string("0 g\r\n") + ops + "f\r\n";
  memFree(ops);
  pathReset(p);

  const std::string dir = scratchDir();
  const std::string pdfPath = dir + "/path.pdf";
  ASSERT_TRUE(writeFile(pdfPath, onePagePdf(content)));

  std::string out;
  EXPECT_EQ(runCommand("qpdf --check " + shellQuote(pdfPath) + " 2>&1", &out), 0) << out;
  EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;

  ASSERT_EQ(runCommand("pdftoppm -r 72 -gray -singlefile " + shellQuote(pdfPath) + " " + shellQuote(dir + "/page")),
            0);
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  ASSERT_TRUE(readPgm(dir + "/page.pgm", w, h, px));
  ASSERT_EQ(w, 100);
  ASSERT_EQ(h, 100);
  // Page point (x, y) is pixel column x, row 99 - y (y grows downward in the image).
  auto gray = [&](int x, int y) { return px[static_cast<size_t>(99 - y) * w + x]; };
  struct {
    int x, y;
    bool dark;
  } probes[] = {
      {25, 25, true},   // rectangle
      {60, 32, true},   // quadratic region
      {86, 14, false},  // outside the quadratic's bulge
      {70, 75, true},   // disc centre
      {57, 62, false},  // outside the disc, inside its corner
      {5, 95, false},   {45, 25, false},
  };
  for (const auto& pr : probes) {
    if (pr.dark) {
      EXPECT_LT(gray(pr.x, pr.y), 64) << pr.x << "," << pr.y;
    } else {
      EXPECT_GT(gray(pr.x, pr.y), 192) << pr.x << "," << pr.y;
    }
  }
}

}  // namespace
