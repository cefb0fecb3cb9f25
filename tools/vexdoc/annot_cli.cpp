/*
 * Carries an `annot` command from its words to a saved copy of the document. runAnnotEdit splits
 * the words, opens OUT through UpdateOutput, loads the page in an AnnotSession, hands it to the
 * edit callback and saves if that succeeds. Commands that only read use the session's own open
 * calls instead. Kinds and verbs arrive during static initialisation in two shared lists, which
 * the option check and the usage text then read, so both follow whatever is registered.
 */
#include "annot_cli.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "api/doc_handle.h"
#include "api/page_annot_props_api.h"
#include "api/page_handle.h"
#include "base/io_stream.h"
#include "command.h"
#include "doc_args.h"
#include "document/pages/pdf_page.h"
#include "page_engine.h"

namespace vex {

namespace {

// Options every `annot` run takes, and those of the built-in edits.
const char* const kBaseOptions[] = {"--page", "--rect", "--index", "--to"};

// The list is a local static, built on first use, because registrations in other source files may
// run before the globals of this one are initialised.
std::vector<AnnotAddKind>& addKinds() {
  static std::vector<AnnotAddKind> kinds;
  return kinds;
}

std::vector<AnnotVerb>& verbs() {
  static std::vector<AnnotVerb> v;
  return v;
}

}  // namespace

// An option given as "" reads like an absent one; has() tells them apart. Required options can go
// straight to annotInt or annotRect, which refuse "".
std::string AnnotArgs::option(const char* name) const {
  const auto it = options.find(name);
  return it == options.end() ? std::string() : it->second;
}

bool annotNumber(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // refuse a good number. The *end test refuses trailing text such as 12pt.
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (*end != 0 || errno != 0 || !apiAnnotNumberOk(v)) return false;
  *out = v;
  return true;
}

bool annotInt(const std::string& s, long low, long high, int* out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  // The range is tested on the long, before the narrowing cast. errno matters where long has 32
  // bits: a huge number is clamped to 0x7FFFFFFF there, which would pass as a page number.
  if (s.empty() || *end != 0 || errno != 0 || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

// Makes 1.0 into FIXED26_ONE. The range is not checked here; annotNumber does that for typed
// values.
Fixed26 annotFixed(double v) { return static_cast<Fixed26>(v * FIXED26_ONE); }

bool annotRect(const std::string& s, FixedRect* out) {
  double v[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = s.find(',', start);
    // The first three fields must end in a comma and the fourth must not: 0,0,10 fails at i = 2
    // and 0,0,10,10,5 at i = 3.
    if ((i < 3) != (comma != std::string::npos)) return false;
    if (!annotNumber(s.substr(start, i < 3 ? comma - start : std::string::npos), &v[i])) return false;
    start = comma + 1;
  }
  *out = {annotFixed(v[0]), annotFixed(v[1]), annotFixed(v[2]), annotFixed(v[3])};
  return true;
}

bool splitAnnotArgs(const std::vector<std::string>& args, const std::vector<const char*>& extra, AnnotArgs* out) {
  auto known = [&](const std::string& o) {
    for (const char* k : kBaseOptions)
      if (o == k) return true;
    for (const char* k : extra)
      if (o == k) return true;
    // The options of all registered kinds pass, not just those of the kind in use.
    for (const AnnotAddKind& kind : addKinds())
      for (const char* k : kind.options)
        if (o == k) return true;
    return false;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& o = args[i];
    // A single dash does not make an option, so a negative coordinate can be a plain word.
    if (o.rfind("--", 0) != 0) {
      out->plain.push_back(o);
      continue;
    }
    if (!known(o)) return commandError("unknown option " + o + "\n" + annotUsage()), false;
    if (i + 1 >= args.size()) return commandError(o + " needs a value"), false;
    // The next word is the value whatever it looks like, and a repeated option keeps its last
    // value.
    out->options[o] = args[++i];
  }
  return true;
}

AnnotSession::~AnnotSession() {
  // Each successful page() call added one entry, so each is given back once, content before page.
  // h must still be open at this point.
  for (PdfPage* p : pages_) {
    releasePageContent(h, p);
    h->releasePage(p);
  }
}

bool AnnotSession::open(CommandDocument* d, const std::string& path, FileStream* file, EngineContext* engine,
                        int mode) {
  int code = file->open(path.c_str(), mode) == 0 ? d->file.open(file, d->handler.get(), engine) : OPEN_CODE_NO_FILE;
  code = mapRefusedOpen(code, d->handler.get(), d->file.securityFilter);
  if (code != OPEN_CODE_OK) return commandError("cannot open " + path + " (open code " + std::to_string(code) + ")"), false;
  h = d->file.handle;
  return true;
}

PdfPage* AnnotSession::openReadOnlyPage(CommandDocument* d, const std::string& path, FileStream* file,
                                        EngineContext* engine, int n) {
  setupPageEngine(engine, false);
  return open(d, path, file, engine, 1) ? page(n) : nullptr;
}

PdfPage* AnnotSession::page(int n) {
  const int32_t count = h->getPageCount();
  if (n < 1 || n > count) {
    commandError("page " + std::to_string(n) + " does not exist (the document has " + std::to_string(count) +
                 (count == 1 ? " page)" : " pages)"));
    return nullptr;
  }
  PdfPage* p = h->getPage(n - 1);
  if (p == nullptr || loadPageContent(h, p, nullptr) == 0) {
    // The page is not in pages_ yet, so the destructor would not give it back.
    if (p != nullptr) h->releasePage(p);
    commandError("page " + std::to_string(n) + " cannot be read");
    return nullptr;
  }
  pages_.push_back(p);
  return p;
}

int runAnnotEdit(const std::vector<std::string>& argv, const std::vector<const char*>& extra, AnnotEdit edit,
                 const char* what) {
  std::vector<std::string> args = argv;
  UpdateOutput output;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  AnnotArgs a;
  if (!splitAnnotArgs(args, extra, &a)) return 1;
  int pageNumber = 0;
  if (a.plain.size() < 2 || !annotInt(a.option("--page"), 1, 0x7FFFFFFF, &pageNumber))
    return commandError(annotUsage());
  const std::string in = a.plain[0], out = a.plain[1];
  if (in == out) return commandError("IN and OUT must differ");

  EngineContext engine;
  setupPageEngine(&engine, false);
  if (!output.open(&d, in, out, &engine)) return 1;
  bool ok = false;
  {
    // h is set by hand because output.open has already opened the document. The block ends the
    // session, and so releases the pages, while d is still alive.
    AnnotSession s;
    s.h = d.file.handle;
    PdfPage* page = s.page(pageNumber);
    // Saved while the pages are loaded, as an application saves.
    ok = page != nullptr && edit(&s, page, a) && output.save(&d);
  }
  if (!ok) return 1;
  std::printf("saved: %s (annotation %s on page %d, incremental)\n", out.c_str(), what, pageNumber);
  return 0;
}

// The entry is copied but its word and usage are bare pointers, so they must point to text that
// lasts, such as literals.
AnnotAddRegistration::AnnotAddRegistration(const AnnotAddKind& kind) { addKinds().push_back(kind); }
const std::vector<AnnotAddKind>& annotAddKinds() { return addKinds(); }

AnnotVerbRegistration::AnnotVerbRegistration(const AnnotVerb& verb) { verbs().push_back(verb); }
const std::vector<AnnotVerb>& annotVerbs() { return verbs(); }

std::string annotUsage() {
  std::string u;
  for (const AnnotAddKind& k : addKinds())
    u += std::string(u.empty() ? "usage: " : "       ") + "annot add IN OUT --page N " + k.usage + "\n";
  u += "       annot remove|copy|move IN OUT --page N --index I [--to M] [--rect R]\n";
  u += "       annot at FILE --page N X Y\n";
  for (const AnnotVerb& v : verbs()) u += std::string("       annot ") + v.word + " " + v.usage + "\n";
  u += "R = X0,Y0,X1,Y1 in page coordinates";
  return u;
}

}  // namespace vex
