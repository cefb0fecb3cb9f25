#include "editing/annot_import.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "annots/pdf_annot.h"
#include "base/object_parser.h"
#include "base/parse_buffer.h"
#include "base/pdf_value.h"
#include "document/file/value_readers.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_geometry_edit_space.h"
#include "editing/page_annots.h"

namespace vex {

namespace {

bool isWhite(uint8_t c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// Whether the bytes hold one dictionary whose brackets, strings and
// comments all close, followed by white space only: the parser reads what
// it can of anything, so that cut data would pass for a shorter dictionary.
// Nesting is counted, not recursed into.
bool closesAsOneDictionary(const uint8_t* data, int64_t size) {
  // '<' for a dictionary, '[' for an array, one byte each.
  std::string open;
  int64_t i = 0;
  while (i < size) {
    const uint8_t c = data[i];
    if (c == '%') {
      while (i < size && data[i] != 10 && data[i] != 13) ++i;
      continue;
    }
    if (c == '(') {
      int64_t depth = 1;
      for (++i; i < size && depth > 0; ++i) {
        if (data[i] == '\\') ++i;
        else if (data[i] == '(') ++depth;
        else if (data[i] == ')') --depth;
      }
      if (depth > 0) return false;
      continue;
    }
    if (c == '<' && i + 1 < size && data[i + 1] == '<') {
      open.push_back('<');
      i += 2;
      continue;
    }
    if (c == '<') {
      for (++i; i < size && data[i] != '>'; ++i) {
      }
      if (i >= size) return false;
      ++i;
      continue;
    }
    if (c == '>' && i + 1 < size && data[i + 1] == '>') {
      if (open.empty() || open.back() != '<') return false;
      open.pop_back();
      i += 2;
      if (open.empty()) break;
      continue;
    }
    if (c == '[') {
      open.push_back('[');
    } else if (c == ']') {
      if (open.empty() || open.back() != '[') return false;
      open.pop_back();
    } else if (c == '>' || c == ')' || c == '{' || c == '}') {
      return false;
    } else if (open.empty() && !isWhite(c)) {
      return false;  // something before the dictionary
    }
    ++i;
  }
  if (!open.empty() || i == 0) return false;
  for (; i < size; ++i)
    if (!isWhite(data[i])) return false;
  return true;
}

// The entries of points (x y pairs, flat or as arrays of pairs) of the
// subtypes drawn from points.
struct PointEntries {
  const char* subtype;
  const char* keys[2];
  bool nested;  // an array of arrays of pairs
};
constexpr PointEntries kPointEntries[] = {{"Line", {"L", nullptr}, false},
                                          {"Polygon", {"Vertices", "Path"}, false},
                                          {"PolyLine", {"Vertices", "Path"}, false},
                                          {"Ink", {"InkList", "Path"}, true}};

// Calls f on each number pair of the array (the pairs of its arrays when
// nested, or for Path, whose items are arrays of 2 or 6 numbers).
template <typename F>
void forEachPair(PdfArray* array, bool nested, F&& f) {
  if (array == nullptr) return;
  if (nested) {
    for (int32_t i = 0; i < array->count; ++i)
      if (array->items[i].kind == KIND_ARRAY) forEachPair(array->items[i].array, false, f);
    return;
  }
  for (int32_t i = 0; i + 1 < array->count; i += 2) {
    PdfObject* x = &array->items[i];
    PdfObject* y = &array->items[i + 1];
    if ((x->kind == KIND_INT || x->kind == KIND_REAL) && (y->kind == KIND_INT || y->kind == KIND_REAL)) f(x, y);
  }
}

Fixed26 numberIn(const PdfObject* v) { return v->kind == KIND_INT ? fixedFromInt(v->intValue) : v->real; }

// Calls f on each number pair of the subtype's point entries.
template <typename F>
void forEachPoint(PdfDict* dict, const PointEntries& entries, F&& f) {
  for (const char* key : entries.keys) {
    if (key == nullptr) continue;
    PdfObject* v = dictFind(dict, key);
    if (v != nullptr && v->kind == KIND_ARRAY) forEachPair(v->array, entries.nested || std::strcmp(key, "Path") == 0, f);
  }
}

// Moves and scales the points of a Line, Polygon, PolyLine or Ink as its
// rectangle goes from the one the data gives (or, without a sound one, the
// box of the points) onto placed, so that the drawing lands where the
// annotation is put. Other subtypes and points that cannot be mapped stay.
void placePoints(PdfDocument* doc, PdfDict* dict, const char* subtype, const FixedRect& placed) {
  const PointEntries* entries = nullptr;
  for (const PointEntries& e : kPointEntries)
    if (std::strcmp(subtype, e.subtype) == 0) entries = &e;
  if (entries == nullptr) return;
  FixedRect box{0, 0, 0, 0};
  const PdfObject* rect = dictFind(dict, "Rect");
  // A value that is no array of four would read as the empty box.
  if (rect != nullptr && rect->kind == KIND_ARRAY && rect->array->count >= 4) readRectArray(doc, &box, rect);
  box = {std::min(box.x0, box.x1), std::min(box.y0, box.y1), std::max(box.x0, box.x1), std::max(box.y0, box.y1)};
  if (box.x0 >= box.x1 || box.y0 >= box.y1) {
    bool any = false;
    forEachPoint(dict, *entries, [&](PdfObject* x, PdfObject* y) {
      const Fixed26 px = numberIn(x), py = numberIn(y);
      box = any ? FixedRect{std::min(box.x0, px), std::min(box.y0, py), std::max(box.x1, px), std::max(box.y1, py)}
                : FixedRect{px, py, px, py};
      any = true;
    });
  }
  Matrix m;
  if (!appearancePlacement(box, placed, &m)) return;
  forEachPoint(dict, *entries, [&](PdfObject* x, PdfObject* y) {
    FixedPoint p{numberIn(x), numberIn(y)};
    mapPoint(m, p);
    setRealValue(x, p.x);
    setRealValue(y, p.y);
  });
}

}  // namespace

bool parseAnnotData(const uint8_t* data, int64_t size, PdfDict* out) {
  clearDict(out);
  if (data == nullptr || size < 2 || data[0] != '<' || data[1] != '<' || !closesAsOneDictionary(data, size))
    return false;
  // The window copies from the block and stops at its end.
  MemoryInput input(data, size);
  parseDictionaryBody(out, &input, nullptr);
  // A value that could not be held whole leaves the dictionary empty.
  return !input.refused;
}

bool exportPageAnnot(PdfPage* page, PdfAnnot* annot, PdfDict* out) {
  if (annot == nullptr || out == nullptr) return false;
  if (annot->refNum > 0) return annot->exportDict(out);
  if (page == nullptr || !pageIsOpen(page)) return false;
  const int32_t index = page->annots.lastIndexOf(annot);
  PdfValue annots;
  ObjectRef indirect;
  if (index < 0 || !loadPageAnnots(page, annots.get(), &indirect) || annots->kind != KIND_ARRAY ||
      annots->array->count != page->annotCount)
    return false;
  const PdfObject* item = &annots->array->items[index];
  return item->kind == KIND_DICT && annot->exportDirectDict(item->dict, out);
}

bool isUprightSubtype(const char* subtype) {
  static const char* const kUpright[] = {"FileAttachment", "Stamp", "Text", "Popup"};
  for (const char* name : kUpright)
    if (std::strcmp(subtype, name) == 0) return true;
  return false;
}

ObjectRef importAnnot(PdfPage* page, const PdfDict* dict, const FixedRect& rect) {
  if (page == nullptr || page->doc == nullptr || dict == nullptr) return {0, 0};
  const PdfObject* subtype = dictFind(dict, "Subtype");
  if (subtype == nullptr || subtype->kind != KIND_NAME || subtype->name == nullptr) return {0, 0};
  const bool upright = isUprightSubtype(subtype->name);
  const FixedRect placed = upright ? uprightRectToUser(page, rect) : pageRectToUser(page, rect);
  const int32_t flags = upright ? uprightAnnotFlags(page) : ANNOT_F_PRINT;
  PdfValue value;
  PdfDict* copy = setDictValue(value.get());
  if (copy == nullptr || !copyDict(copy, dict)) return {0, 0};
  // The subtype's text is read before the copy's own Subtype is replaced.
  const std::string name = subtype->name;
  placePoints(page->doc, copy, name.c_str(), placed);
  if (!initAnnotDict(page, copy, name.c_str(), placed, {0, 0}, flags)) return {0, 0};
  return addAnnotToPage(page, copy, false);
}

}  // namespace vex
