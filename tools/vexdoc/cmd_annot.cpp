// vexdoc annot: edits a page's annotations as an application does through
// the Page annotation calls, saving OUT as IN with an incremental update.
//   annot add IN OUT --page N goto --rect R --dest P --top T
//   annot add IN OUT --page N uri --rect R URI
//   annot add IN OUT --page N stamp --rect R --icon I
//   annot add IN OUT --page N bitmap --rect R --jpeg F
//   annot remove|copy|move IN OUT --page N --index I [--to M] [--rect R]
//   annot at FILE --page N X Y
// R is X0,Y0,X1,Y1 in page coordinates (the displayed page, points, y up);
// pages count from 1, annotation indexes from 0 (as `vexdoc annots` shows
// them). copy and move go to page M (default N) and with --rect give the
// annotation that rectangle (for copy in page M's coordinates, for move in
// page N's, as the application's moveAnnot takes it); at prints the index
// and type code of the annotation under the point, or "none".
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "api/page_handle.h"
#include "command.h"
#include "doc_args.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_geometry_edit_find.h"
#include "editing/annot_link.h"
#include "editing/annot_stamp_create.h"
#include "editing/page_annots.h"
#include "editing/page_annots_move.h"
#include "page_engine.h"
#include "security/encryptor.h"
#include "security/security_handler.h"
#include "writer/incremental_save.h"

namespace vex {

namespace {

constexpr const char* kUsage =
    "usage: annot add IN OUT --page N goto --rect R --dest P --top T\n"
    "       annot add IN OUT --page N uri --rect R URI\n"
    "       annot add IN OUT --page N stamp --rect R --icon I\n"
    "       annot add IN OUT --page N bitmap --rect R --jpeg F\n"
    "       annot remove|copy|move IN OUT --page N --index I [--to M] [--rect R]\n"
    "       annot at FILE --page N X Y\n"
    "R = X0,Y0,X1,Y1 in page coordinates";

bool toNumber(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (*end != 0 || errno != 0 || !std::isfinite(v) || std::fabs(v) > 1e7) return false;
  *out = v;
  return true;
}

bool toInt(const std::string& s, long low, long high, int* out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != 0 || errno != 0 || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

Fixed26 toFixed(double v) { return static_cast<Fixed26>(v * FIXED26_ONE); }

bool toRect(const std::string& s, FixedRect* out) {
  double v[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = s.find(',', start);
    if ((i < 3) != (comma != std::string::npos)) return false;
    if (!toNumber(s.substr(start, i < 3 ? comma - start : std::string::npos), &v[i])) return false;
    start = comma + 1;
  }
  *out = {toFixed(v[0]), toFixed(v[1]), toFixed(v[2]), toFixed(v[3])};
  return true;
}

// The options given (--name value) and the plain words, in order.
struct Args {
  std::map<std::string, std::string> options;
  std::vector<std::string> plain;
};

bool split(const std::vector<std::string>& args, Args* out) {
  static const char* const kOptions[] = {"--page", "--rect", "--dest", "--top", "--icon",
                                         "--jpeg", "--index", "--to"};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& o = args[i];
    if (o.rfind("--", 0) != 0) {
      out->plain.push_back(o);
      continue;
    }
    bool known = false;
    for (const char* k : kOptions) known = known || o == k;
    if (!known) return commandError("unknown option " + o + "\n" + kUsage), false;
    if (i + 1 >= args.size()) return commandError(o + " needs a value"), false;
    out->options[o] = args[++i];
  }
  return true;
}

// The open document and the pages it holds loaded, given back at the end.
class Session {
 public:
  ~Session() {
    for (PdfPage* p : pages_) {
      releasePageContent(h, p);
      h->releasePage(p);
    }
  }
  bool open(CommandDocument* d, const std::string& path, FileStream* file, EngineContext* engine, int mode) {
    int code = file->open(path.c_str(), mode) == 0 ? d->file.open(file, d->handler.get(), engine) : OPEN_CODE_NO_FILE;
    code = mapRefusedOpen(code, d->handler.get(), d->file.securityFilter);
    if (code != OPEN_CODE_OK) return commandError("cannot open " + path + " (open code " + std::to_string(code) + ")"), false;
    h = d->file.handle;
    return true;
  }
  // Page number n (from 1) with its content loaded, or null with a message.
  PdfPage* page(int n) {
    const int32_t count = h->getPageCount();
    if (n < 1 || n > count) {
      commandError("page " + std::to_string(n) + " does not exist (the document has " + std::to_string(count) +
                   (count == 1 ? " page)" : " pages)"));
      return nullptr;
    }
    PdfPage* p = h->getPage(n - 1);
    if (p == nullptr || loadPageContent(h, p, nullptr) == 0) {
      if (p != nullptr) h->releasePage(p);
      commandError("page " + std::to_string(n) + " cannot be read");
      return nullptr;
    }
    pages_.push_back(p);
    return p;
  }
  DocHandle* h = nullptr;

 private:
  std::vector<PdfPage*> pages_;
};

// Runs the edit on page N; true when it was made.
bool addAnnot(Session* s, PdfPage* page, const Args& a) {
  if (a.plain.size() < 3) return commandError(kUsage), false;
  const std::string& kind = a.plain[2];
  FixedRect rect;
  const auto r = a.options.find("--rect");
  if (r == a.options.end() || !toRect(r->second, &rect)) return commandError("--rect X0,Y0,X1,Y1 is needed"), false;
  auto option = [&](const char* name) {
    const auto it = a.options.find(name);
    return it == a.options.end() ? std::string() : it->second;
  };
  bool done = false;
  if (kind == "goto" && a.plain.size() == 3) {
    int dest = 0;
    double top = 0;
    if (!toInt(option("--dest"), 1, 0x7FFFFFFF, &dest) || !toNumber(option("--top"), &top))
      return commandError("goto needs --dest P (a page from 1) and --top T"), false;
    PdfPage* target = s->page(dest);
    if (target == nullptr) return false;
    done = addAnnotGoto(page, rect, target, toFixed(top));
  } else if (kind == "uri" && a.plain.size() == 4) {
    done = addAnnotURI(page, rect, a.plain[3].c_str());
  } else if (kind == "stamp" && a.plain.size() == 3) {
    int icon = 0;
    if (!toInt(option("--icon"), 0, STANDARD_STAMP_COUNT - 1, &icon))
      return commandError("stamp needs --icon I (0-22)"), false;
    done = addAnnotStamp(page, rect, icon);
  } else if (kind == "bitmap" && a.plain.size() == 3) {
    const std::string jpeg = option("--jpeg");
    if (jpeg.empty()) return commandError("bitmap needs --jpeg F"), false;
    const int32_t image = s->h->newImageJPEG(jpeg.c_str(), 0);
    if (image == 0) return commandError("cannot read the JPEG file " + jpeg), false;
    done = addAnnotBitmap(page, {image, 0}, rect);
  } else {
    return commandError(kUsage), false;
  }
  if (!done) commandError("the annotation could not be added");
  return done;
}

bool editAnnot(Session* s, PdfPage* page, const std::string& verb, const Args& a) {
  int index = 0;
  const auto i = a.options.find("--index");
  if (i == a.options.end() || !toInt(i->second, 0, 0x7FFFFFFF, &index))
    return commandError("--index I (from 0) is needed"), false;
  if (index >= page->annotCount || page->annots[index] == nullptr)
    return commandError("page has no annotation " + std::to_string(index)), false;
  auto* annot = static_cast<PdfAnnot*>(page->annots[index]);
  FixedRect rect;
  const auto r = a.options.find("--rect");
  if (r != a.options.end() && !toRect(r->second, &rect)) return commandError("--rect takes X0,Y0,X1,Y1"), false;
  const FixedRect* newRect = r != a.options.end() ? &rect : nullptr;
  bool done = false;
  if (verb == "remove") {
    done = removeAnnotAt(page, index, true);
  } else {
    PdfPage* target = page;
    const auto t = a.options.find("--to");
    if (t != a.options.end()) {
      int to = 0;
      if (!toInt(t->second, 1, 0x7FFFFFFF, &to)) return commandError("--to takes a page from 1"), false;
      target = s->page(to);
      if (target == nullptr) return false;
    }
    done = verb == "copy" ? copyAnnot(target, annot, newRect) : moveAnnot(page, target, annot, newRect);
  }
  if (!done) commandError("the annotation could not be " + std::string(verb == "copy" ? "copied" : verb == "move" ? "moved" : "removed"));
  return done;
}

int runAt(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  Args a;
  if (!split(args, &a)) return 1;
  int pageNumber = 0;
  double x = 0, y = 0;
  const auto p = a.options.find("--page");
  if (a.plain.size() != 3 || p == a.options.end() || !toInt(p->second, 1, 0x7FFFFFFF, &pageNumber) ||
      !toNumber(a.plain[1], &x) || !toNumber(a.plain[2], &y))
    return commandError(kUsage);
  EngineContext engine;
  setupPageEngine(&engine, false);
  FileStream file;
  Session s;
  if (!s.open(&d, a.plain[0], &file, &engine, 1)) return 1;  // read only
  PdfPage* page = s.page(pageNumber);
  if (page == nullptr) return 1;
  const PdfAnnot* hit = getAnnotFromPoint(page, toFixed(x), toFixed(y));
  if (hit == nullptr) {
    std::printf("none\n");
    return 0;
  }
  std::printf("%d %d\n", page->annots.lastIndexOf(hit), hit->type);
  return 0;
}

int runAnnot(const std::vector<std::string>& argv) {
  if (argv.empty()) return commandError(kUsage);
  const std::string verb = argv[0];
  if (verb == "at") return runAt(std::vector<std::string>(argv.begin() + 1, argv.end()));
  if (verb != "add" && verb != "remove" && verb != "copy" && verb != "move") return commandError(kUsage);
  std::vector<std::string> args(argv.begin() + 1, argv.end());
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  Args a;
  if (!split(args, &a)) return 1;
  int pageNumber = 0;
  const auto p = a.options.find("--page");
  if (a.plain.size() < 2 || p == a.options.end() || !toInt(p->second, 1, 0x7FFFFFFF, &pageNumber))
    return commandError(kUsage);
  const std::string in = a.plain[0], out = a.plain[1];
  if (in == out) return commandError("IN and OUT must differ");
  if (verb != "add" && a.plain.size() != 2) return commandError(kUsage);

  EngineContext engine;
  setupPageEngine(&engine, false);
  if (!copyFile(in, out)) return commandError("cannot copy " + in + " to " + out);
  bool ok = false;
  {
    FileStream file;
    Session s;
    if (s.open(&d, out, &file, &engine, 3)) {
      PdfPage* page = s.page(pageNumber);
      ok = page != nullptr && (verb == "add" ? addAnnot(&s, page, a) : editAnnot(&s, page, verb, a));
      if (ok) {
        PdfDocument* doc = d.file.doc();
        std::unique_ptr<EncryptorBase> enc;
        if (doc->securityFilter[0] && doc->security) enc.reset(doc->security->createEncryptor());
        ok = s.h->saveDocument(enc.get()) == SAVE_DONE;
        if (!ok) commandError("saving " + out + " failed");
      }
    }
  }
  if (!ok) {
    std::remove(out.c_str());
    return 1;
  }
  std::printf("saved: %s (annotation %s on page %d, incremental)\n", out.c_str(),
              verb == "add" ? "added" : verb == "remove" ? "removed" : verb == "copy" ? "copied" : "moved",
              pageNumber);
  return 0;
}

CommandRegistration reg({"annot",
                         "add|remove|copy|move IN OUT --page N ... | at FILE --page N X Y",
                         "add links and stamps, remove, copy or move annotations (incremental save); "
                         "find the annotation under a point",
                         runAnnot});

}  // namespace

}  // namespace vex
