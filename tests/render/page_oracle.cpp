/*
 * Renders a fixture page three ways and measures how far our pixels lie from those of pdftoppm and
 * mutool. The two tools run as shell commands that write PGM or PPM files into the scratch
 * directory, and those are parsed back into the same tightly packed 8-bit rows that our own
 * rasters are copied into. The comparison judges ours only on pixels where both tools agree, so
 * places where the tools themselves differ carry no weight. The driver loops over resolution,
 * colour mode and page, and turns the figures into gtest expectations.
 */
#include "page_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "document/pages/pdf_page.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "render/draw/page_raster.h"
#include "test_support.h"

namespace vex {

namespace rendertest {

namespace {

// Reads a binary PGM (P5) or PPM (P6) of 8-bit samples.
bool readPnm(const std::string& path, Pixels* out) {
  std::vector<uint8_t> bytes;
  if (!testsupport::readFile(path, bytes) || bytes.size() < 2 || bytes[0] != 'P') return false;
  const int channels = bytes[1] == '5' ? 1 : bytes[1] == '6' ? 3 : 0;
  if (channels == 0) return false;
  size_t pos = 2;
  long values[3];
  // Reads width, height and maximum sample value in that order. A field without digits stays 0 and
  // is refused by the range check below.
  for (long& v : values) {
    while (pos < bytes.size() && (isspace(bytes[pos]) || bytes[pos] == '#')) {
      if (bytes[pos] == '#')
        while (pos < bytes.size() && bytes[pos] != '\n') pos++;
      else
        pos++;
    }
    v = 0;
    while (pos < bytes.size() && isdigit(bytes[pos])) v = v * 10 + (bytes[pos++] - '0');
  }
  // Exactly one whitespace byte separates the header from the samples. Skipping more could swallow
  // a first sample that happens to equal a space or newline.
  pos++;
  if (values[2] != 255 || values[0] <= 0 || values[1] <= 0) return false;
  const size_t n = static_cast<size_t>(values[0]) * values[1] * channels;
  if (bytes.size() < pos + n) return false;
  out->width = static_cast<int32_t>(values[0]);
  out->height = static_cast<int32_t>(values[1]);
  out->channels = channels;
  out->data.assign(bytes.begin() + pos, bytes.begin() + pos + n);
  return true;
}

// The %g format gives "72" rather than "72.000000" for the command lines.
std::string num(double v) {
  char b[32];
  snprintf(b, sizeof b, "%g", v);
  return b;
}

}  // namespace

// Pixels are copied whatever the result code, so the caller must check it. Gray keeps the first of
// the two bytes per pixel, colour the first three of four.
int32_t renderOurs(PdfPage* page, double dpi, bool gray, Pixels* out) {
  int32_t result;
  if (gray) {
    Raster16 r;
    result = renderPageGray(page, dpi, r);
    out->width = r.width, out->height = r.height, out->channels = 1;
    out->data.resize(static_cast<size_t>(r.width) * r.height);
    for (int32_t y = 0; y < r.height; y++)
      for (int32_t x = 0; x < r.width; x++) out->data[static_cast<size_t>(y) * r.width + x] = r.rowAt(y)[2 * x];
  } else {
    Raster32 r;
    result = renderPageRgba(page, dpi, r);
    out->width = r.width, out->height = r.height, out->channels = 3;
    out->data.resize(static_cast<size_t>(r.width) * r.height * 3);
    for (int32_t y = 0; y < r.height; y++)
      for (int32_t x = 0; x < r.width; x++)
        memcpy(&out->data[(static_cast<size_t>(y) * r.width + x) * 3], r.rowAt(y) + 4 * x, 3);
  }
  return result;
}

// With -singlefile pdftoppm adds only the extension to the base name, no page number, so the path
// to read back is known in advance.
bool renderPdftoppm(const std::string& pdf, int32_t page, double dpi, bool gray, Pixels* out) {
  const std::string base = testsupport::scratchDir() + "/pp" + std::to_string(page) + (gray ? "g" : "c");
  const std::string cmd = "pdftoppm -r " + num(dpi) + " -f " + std::to_string(page) + " -l " + std::to_string(page) +
                          " -singlefile " + (gray ? "-gray " : "") + testsupport::shellQuote(pdf) + " " +
                          testsupport::shellQuote(base);
  if (testsupport::runCommand(cmd) != 0) return false;
  return readPnm(base + (gray ? ".pgm" : ".ppm"), out);
}

// The extension matters: mutool picks its output format from it.
bool renderMutool(const std::string& pdf, int32_t page, double dpi, bool gray, Pixels* out) {
  const std::string path = testsupport::scratchDir() + "/mu" + std::to_string(page) + (gray ? ".pgm" : ".ppm");
  const std::string cmd = "mutool draw -q -r " + num(dpi) + " -c " + (gray ? "gray" : "rgb") + " -o " +
                          testsupport::shellQuote(path) + " " + testsupport::shellQuote(pdf) + " " +
                          std::to_string(page) + " 2>/dev/null";
  if (testsupport::runCommand(cmd) != 0) return false;
  return readPnm(path, out);
}

// Sizes may differ by up to 2 pixels, and then only the shared top-left area is compared, each
// image indexed with its own width. For one channel, references 100 and 120 agree and have
// midpoint 110; ours at 130 is off by 20 and counts as close, at 135 it is off by 25 and does not.
Agreement compare(const Pixels& ours, const Pixels& a, const Pixels& b) {
  Agreement g;
  const int32_t w = std::min({ours.width, a.width, b.width}), h = std::min({ours.height, a.height, b.height});
  g.sizesMatch = ours.channels == a.channels && a.channels == b.channels &&
                 std::abs(ours.width - a.width) <= 2 && std::abs(ours.height - a.height) <= 2 &&
                 std::abs(a.width - b.width) <= 2 && std::abs(a.height - b.height) <= 2;
  // The figures stay 0 here, and a mean of 0 clears any positive bar, which is why the caller also
  // checks sizesMatch.
  if (!g.sizesMatch || w <= 0 || h <= 0) return g;
  const int c = ours.channels;
  double sum = 0;
  int64_t agree = 0, close = 0, total = 0;
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) {
      total++;
      const uint8_t* pa = &a.data[(static_cast<size_t>(y) * a.width + x) * c];
      const uint8_t* pb = &b.data[(static_cast<size_t>(y) * b.width + x) * c];
      const uint8_t* po = &ours.data[(static_cast<size_t>(y) * ours.width + x) * c];
      bool same = true;
      for (int k = 0; k < c; k++) same = same && std::abs(pa[k] - pb[k]) <= 24;
      if (!same) continue;
      agree++;
      bool near = true;
      for (int k = 0; k < c; k++) {
        // Dividing by 2.0 keeps the half when the references sum to an odd number.
        const double d = std::abs(po[k] - (pa[k] + pb[k]) / 2.0);
        sum += d;
        near = near && d <= 24;
      }
      close += near;
    }
  g.consensus = double(agree) / total;
  g.mean = agree ? sum / (double(agree) * c) : 0;
  g.within = agree ? double(close) / agree : 0;
  return g;
}

// The ASSERT macros return from this function, so a failing tool ends the fixture's remaining
// pages, while a missed bar is reported and the loop goes on.
void expectPagesAgree(const char* fixture, const EngineContext* engine, const AgreementBar& bar) {
  const std::string pdf = testsupport::fixturePath(fixture);
  FixtureFile file;
  ASSERT_EQ(file.open(pdf.c_str(), engine), OPEN_OK) << fixture;
  const int32_t pages = file.pageCount();
  ASSERT_GE(pages, 1) << fixture;
  for (double dpi : {72.0, 150.0})
    for (bool gray : {false, true}) {
      if (gray && dpi != 72.0) continue;
      for (int32_t i = 0; i < pages; i++) {
        // The index counts from 0 and skipPage from 1, so a skipPage of 0 matches no page.
        if (i + 1 == bar.skipPage) continue;
        PdfPage* page = file.takePage(i);
        ASSERT_NE(page, nullptr);
        Pixels ours, pp, mu;
        EXPECT_EQ(0, renderOurs(page, dpi, gray, &ours)) << i;
        // The pixels are already copied, so the page goes back before the asserts below can return
        // early.
        file.dropPage(page);
        ASSERT_TRUE(renderPdftoppm(pdf, i + 1, dpi, gray, &pp));
        ASSERT_TRUE(renderMutool(pdf, i + 1, dpi, gray, &mu));
        const Agreement g = compare(ours, pp, mu);
        EXPECT_TRUE(g.sizesMatch) << fixture << " page " << i + 1;
        printf("%s page %d %s %3.0f dpi: consensus %.1f%% mean %.3f within24 %.3f%%\n", fixture, i + 1,
               gray ? "gray" : "rgba", dpi, g.consensus * 100, g.mean, g.within * 100);
        EXPECT_LT(g.mean, bar.mean) << fixture << " page " << i + 1 << " at " << dpi << (gray ? " gray" : "");
        if (!gray) {
          EXPECT_GE(g.within, bar.within) << fixture << " page " << i + 1 << " at " << dpi;
        }
      }
    }
}

}  // namespace rendertest

}  // namespace vex
