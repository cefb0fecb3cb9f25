// Helpers of the page tests: a full rewrite of a document (the writer's Save
// As) and small readers of oracle output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vex {

class PdfDocument;
class PdfPage;

namespace pagetest {

// Writes the document (changed versions included) as a new file at path
// through the full rewrite. False when the file cannot be written.
bool saveFullRewrite(PdfDocument* doc, const std::string& path);

// The object numbers of qpdf --show-pages, in page order; empty when qpdf
// is missing or fails.
std::vector<int32_t> qpdfPageObjects(const std::string& path);

// The integer PieceIndex the fixture scripts put into page dictionaries, -1
// when absent.
int32_t pieceIndex(const PdfPage* page);

}  // namespace pagetest

}  // namespace vex
