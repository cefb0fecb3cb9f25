// vexdoc media FILE --page N [--extract I PATH]: the media of each
// annotation of page N (from 1) as the application's Page media calls give
// them, one line per annotation that has any: its index and kind, the 3D,
// movie, sound and attachment names, sound parameters, and for RichMedia
// the activated item and each item's type, asset, source and Params. With
// --extract, the media of annotation I (from 0) is written to PATH by the
// same writers the application uses (3D, movie, sound, attachment, else the
// first RichMedia item's source): a file already at PATH stays until the
// whole data replaces it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "annots/pdf_annot.h"
#include "api/api_text.h"
#include "api/doc_handle.h"
#include "api/page_annot_media_api.h"
#include "command.h"
#include "doc_args.h"
#include "document/pages/pdf_page.h"
#include "page_engine.h"

namespace vex {

namespace {

constexpr const char* kUsage = "usage: media FILE --page N [--extract I PATH]";

// " key=value" for a name the call gives; nothing when none.
void addName(std::string* line, const char* key, bool (*op)(DocHandle*, PdfAnnot*, Utf8Text*), DocHandle* h,
             PdfAnnot* a) {
  Utf8Text text;
  if (op(h, a, &text) && !text.empty()) *line += std::string(" ") + key + "=\"" + text.get() + "\"";
}

void addItemText(std::string* line, const char* key, bool (*op)(DocHandle*, PdfAnnot*, int32_t, Utf8Text*),
                 DocHandle* h, PdfAnnot* a, int32_t index) {
  Utf8Text text;
  if (op(h, a, index, &text) && !text.empty()) *line += std::string(" ") + key + "=\"" + text.get() + "\"";
}

std::string mediaLine(DocHandle* h, PdfAnnot* a, int32_t index) {
  std::string line;
  addName(&line, "3d", apiGetAnnot3D, h, a);
  addName(&line, "movie", apiGetAnnotMovie, h, a);
  addName(&line, "sound", apiGetAnnotSound, h, a);
  addName(&line, "attachment", apiGetAnnotAttachment, h, a);
  if (a->type == ANNOT_SOUND) {
    int32_t p[4] = {0, 0, 0, 0};
    (void)apiGetAnnotSoundData(h, a, p, nullptr);  // parameters only: no path
    line += " rate=" + std::to_string(p[0]) + " channels=" + std::to_string(p[1]) + " bits=" +
            std::to_string(p[2]) + " encoding=" + std::to_string(p[3]);
  }
  const int32_t items = apiGetAnnotRichMediaItemCount(h, a);
  if (items >= 0) {
    line += " items=" + std::to_string(items) + " active=" + std::to_string(apiGetAnnotRichMediaItemActived(h, a));
    for (int32_t i = 0; i < items; ++i) {
      line += "\n  item " + std::to_string(i) + " type=" + std::to_string(apiGetAnnotRichMediaItemType(h, a, i));
      addItemText(&line, "asset", apiGetAnnotRichMediaItemAsset, h, a, i);
      addItemText(&line, "source", apiGetAnnotRichMediaItemSource, h, a, i);
      addItemText(&line, "params", apiGetAnnotRichMediaItemPara, h, a, i);
    }
  }
  if (line.empty()) return line;
  return std::to_string(index) + " type=" + std::to_string(a->type) + line;
}

// The first writer that has data for the annotation.
bool extract(DocHandle* h, PdfAnnot* a, const char* path) {
  int32_t params[4];
  switch (a->type) {
    case ANNOT_3D:
      return apiGetAnnot3DData(h, a, path);
    case ANNOT_MOVIE:
    case ANNOT_SCREEN:
      return apiGetAnnotMovieData(h, a, path);
    case ANNOT_SOUND:
      return apiGetAnnotSoundData(h, a, params, path);
    case ANNOT_FILE_ATTACHMENT:
      return apiGetAnnotAttachmentData(h, a, path);
    case ANNOT_RICH_MEDIA:
      return apiGetAnnotRichMediaItemSourceData(h, a, 0, path);
    default:
      return false;
  }
}

int runMedia(const std::vector<std::string>& rawArgs) {
  std::vector<std::string> args = rawArgs;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  std::string path, outPath;
  int32_t pageNumber = 0;
  long extractIndex = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--page" && i + 1 < args.size()) {
      pageNumber = std::atoi(args[++i].c_str());
      if (pageNumber < 1) return commandError("--page takes a page number from 1");
    } else if (args[i] == "--extract" && i + 2 < args.size()) {
      char* end = nullptr;
      extractIndex = std::strtol(args[++i].c_str(), &end, 10);
      if (end == nullptr || *end != 0 || extractIndex < 0 || extractIndex > 0x7FFFFFFF)
        return commandError("--extract takes an annotation index from 0 and a path");
      outPath = args[++i];
    } else if (args[i].rfind("--", 0) == 0 || !path.empty()) {
      return commandError(kUsage);
    } else {
      path = args[i];
    }
  }
  if (path.empty() || pageNumber < 1) return commandError(kUsage);
  EngineContext engine;
  setupPageEngine(&engine, false);
  if (d.open(path, true, &engine) != OPEN_CODE_OK) return 1;
  DocHandle* h = d.file.handle;
  const int32_t count = h->getPageCount();
  if (pageNumber > count)
    return commandError("page " + std::to_string(pageNumber) + " does not exist (the document has " +
                        std::to_string(count) + ")");
  PdfPage* page = h->getPage(pageNumber - 1);
  if (page == nullptr || page->loadContent(nullptr) != 1) {
    h->releasePage(page);
    return commandError("page " + std::to_string(pageNumber) + " cannot be read");
  }
  int status = 0;
  if (extractIndex >= 0) {
    if (extractIndex >= page->annotCount || page->annots[extractIndex] == nullptr) {
      status = commandError("page has no annotation " + std::to_string(extractIndex));
    } else if (!extract(h, static_cast<PdfAnnot*>(page->annots[extractIndex]), outPath.c_str())) {
      status = commandError("annotation " + std::to_string(extractIndex) + " has no media to write to " + outPath +
                            ", or the file could not be written");
    } else {
      std::fprintf(stderr, "written: %s\n", outPath.c_str());
    }
  } else {
    for (int32_t k = 0; k < page->annotCount; ++k) {
      auto* a = static_cast<PdfAnnot*>(page->annots[k]);
      if (a == nullptr) continue;
      const std::string line = mediaLine(h, a, k);
      if (!line.empty()) std::printf("%s\n", line.c_str());
    }
  }
  page->unloadContent();
  h->releasePage(page);
  return status;
}

CommandRegistration reg({"media", "FILE --page N [--extract I PATH] [--password P]",
                         "list the media of the page's annotations (3D, movie, sound, attachment, RichMedia items); "
                         "--extract writes annotation I's media to PATH",
                         runMedia});

}  // namespace

}  // namespace vex
