// StateProbeDevice: a device that draws nothing and only keeps the graphics
// state. Annotation code runs default-appearance strings on it and reads the
// fill colour and font size; the page content appender runs a page on it to
// learn how many saves the page leaves open and how many restores it has
// without a save.
#pragma once

#include "render/device/render_device.h"

namespace vex {

class StateProbeDevice : public TextDrawingDevice {
 public:
  void showText(PdfFont*, const PdfObject*) override {}
  void showTextArray(PdfFont*, const PdfArray*) override {}
  void showTextVertical(PdfFont*, const PdfObject*) override {}
  void showTextArrayVertical(PdfFont*, const PdfArray*) override {}
  void showType3Text(PdfFont*, const PdfObject*) override {}
  void showType3TextArray(PdfFont*, const PdfArray*) override {}
  void showType3TextVertical(PdfFont*, const PdfObject*) override {}
  void showType3TextArrayVertical(PdfFont*, const PdfArray*) override {}
  void setSoftMask(FormXObject*, int32_t, const Fixed26*, int32_t, PdfFunction*, PdfResources*) override {}
  int32_t drawImage(PdfImage*) override { return 0; }
  void drawForm(FormXObject*, PdfResources*) override {}
  void fillPath(PathData*, int32_t, int32_t) override {}
  void strokePath(PathData*, int32_t) override {}
  void clipPath(PathData*, int32_t) override {}
  void beginPage() override;
  // Pops every state above the bottom one, counting the unbalanced saves
  // (ignored ones included), and keeps what the bottom state ends with.
  void endPage() override;
  // Counts a restore of the bottom state between beginPage and endPage.
  int32_t restoreState() override;

  Matrix endCtm = MATRIX_IDENTITY;
  uint8_t fillAlphaAtEnd = 255;
  uint8_t strokeAlphaAtEnd = 255;
  int32_t clipAtEnd = 0;
  int32_t unbalancedSaves = 0;
  // Restores the content made with no save open (saturating).
  int32_t unmatchedRestores = 0;

 private:
  bool inPage_ = false;
};

}  // namespace vex
