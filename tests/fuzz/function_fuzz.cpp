// Fuzz target over PDF functions, compiled and evaluated. The first byte
// picks the form of the rest:
//   even: a calculator program's text, compiled and run on inputs taken
//         from the first byte's other bits;
//   odd:  PDF objects ("1 0 obj ... endobj ..."), found by the repair scan;
//         object 1 is made into a function (any type, stitching trees and
//         streams included) or, failing that, a colour space, and evaluated
//         or converted.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/io_stream.h"
#include "base/pdf_object.h"
#include "color/color_space.h"
#include "color/functions/postscript_function.h"
#include "document/file/pdf_document.h"
#include "document/file/xref_repair.h"

using namespace vex;

namespace {

// Inputs at the edges: 0, 1, halves, negatives, the Fixed26 extremes.
const Fixed26 kInputs[] = {0, FIXED26_ONE, FIXED26_HALF, -FIXED26_ONE, 7 * FIXED26_ONE / 3,
                           FIXED26_MAX, FIXED26_MIN, 1, -1, int64_t(1) << 40};

void evaluateAll(const PdfFunction& f, uint8_t seed) {
  for (size_t k = 0; k < std::size(kInputs); ++k) {
    Fixed26 in[kMaxFunctionValues], out[kMaxFunctionValues] = {};
    for (int i = 0; i < kMaxFunctionValues; ++i) in[i] = kInputs[(k + i * (seed | 1)) % std::size(kInputs)];
    f.evaluate(in, out);
  }
}

void program(const uint8_t* data, size_t size, uint8_t seed) {
  PostScriptFunction f;
  if (f.compile(data, static_cast<int32_t>(size), 1 << 16) != Status::ok) return;
  f.inputCount = seed >> 5;
  f.outputCount = (seed >> 1) & 15;
  for (int i = 0; i < kMaxFunctionValues; ++i) {
    f.domainMin[i] = f.rangeMin[i] = -(int64_t(1) << 40);
    f.domainMax[i] = f.rangeMax[i] = int64_t(1) << 40;
  }
  f.hasRange = 1;
  evaluateAll(f, seed);
}

void objects(const uint8_t* data, size_t size, uint8_t seed) {
  std::string text = "%PDF-1.7\n";
  text.append(reinterpret_cast<const char*>(data), size);
  MemoryStream stream(text.data(), static_cast<int64_t>(text.size()));
  PdfDocument doc;
  doc.reader = &stream;
  doc.fileLength = static_cast<int64_t>(text.size());
  rebuildXref(&doc, 0);
  PdfObject ref;
  setRefValue(&ref, 1, 0);
  std::unique_ptr<PdfFunction> f(createFunction(&ref, &doc));
  if (f) {
    evaluateAll(*f, seed);
    return;
  }
  std::unique_ptr<ColorSpace> space(createColorSpace(&ref, &doc));
  if (!space) return;
  ColorValue colour;
  for (int i = 0; i < kMaxColorComponents; ++i) colour.c[i] = (seed * (i + 1) * 37) % 300 - 20;
  uint8_t bgra[4];
  space->toBgra(colour, bgra);
  space->toGray(colour);
  ColorValue cmyk;
  space->toCmyk(colour, &cmyk);
  const int32_t length = static_cast<int32_t>(size < 64 ? size : 64);
  uint32_t row[64];
  uint8_t gray[128];
  space->rowToBgra(row, data, length);
  space->rowToBgraHalf(row, data, length);
  space->rowToGrayAlpha(gray, data, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  if (mode & 1) {
    objects(data + 1, size - 1, mode);
  } else {
    program(data + 1, size - 1, mode);
  }
  return 0;
}
