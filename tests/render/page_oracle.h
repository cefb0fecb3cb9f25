// Test helpers for rendered pages: our page rendering into plain pixel rows,
// the same page from pdftoppm and mutool, and the comparison the rendering
// figures use (on pixels where the two references agree within 24).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vex {

class PdfPage;
struct EngineContext;

namespace rendertest {

struct Pixels {
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 0;  // 1 gray, 3 RGB
  std::vector<uint8_t> data;
};

// Our rendering of the page (RGB or gray); the replay result.
int32_t renderOurs(PdfPage* page, double dpi, bool gray, Pixels* out);

// The page (1-based) by pdftoppm or mutool; false when the tool failed.
bool renderPdftoppm(const std::string& pdf, int32_t page, double dpi, bool gray, Pixels* out);
bool renderMutool(const std::string& pdf, int32_t page, double dpi, bool gray, Pixels* out);

struct Agreement {
  double consensus = 0;  // share of pixels where the references agree
  double mean = 0;       // mean absolute channel difference of ours to their mean there
  double within = 0;     // share of those pixels with every channel within 24
  bool sizesMatch = false;
};

Agreement compare(const Pixels& ours, const Pixels& a, const Pixels& b);

// The bar a fixture's pages must clear against the references: the mean
// difference below `mean`, the share within 24 at least `within` (RGBA only).
struct AgreementBar {
  double mean = 2.0;
  double within = 0.995;
  int32_t skipPage = 0;  // a page (1-based) left out, 0 for none
};

// Every page of the fixture at 72 and 150 dpi (and gray at 72 dpi), ours
// from documents opened with the engine, checked with gtest expectations;
// each page's figures are printed.
void expectPagesAgree(const char* fixture, const EngineContext* engine, const AgreementBar& bar);

}  // namespace rendertest

}  // namespace vex
