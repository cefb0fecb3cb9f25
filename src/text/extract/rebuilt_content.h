// Removing characters from a page's content: the page runs through the
// character extractor with ranges of record indices to remove (the indices
// its text readers see), and its compiled content is written back as
// content-stream text with each text operation that lost characters
// replaced by the extractor's rebuilt version of it.
#pragma once

#include <cstdint>

#include "base/status.h"

namespace vex {

class IoStream;
class PdfPage;
struct CompiledContent;
struct RemoveRange;

// The content as content-stream text, one operation a line; an operation
// that carries rebuilt text is written as that text. Inline images are
// written with their dictionary as given and their data as read.
Status writeRebuiltContent(const CompiledContent* content, IoStream* out);

// Runs the page (its content loaded by the caller) through a fresh
// extractor that removes the records of the ranges, writes the page's
// content with the rebuilt operations to out, and leaves the compiled
// content without attachments again. Text shown by forms is extracted and
// counted but stays in the forms. Fails when the content run did not
// complete or a write failed.
Status removePageText(PdfPage* page, const RemoveRange* ranges, int32_t count, IoStream* out);

}  // namespace vex
