// The text-removal path of the character extractor: while the extractor has
// ranges of records to remove, each text operation that shows one of those
// characters is rebuilt without them. The rebuilt text keeps the operation
// with an empty string (so a quote operator still moves to the next line
// and sets its spacing) and then shows the kept pieces as a TJ array whose
// numbers move over the removed runs, so every kept glyph stays in place.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/io_stream.h"
#include "base/pdf_object.h"
#include "render/content/compiled_content.h"

namespace vex {

class PageTextObjs;

// The rebuilt content text of one operation, owned by its token.
class RebuiltText : public TokenAttachment {
 public:
  GrowableMemoryStream text;
};

// The removal state of one text operation (Tj, ', " or TJ). Inactive, and
// free of any work, when the device has no ranges or no current operation.
class TextRemoval {
 public:
  // divisor: hsize for horizontal text, the font size for vertical text;
  // the removed-run numbers are -1000 x the run's advance / divisor.
  TextRemoval(PageTextObjs* device, bool vertical, Fixed26 divisor);
  ~TextRemoval();
  TextRemoval(const TextRemoval&) = delete;
  TextRemoval& operator=(const TextRemoval&) = delete;

  bool active() const { return active_; }

  // A string element (or the string of Tj) starts.
  void beginString(const PdfObject* string);
  // After a glyph's record was appended and before its advance: offset is
  // the byte where its code starts in the string.
  void glyph(int32_t offset);
  void endString();
  // A TJ element that is not a non-empty string: a number (appended rounded),
  // an empty string (appended as it is) or anything else (appended as 0).
  void otherElement(const PdfObject* element);
  // The end of the operation: the rebuilt text, if any character was
  // removed, becomes the attachment of the current operation.
  void finish();

 private:
  Fixed26 position() const;
  // The operands but the last, an empty string or array, the operator.
  bool openRebuiltText();
  void appendRunNumber();
  void appendPiece(int32_t end);

  PageTextObjs* device_;
  bool active_ = false;
  bool vertical_;
  Fixed26 divisor_;
  bool ok_ = true;  // false once memory ran out: nothing is attached
  PdfArray rebuilt_;
  RebuiltText* out_ = nullptr;
  const PdfObject* string_ = nullptr;
  int32_t keptStart_ = 0;
  bool runOpen_ = false;
  Fixed26 runStart_ = 0;
};

}  // namespace vex
