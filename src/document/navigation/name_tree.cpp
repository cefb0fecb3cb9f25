#include "document/navigation/name_tree.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "base/mem.h"
#include "base/mem_block.h"
#include "base/pdf_text.h"
#include "base/pdf_value.h"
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

// The one walk of both tree kinds, in tree order (a node's own pairs, then
// its kids in Kids order): the first entry visit accepts, or null. Loading
// bounds the depth, so the recursion is bounded too.
template <typename Tree, typename Visit>
auto findInTree(Tree* tree, const Visit& visit) -> decltype(tree->entries) {
  for (int32_t i = 0; i < tree->entryCount; ++i) {
    if (visit(&tree->entries[i])) return &tree->entries[i];
  }
  for (int32_t i = 0; i < tree->kidCount; ++i) {
    if (auto* e = findInTree(&tree->kids[i], visit)) return e;
  }
  return nullptr;
}

// Loads a node given by its value (a reference or a dictionary): nothing for
// a node met before in this walk or deeper than the tree's limit.
template <typename Tree>
void loadNodeValue(Tree* tree, PdfDocument* doc, const PdfObject* value, ObjectNumberSet* seen, int32_t depth) {
  PdfValue node;
  if (depth <= Tree::kMaxDepth && resolveNodeDict(doc, value, seen, node.get())) {
    tree->loadNodeBounded(doc, node->dict, seen, depth);
  }
}

// Loads one node dictionary: a new block of zeroed kids from Kids, each
// loaded from its item, then the pairs of the array under pairsKey (Names
// or Nums) into a zeroed block of room entries (room(pairs) >= pairs), each
// filled by fill(entry, key, value). Returns the number of pairs stored.
template <typename Tree, typename Room, typename Fill>
int32_t loadNodePairs(Tree* tree, PdfDocument* doc, const PdfDict* dict, ObjectNumberSet* seen, int32_t depth,
                      const char* pairsKey, const Room& room, const Fill& fill) {
  PdfValue kidsValue;
  if (resolveArray(doc, dict, "Kids", kidsValue.get()) && kidsValue->array->count > 0) {
    const int32_t n = kidsValue->array->count;
    tree->kids = new (std::nothrow) Tree[n];
    if (tree->kids != nullptr) {
      tree->kidCount = n;
      for (int32_t i = 0; i < n; ++i) loadNodeValue(&tree->kids[i], doc, &kidsValue->array->items[i], seen, depth + 1);
    }
  }
  PdfValue pairsValue;
  if (!resolveArray(doc, dict, pairsKey, pairsValue.get())) return 0;
  const int32_t pairs = pairsValue->array->count / 2;
  if (pairs <= 0) return 0;
  using Entry = std::remove_pointer_t<decltype(tree->entries)>;
  tree->entries = static_cast<Entry*>(memCalloc(static_cast<size_t>(room(pairs)), sizeof(Entry)));
  if (tree->entries == nullptr) return 0;
  tree->entryCount = pairs;
  for (int32_t i = 0; i < pairs; ++i) {
    fill(&tree->entries[i], &pairsValue->array->items[2 * i], &pairsValue->array->items[2 * i + 1]);
  }
  return pairs;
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
  loadNodeValue(this, doc, value, seen, depth);
}

void NameTree::loadNodeBounded(PdfDocument* doc, const PdfDict* dict, ObjectNumberSet* seen, int32_t depth) {
  document = doc;
  if (dict == nullptr) return;
  const auto room = [](int32_t pairs) { return (pairs + 7) & ~7; };
  const int32_t pairs =
      loadNodePairs(this, doc, dict, seen, depth, "Names", room,
                    [](NameTreeEntry* e, const PdfObject* k, const PdfObject* v) {
                      if (k->kind == KIND_STRING && k->bytes != nullptr && k->length >= 0) {
                        setByteString(&e->key, k->bytes, k->length);
                      }
                      copyValue(&e->value, v);
                    });
  if (pairs > 0) entryCapacity = room(pairs);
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

PdfObject* valueOf(NameTreeEntry* e) { return e != nullptr ? &e->value : nullptr; }

}  // namespace

PdfObject* NameTree::lookup(const ByteString* name) {
  if (name == nullptr) return nullptr;
  uint16_t nameText[kTextUnits];
  pdfTextToUtf16(name, nameText, kTextUnits);
  return valueOf(findInTree(this, [&](NameTreeEntry* e) {
    if (sameBytes(&e->key, name)) return true;
    uint16_t keyText[kTextUnits];
    pdfTextToUtf16(&e->key, keyText, kTextUnits);
    return utf16Compare(keyText, nameText) == 0;
  }));
}

PdfObject* NameTree::lookupText(const uint16_t* text) {
  if (text == nullptr) return nullptr;
  return valueOf(findInTree(this, [&](NameTreeEntry* e) {
    const int64_t units = static_cast<int64_t>(e->key.length) + 4;
    MemBlock<uint16_t> keyText;
    if (!keyText.allocate(static_cast<size_t>(units))) return false;
    pdfTextToUtf16(&e->key, keyText.get(), e->key.length + 1);
    if (e->key.length == 0) keyText[0] = 0;
    return utf16Compare(keyText.get(), text) == 0;
  }));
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
  loadNodeValue(this, doc, value, seen, depth);
}

void NumberTree::loadNodeBounded(PdfDocument* doc, const PdfDict* dict, ObjectNumberSet* seen, int32_t depth) {
  if (dict == nullptr) return;
  loadNodePairs(
      this, doc, dict, seen, depth, "Nums", [](int32_t pairs) { return pairs; },
      [doc](NumberTreeEntry* e, const PdfObject* k, const PdfObject* v) {
        e->key = readIntValue(doc, k);
        copyValue(&e->value, v);
      });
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
  NumberTreeEntry* e = findInTree(this, [key](NumberTreeEntry* entry) { return entry->key == key; });
  return e != nullptr ? &e->value : nullptr;
}

int32_t NumberTree::totalCount() const { return countEntries(this); }

NumberTreeEntry* NumberTree::entryAt(int32_t index) { return entryIn<NumberTree, NumberTreeEntry>(this, index); }

}  // namespace vex
