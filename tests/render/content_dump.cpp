/*
 * Writes a compiled content stream as text, one line per operator, and compares two such texts.
 * dumpContent follows the chunk list and prints the operator's name, then its operands through
 * dumpValue, which recurses through arrays and, with dictDump, through dictionaries. Strings and
 * names come out as hex, so a space or newline inside them cannot disturb compareDumps, which
 * splits lines at newlines and tokens at spaces.
 */
#include "content_dump.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "render/content/content_parser.h"
#include "render/content/operator_table.h"

namespace vex {

namespace contenttest {

std::string hex(const uint8_t* p, int64_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (int64_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

namespace {

// Integers and reals share this form, so 1 and 1.0 both give "n:1"; the prefix is what lets
// sameToken apply a tolerance.
std::string number(double v) {
  char b[64];
  snprintf(b, sizeof b, "n:%.7g", v);
  return b;
}

// Entries keep their stored order, so equal dictionaries with differently ordered keys compare as
// different.
std::string dictDump(const PdfDict* d) {
  std::string s = "<<";
  for (int32_t i = 0; i < d->count; ++i) {
    const char* k = d->entries[i]->key();
    s += " /" + hex(reinterpret_cast<const uint8_t*>(k), static_cast<int64_t>(strlen(k)));
    s += " " + dumpValue(&d->entries[i]->value);
  }
  return s + " >>";
}

}  // namespace

std::string dumpValue(const PdfObject* v) {
  switch (v->kind) {
    case KIND_NULL: return "null";
    case KIND_BOOL: return v->boolValue ? "true" : "false";
    case KIND_INT: return number(v->intValue);
    // Reals are fixed point with 26 fraction bits: a stored 100663296 prints as n:1.5.
    case KIND_REAL: return number(static_cast<double>(v->real) / 67108864.0);
    case KIND_STRING: return "s:" + hex(v->bytes, v->length);
    case KIND_NAME: return "/" + hex(reinterpret_cast<const uint8_t*>(v->name), static_cast<int64_t>(strlen(v->name)));
    case KIND_ARRAY: {
      std::string s = "[";
      for (int32_t i = 0; i < v->array->count; ++i) s += " " + dumpValue(&v->array->items[i]);
      return s + " ]";
    }
    case KIND_DICT: return dictDump(v->dict);
    case KIND_REF: return "ref:" + std::to_string(v->objNum);
    case KIND_KEYWORD: return std::string("kw:") + v->keyword;
    default: return "?";
  }
}

std::string dumpContent(const CompiledContent* content) {
  std::string out;
  for (const OperatorChunk* c = content->firstOperators; c != nullptr; c = c->next) {
    for (int32_t i = 0; i < c->count; ++i) {
      const OperatorToken* t = &c->tokens[i];
      out += std::string("op:") + kOperatorTable[t->op].name;
      // An inline image's dictionary and data are read from its item, not through the operand
      // walk.
      if (t->op == OP_BI) {
        const InlineImageItem* item = inlineImageOf(t);
        out += " d:" + dictDump(item->dict) + " data:" + hex(item->data, item->length);
      } else {
        OperandWalk ops(t);
        for (int32_t k = 1; k <= ops.count(); ++k) out += " " + dumpValue(ops.operand(k));
      }
      out += "\n";
    }
  }
  return out;
}

Compiled::Compiled(const std::string& text) {
  result = parseContentText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()), &content,
                            nullptr);
}

namespace {

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) {
    // Runs of spaces count as one separator, but empty lines are kept so that line numbers stay
    // true.
    if (sep == ' ' && cur.empty()) continue;
    out.push_back(cur);
  }
  return out;
}

bool sameToken(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a.rfind("n:", 0) != 0 || b.rfind("n:", 0) != 0) return false;
  const double x = strtod(a.c_str() + 2, nullptr), y = strtod(b.c_str() + 2, nullptr);
  // Relative to b above 1, absolute below: 2000 allows 0.2, while 0.5 allows 0.0001.
  const double tol = 1e-4 * (std::fabs(y) > 1 ? std::fabs(y) : 1);
  return std::fabs(x - y) <= tol;
}

}  // namespace

// Returns an empty string on agreement, otherwise a description of the first difference.
std::string compareDumps(const std::string& ours, const std::string& oracle) {
  const std::vector<std::string> a = split(ours, '\n'), b = split(oracle, '\n');
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const std::vector<std::string> ta = split(a[i], ' '), tb = split(b[i], ' ');
    bool same = ta.size() == tb.size();
    for (size_t k = 0; same && k < ta.size(); ++k) same = sameToken(ta[k], tb[k]);
    if (!same) return "line " + std::to_string(i + 1) + ":\n ours:   " + a[i].substr(0, 300) + "\n oracle: " + b[i].substr(0, 300);
  }
  // Reached once the common lines agree; the longer dump then has a line at index n.
  if (a.size() != b.size())
    return "operation count " + std::to_string(a.size()) + " vs oracle " + std::to_string(b.size()) +
           (a.size() > n ? "; ours next: " + a[n].substr(0, 200) : "; oracle next: " + b[n].substr(0, 200));
  return "";
}

}  // namespace contenttest

}  // namespace vex
