// vexdoc annot: edits a page's annotations as an application does through
// the Page annotation calls, saving OUT as IN with an incremental update.
//   annot add IN OUT --page N KIND ... (goto, uri, stamp, bitmap here; other
//     kinds register from their own files, see annot_cli.h)
//   annot remove|copy|move IN OUT --page N --index I [--to M] [--rect R]
//   annot at FILE --page N X Y
// R is X0,Y0,X1,Y1 in page coordinates (the displayed page, points, y up);
// pages count from 1, annotation indexes from 0 (as `vexdoc annots` shows
// them). copy and move go to page M (default N) and with --rect give the
// annotation that rectangle (for copy in page M's coordinates, for move in
// page N's, as the application's moveAnnot takes it); at prints the index
// and type code of the annotation under the point, or "none".
#include <cstdio>
#include <string>
#include <vector>

#include "annot_cli.h"
#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "command.h"
#include "doc_args.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_geometry_edit_find.h"
#include "editing/annot_link.h"
#include "editing/annot_stamp_create.h"
#include "editing/page_annots.h"
#include "editing/page_annots_move.h"
#include "page_engine.h"

namespace vex {

namespace {

bool pageRect(const AnnotArgs& a, FixedRect* rect) {
  if (annotRect(a.option("--rect"), rect)) return true;
  commandError("--rect X0,Y0,X1,Y1 is needed");
  return false;
}

bool addGoto(AnnotSession* s, PdfPage* page, const AnnotArgs& a) {
  FixedRect rect;
  if (a.plain.size() != 3 || !pageRect(a, &rect)) return false;
  int dest = 0;
  double top = 0;
  if (!annotInt(a.option("--dest"), 1, 0x7FFFFFFF, &dest) || !annotNumber(a.option("--top"), &top))
    return commandError("goto needs --dest P (a page from 1) and --top T"), false;
  PdfPage* target = s->page(dest);
  return target != nullptr && addAnnotGoto(page, rect, target, annotFixed(top));
}

bool addUri(AnnotSession*, PdfPage* page, const AnnotArgs& a) {
  FixedRect rect;
  if (a.plain.size() != 4) return commandError(annotUsage()), false;
  return pageRect(a, &rect) && addAnnotURI(page, rect, a.plain[3].c_str());
}

bool addStamp(AnnotSession*, PdfPage* page, const AnnotArgs& a) {
  FixedRect rect;
  if (a.plain.size() != 3 || !pageRect(a, &rect)) return false;
  int icon = 0;
  if (!annotInt(a.option("--icon"), 0, STANDARD_STAMP_COUNT - 1, &icon))
    return commandError("stamp needs --icon I (0-22)"), false;
  return addAnnotStamp(page, rect, icon);
}

bool addBitmap(AnnotSession* s, PdfPage* page, const AnnotArgs& a) {
  FixedRect rect;
  if (a.plain.size() != 3 || !pageRect(a, &rect)) return false;
  const std::string jpeg = a.option("--jpeg");
  if (jpeg.empty()) return commandError("bitmap needs --jpeg F"), false;
  const int32_t image = s->h->newImageJPEG(jpeg.c_str(), 0);
  if (image == 0) return commandError("cannot read the JPEG file " + jpeg), false;
  return addAnnotBitmap(page, {image, 0}, rect);
}

AnnotAddRegistration gotoKind({"goto", "goto --rect R --dest P --top T", {"--dest", "--top"}, addGoto});
AnnotAddRegistration uriKind({"uri", "uri --rect R URI", {}, addUri});
AnnotAddRegistration stampKind({"stamp", "stamp --rect R --icon I", {"--icon"}, addStamp});
AnnotAddRegistration bitmapKind({"bitmap", "bitmap --rect R --jpeg F", {"--jpeg"}, addBitmap});

// Runs the kind named by the third plain word; true when it was made.
bool addAnnot(AnnotSession* s, PdfPage* page, const AnnotArgs& a) {
  if (a.plain.size() < 3) return commandError(annotUsage()), false;
  for (const AnnotAddKind& kind : annotAddKinds()) {
    if (a.plain[2] != kind.word) continue;
    const bool done = kind.add(s, page, a);
    if (!done) commandError("the annotation could not be added");
    return done;
  }
  return commandError(annotUsage()), false;
}

// remove, copy or move the annotation at --index.
template <int Verb>
bool editAnnot(AnnotSession* s, PdfPage* page, const AnnotArgs& a) {
  static const char* const kDone[] = {"removed", "copied", "moved"};
  if (a.plain.size() != 2) return commandError(annotUsage()), false;
  int index = 0;
  if (!annotInt(a.option("--index"), 0, 0x7FFFFFFF, &index)) return commandError("--index I (from 0) is needed"), false;
  if (index >= page->annotCount || page->annots[index] == nullptr)
    return commandError("page has no annotation " + std::to_string(index)), false;
  auto* annot = static_cast<PdfAnnot*>(page->annots[index]);
  FixedRect rect;
  if (a.has("--rect") && !annotRect(a.option("--rect"), &rect)) return commandError("--rect takes X0,Y0,X1,Y1"), false;
  const FixedRect* newRect = a.has("--rect") ? &rect : nullptr;
  bool done = false;
  if (Verb == 0) {
    done = removeAnnotAt(page, index, true);
  } else {
    PdfPage* target = page;
    if (a.has("--to")) {
      int to = 0;
      if (!annotInt(a.option("--to"), 1, 0x7FFFFFFF, &to)) return commandError("--to takes a page from 1"), false;
      target = s->page(to);
      if (target == nullptr) return false;
    }
    done = Verb == 1 ? copyAnnot(target, annot, newRect) : moveAnnot(page, target, annot, newRect);
  }
  if (!done) commandError(std::string("the annotation could not be ") + kDone[Verb]);
  return done;
}

int runAt(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  AnnotArgs a;
  if (!splitAnnotArgs(args, {}, &a)) return 1;
  int pageNumber = 0;
  double x = 0, y = 0;
  if (a.plain.size() != 3 || !annotInt(a.option("--page"), 1, 0x7FFFFFFF, &pageNumber) ||
      !annotNumber(a.plain[1], &x) || !annotNumber(a.plain[2], &y))
    return commandError(annotUsage());
  EngineContext engine;
  FileStream file;
  AnnotSession s;
  PdfPage* page = s.openReadOnlyPage(&d, a.plain[0], &file, &engine, pageNumber);
  if (page == nullptr) return 1;
  const PdfAnnot* hit = getAnnotFromPoint(page, annotFixed(x), annotFixed(y));
  if (hit == nullptr) {
    std::printf("none\n");
    return 0;
  }
  std::printf("%d %d\n", page->annots.lastIndexOf(hit), hit->type);
  return 0;
}

int runAnnot(const std::vector<std::string>& argv) {
  if (argv.empty()) return commandError(annotUsage());
  const std::string verb = argv[0];
  const std::vector<std::string> rest(argv.begin() + 1, argv.end());
  if (verb == "at") return runAt(rest);
  if (verb == "add") return runAnnotEdit(rest, {}, addAnnot, "added");
  if (verb == "remove") return runAnnotEdit(rest, {}, editAnnot<0>, "removed");
  if (verb == "copy") return runAnnotEdit(rest, {}, editAnnot<1>, "copied");
  if (verb == "move") return runAnnotEdit(rest, {}, editAnnot<2>, "moved");
  for (const AnnotVerb& v : annotVerbs())
    if (verb == v.word) return v.run(rest);
  return commandError(annotUsage());
}

CommandRegistration reg({"annot",
                         "add|remove|copy|move IN OUT --page N ... | at FILE --page N X Y | ...",
                         "add, remove, copy or move annotations (incremental save); "
                         "find the annotation under a point",
                         runAnnot, true});

}  // namespace

}  // namespace vex
