// vexdoc annot export and import: an annotation's exported dictionary (PDF
// object text, as Page.exportAnnot gives it) written out, and such data
// placed on a page of another document (or the same one).
//   annot export FILE --page N --index I    the bytes on standard output
//   annot import IN OUT --page N --rect R DATA
// DATA is a file of exported bytes (one whole dictionary, else refused with
// OUT left as it was); the import keeps every entry and gives
// the annotation the page, the rectangle R (page coordinates; the points of
// a Line, Polygon, PolyLine or Ink move and scale with it) and the flags
// of a new annotation, saving OUT as IN with an incremental update.
#include <cstdio>
#include <string>
#include <vector>

#include "annot_cli.h"
#include "annots/pdf_annot.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "base/object_writer.h"
#include "command.h"
#include "doc_args.h"
#include "document/create/file_bytes.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_import.h"
#include "page_engine.h"

namespace vex {

namespace {

// Export data larger than this is not an annotation's.
constexpr int64_t kMaxImportBytes = 64 << 20;

int runExport(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  AnnotArgs a;
  if (!splitAnnotArgs(args, {}, &a)) return 1;
  int pageNumber = 0, index = 0;
  if (a.plain.size() != 1 || !annotInt(a.option("--page"), 1, 0x7FFFFFFF, &pageNumber) ||
      !annotInt(a.option("--index"), 0, 0x7FFFFFFF, &index))
    return commandError(annotUsage());
  EngineContext engine;
  FileStream file;
  AnnotSession s;
  PdfPage* page = s.openReadOnlyPage(&d, a.plain[0], &file, &engine, pageNumber);
  if (page == nullptr) return 1;
  if (index >= page->annotCount || page->annots[index] == nullptr)
    return commandError("page has no annotation " + std::to_string(index));
  PdfDict dict;
  if (!exportPageAnnot(page, static_cast<PdfAnnot*>(page->annots[index]), &dict))
    return commandError("annotation " + std::to_string(index) + " does not export (its kind keeps no data)");
  GrowableMemoryStream out;
  if (!writeDictionary(&dict, &out, nullptr)) return commandError("the annotation could not be written");
  if (std::fwrite(out.data, 1, out.end, stdout) != out.end || std::fflush(stdout) != 0)
    return commandError("writing the data failed");
  return 0;
}

bool importData(AnnotSession*, PdfPage* page, const AnnotArgs& a) {
  FixedRect rect;
  if (a.plain.size() != 3) return commandError(annotUsage()), false;
  if (!annotRect(a.option("--rect"), &rect)) return commandError("--rect X0,Y0,X1,Y1 is needed"), false;
  const std::string& path = a.plain[2];
  int64_t length = 0;
  uint8_t* bytes = readWholeFile(path.c_str(), kMaxImportBytes, &length);
  if (bytes == nullptr) return commandError("cannot read " + path), false;
  PdfDict dict;
  const bool parsed = parseAnnotData(bytes, length, &dict);
  memFree(bytes);
  if (!parsed) return commandError(path + " is no whole dictionary (from \"<<\" to its \">>\")"), false;
  if (importAnnot(page, &dict, rect).objNum == 0)
    return commandError("the data has no Subtype name, or the annotation could not be stored"), false;
  return true;
}

int runImport(const std::vector<std::string>& args) { return runAnnotEdit(args, {}, importData, "imported"); }

AnnotVerbRegistration exportVerb({"export", "FILE --page N --index I", runExport});
AnnotVerbRegistration importVerb({"import", "IN OUT --page N --rect R DATA (a file holding the bytes annot export wrote)",
                                  runImport});

}  // namespace

}  // namespace vex
