// Small documents built in memory for the font tests: objects 3, 4, ... are
// the given bodies (streams as {dictionary entries, bytes}), opened with the
// font services and the global registry; fonts handed out are given back
// when the document goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/services/services.h"
#include "fonts/pdf_font.h"
#include "pdf_builder.h"

namespace vex {

struct Body {
  std::string text;
  bool stream = false;
  std::string bytes{};
};

class FontDoc {
 public:
  explicit FontDoc(const std::vector<Body>& bodies);
  ~FontDoc();
  PdfDocument* doc() { return opened->doc(); }

  // The loaded font of object n (its use given back at the end).
  template <typename T = PdfFont>
  T* font(int32_t n) {
    return static_cast<T*>(loadedFont(n));
  }
  PdfFont* loadedFont(int32_t n);

  EngineContext engine;
  std::unique_ptr<OpenedDoc> opened;
  std::vector<PdfFont*> uses;
};

}  // namespace vex
