/*
 * Writes parsed PDF objects as text of space-separated tokens and compares two such texts.
 * parseAllText drives the parser over a whole text and hands each object to valueText, which
 * recurses through arrays and, by way of dictText, through dictionaries. compareValueText splits
 * both texts at whitespace again; strings and names are written in hex so that their own bytes
 * cannot break a token apart.
 */
#include "value_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/object_parser.h"

namespace vex {

namespace {

std::string hex(const uint8_t* p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; i++) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

std::string nameHex(const char* name) {
  return "n:" + (name ? hex(reinterpret_cast<const uint8_t*>(name), strlen(name)) : "");
}

// Entries come out in stored order, and compareValueText matches tokens by position, so the other
// text has to list its keys in the same order.
std::string dictText(const PdfDict& d) {
  std::string s = "{";
  for (int32_t i = 0; i < d.count; i++) {
    s += " " + nameHex(d.entries[i]->key()) + " " + valueText(d.entries[i]->value);
  }
  return s + " }";
}

std::vector<std::string> tokens(const std::string& s) {
  std::vector<std::string> t;
  std::istringstream in(s);
  std::string w;
  while (in >> w) t.push_back(w);
  return t;
}

bool isNumber(const std::string& t) { return t.size() > 2 && (t[0] == 'i' || t[0] == 'r') && t[1] == ':'; }

// Both arguments must have passed isNumber, since the first two characters are skipped as the
// prefix.
bool sameNumber(const std::string& ours, const std::string& theirs) {
  double a = strtod(ours.c_str() + 2, nullptr);
  double b = strtod(theirs.c_str() + 2, nullptr);
  if (std::fabs(a - b) <= 2e-6) return true;
  // For example theirs i:4294967297 is cut to its low 32 bits, 1, and so matches ours i:1.
  if (theirs[0] == 'i' && std::fabs(b) >= 2147483648.0) {
    long long w = strtoll(theirs.c_str() + 2, nullptr, 10);
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(w))) == a;
  }
  return false;
}

}  // namespace

std::string valueText(const PdfObject& v) {
  char buf[64];
  switch (v.kind) {
    case KIND_NULL: return v.mark == -1 ? "null!" : "null";
    case KIND_BOOL: return v.boolValue ? "true" : "false";
    case KIND_INT: return "i:" + std::to_string(v.intValue);
    case KIND_REAL:
    {
      // Six decimals, trailing zeros dropped: 0.5 reads 33554430 units.
      snprintf(buf, sizeof buf, "r:%.6f", static_cast<double>(v.real) / 67108864.0);
      // The value has 26 fraction bits, hence the division by 67108864. Stripping zeros stops at
      // the decimal point, so 100 goes from r:100.000000 to r:100 and keeps its own zeros.
      std::string s = buf;
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
      // A tiny negative value prints as -0.000000 and would otherwise differ from zero.
      return s == "r:-0" ? "r:0" : s;
    }
    case KIND_STRING: return "s:" + (v.bytes ? hex(v.bytes, static_cast<size_t>(v.length)) : "");
    case KIND_NAME: return nameHex(v.name);
    case KIND_ARRAY: {
      std::string s = "[";
      for (int32_t i = 0; v.array && i < v.array->count; i++) s += " " + valueText(v.array->items[i]);
      return s + " ]";
    }
    case KIND_DICT: return v.dict ? dictText(*v.dict) : "{ }";
    case KIND_REF: return "R:" + std::to_string(v.objNum) + "/" + std::to_string(v.gen);
    // Only the dictionary is written; the stream's data does not take part in a comparison.
    case KIND_STREAM: return "stream " + dictText(v.stream->dict);
    // The length is capped at 8, so a keyword that fills its field without a terminator is not
    // read past its end.
    case KIND_KEYWORD: return std::string("kw:") + std::string(v.keyword, strnlen(v.keyword, 8));
  }
  return "?";
}

std::vector<std::string> parseAllText(const std::string& text) {
  MemoryInput in(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
  std::vector<std::string> out;
  // The bound ends the loop even if the parser stops making progress on some input.
  for (int guard = 0; guard < 10000; guard++) {
    const uint8_t* p = skipWhitespaceAndComments(&in);
    while (p && *p == '%') p = skipWhitespaceAndComments(&in);
    if (!p) break;
    PdfObject v;
    parseObject(&v, &in, nullptr);
    out.push_back(valueText(v));
    // Must be read before clearValue, which releases the value.
    bool mark = v.kind == KIND_NULL && v.mark == -1;
    clearValue(&v);
    if (mark) {  // step over the unrecognised byte as a content reader would
      out.back() += std::string("@") + static_cast<char>(in.buffer[in.position]);
      in.advance(1);
    }
  }
  return out;
}

std::string compareValueText(const std::string& ours, const std::string& theirs) {
  std::vector<std::string> a = tokens(ours), b = tokens(theirs);
  for (size_t i = 0; i < a.size() || i < b.size(); i++) {
    // A text that runs out early yields <end>, so missing or surplus tokens are reported as a
    // difference.
    std::string x = i < a.size() ? a[i] : "<end>";
    std::string y = i < b.size() ? b[i] : "<end>";
    if (x == y) continue;
    if (isNumber(x) && isNumber(y) && sameNumber(x, y)) continue;
    return "token " + std::to_string(i) + ": ours " + x + ", qpdf " + y;
  }
  return "";
}

}  // namespace vex
