// The bounds an XFA template must keep before the XML parser may read it:
// element nesting (the parser recurses once per level, and so does the
// tree's destruction), attributes per element (each is checked against the
// others) and elements in all, measured as the parser will read the text.
#pragma once

#include <cstdint>

namespace vex {

// The parser's cost per element grows with its depth (each node looks up
// its document through its parents): with these bounds a template costs at
// most a few seconds, far beyond any real form (whose subforms are walked
// only 128 deep anyway).
struct XmlTextBounds {
  int32_t maxDepth = 128;
  int32_t maxAttributes = 64;   // on one element
  int32_t maxElements = 1 << 18;
};

// Whether the NUL-terminated text parses as whole XML in the parser's
// byte-per-character reading within the bounds. The walk follows the
// parser's own reading, without recursion and in time linear in the text:
// comments, CDATA sections, declarations, processing instructions and
// other "<!"/"<?" nodes, quoted and unquoted attribute values and
// character references take what the parser takes, and an end tag counts
// only where the parser meets one and only for the element it closes.
// Anything the walk does not follow exactly (a text the parser would stop
// on with an error, a character reference of an unusual form, a
// declaration inside an element) is refused rather than guessed at.
bool xmlWithinBounds(const char* text, const XmlTextBounds& bounds);

}  // namespace vex
