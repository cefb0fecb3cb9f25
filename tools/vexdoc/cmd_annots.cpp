// vexdoc annots FILE [--page N] [--save OUT]: one line per entry of each
// page's Annots, as the annotation classes read it: page and index, Subtype
// and type code, Rect, F as flag words, the colour word, Contents and T as
// UTF-8, NM, the popup link, a link's action or destination and an
// attachment's file name, the geometry of the drawn classes
// (annot_geometry_text.h); "null" where no annotation object is made. With
// --save, OUT is a copy of FILE with what loading the annotations generated
// (the appearances of notes, attachments, markup and FreeText boxes that had
// none; FreeText in the annotation font) appended as an incremental update.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "annots/annot_attachment.h"
#include "annots/annot_classes.h"
#include "annots/annot_text.h"
#include "annot_geometry_text.h"
#include "api/doc_handle.h"
#include "base/pdf_text.h"
#include "command.h"
#include "doc_args.h"
#include "document/navigation/action.h"
#include "document/pages/pdf_page.h"
#include "page_engine.h"

namespace vex {

namespace {

// Prints one text line for each annotation slot of the chosen pages. runAnnots parses the
// arguments, opens the document either directly or as a copy to be saved, and walks the pages;
// loading a page's content is what fills its annotation list, so each page is loaded, listed,
// unloaded and released in that order. printAnnot builds a line from the common fields, then adds
// those of the concrete class picked by the type code, with small helpers for strings, numbers,
// flags and actions. This table is indexed by that type code, so its order must follow the codes.
constexpr const char* kSubtypes[] = {
    "?",         "Text",      "Link",      "FreeText", "Line",   "Square", "Circle",         "Polygon", "PolyLine",
    "Highlight", "Underline", "Squiggly",  "StrikeOut", "Stamp", "Caret",  "Ink",            "Popup",   "FileAttachment",
    "Sound",     "Movie",     "Widget",    "Screen",   "PrinterMark", "TrapNet", "Watermark", "3D",   "RichMedia",
};
// The position is the bit number in F, so bit 2 (value 4) is "Print". The loop in flagWords runs
// to 10, the length of this table; change both together.
constexpr const char* kFlagWords[] = {"Invisible", "Hidden",   "Print",  "NoZoom",       "NoRotate",
                                      "NoView",    "ReadOnly", "Locked", "ToggleNoView", "LockedContents"};
// Indexed by Action::kind. Slot 0 is a placeholder, and actionText also prints "?" for a kind
// outside the table.
constexpr const char* kActionKinds[] = {"?",      "GoTo",   "GoToR",      "GoToE",     "Launch",      "Thread",
                                        "URI",    "Sound",  "Movie",      "Hide",      "Named",       "SubmitForm",
                                        "ResetForm", "ImportData", "JavaScript", "Rendition", "Trans", "GoTo3DView",
                                        "SetOCGState"};

// A PDF text string as UTF-8 in double quotes, with \", \\ and control bytes
// escaped (\n, \r, \t, \xNN).
std::string quoted(const ByteString* text) {
  // A null or empty text leaves this empty, so the result is a bare pair of quotes.
  std::string utf8;
  if (text != nullptr && text->length > 0) {
    // One input byte can become three in UTF-8: a bullet is a single byte in PDFDocEncoding and
    // three in UTF-8. A 10-byte text gets a 38-byte buffer, of which 37 are offered to the
    // converter, and the string is then cut to the length it returns.
    utf8.resize(static_cast<size_t>(text->length) * 3 + 8);
    const int32_t n = pdfTextToUtf8(text, &utf8[0], static_cast<int32_t>(utf8.size()) - 1);
    utf8.resize(static_cast<size_t>(n));
  }
  std::string out = "\"";
  // The byte must be unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative,
  // pass the test for control bytes below and be escaped.
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      // Zero bytes come here too and become \x00, so the finished line holds no terminator that
      // would cut it short when printed through c_str().
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Prints up to four decimals and drops trailing zeros: "12.5000" becomes "12.5". The zeros of
// "100.0000" are removed up to the point and then the point itself, so the result is "100" and not
// "1".
std::string number(Fixed26 v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v) / FIXED26_ONE);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A tiny negative value rounds to "-0.0000" and is stripped to "-0"; it is shown as plain zero.
  return s == "-0" ? "0" : s;
}

// Named bits are joined with "|" and what is left over follows as one hex number, so no set bit is
// lost: 0x404 gives "Print|0x400".
std::string flagWords(int32_t flags) {
  if (flags == 0) return "0";
  std::string out;
  uint32_t rest = static_cast<uint32_t>(flags);
  for (int bit = 0; bit < 10; ++bit) {
    if ((rest & (1u << bit)) == 0) continue;
    // Clearing each named bit leaves in rest just the bits that have no word.
    rest &= ~(1u << bit);
    if (!out.empty()) out += '|';
    out += kFlagWords[bit];
  }
  if (rest != 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", rest);
    if (!out.empty()) out += '|';
    out += hex;
  }
  return out;
}

// The kind decides which class the action is cast to, so a cast must stay under the test for its
// own kind. Other kinds print their name alone, and a null action gives an empty string.
std::string actionText(const Action* action) {
  if (action == nullptr) return "";
  const int32_t kind = action->kind;
  std::string out = kind > 0 && kind < static_cast<int32_t>(sizeof kActionKinds / sizeof kActionKinds[0])
                        ? kActionKinds[kind]
                        : "?";
  if (kind == ACTION_URI) {
    out += ' ' + quoted(&static_cast<const ActionURI*>(action)->uri);
  } else if (kind == ACTION_GOTO) {
    const Destination& d = static_cast<const ActionGoTo*>(action)->dest;
    // The first form that is present wins: a name, then a page object reference, then a page
    // index. Index 0 is a real page, hence the test for >= 0; with none of the three, the line
    // says just "GoTo".
    if (d.name.length > 0) out += " name " + quoted(&d.name);
    else if (d.pageObjNum != 0) out += " page " + std::to_string(d.pageObjNum) + " " + std::to_string(d.pageGen) + " R";
    else if (d.pageIndex >= 0) out += " page index " + std::to_string(d.pageIndex);
  }
  return out;
}

// The page number counts from 1 and the index from 0. The prefix is printed before the null test,
// so an empty slot still gets a line and the indexes stay in step with the page's list.
void printAnnot(int32_t pageNumber, int32_t index, PdfAnnot* a) {
  std::printf("p%d #%d ", pageNumber, index);
  if (a == nullptr) {
    std::printf("null\n");
    return;
  }
  // A code outside the table is shown as "?", but the raw number is still printed after the slash.
  const int32_t type = a->type >= 0 && a->type <= ANNOT_RICH_MEDIA ? a->type : 0;
  std::string line = std::string(kSubtypes[type]) + "/" + std::to_string(a->type);
  // Object number 0 stands for an annotation with no reference of its own, written directly in the
  // page's array.
  if (a->refNum != 0) line += " obj=" + std::to_string(a->refNum) + "/" + std::to_string(a->refGen);
  else line += " direct";
  // The empty rectangle is recognised by its two x values; its limits are not printed as
  // coordinates.
  if (a->rect.x0 == RECT_EMPTY_MIN && a->rect.x1 == RECT_EMPTY_MAX) {
    line += " Rect=none";
  } else {
    line += " Rect=[" + number(a->rect.x0) + " " + number(a->rect.y0) + " " + number(a->rect.x1) + " " +
            number(a->rect.y1) + "]";
  }
  char color[16];
  std::snprintf(color, sizeof color, "%08X", a->colorWord);
  line += " F=" + flagWords(a->flags) + " C=" + color;
  line += " Contents=" + quoted(&a->contents) + " T=" + quoted(&a->title);
  if (a->name.length > 0) line += " NM=" + quoted(&a->name);
  int32_t popupNum = 0, popupGen = 0;
  a->getPopupRef(&popupNum, &popupGen);
  if (popupNum != 0) line += " Popup=" + std::to_string(popupNum) + "/" + std::to_string(popupGen);
  // static_cast checks nothing at run time, so each branch must test the type code of exactly the
  // class it casts to.
  if (a->type == ANNOT_POPUP) {
    const auto* p = static_cast<const AnnotPopup*>(a);
    if (p->parentRefNum != 0) line += " Parent=" + std::to_string(p->parentRefNum) + "/" + std::to_string(p->parentRefGen);
    line += p->open ? " open" : " closed";
  } else if (a->type == ANNOT_LINK) {
    const auto* l = static_cast<const AnnotLink*>(a);
    if (l->action != nullptr) line += " A=" + actionText(l->action.get());
    if (l->pageAction != nullptr) line += " PA=" + actionText(l->pageAction.get());
  } else if (a->type == ANNOT_FILE_ATTACHMENT) {
    const auto* f = static_cast<const AnnotFileAttachment*>(a);
    const ByteString* file = f->fileSpec.firstName();
    if (file != nullptr) line += " FS=" + quoted(file);
    line += std::string(" icon=") + std::to_string(f->icon);
  } else if (a->type == ANNOT_TEXT) {
    line += " icon=" + std::to_string(static_cast<const AnnotText*>(a)->icon);
  }
  line += annotGeometryText(a);
  // The text goes through "%s" because it holds strings from the document, in which a percent sign
  // would otherwise be read as a format.
  std::printf("%s\n", line.c_str());
}

int runAnnots(const std::vector<std::string>& rawArgs) {
  std::vector<std::string> args = rawArgs;
  UpdateOutput saved;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  std::string path, savePath;
  int32_t onlyPage = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    // A --page or --save without a value fails these tests and ends in the usage message, since it
    // starts with "--".
    if (args[i] == "--page" && i + 1 < args.size()) {
      // atoi gives 0 for a word that is no number, which the next test refuses. Zero is also the
      // initial value and means all pages.
      onlyPage = std::atoi(args[++i].c_str());
      if (onlyPage < 1) return commandError("--page takes a page number from 1");
    } else if (args[i] == "--save" && i + 1 < args.size()) {
      savePath = args[++i];
    } else if (args[i].rfind("--", 0) == 0 || !path.empty()) {
      return commandError("usage: annots FILE [--page N] [--save OUT]");
    } else {
      path = args[i];
    }
  }
  if (path.empty()) return commandError("usage: annots FILE [--page N] [--save OUT]");
  if (!savePath.empty() && savePath == path) return commandError("FILE and OUT must differ");

  EngineContext engine;
  setupPageEngine(&engine, false);
  if (savePath.empty()) {
    if (d.open(path, true, &engine) != OPEN_CODE_OK) return 1;
  } else {
    // What loading generates is appended to a copy of FILE.
    if (!saved.open(&d, path, savePath, &engine)) return 1;
  }
  DocHandle* h = d.file.handle;
  const int32_t count = h->getPageCount();
  if (onlyPage > count)
    return commandError("page " + std::to_string(onlyPage) + " does not exist (the document has " +
                        std::to_string(count) + ")");
  // The range is half open and counts from 0: --page 3 gives first 2 and last 3, so one page is
  // visited.
  const int32_t first = onlyPage > 0 ? onlyPage - 1 : 0, last = onlyPage > 0 ? onlyPage : count;
  int status = 0;
  for (int32_t i = first; i < last; ++i) {
    PdfPage* page = h->getPage(i);
    if (page == nullptr || page->loadContent(nullptr) != 1) {
      std::fprintf(stderr, "vexdoc: page %d cannot be read\n", i + 1);
      h->releasePage(page);
      // An unreadable page does not end the listing: later pages are still printed and OUT is
      // still saved, but the exit status is 1.
      status = 1;
      continue;
    }
    for (int32_t k = 0; k < page->annotCount; ++k) printAnnot(i + 1, k, static_cast<PdfAnnot*>(page->annots[k]));
    page->unloadContent();
    h->releasePage(page);
  }
  if (savePath.empty()) return status;
  // Saving has to follow the loop, because loading the pages is what generates the appearances to
  // be appended.
  if (!saved.save(&d)) return 1;
  // This goes to stderr so that standard output holds nothing but the listing.
  std::fprintf(stderr, "saved: %s (incremental)\n", savePath.c_str());
  return status;
}

// The password option in this text is not handled by the loop in runAnnots; takeOptions has
// removed it by then.
CommandRegistration reg({"annots", "FILE [--page N] [--save OUT] [--password P]",
                         "list the annotations of each page as the engine reads them; --save appends what loading "
                         "generated (missing icon appearances) to a copy",
                         runAnnots, true});

}  // namespace

}  // namespace vex
