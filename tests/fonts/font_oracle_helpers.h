// Opening fixture documents with the font services installed, and the
// show-operator strings of their pages (read by pikepdf: the content
// interpreter is not part of these tests) decoded through the fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "document/document_model.h"
#include "document/services/services.h"

namespace vex {

class PdfDocument;
class PdfFont;

namespace testfonts {

// A document opened with the font services and the global registry. The
// fonts it hands out are given back when it closes.
struct FontDocument {
  EngineContext engine;
  std::unique_ptr<FileStream> stream;
  DocumentModel model;
  std::vector<PdfFont*> uses;
  ~FontDocument();
  bool open(const std::string& path);
  PdfDocument* doc() { return &model.core; }
  // The loaded font of an object (cached in the document), or null.
  PdfFont* fontOf(int32_t objNum);
};

struct ShownString {
  int32_t page;
  int32_t fontObject;
  double size;
  bool tj;  // one Tj string (not a piece of a TJ array)
  std::vector<uint8_t> bytes;
};

// The strings of every page in content order; false when the script fails.
bool shownStrings(const std::string& pdf, std::vector<ShownString>* out);

// One decoded character.
struct DecodedChar {
  int32_t code;
  int32_t unicode;
  std::u16string text;
  double advance;  // text space, per unit of font size
  PdfFont* font;
};

// Every character of the bytes, through the font's decodeNextChar.
std::vector<DecodedChar> decodeString(PdfFont* font, const std::vector<uint8_t>& bytes);

std::string utf8(const std::u16string& s);
// Without spaces, tabs, line and page breaks.
std::string withoutSpaces(const std::string& s);

// Loads the standard-font outline files of a folder (false unless all 14).
bool loadStdOutlines(const std::string& dir);

}  // namespace testfonts

}  // namespace vex
