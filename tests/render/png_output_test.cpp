// vexdoc render writes its pictures through its own PNG encoder: every page
// of png_rows.pdf (blank, flat colour beside images where nothing repeats, a
// row too long for a repeat from the row above, rows of one pixel), in
// colour and gray, decoded by an independent decoder (PIL over zlib, which
// checks the chunk and stream checksums), must give exactly the pixels the
// engine rendered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/pages/pdf_page.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "test_support.h"

using namespace vex;
using namespace vex::rendertest;
using namespace testsupport;

namespace {

// The PNG's pixels as PIL decodes them: width, height, channels, then the rows.
bool decodePng(const std::string& png, Pixels* out) {
  const std::string raw = png + ".raw";
  const std::string cmd =
      "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]); im.load()\n"
      "open(sys.argv[2], 'wb').write(b'%d %d %d\\n' % (im.size[0], im.size[1], len(im.getbands())) + "
      "im.tobytes())\" " +
      shellQuote(png) + " " + shellQuote(raw);
  if (runCommand(cmd + " 2>/dev/null") != 0) return false;
  std::vector<uint8_t> bytes;
  if (!readFile(raw, bytes)) return false;
  size_t eol = 0;
  while (eol < bytes.size() && bytes[eol] != '\n') ++eol;
  if (eol == bytes.size()) return false;
  if (std::sscanf(std::string(bytes.begin(), bytes.begin() + eol).c_str(), "%d %d %d", &out->width, &out->height,
                  &out->channels) != 3)
    return false;
  out->data.assign(bytes.begin() + eol + 1, bytes.end());
  return true;
}

}  // namespace

TEST(PngOutput, DecodedPicturesAreTheRenderedPixels) {
  if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  if (runCommand("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "no PIL";
  const std::string pdf = fixturePath("render/png_rows.pdf");
  EngineContext engine;
  installDrawing(&engine);
  FixtureFile file;
  ASSERT_EQ(file.open(pdf.c_str(), &engine), OPEN_OK);
  ASSERT_EQ(file.pageCount(), 4);
  for (int32_t i = 0; i < file.pageCount(); ++i) {
    for (const bool gray : {false, true}) {
      for (const double dpi : {72.0, 150.0}) {
        // The wide page's point is made at 72 dpi; at 150 it only costs time.
        if (dpi > 72 && i == 2) continue;
        const std::string what =
            "page " + std::to_string(i + 1) + (gray ? " gray" : " colour") + " at " + std::to_string(int(dpi));
        PdfPage* page = file.takePage(i);
        ASSERT_NE(page, nullptr) << what;
        Pixels ours, decoded;
        EXPECT_EQ(renderOurs(page, dpi, gray, &ours), 0) << what;
        file.dropPage(page);
        const std::string png = scratchDir() + "/png_rows_" + std::to_string(i + 1) + (gray ? "g" : "c") +
                                std::to_string(int(dpi)) + ".png";
        ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " render " + shellQuote(pdf) + " --page " +
                             std::to_string(i + 1) + " --dpi " + std::to_string(int(dpi)) + (gray ? " --gray" : "") +
                             " --out " + shellQuote(png) + " 2>/dev/null"),
                  0)
            << what;
        ASSERT_TRUE(decodePng(png, &decoded)) << what;
        EXPECT_EQ(decoded.width, ours.width) << what;
        EXPECT_EQ(decoded.height, ours.height) << what;
        EXPECT_EQ(decoded.channels, gray ? 1 : 3) << what;
        EXPECT_TRUE(decoded.data == ours.data) << what;
      }
    }
  }
}
