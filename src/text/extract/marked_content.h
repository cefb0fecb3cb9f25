// Open marked-content sections (BMC/BDC ... EMC) as the text devices keep
// them: a stack of nodes, each with its tag, its inline properties, the
// replacement text (ActualText, Alt or E) and whether the tag is a
// structure tag (heading, paragraph, table row).
#pragma once

#include <cstdint>

namespace vex {

struct PdfDict;

struct MarkedContentNode {
  const char* tag = nullptr;            // borrowed from the compiled content
  const PdfDict* properties = nullptr;  // borrowed; null for BMC
  uint16_t* text = nullptr;             // owned, 0-terminated; null when none
  int32_t textPos = 0;                  // next unit of text to use
  int32_t structure = 0;  // 1 structure tag, 2 after its first line-break test, else 0
  MarkedContentNode* parent = nullptr;
  MarkedContentNode* child = nullptr;

  MarkedContentNode() = default;
  MarkedContentNode(const MarkedContentNode&) = delete;
  MarkedContentNode& operator=(const MarkedContentNode&) = delete;
  ~MarkedContentNode();

  // The unit that replaces the next shown one: the next text unit, or 0 when
  // the text is used up. Only meaningful while hasText().
  bool hasText() const { return text != nullptr && text[0] != 0; }
};

// Fills a new node: tag, properties and parent stored (the parent's child
// becomes this node), structure from the tag, and the replacement text from
// the properties (ActualText, then Alt, then E: each present non-empty
// string replaces the one before).
void initMarkedContentNode(MarkedContentNode* node, const char* tag, const PdfDict* properties,
                           MarkedContentNode* parent);

// Unlinks the top node from its parent and deletes it; returns the parent.
MarkedContentNode* popMarkedContentNode(MarkedContentNode* node);

}  // namespace vex
