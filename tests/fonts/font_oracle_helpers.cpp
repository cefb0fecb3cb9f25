/*
 * Opens PDF files with the font services installed and decodes the strings a Python script lists
 * for them. The object number in a ShownString can go to fontOf, and the resulting font and the
 * bytes to decodeString. Decoded characters keep a pointer to their font, whose use ends with the
 * FontDocument, so that pointer should not be followed afterwards.
 */
#include "font_oracle_helpers.h"

#include <cstdlib>
#include <sstream>

#include "base/utf.h"
#include "fonts/font_service_impl.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/pdf_font.h"
#include "fonts/registry/global_instance.h"
#include "test_support.h"

namespace vex::testfonts {

bool FontDocument::open(const std::string& path) {
  engine.registry = &globalResources();
  engine.services.install(fontServiceImpl());
  stream = std::make_unique<FileStream>(path.c_str(), 1);
  if (stream->file == nullptr) return false;
  // The catalog is loaded only after the file has opened, with the engine already filled.
  return model.openDocument(stream.get(), nullptr, 1) == OPEN_OK && model.loadCatalog(&engine) == 0;
}

bool shownStrings(const std::string& pdf, std::vector<ShownString>* out) {
  std::string text;
  const std::string cmd = "/usr/bin/python3 " + testsupport::shellQuote(testsupport::fixturePath("fonts/show_strings.py")) +
                          " " + testsupport::shellQuote(pdf);
  if (testsupport::runCommand(cmd, &text) != 0) return false;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    ShownString s{};
    std::string op, hex;
    if (!(f >> s.page >> s.fontObject >> s.size >> op)) return false;
    // Read apart from the required fields: an empty string has no hex, and its bytes stay empty.
    f >> hex;
    s.tj = op == "Tj";
    // Two digits make a byte, so 4a6f gives 0x4a and 0x6f; an odd last digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) s.bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    out->push_back(std::move(s));
  }
  return true;
}

FontDocument::~FontDocument() {
  for (PdfFont* f : uses) unloadFont(doc(), f);
}

PdfFont* FontDocument::fontOf(int32_t objNum) {
  PdfObject ref;
  setRefValue(&ref, objNum, 0);
  PdfFont* font = loadFont(doc(), &ref);
  if (font == nullptr) return nullptr;
  uses.push_back(font);
  if (!font->loaded()) font->load();
  return font;
}

std::vector<DecodedChar> decodeString(PdfFont* font, const std::vector<uint8_t>& bytes) {
  std::vector<DecodedChar> out;
  int32_t at = 0;
  const int32_t n = static_cast<int32_t>(bytes.size());
  while (at < n) {
    int32_t used = 0, unicode = 0, units = 0;
    uint16_t text[4] = {};
    const int32_t code = font->decodeNextChar(bytes.data() + at, n - at, &used, &unicode, text, &units);
    // A step that uses no bytes would loop forever, and one past the end would overrun the input.
    // Either ends decoding, keeping the characters found so far.
    if (used <= 0 || used > n - at) break;
    CharMetrics m;
    font->getCharMetrics(static_cast<uint32_t>(code), &m);
    // The divisor is 2^26, so a stored advance of 33554432 becomes 0.5.
    DecodedChar c{code, unicode, std::u16string(reinterpret_cast<const char16_t*>(text), static_cast<size_t>(units)),
                  static_cast<double>(m.advance) / 67108864.0, font};
    out.push_back(std::move(c));
    at += used;
  }
  return out;
}

std::string utf8(const std::u16string& s) {
  std::vector<uint16_t> units(s.begin(), s.end());
  units.push_back(0);
  // A UTF-16 unit needs at most three UTF-8 bytes, so four per unit leaves room to spare; the
  // string is then cut to the length returned.
  std::string out(s.size() * 4 + 1, '\0');
  const int32_t n = utf16ToUtf8(units.data(), out.data(), static_cast<int32_t>(out.size() - 1));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string withoutSpaces(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c != ' ' && c != '\n' && c != '\t' && c != '\f' && c != '\r') out += c;
  }
  return out;
}

bool loadStdOutlines(const std::string& dir) { return loadStdFontOutlineDir(dir.c_str()) == kStdFontFileCount; }

}  // namespace vex::testfonts
