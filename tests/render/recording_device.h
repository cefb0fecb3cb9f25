// A device for tests that records every slot call: paths with their points
// mapped to device space by the current CTM, the text state at each text
// slot, and the other slots by name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "render/device/render_device.h"

namespace vex {

namespace rendertest {

struct DevicePoint {
  double x, y;
};

struct Subpath {
  std::vector<DevicePoint> points;
  bool closed = false;
};

struct PathCall {
  std::string kind;  // fill, stroke, clip
  bool nonzero = true;
  std::vector<Subpath> subpaths;
  double lineWidth = 0;
};

struct TextCall {
  const OperatorToken* token;
  bool array;
  Matrix ctm, textMatrix, textToDevice;
  Fixed26 lineX, lineY, textX, textY, fontSize, horizontalScale, rise, leading, charSpacing, wordSpacing;
  int32_t renderMode;
  const PdfObject* string;
  const PdfArray* items;
};

class RecordingDevice : public TextDrawingDevice {
 public:
  void showText(PdfFont*, const PdfObject* s) override { text(s, nullptr); }
  void showTextArray(PdfFont*, const PdfArray* a) override { text(nullptr, a); }
  void showTextVertical(PdfFont*, const PdfObject* s) override { text(s, nullptr); }
  void showTextArrayVertical(PdfFont*, const PdfArray* a) override { text(nullptr, a); }
  void showType3Text(PdfFont*, const PdfObject* s) override { text(s, nullptr); }
  void showType3TextArray(PdfFont*, const PdfArray* a) override { text(nullptr, a); }
  void showType3TextVertical(PdfFont*, const PdfObject* s) override { text(s, nullptr); }
  void showType3TextArrayVertical(PdfFont*, const PdfArray* a) override { text(nullptr, a); }
  void setSoftMask(FormXObject*, int32_t, const Fixed26*, int32_t, PdfFunction*, PdfResources*) override {
    log.push_back("softmask");
  }
  int32_t drawImage(PdfImage*) override {
    log.push_back("image");
    return 0;
  }
  void drawForm(FormXObject* form, PdfResources* resources) override;
  void shade(PdfShadingBase* s) override { log.push_back(s != nullptr ? "shade" : "shade null"); }
  void beginMarkedContent(const char* tag, const PdfDict* props) override {
    log.push_back(std::string("bmc ") + tag + (props != nullptr ? " dict" : ""));
  }
  void beginOptionalContent(PropertyEntry* group) override {
    log.push_back("oc");
    TextDrawingDevice::beginOptionalContent(group);
  }
  void endMarkedContent() override {
    log.push_back("emc");
    TextDrawingDevice::endMarkedContent();
  }
  void beginPage() override {
    log.push_back("beginPage");
    TextDrawingDevice::beginPage();
  }
  void endPage() override { log.push_back("endPage"); }
  void fillPath(PathData* path, int32_t nonzero, int32_t) override { record("fill", path, nonzero != 0); }
  void strokePath(PathData* path, int32_t) override { record("stroke", path, true); }
  void clipPath(PathData* path, int32_t nonzero) override { record("clip", path, nonzero != 0); }

  std::vector<std::string> log;  // slot names in call order ("fill", "text", ...)
  std::vector<PathCall> paths;
  std::vector<TextCall> texts;
  // Forms are replayed through this hook when set (the test compiles them).
  std::function<void(RecordingDevice*, FormXObject*, PdfResources*)> formRunner;

 private:
  void record(const char* kind, const PathData* path, bool nonzero);
  void text(const PdfObject* s, const PdfArray* a);
};

// "fill nonzero: (x y) (x y) ... close | ..." with coordinates rounded.
std::string describe(const PathCall& c);

}  // namespace rendertest

}  // namespace vex
