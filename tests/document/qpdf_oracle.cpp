/*
 * Dumps a document's objects as JSON lines and runs a Python script that compares such dumps with
 * qpdf's view of the same files. Each listed object is fetched, turned into text by a recursive
 * writer and written as one line. Strings, names, keys and keywords go out as hex behind a
 * one-letter prefix, so no byte needs JSON escaping and the kinds stay distinct. The comparison
 * then depends only on the script's exit status and its summary line.
 */
#include "qpdf_oracle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/mem.h"
#include "document/file/object_walk.h"
#include "test_support.h"

namespace vex {

namespace {

void hex(std::string* out, const uint8_t* p, int64_t n) {
  static const char* digits = "0123456789abcdef";
  for (int64_t i = 0; i < n; i++) {
    *out += digits[p[i] >> 4];
    *out += digits[p[i] & 15];
  }
}

void valueJson(PdfDocument* doc, const PdfObject* v, bool withData, std::string* out, int depth) {
  // The object itself is depth 0, so values nested more than 64 levels down become null instead of
  // recursing further.
  if (depth > 64) {
    *out += "null";
    return;
  }
  char buf[64];
  switch (v->kind) {
    case KIND_BOOL:
      *out += v->boolValue ? "true" : "false";
      break;
    case KIND_INT:
      *out += std::to_string(v->intValue);
      break;
    case KIND_REAL:
      // Reals are fixed point with 26 fractional bits: a stored 100663296 prints as 1.5.
      snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v->real) / 67108864.0);
      *out += buf;
      break;
    case KIND_STRING:
      *out += "\"b:";
      if (v->bytes) hex(out, v->bytes, v->length);
      *out += "\"";
      break;
    case KIND_NAME:
      *out += "\"n:";
      if (v->name) hex(out, reinterpret_cast<const uint8_t*>(v->name), static_cast<int64_t>(strlen(v->name)));
      *out += "\"";
      break;
    case KIND_ARRAY:
      *out += "[";
      for (int32_t i = 0; v->array && i < v->array->count; i++) {
        if (i) *out += ",";
        valueJson(doc, &v->array->items[i], withData, out, depth + 1);
      }
      *out += "]";
      break;
    case KIND_DICT:
    case KIND_STREAM: {
      const PdfDict* d = v->kind == KIND_DICT ? v->dict : v->stream ? &v->stream->dict : nullptr;
      // Built apart from out because a stream has to wrap the same dictionary text in its own
      // object.
      std::string dict = "{";
      for (int32_t i = 0; d && i < d->count; i++) {
        if (i) dict += ",";
        dict += "\"n:";
        const char* key = d->entries[i]->key();
        hex(&dict, reinterpret_cast<const uint8_t*>(key), static_cast<int64_t>(strlen(key)));
        dict += "\":";
        valueJson(doc, &d->entries[i]->value, withData, &dict, depth + 1);
      }
      dict += "}";
      if (v->kind == KIND_DICT) {
        *out += dict;
        break;
      }
      *out += "{\"stream\":{\"dict\":" + dict;
      if (withData && v->stream) {
        int32_t n = 0;
        uint8_t* data = decodeStreamData(doc, v->stream, 1 << 28, &n);
        // When decoding returns null the "data" key is left out, while the dictionary is still
        // dumped.
        if (data) {
          *out += ",\"data\":\"";
          hex(out, data, n);
          *out += "\"";
        }
        memFree(data);
      }
      *out += "}}";
      break;
    }
    // References are written as text and not followed, so cycles such as a page's Parent cannot
    // cause endless recursion.
    case KIND_REF:
      *out += "\"" + std::to_string(v->objNum) + " " + std::to_string(v->gen) + " R\"";
      break;
    case KIND_KEYWORD:
      *out += "\"k:";
      hex(out, reinterpret_cast<const uint8_t*>(v->keyword), static_cast<int64_t>(strlen(v->keyword)));
      *out += "\"";
      break;
    default:
      *out += "null";
  }
}

}  // namespace

bool dumpObjectsJson(PdfDocument* doc, const std::string& path, bool withData) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  forEachListedObject(doc, [&](int32_t n) {
    const XrefEntry& e = doc->xref[n];
    // The second field counts as a generation only for these entries; the others are fetched and
    // labelled with generation 0.
    int32_t gen = (e.type == XREF_IN_USE || e.type == XREF_BEYOND || isChangedEntry(e)) ? e.second : 0;
    PdfObject v;
    doc->getIndirectObject(&v, n, gen);
    std::string line = std::to_string(n) + " " + std::to_string(gen) + " ";
    valueJson(doc, &v, withData, &line, 0);
    line += "\n";
    fwrite(line.data(), 1, line.size(), f);
    clearValue(&v);
  });
  // Closing flushes what is still buffered, so a write error at that point makes the result false.
  return fclose(f) == 0;
}

bool haveQpdfOracle() {
  // The import is tried with the same interpreter path that compareWithQpdf runs, and only once
  // qpdf is found.
  return testsupport::haveTool("qpdf") &&
         testsupport::runCommand("/usr/bin/python3 -c 'import pikepdf' 2>/dev/null") == 0;
}

int compareWithQpdf(const std::vector<std::pair<std::string, std::string>>& pairs, bool withData,
                    std::string* report, long* objects, const std::string& password) {
  std::string cmd = "/usr/bin/python3 " + testsupport::shellQuote(testsupport::fixturePath("document/qpdf_compare.py"));
  if (withData) cmd += " --data";
  if (!password.empty()) cmd += " --password " + testsupport::shellQuote(password);
  for (const auto& p : pairs) cmd += " " + testsupport::shellQuote(p.first) + " " + testsupport::shellQuote(p.second);
  report->clear();
  if (testsupport::runCommand(cmd, report) != 0) return -1;
  // Takes the last summary in the report: "mismatches: 2 objects: 340" returns 2 and sets *objects
  // to 340. On every -1 return *objects keeps the caller's value.
  size_t at = report->rfind("mismatches: ");
  if (at == std::string::npos) return -1;
  long mismatches = 0;
  if (sscanf(report->c_str() + at, "mismatches: %ld objects: %ld", &mismatches, objects) != 2) return -1;
  return static_cast<int>(mismatches);
}

}  // namespace vex
