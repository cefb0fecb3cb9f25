// vexdoc edit IN OUT EDIT...: applies Info, XMP, page and outline edits to a
// copy of IN and saves them into OUT as an incremental update, in the order
// given. Pages and outline items count from 1; outline items in document
// order, as `vexdoc outline` prints them.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "api/doc_handle.h"
#include "api/doc_information.h"
#include "base/utf.h"
#include "command.h"
#include "doc_args.h"
#include "document/navigation/outline.h"

namespace vex {

namespace {

// Applies a list of edits to one open copy of a document and saves once at the end. runEdit sorts
// the words into file names and flag/value pairs, opens the copy, and hands the pairs one by one
// to Editor::apply, which parses the value, turns page numbers from 1 into indexes from 0 and
// calls the document handle. An empty string from apply means success; the first problem ends the
// run before the save. Each edit sees the result of those before it, so numbers refer to the
// document as it stands at that moment.
const char* const kUsage =
    "edit IN OUT [--info KEY=VALUE] [--xmp FILE] [--new-page AT:W:H] [--remove-page N] [--move-page FROM:TO] "
    "[--rotate N:DEG] [--crop N:DX0,DY0,DX1,DY1] [--import SRC:PAGE:AT] [--outline-add PAGE:TITLE] "
    "[--outline-child I:PAGE:TITLE] [--outline-retitle I:TITLE] [--outline-remove I] [--password P]";

// The zero-filled buffer is longer than the text can need, since units never outnumber UTF-8
// bytes, so the result is terminated even for an empty string. Callers pass data() of the
// temporary, which lives until the end of that statement.
std::vector<uint16_t> utf16(const std::string& s) {
  std::vector<uint16_t> out(s.size() + 2);
  utf8ToUtf16(s.c_str(), out.data(), static_cast<int32_t>(s.size()) + 1);
  return out;
}

// Splits "a:b:c" into at most n parts (the last keeps any further ':').
std::vector<std::string> split(const std::string& s, char sep, size_t n) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Stops one part short of n, so the rest stays whole: "2:5:Part 1: Start" with n = 3 gives "2",
  // "5" and "Part 1: Start". Too few separators give fewer parts, which callers detect by the
  // size.
  while (parts.size() + 1 < n) {
    const size_t at = s.find(sep, start);
    if (at == std::string::npos) break;
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(s.substr(start));
  return parts;
}

bool toInt(const std::string& s, int32_t* out) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // The empty string needs its own test: strtol leaves end at the terminator, so it would pass as
  // 0. The range test matters where long is wider than 32 bits.
  if (s.empty() || *end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// Unlike toInt, this writes *out even when it returns false, so callers must check the result
// before using the value.
bool toFloat(const std::string& s, float* out) {
  char* end = nullptr;
  *out = std::strtof(s.c_str(), &end);
  return !s.empty() && *end == 0;
}

// Item n (from 1) of the outline in document order, or null.
OutlineItem* outlineItem(DocHandle* h, int32_t n) {
  // Walks the tree with parents before children and children before later siblings. If A has
  // children A1 and A2 and is followed by B, the numbers are A 1, A1 2, A2 3 and B 4. An n below 1
  // or past the end gives null.
  OutlineItem* item = h->getOutlineRoot();
  for (int32_t i = 1; item != nullptr; i++) {
    if (i == n) return item;
    if (item->first != nullptr) {
      item = item->first;
      // In a for loop continue still runs i++, so the step down to the child is counted.
      continue;
    }
    while (item != nullptr && item->nextSibling == nullptr) item = item->parent;
    // The climb above stops at the nearest item or ancestor with a next sibling; null here means
    // the whole outline has been visited.
    if (item != nullptr) item = item->nextSibling;
  }
  return nullptr;
}

// Holds the state shared by the edits of one run. The handle belongs to the CommandDocument in
// runEdit and must outlive this object.
struct Editor {
  DocHandle* h;
  // Documents opened by --import stay open until the editor is destroyed, which is after the save
  // in runEdit.
  std::vector<std::unique_ptr<CommandDocument>> sources;

  // One edit; an empty string when done, else what went wrong.
  std::string apply(const std::string& flag, const std::string& value) {
    if (flag == "--info") {
      // Splits at the first "=", so a value may contain more of them: "Title=a=b" sets Title to
      // "a=b". "Title=" is accepted with an empty value.
      const auto kv = split(value, '=', 2);
      if (kv.size() != 2 || kv[0].empty()) return "--info needs KEY=VALUE";
      return h->setMeta(kv[0].c_str(), utf16(kv[1]).data()) ? "" : "cannot set Info " + kv[0];
    }
    if (flag == "--xmp") {
      std::ifstream in(value, std::ios::binary);
      if (!in) return "cannot read " + value;
      // The extra parentheses around the first argument keep this from being parsed as a function
      // declaration.
      const std::string packet((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Keeps the length well inside int32_t for the cast below.
      if (packet.size() > INT32_MAX / 2) return "XMP packet too large";
      return apiSetXMP(h, packet.c_str(), static_cast<int32_t>(packet.size())) ? "" : "cannot set the XMP packet";
    }
    if (flag == "--new-page") {
      const auto p = split(value, ':', 3);
      int32_t at;
      float w, hgt;
      if (p.size() != 3 || !toInt(p[0], &at) || !toFloat(p[1], &w) || !toFloat(p[2], &hgt))
        return "--new-page needs AT:W:H";
      PdfPage* page = h->newPage(at - 1, w, hgt);
      if (page == nullptr) return "cannot make a page of " + p[1] + " x " + p[2];
      // The new page is not edited further here, so its handle is given back at once.
      h->releasePage(page);
      return "";
    }
    if (flag == "--remove-page") {
      int32_t n;
      if (!toInt(value, &n) || n < 1) return "--remove-page needs N";
      return h->removePage(n - 1) ? "" : "no page " + value;
    }
    if (flag == "--move-page") {
      const auto p = split(value, ':', 2);
      int32_t from, to;
      if (p.size() != 2 || !toInt(p[0], &from) || !toInt(p[1], &to) || from < 1 || to < 1)
        return "--move-page needs FROM:TO";
      return h->movePage(from - 1, to - 1) ? "" : "cannot move page " + p[0];
    }
    if (flag == "--rotate") {
      const auto p = split(value, ':', 2);
      int32_t n, deg;
      if (p.size() != 2 || !toInt(p[0], &n) || !toInt(p[1], &deg) || n < 1) return "--rotate needs N:DEG";
      return h->setPageRotate(n - 1, deg) ? "" : "no page " + p[0];
    }
    if (flag == "--crop") {
      const auto p = split(value, ':', 2);
      int32_t n;
      if (p.size() != 2 || !toInt(p[0], &n) || n < 1) return "--crop needs N:DX0,DY0,DX1,DY1";
      // A fifth number is not split off but stays in the last part, where toFloat refuses it
      // because of the comma.
      const auto d = split(p[1], ',', 4);
      float v[4];
      if (d.size() != 4) return "--crop needs N:DX0,DY0,DX1,DY1";
      for (int i = 0; i < 4; i++)
        if (!toFloat(d[static_cast<size_t>(i)], &v[i])) return "--crop needs N:DX0,DY0,DX1,DY1";
      const Fixed26 a = fixedFromFloat(v[0]), b = fixedFromFloat(v[1]), c = fixedFromFloat(v[2]),
                    e = fixedFromFloat(v[3]);
      // Tested apart so that a failure of changePageRect can be reported as a bad box and not as a
      // missing page.
      if (n > h->getPageCount()) return "no page " + p[0];
      return h->changePageRect(n - 1, &a, &b, &c, &e)
                 ? ""
                 : "cannot crop page " + p[0] + " by " + p[1] + ": the box would be empty or past the largest page";
    }
    if (flag == "--import") {
      const auto p = split(value, ':', 3);
      int32_t page, at;
      if (p.size() != 3 || !toInt(p[1], &page) || !toInt(p[2], &at) || page < 1) return "--import needs SRC:PAGE:AT";
      auto src = std::make_unique<CommandDocument>();
      if (src->open(p[0], true) != OPEN_CODE_OK) return "cannot open " + p[0];
      ImportContext* ctx = h->importStart(src->file.handle);
      if (ctx == nullptr) return "cannot import from " + p[0];
      const int32_t done = h->importPage(ctx, page - 1, at - 1);
      // The context is ended before the result is looked at, so a failed import closes it too.
      h->importEnd(ctx);
      sources.push_back(std::move(src));
      return done ? "" : "cannot import page " + p[1] + " of " + p[0];
    }
    if (flag == "--outline-add") {
      const auto p = split(value, ':', 2);
      int32_t page;
      if (p.size() != 2 || !toInt(p[0], &page) || page < 1) return "--outline-add needs PAGE:TITLE";
      return h->insertOutline(utf16(p[1]).data(), page - 1, 0) ? "" : "cannot add an outline item to page " + p[0];
    }
    if (flag == "--outline-child") {
      const auto p = split(value, ':', 3);
      int32_t i, page;
      if (p.size() != 3 || !toInt(p[0], &i) || !toInt(p[1], &page) || page < 1)
        return "--outline-child needs I:PAGE:TITLE";
      // Items are looked up anew for each edit, because an earlier edit may have shifted the
      // numbers.
      OutlineItem* item = outlineItem(h, i);
      if (item == nullptr) return "no outline item " + p[0];
      return h->addOutlineChild(item, utf16(p[2]).data(), page - 1, 0) ? "" : "cannot add a child to item " + p[0];
    }
    if (flag == "--outline-retitle") {
      const auto p = split(value, ':', 2);
      int32_t i;
      if (p.size() != 2 || !toInt(p[0], &i)) return "--outline-retitle needs I:TITLE";
      OutlineItem* item = outlineItem(h, i);
      if (item == nullptr) return "no outline item " + p[0];
      return h->setOutlineTitle(item, utf16(p[1]).data()) ? "" : "cannot retitle item " + p[0];
    }
    if (flag == "--outline-remove") {
      int32_t i;
      if (!toInt(value, &i)) return "--outline-remove needs I";
      OutlineItem* item = outlineItem(h, i);
      if (item == nullptr) return "no outline item " + value;
      return h->removeOutline(item) ? "" : "cannot remove item " + value;
    }
    // An unknown flag is found here, after the output was opened but before anything is saved.
    return "unknown edit " + flag;
  }
};

int runEdit(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  UpdateOutput output;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> edits;
  for (size_t i = 0; i < args.size(); i++) {
    if (args[i].rfind("--", 0) == 0) {
      if (i + 1 >= args.size()) return commandError(args[i] + " needs a value");
      // The word after a flag is its value even if it starts with "--"; the extra i++ keeps it
      // from being read again.
      edits.emplace_back(args[i], args[i + 1]);
      i++;
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) return commandError(std::string("usage: ") + kUsage);
  if (edits.empty()) return commandError("no edit given");
  const std::string& in = files[0];
  const std::string& outPath = files[1];
  if (in == outPath) return commandError("IN and OUT must differ");
  if (!output.open(&d, in, outPath, nullptr)) return 1;
  // Declared after the document and the output, so it is destroyed before both, along with its
  // import sources.
  Editor editor{d.file.handle, {}};
  for (const auto& e : edits) {
    const std::string problem = editor.apply(e.first, e.second);
    if (!problem.empty()) return commandError(problem);
  }
  if (!output.save(&d)) return 1;
  std::printf("saved: %s (incremental, %zu edits)\n", outPath.c_str(), edits.size());
  return 0;
}

// Adding 5 skips "edit " at the start of kUsage, as the command name is given separately; the text
// must keep that prefix.
CommandRegistration reg({"edit", kUsage + 5, "apply Info, XMP, page and outline edits and save them incrementally",
                         runEdit, true});

}  // namespace

}  // namespace vex
