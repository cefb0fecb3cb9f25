// vexdoc addtext IN OUT --page N --x X --y Y --size S --font NAME TEXT:
// writes TEXT at (X, Y) of page N (page coordinates, points, y up) in a new
// embedded font made from the registered system font NAME, and saves OUT as
// IN with an incremental update appended, as an application does through
// Document.newFontCID, Page.addResFont, PageContent and Page.addContent.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "api/content_builder.h"
#include "api/doc_handle.h"
#include "api/page_edit.h"
#include "api/page_handle.h"
#include "base/utf.h"
#include "command.h"
#include "doc_args.h"
#include "document/pages/pdf_page.h"
#include "document/services/font_services.h"
#include "fonts/pdf_font.h"
#include "page_engine.h"

namespace vex {

namespace {

// Draws one string on one page and appends the change to a copy of the document. The command line
// is parsed in full before any file is opened; then the copy is opened, the page and its content
// are loaded, a font is made, and writeText adds the drawing operators to the page. From the point
// where the content is loaded, failures no longer return at once: a flag carries the result past
// the release of font, content and page, and saving comes last and is skipped if a step failed.
constexpr const char* kUsage = "usage: addtext IN OUT --page N --x X --y Y --size S --font NAME TEXT";

// Style flags of the new font: embed the program, no synthetic style.
constexpr int32_t kEmbedFont = 0x08;

// The whole string has to be a number: "12pt" is refused because strtod stops at the "p". On
// failure *out keeps its old value.
bool toNumber(const std::string& s, float* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so a stale value would
  // make a good number fail.
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  // strtod also reads "nan" and "inf", which the isfinite test turns away.
  if (*end != 0 || errno != 0 || !std::isfinite(v) || std::fabs(v) > 1e7) return false;
  *out = static_cast<float>(v);
  return true;
}

struct AddTextArgs {
  std::string in, out, font, text;
  int page = 0;
  float x = 0, y = 0, size = 0;
};

// Plain words and options may be mixed in any order. On failure the message is already printed and
// *a may be partly filled, so the caller must not use it.
bool parseArgs(const std::vector<std::string>& args, AddTextArgs* a) {
  std::vector<std::string> plain;
  bool havePage = false, haveX = false, haveY = false, haveSize = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& o = args[i];
    const bool takesValue = o == "--page" || o == "--x" || o == "--y" || o == "--size" || o == "--font";
    if (!takesValue) {
      if (o.rfind("--", 0) == 0) return commandError("unknown option " + o + "\n" + kUsage), false;
      plain.push_back(o);
      continue;
    }
    if (i + 1 >= args.size()) return commandError(o + " needs a value"), false;
    // The value is taken whatever it looks like, so "--x -20" works, and the increment keeps it
    // out of the plain words.
    const std::string& v = args[++i];
    if (o == "--page") {
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      // The upper bound keeps the cast to int exact where long has 64 bits.
      if (v.empty() || *end != 0 || n < 1 || n > 0x7FFFFFFF)
        return commandError("--page takes a page number from 1"), false;
      a->page = static_cast<int>(n);
      havePage = true;
    } else if (o == "--font") {
      a->font = v;
    } else {
      // The other options were handled above, so what is neither --x nor --y here is --size.
      float* target = o == "--x" ? &a->x : o == "--y" ? &a->y : &a->size;
      if (!toNumber(v, target)) return commandError(o + " takes a number, not '" + v + "'"), false;
      (o == "--x" ? haveX : o == "--y" ? haveY : haveSize) = true;
    }
  }
  // Zero is a valid coordinate, so the flags, not the values, tell whether --x and --y were given.
  if (plain.size() != 3 || !havePage || !haveX || !haveY || !haveSize || a->font.empty())
    return commandError(kUsage), false;
  if (!(a->size > 0)) return commandError("--size must be above 0"), false;
  a->in = plain[0];
  a->out = plain[1];
  a->text = plain[2];
  if (a->in == a->out) return commandError("IN and OUT must differ"), false;
  if (a->text.empty()) return commandError("TEXT is empty"), false;
  return true;
}

// The page's content gets BT, the font, the position and the text.
bool writeText(DocHandle* h, PdfPage* page, PdfFont* font, const AddTextArgs& a) {
  // The font needs a resource entry on this page first, because the content selects it through
  // that entry.
  const NamedResource* named = apiAddResFont(h, nullptr, page, font);
  if (named == nullptr) return commandError("the font cannot be added to the page's resources"), false;
  // UTF-16 never needs more units than UTF-8 has bytes (a 2-byte letter gives 1 unit, a 4-byte
  // character 2), so the zero-filled extra unit ends the string.
  std::vector<uint16_t> units(a.text.size() + 1);
  utf8ToUtf16(a.text.c_str(), units.data(), static_cast<int32_t>(a.text.size()));
  ContentBuilder content;
  contentTextBegin(&content);
  if (!apiContentSetFont(&content, named, a.size)) return commandError("the font cannot be set at that size"), false;
  if (!contentTextMove(&content, a.x, a.y)) return commandError("--x and --y must be finite numbers"), false;
  apiContentDrawText(&content, named, units.data());
  contentTextEnd(&content);
  if (!apiAddContent(h, page, &content, true)) return commandError("the text cannot be added to the page"), false;
  return true;
}

int runAddText(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  // Locals are destroyed in reverse order, so the document goes away before the output it was
  // opened with.
  UpdateOutput output;
  CommandDocument d;
  // Shared options are taken out first, since parseArgs refuses options it does not know.
  if (!d.takeOptions(&args)) return 1;
  AddTextArgs a;
  if (!parseArgs(args, &a)) return 1;

  EngineContext engine;
  setupPageEngine(&engine, false);
  if (!output.open(&d, a.in, a.out, &engine)) return 1;
  DocHandle* h = d.file.handle;

  const int32_t count = h->getPageCount();
  if (a.page > count)
    return commandError("page " + std::to_string(a.page) + " does not exist (the document has " +
                        std::to_string(count) + (count == 1 ? " page)" : " pages)"));
  // parseArgs guarantees a page of at least 1, so the index passed here is not negative.
  PdfPage* page = h->getPage(a.page - 1);
  if (page == nullptr || loadPageContent(h, page, nullptr) == 0) {
    if (page != nullptr) h->releasePage(page);
    return commandError("page " + std::to_string(a.page) + " cannot be read");
  }
  PdfFont* font = h->newFontCID(a.font.c_str(), kEmbedFont);
  bool ok = font != nullptr;
  if (!ok) {
    commandError("font '" + a.font + "' not found among the system fonts");
  } else {
    ok = writeText(h, page, font, a);
  }
  // Runs after a failed writeText too; the null test covers the case where no font was made.
  if (font != nullptr) unloadFont(&h->core, font);
  releasePageContent(h, page);
  h->releasePage(page);
  if (!ok || !output.save(&d)) return 1;
  std::printf("saved: %s (text added to page %d, incremental)\n", a.out.c_str(), a.page);
  return 0;
}

CommandRegistration reg({"addtext", "IN OUT --page N --x X --y Y --size S --font NAME TEXT",
                         "write text on a page in a new embedded font and save it as an incremental update",
                         runAddText, true});

}  // namespace

}  // namespace vex
