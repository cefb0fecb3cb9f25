// The walk that measures a template as the XML parser will read it. It
// follows the parser node by node (its byte-per-character reading, as the
// caller asks of it), with the open elements' names on a stack of its own,
// and refuses what it does not follow exactly. Byte classes go through the
// same C library calls as the parser's, so both read a byte alike.
#include "forms/xfa_template_bounds.h"

#include <cctype>
#include <cstring>

#include "base/grow_array.h"

namespace vex {

namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\n' || c == '\r'; }
// Bytes from 127 up are letters to the parser.
bool isNameStart(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u < 127 ? std::isalpha(u) != 0 : true) || c == '_';
}
bool isNameByte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u < 127 ? std::isalnum(u) != 0 : true) || c == '_' || c == '-' || c == '.' || c == ':';
}
bool isDecimal(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

const char* skipSpace(const char* p) {
  while (*p != 0 && isSpace(*p)) ++p;
  return p;
}

bool startsWith(const char* p, const char* s) {
  for (; *s != 0; ++p, ++s)
    if (*p != *s) return false;
  return true;
}

bool startsWithNoCase(const char* p, const char* s) {
  for (; *s != 0; ++p, ++s)
    if (*p == 0 || std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*s)))
      return false;
  return true;
}

// At '&' in text or an attribute value: past what the parser takes as one
// character. A named entity or a lone '&' holds no '<' or quote, so one
// byte will do; a numeric reference is followed only in its plain forms
// (the parser looks for its ';' anywhere ahead), null for any other.
const char* skipReference(const char* p) {
  if (p[1] != '#') return p + 1;
  const char* q = p + 2;
  if (*q == 'x') {
    for (++q; isHex(*q); ++q) {
    }
  } else {
    while (isDecimal(*q)) ++q;
  }
  return *q == ';' ? q + 1 : nullptr;
}

// Character data up to the next '<'; null at the end of the text (the
// parser's error) or at a reference not followed.
const char* skipText(const char* p) {
  while (p != nullptr && *p != 0 && *p != '<') p = *p == '&' ? skipReference(p) : p + 1;
  return p != nullptr && *p != 0 ? p : nullptr;
}

// After the opening quote: past the closing one, which must not end the text.
const char* skipQuoted(const char* p, char quote) {
  while (p != nullptr && *p != 0 && *p != quote) p = *p == '&' ? skipReference(p) : p + 1;
  if (p == nullptr || *p == 0 || p[1] == 0) return nullptr;
  return p + 1;
}

// One name="value" (or name=value up to white space, '/' or '>'); null
// where the parser fails.
const char* skipAttribute(const char* p) {
  p = skipSpace(p);
  if (!isNameStart(*p)) return nullptr;
  while (*p != 0 && isNameByte(*p)) ++p;
  p = skipSpace(p);
  if (*p != '=') return nullptr;
  p = skipSpace(p + 1);
  if (*p == 0) return nullptr;
  if (*p == '\'' || *p == '"') return skipQuoted(p + 1, *p);
  for (; *p != 0 && !isSpace(*p) && *p != '/' && *p != '>'; ++p)
    if (*p == '\'' || *p == '"') return nullptr;
  return p;
}

// "<?xml ...": ends at the first '>' outside the quoted values of its
// version, encoding and standalone; null where the parser fails.
const char* skipDeclaration(const char* p) {
  p += 5;
  while (*p != 0) {
    if (*p == '>') return p + 1;
    p = skipSpace(p);
    if (startsWithNoCase(p, "version") || startsWithNoCase(p, "encoding") || startsWithNoCase(p, "standalone")) {
      p = skipAttribute(p);
      if (p == nullptr) return nullptr;
    } else {
      while (*p != 0 && *p != '>' && !isSpace(*p)) ++p;
    }
  }
  return nullptr;
}

// Past the first '>' after p, or at the end of the text.
const char* pastClose(const char* p) {
  const char* q = std::strchr(p, '>');
  return q != nullptr ? q + 1 : p + std::strlen(p);
}

struct OpenElement {
  const char* name;
  size_t length;
};

}  // namespace

bool xmlWithinBounds(const char* text, const XmlTextBounds& bounds) {
  if (text == nullptr) return false;
  GrowArray<OpenElement> open;
  int64_t elements = 0;
  const char* p = skipSpace(text);
  if (*p == 0) return false;
  while (*p != 0) {
    const bool inElement = !open.empty();
    if (*p != '<') {
      // Text outside every element ends the parser's reading, an error
      // only before the first node.
      if (!inElement) return p != skipSpace(text);
      p = skipText(p);
      if (p == nullptr) return false;
    } else if (inElement && p[1] == '/') {
      // The parser takes "</" here as the end tag of the innermost element
      // and fails unless it names that element.
      const OpenElement& top = open[open.size() - 1];
      if (std::strncmp(p + 2, top.name, top.length) != 0) return false;
      p = skipSpace(p + 2 + top.length);
      if (*p != '>') return false;
      ++p;
      open.popBack();
    } else if (startsWithNoCase(p, "<?xml")) {
      if (inElement) return false;
      p = skipDeclaration(p);
      if (p == nullptr) return false;
    } else if (startsWith(p, "<!--")) {
      const char* end = std::strstr(p + 4, "-->");
      p = end != nullptr ? end + 3 : p + std::strlen(p);
    } else if (startsWith(p, "<![CDATA[")) {
      const char* end = std::strstr(p + 9, "]]>");
      if (end == nullptr || end[3] == 0) return false;
      p = end + 3;
    } else if (isNameStart(p[1])) {
      const char* name = p + 1;
      p = name;
      while (*p != 0 && isNameByte(*p)) ++p;
      if (*p == 0) return false;
      if (open.size() >= bounds.maxDepth || ++elements > bounds.maxElements) return false;
      if (!open.append(OpenElement{name, static_cast<size_t>(p - name)})) return false;
      for (int32_t attributes = 0;;) {
        p = skipSpace(p);
        if (*p == 0) return false;
        if (*p == '/') {
          if (p[1] != '>') return false;
          p += 2;
          open.popBack();
          break;
        }
        if (*p == '>') {
          ++p;
          break;
        }
        p = skipAttribute(p);
        if (p == nullptr || *p == 0 || ++attributes > bounds.maxAttributes) return false;
      }
    } else {
      // Any other "<!" or "<?" node, or '<' before no name: up to '>'.
      p = pastClose(p + 1);
    }
    p = skipSpace(p);
  }
  return open.empty();
}

}  // namespace vex
