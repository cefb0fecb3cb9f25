// The catalog's name trees (Dests, EmbeddedFiles, JavaScript) and number tree
// (PageLabels), read once into in-memory trees of the same shape: every PDF
// node becomes one node holding its own pairs and its kids. Values are kept
// as they stand in the Names (Nums) array, references unresolved.
//
// Entry order: a node's own pairs first, then its kids in Kids order, each
// the same way; counting and indexing follow that order.
//
// Loading meets every node object at most once and nests at most kMaxDepth
// levels, so Kids cycles and shared subtrees end.
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "base/pdf_object.h"

namespace vex {

class PdfDocument;
class ObjectNumberSet;

struct NameTreeEntry {
  ByteString key;  // the key string's bytes; empty for a key that is no string
  PdfObject value;
};

struct NameTree {
  static constexpr int32_t kMaxDepth = 64;

  NameTree* kids = nullptr;  // new[] block of kidCount nodes
  int32_t kidCount = 0;
  NameTreeEntry* entries = nullptr;  // memCalloc
  // 32-bit counts: a node of more than 32,760 pairs keeps them all.
  int32_t entryCount = 0;
  int32_t entryCapacity = 0;  // entryCount rounded up to a multiple of 8
  PdfDocument* document = nullptr;
  int32_t rootObjNum = 0;  // set when the node was given as a reference
  int32_t rootGen = 0;

  NameTree() = default;
  ~NameTree() { clear(); }
  NameTree(const NameTree&) = delete;
  NameTree& operator=(const NameTree&) = delete;

  // Fills the node from the entry holding the tree's root (null: nothing).
  void load(PdfDocument* doc, const PdfObject* value);
  // Reads one resolved node dictionary: Kids, then Names.
  void loadNode(PdfDocument* doc, const PdfDict* dict);
  // Frees kids, keys, values and the table; document and root reference stay.
  void clear();

  // The value of the first entry whose key equals name (bytes, or the same
  // text once both are decoded), or null.
  PdfObject* lookup(const ByteString* name);
  // The value of the first entry whose decoded key equals the text, or null.
  PdfObject* lookupText(const uint16_t* text);

  // Entries of the whole tree, and entry i in tree order (null when out of
  // range).
  int32_t totalCount() const;
  NameTreeEntry* entryAt(int32_t index);

  // The loads within one walk: nodes already in seen, and nodes deeper
  // than kMaxDepth, are left empty.
  void loadBounded(PdfDocument* doc, const PdfObject* value, ObjectNumberSet* seen, int32_t depth);
  void loadNodeBounded(PdfDocument* doc, const PdfDict* dict, ObjectNumberSet* seen, int32_t depth);
};

struct NumberTreeEntry {
  int32_t key;
  PdfObject value;
};

struct NumberTree {
  static constexpr int32_t kMaxDepth = 64;

  NumberTree* kids = nullptr;
  int32_t kidCount = 0;
  NumberTreeEntry* entries = nullptr;  // memCalloc
  int32_t entryCount = 0;

  NumberTree() = default;
  ~NumberTree() { clear(); }
  NumberTree(const NumberTree&) = delete;
  NumberTree& operator=(const NumberTree&) = delete;

  void load(PdfDocument* doc, const PdfObject* value);
  void loadNode(PdfDocument* doc, const PdfDict* dict);
  void clear();
  // The value of the first entry with exactly that key, or null.
  PdfObject* find(int32_t key);

  int32_t totalCount() const;
  NumberTreeEntry* entryAt(int32_t index);

  // The loads within one walk: nodes already in seen, and nodes deeper
  // than kMaxDepth, are left empty.
  void loadBounded(PdfDocument* doc, const PdfObject* value, ObjectNumberSet* seen, int32_t depth);
  void loadNodeBounded(PdfDocument* doc, const PdfDict* dict, ObjectNumberSet* seen, int32_t depth);
};

}  // namespace vex
