// What a command that reads a page's text sets up first, as vexdoc text
// does: the standard-font outlines the page's records lack, and this
// machine's fonts and the annotation font for annotations whose generated
// appearances set text.
#pragma once

namespace vex {

class PageTextObjs;
class PdfPage;

// Sets up what the page's text needs after a first reading of it into
// records (the page still loaded): the outline files of the standard fonts
// shown without a program of their own, and the host fonts when the page
// has fields, FreeText boxes, lines or stamps. True when something was set
// up: the document's fonts keep what they were loaded with, so the caller
// opens the document again and reads the page anew.
bool setUpForPageText(const PdfPage* page, const PageTextObjs& records);

}  // namespace vex
