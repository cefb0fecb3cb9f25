#include "document/navigation/name_tree.h"

#include <cstring>
#include <new>

#include "base/mem.h"
#include "base/pdf_text.h"
#include "base/utf.h"
#include "document/file/number_set.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"

namespace vex {

namespace {

// Resolves value into out; true when out is then a dictionary. A reference
// already met in this walk (a cycle or a shared subtree) resolves to nothing.
bool resolveNodeDict(PdfDocument* doc, const PdfObject* value, ObjectNumberSet* seen, PdfObject* out) {
  if (value->kind == KIND_REF && !seen->insert(value->objNum)) return false;
  resolveInto(doc, out, value);
  return out->kind == KIND_DICT;
}

// A Kids or Names / Nums entry resolved; true when it is an array.
bool resolveArray(PdfDocument* doc, const PdfDict* dict, const char* key, PdfObject* out) {
  const PdfObject* v = dictFind(dict, key);
  if (v == nullptr) return false;
  resolveInto(doc, out, v);
  return out->kind == KIND_ARRAY && out->array != nullptr;
}

bool sameBytes(const ByteString* key, const ByteString* name) {
  if (key->length != name->length) return false;
  if (key->length == 0) return true;
  return std::memcmp(key->bytes, name->bytes, static_cast<size_t>(key->length)) == 0;
}

// The kid block, counting and indexing shared by both tree kinds.
template <typename Tree>
void clearKids(Tree* tree) {
  if (tree->kids != nullptr) {
    for (int32_t i = 0; i < tree->kidCount; ++i) tree->kids[i].clear();
    delete[] tree->kids;
    tree->kids = nullptr;
  }
  tree->kidCount = 0;
}

template <typename Tree>
int32_t countEntries(const Tree* tree) {
  int64_t n = tree->entryCount;
  for (int32_t i = 0; i < tree->kidCount; ++i) n += countEntries(&tree->kids[i]);
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

template <typename Tree, typename Entry>
Entry* entryIn(Tree* tree, int32_t index) {
  if (index < 0) return nullptr;
  if (index < tree->entryCount) return &tree->entries[index];
  index -= tree->entryCount;
  for (int32_t i = 0; i < tree->kidCount; ++i) {
    const int32_t n = countEntries(&tree->kids[i]);
    if (index < n) return entryIn<Tree, Entry>(&tree->kids[i], index);
    index -= n;
  }
  return nullptr;
}

// Reads Kids: a new block of zeroed kids, each loaded from its item.
template <typename Tree>
void loadKids(Tree* tree, PdfDocument* doc, const PdfDict* dict, ObjectNumberSet* seen, int32_t depth) {
  PdfObject kidsValue;
  if (resolveArray(doc, dict, "Kids", &kidsValue) && kidsValue.array->count > 0) {
    const int32_t n = kidsValue.array->count;
    tree->kids = new (std::nothrow) Tree[n];
    if (tree->kids != nullptr) {
      tree->kidCount = n;
      for (int32_t i = 0; i < n; ++i) tree->kids[i].loadBounded(doc, &kidsValue.array->items[i], seen, depth + 1);
    }
  }
  clearValue(&kidsValue);
}

}  // namespace

// ---- Name trees ----

void NameTree::load(PdfDocument* doc, const PdfObject* value) {
  ObjectNumberSet seen;
  loadBounded(doc, value, &seen, 0);
}

void NameTree::loadNode(PdfDocument* doc, const PdfDict* dict) {
  ObjectNumberSet seen;
  loadNodeBounded(doc, dict, &seen, 0);
}

void NameTree::loadBounded(PdfDocument* doc, const PdfObject* value, ObjectNumberSet* seen, int32_t depth) {
  if (value == nullptr) return;
  if (value->kind == KIND_REF) {
    rootObjNum = value->objNum;
    rootGen = value->gen;
  }
  PdfObject node;
  if (depth <= kMaxDepth && resolveNodeDict(doc, value, seen, &node)) loadNodeBounded(doc, node.dict, seen, depth);
  clearValue(&node);
}

void NameTree::loadNodeBounded(PdfDocument* doc, const PdfDict* dict, ObjectNumberSet* seen, int32_t depth) {
  document = doc;
  if (dict == nullptr) return;
  loadKids(this, doc, dict, seen, depth);

  PdfObject names;
  if (resolveArray(doc, dict, "Names", &names)) {
    const int32_t pairs = names.array->count / 2;
    const int32_t capacity = (pairs + 7) & ~7;
    if (pairs > 0) {
      entries = static_cast<NameTreeEntry*>(memCalloc(static_cast<size_t>(capacity), sizeof(NameTreeEntry)));
      if (entries != nullptr) {
        entryCapacity = capacity;
        entryCount = pairs;
        for (int32_t i = 0; i < pairs; ++i) {
          const PdfObject* k = &names.array->items[2 * i];
          if (k->kind == KIND_STRING && k->bytes != nullptr && k->length >= 0) {
            setByteString(&entries[i].key, k->bytes, k->length);
          }
          copyValue(&entries[i].value, &names.array->items[2 * i + 1]);
        }
      }
    }
  }
  clearValue(&names);
}

void NameTree::clear() {
  clearKids(this);
  if (entries != nullptr) {
    for (int32_t i = 0; i < entryCount; ++i) {
      clearByteString(&entries[i].key);
      clearValue(&entries[i].value);
    }
    memFree(entries);
    entries = nullptr;
  }
  entryCount = 0;
  entryCapacity = 0;
}

namespace {

constexpr int32_t kTextUnits = 256;

PdfObject* lookupIn(NameTree* tree, const ByteString* name, const uint16_t* nameText) {
  uint16_t keyText[kTextUnits];
  for (int32_t i = 0; i < tree->entryCount; ++i) {
    NameTreeEntry* e = &tree->entries[i];
    if (sameBytes(&e->key, name)) return &e->value;
    pdfTextToUtf16(&e->key, keyText, kTextUnits);
    if (utf16Compare(keyText, nameText) == 0) return &e->value;
  }
  for (int32_t i = 0; i < tree->kidCount; ++i) {
    if (PdfObject* v = lookupIn(&tree->kids[i], name, nameText)) return v;
  }
  return nullptr;
}

PdfObject* lookupTextIn(NameTree* tree, const uint16_t* text) {
  for (int32_t i = 0; i < tree->entryCount; ++i) {
    NameTreeEntry* e = &tree->entries[i];
    const int64_t units = static_cast<int64_t>(e->key.length) + 4;
    uint16_t* keyText = static_cast<uint16_t*>(memAlloc(static_cast<size_t>(units) * sizeof(uint16_t)));
    if (keyText == nullptr) continue;
    pdfTextToUtf16(&e->key, keyText, e->key.length + 1);
    if (e->key.length == 0) keyText[0] = 0;
    const bool equal = utf16Compare(keyText, text) == 0;
    memFree(keyText);
    if (equal) return &e->value;
  }
  for (int32_t i = 0; i < tree->kidCount; ++i) {
    if (PdfObject* v = lookupTextIn(&tree->kids[i], text)) return v;
  }
  return nullptr;
}

}  // namespace

PdfObject* NameTree::lookup(const ByteString* name) {
  if (name == nullptr) return nullptr;
  uint16_t nameText[kTextUnits];
  pdfTextToUtf16(name, nameText, kTextUnits);
  return lookupIn(this, name, nameText);
}

PdfObject* NameTree::lookupText(const uint16_t* text) {
  if (text == nullptr) return nullptr;
  return lookupTextIn(this, text);
}

int32_t NameTree::totalCount() const { return countEntries(this); }

NameTreeEntry* NameTree::entryAt(int32_t index) { return entryIn<NameTree, NameTreeEntry>(this, index); }

// ---- Number trees ----

void NumberTree::load(PdfDocument* doc, const PdfObject* value) {
  ObjectNumberSet seen;
  loadBounded(doc, value, &seen, 0);
}

void NumberTree::loadNode(PdfDocument* doc, const PdfDict* dict) {
  ObjectNumberSet seen;
  loadNodeBounded(doc, dict, &seen, 0);
}

void NumberTree::loadBounded(PdfDocument* doc, const PdfObject* value, ObjectNumberSet* seen, int32_t depth) {
  if (value == nullptr) return;
  PdfObject node;
  if (depth <= kMaxDepth && resolveNodeDict(doc, value, seen, &node)) loadNodeBounded(doc, node.dict, seen, depth);
  clearValue(&node);
}

void NumberTree::loadNodeBounded(PdfDocument* doc, const PdfDict* dict, ObjectNumberSet* seen, int32_t depth) {
  if (dict == nullptr) return;
  loadKids(this, doc, dict, seen, depth);

  PdfObject nums;
  if (resolveArray(doc, dict, "Nums", &nums)) {
    const int32_t pairs = nums.array->count / 2;
    if (pairs > 0) {
      entries = static_cast<NumberTreeEntry*>(memCalloc(static_cast<size_t>(pairs), sizeof(NumberTreeEntry)));
      if (entries != nullptr) {
        entryCount = pairs;
        for (int32_t i = 0; i < pairs; ++i) {
          entries[i].key = readIntValue(doc, &nums.array->items[2 * i]);
          copyValue(&entries[i].value, &nums.array->items[2 * i + 1]);
        }
      }
    }
  }
  clearValue(&nums);
}

void NumberTree::clear() {
  clearKids(this);
  if (entries != nullptr) {
    for (int32_t i = 0; i < entryCount; ++i) clearValue(&entries[i].value);
    memFree(entries);
    entries = nullptr;
  }
  entryCount = 0;
}

PdfObject* NumberTree::find(int32_t key) {
  for (int32_t i = 0; i < entryCount; ++i) {
    if (entries[i].key == key) return &entries[i].value;
  }
  for (int32_t i = 0; i < kidCount; ++i) {
    if (PdfObject* v = kids[i].find(key)) return v;
  }
  return nullptr;
}

int32_t NumberTree::totalCount() const { return countEntries(this); }

NumberTreeEntry* NumberTree::entryAt(int32_t index) { return entryIn<NumberTree, NumberTreeEntry>(this, index); }

}  // namespace vex
