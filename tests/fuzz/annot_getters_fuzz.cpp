// Fuzz target over reading annotations: the input is a PDF file, and every
// annotation of its first pages is read through each getter the Page
// exports call (kind, flags, date and name, rectangle, colours, border,
// icon, popup and its texts, actions and destinations, geometry of ink,
// polygons, lines and text markups, media names and data, RichMedia items,
// the field side of widgets), then looked up again by point and by name.
// The data getters write into a scratch directory of the process.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "api/api_text.h"
#include "api/page_annot_access_api.h"
#include "api/page_annot_actions_api.h"
#include "api/page_annot_geometry_api.h"
#include "api/page_annot_media_api.h"
#include "api/page_annot_props_api.h"
#include "api/page_annots_api.h"
#include "base/path.h"

#include "api_fuzz.h"

using namespace vex;

namespace {

// A file path in a directory made once for the process and removed when it
// exits (the file itself goes after each annotation).
char scratchDir[] = "/tmp/vex-annot-getters-XXXXXX";

void removeScratchDir() { rmdir(scratchDir); }

const std::string& scratchFile() {
  static const std::string path = [] {
    if (mkdtemp(scratchDir) == nullptr) return std::string("/tmp/vex-annot-getters-data");
    std::atexit(removeScratchDir);
    return std::string(scratchDir) + "/data";
  }();
  return path;
}

void readPath(PathData* path) {
  if (path == nullptr) return;
  pathReset(*path);
  delete path;
}

void readMedia(DocHandle* h, PdfAnnot* a) {
  Utf8Text u8;
  const char* file = scratchFile().c_str();
  if (apiGetAnnot3D(h, a, &u8)) (void)apiGetAnnot3DData(h, a, file);
  if (apiGetAnnotMovie(h, a, &u8)) (void)apiGetAnnotMovieData(h, a, file);
  if (apiGetAnnotSound(h, a, &u8)) {
    int32_t params[4] = {};
    (void)apiGetAnnotSoundData(h, a, params, file);
  }
  if (apiGetAnnotAttachment(h, a, &u8)) (void)apiGetAnnotAttachmentData(h, a, file);
  const int32_t items = apiGetAnnotRichMediaItemCount(h, a);
  (void)apiGetAnnotRichMediaItemActived(h, a);
  for (int32_t i = -1; i <= items && i < 8; ++i) {
    (void)apiGetAnnotRichMediaItemType(h, a, i);
    if (apiGetAnnotRichMediaItemAsset(h, a, i, &u8) && u8.get() != nullptr) {
      const std::string asset = u8.get();
      (void)apiGetAnnotRichMediaData(h, a, asset.c_str(), file);
    }
    (void)apiGetAnnotRichMediaItemPara(h, a, i, &u8);
    (void)apiGetAnnotRichMediaItemSource(h, a, i, &u8);
    (void)apiGetAnnotRichMediaItemSourceData(h, a, i, file);
  }
  std::remove(file);
}

void readAnnot(DocHandle* h, PdfPage* page, int32_t pageIndex, PdfAnnot* a) {
  Utf8Text u8;
  (void)a->annotType();
  (void)annotRefWord(a);
  (void)apiIsAnnotHide(a);
  (void)apiIsAnnotLocked(a);
  (void)apiIsAnnotLockedContent(a);
  (void)apiIsAnnotReadOnly(a);
  (void)apiGetAnnotModifyDate(a, &u8);
  apiGetAnnotName(a, &u8);
  FixedRect rect;
  apiGetAnnotRect(h, page, a, &rect);
  (void)apiGetAnnotFillColor(a);
  (void)apiGetAnnotStrokeColor(a);
  (void)apiGetAnnotStrokeWidth(a);
  int32_t dashes = 0;
  (void)apiGetAnnotStrokeDash(a, &dashes);
  (void)apiGetAnnotIcon(a);
  (void)apiGetAnnotPopup(h, page, a);
  (void)annotPopupOpen(a);
  (void)apiGetAnnotPopupSubject(h, page, a, &u8);
  (void)apiGetAnnotPopupText(h, page, a, &u8);
  (void)apiGetAnnotPopupLabel(h, page, a, &u8);
  (void)apiGetAnnotDest(h, pageIndex, a);
  (void)apiGetAnnotRemoteDest(h, a, &u8);
  (void)apiGetAnnotURI(h, a, &u8);
  (void)apiGetAnnotJS(h, a, &u8);
  (void)apiGetAnnotFileLink(h, a, &u8);
  readPath(apiGetAnnotInkPath(h, page, a));
  readPath(apiGetAnnotPolygonPath(h, page, a));
  readPath(apiGetAnnotPolylinePath(h, page, a));
  FixedPoint point;
  (void)apiGetAnnotLinePoint(h, page, a, 0, &point);
  (void)apiGetAnnotLinePoint(h, page, a, 1, &point);
  (void)annotLineStyle(a);
  const int32_t quads = apiGetAnnotMarkupRectCount(h, page, a);
  FixedRect rects[8];
  (void)apiGetAnnotMarkupRects(h, page, a, rects, quads < 8 ? quads : 8);
  readMedia(h, a);
  fuzz::readField(h, page, a);
  // Found again where it lies and by its name.
  (void)apiGetAnnotFromPoint(h, page, rect.x0 / 2 + rect.x1 / 2, rect.y0 / 2 + rect.y1 / 2);
  Utf16Text name;
  apiGetAnnotName(a, &u8);
  if (u8.get() != nullptr) {
    name.setFromUtf8(u8.get());
    (void)apiGetAnnotByName(h, page, name.get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzDoc doc;
  if (!doc.open(data, size)) return 0;
  DocHandle* h = doc.handle;
  fuzz::forEachPage(h, [&](PdfPage* page, int32_t index) {
    (void)apiGetRotate(h, page);
    const int32_t count = apiGetAnnotCount(h, page);
    for (int32_t i = -1; i <= count && i < fuzz::kMaxAnnots; ++i) {
      PdfAnnotBase* a = apiGetAnnot(h, page, i);
      if (a == nullptr || !apiAnnotInPage(h, page, a)) continue;
      readAnnot(h, page, index, static_cast<PdfAnnot*>(a));
    }
  });
  return 0;
}
