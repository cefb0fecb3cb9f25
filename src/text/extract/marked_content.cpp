/*
 * Builds and unwinds the stack of open marked-content sections. initMarkedContentNode links a node
 * under its parent, looks its tag up and decodes the replacement text, which the node then owns;
 * popMarkedContentNode deletes the top node and hands back the parent as the new top. Nodes must
 * come from new, since the pop uses delete.
 */
#include "text/extract/marked_content.h"

#include <cstring>

#include "base/byte_string.h"
#include "base/mem.h"
#include "base/pdf_object.h"
#include "base/pdf_text.h"

namespace vex {

namespace {

// Sorted by strcmp for the binary search.
const char* const kStructureTags[] = {"H", "H1", "H2", "H3", "H4", "H5", "H6", "P", "TR"};

bool isStructureTag(const char* tag) {
  int32_t lo = 0, hi = static_cast<int32_t>(sizeof(kStructureTags) / sizeof(kStructureTags[0])) - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int c = std::strcmp(tag, kStructureTags[mid]);
    if (c == 0) return true;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return false;
}

}  // namespace

MarkedContentNode::~MarkedContentNode() { memFree(text); }

void initMarkedContentNode(MarkedContentNode* node, const char* tag, const PdfDict* properties,
                           MarkedContentNode* parent) {
  node->tag = tag;
  node->properties = properties;
  node->parent = parent;
  if (parent != nullptr) parent->child = node;
  node->child = nullptr;
  node->textPos = 0;
  node->text = nullptr;
  node->structure = tag != nullptr && isStructureTag(tag) ? 1 : 0;
  if (properties == nullptr || properties->count <= 0) return;
  static const char* const keys[] = {"ActualText", "Alt", "E"};
  for (const char* key : keys) {
    const PdfObject* v = dictFind(properties, key);
    if (v == nullptr || v->kind != KIND_STRING || v->length < 1) continue;
    // Every character of the string fits: no form decodes a byte into more
    // than one unit.
    const int64_t capacity = static_cast<int64_t>(v->length) + 1;
    // The sum is taken in 64 bits because INT32_MAX plus the terminator would overflow int32_t;
    // such a string is skipped.
    if (capacity > INT32_MAX) continue;
    uint16_t* text = static_cast<uint16_t*>(memAlloc(static_cast<size_t>(capacity) * sizeof(uint16_t)));
    if (text == nullptr) continue;
    ByteString s;
    s.length = v->length;
    s.bytes = v->bytes;
    pdfTextToUtf16(&s, text, static_cast<int32_t>(capacity));
    // The text of an earlier key is freed only once its successor is decoded, so a failed
    // allocation above keeps it.
    memFree(node->text);
    node->text = text;
  }
}

MarkedContentNode* popMarkedContentNode(MarkedContentNode* node) {
  if (node == nullptr) return nullptr;
  MarkedContentNode* parent = node->parent;
  // Cleared before the delete, so the parent never points at a freed node.
  if (parent != nullptr) parent->child = nullptr;
  delete node;
  return parent;
}

}  // namespace vex
