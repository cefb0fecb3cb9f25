// The common first part of the two page-tree item classes: a Pages node
// (PageTreeNode) and a page leaf (PdfPage).
#pragma once

#include <cstdint>

namespace vex {

class AcroForm;
class PageTreeNode;
class PdfDocument;
struct ObjectFlagMap;
struct PdfObject;

enum : int32_t {
  PAGE_ITEM_PAGE = 1,
  PAGE_ITEM_NODE = 2,
};

class PageTreeItem {
 public:
  explicit PageTreeItem(int32_t k) : kind(k) {}
  PageTreeItem(const PageTreeItem&) = delete;
  PageTreeItem& operator=(const PageTreeItem&) = delete;
  virtual ~PageTreeItem() = default;

  // Reads the item from a dictionary or a reference to one.
  virtual int32_t load(PdfDocument* document, AcroForm* form, const PdfObject* value) = 0;
  // Releases what the item loaded.
  virtual void unload() = 0;
  // A conformance code, 0 when there is nothing to report.
  virtual int32_t featureCode() { return 0; }
  // Marks the objects of the tree below the item in the map; a page marks
  // nothing (see PageTreeNode::markReachable).
  virtual void markReachable(ObjectFlagMap*) {}

  int32_t kind;
  int32_t objNum = 0;  // 0 0: made from a direct dictionary
  int32_t gen = 0;
  PdfDocument* doc = nullptr;
  PageTreeNode* parent = nullptr;
};

}  // namespace vex
