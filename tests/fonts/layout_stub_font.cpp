/*
 * Stands in for a real font in layout tests: it measures text from a width table and writes it as
 * hex show operators, which are then parsed back into lines for comparison. The parser relies on
 * the shape writeText produces: four hex digits per unit between angle brackets, with CR LF after
 * the operator. Each Td opens a new line, and the text and T* that follow are credited to the line
 * opened last.
 */
#include "layout_stub_font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/io_stream.h"
#include "base/utf.h"

namespace vex {

LayoutStubFont::LayoutStubFont() { kind = FONT_KIND_TYPE0; }

int32_t LayoutStubFont::decodeNextChar(const uint8_t*, int32_t remaining, int32_t* consumed, int32_t* unicode,
                                       uint16_t[4], int32_t* textLength) {
  *consumed = remaining > 0 ? 1 : 0;
  *unicode = 0;
  *textLength = 0;
  return 0;
}

Fixed26 LayoutStubFont::charWidth(int32_t character) {
  const uint16_t u = static_cast<uint16_t>(character);
  if (u >= 0xD800 && u <= 0xDFFF) return 0;
  auto it = widths.find(u);
  return static_cast<Fixed26>((it != widths.end() ? it->second : defaultWidth) * FIXED26_ONE);
}

Fixed26 LayoutStubFont::textWidth(const uint16_t* text, int32_t length) {
  Fixed26 sum = 0;
  for (int32_t i = 0; i < length; ++i) {
    const uint16_t u = text[i];
    // The test of i + 1 against length comes first, so a high half at the end of the text reads
    // nothing beyond it and falls through to charWidth, which gives 0.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      auto it = widths.find(u);
      sum += static_cast<Fixed26>((it != widths.end() ? it->second : defaultWidth) * FIXED26_ONE);
      ++i;
      continue;
    }
    sum += charWidth(u);
  }
  return sum;
}

void LayoutStubFont::writeText(const uint16_t* text, int32_t singleLine, IoStream* out) {
  int32_t n = 0;
  while (text[n] != 0) ++n;
  writtenLengths.push_back(n);
  singleLineFlags.push_back(singleLine);
  std::string s = "<";
  char hex[8];
  for (int32_t i = 0; i < n; ++i) {
    std::snprintf(hex, sizeof hex, "%04X", text[i]);
    s += hex;
  }
  s += "> Tj\r\n";
  out->write(s.data(), static_cast<int64_t>(s.size()));
}

StubFontEntry::StubFontEntry(PdfFont* font, const char* name) {
  entry.name = strdup(name);
  entry.useCount = 0;
  entry.font = font;
}

StubFontEntry::~StubFontEntry() { std::free(entry.name); }

std::vector<WrittenLine> parseWrittenLines(const std::string& content) {
  std::vector<WrittenLine> lines;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find("\r\n", pos);
    if (end == std::string::npos) end = content.size();
    const std::string op = content.substr(pos, end - pos);
    // For a last operator without CR LF this lands past the end, which stops the loop.
    pos = end + 2;
    if (op.size() > 3 && op.compare(op.size() - 3, 3, " Td") == 0) {
      WrittenLine l;
      l.x = std::strtod(op.c_str(), nullptr);
      lines.push_back(l);
    } else if (!op.empty() && op[0] == '<' && !lines.empty()) {
      const size_t close = op.find('>');
      // In "<00610062>" close is 9, so i takes the values 1 and 5 and two units are read.
      for (size_t i = 1; i + 4 <= close; i += 4)
        lines.back().text.push_back(static_cast<char16_t>(std::strtoul(op.substr(i, 4).c_str(), nullptr, 16)));
    } else if (op == "T*" && !lines.empty()) {
      lines.back().nextLine = true;
    }
  }
  return lines;
}

std::u16string u16(const char* utf8) {
  std::vector<uint16_t> buf(std::strlen(utf8) * 2 + 2);
  // The limit is one less than the buffer, which keeps a zero after the text.
  const int32_t n = utf8ToUtf16(utf8, buf.data(), static_cast<int32_t>(buf.size()) - 1);
  std::u16string s;
  for (int32_t i = 0; i < n && buf[i] != 0; ++i) s.push_back(static_cast<char16_t>(buf[i]));
  return s;
}

}  // namespace vex
