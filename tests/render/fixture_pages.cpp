/*
 * Opens PDF files as document models, lends out their pages and compiles page contents for the
 * render tests. A successful open has to come before pages are taken, and each page taken goes
 * back through dropPage while the model still exists, because the model's mutex guards the count.
 * Services are installed in the engine before open, which passes it on to the catalog load.
 */
#include "fixture_pages.h"

#include <algorithm>
#include <dirent.h>

#include "base/mem.h"
#include "color/color_service_impl.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/pages/pdf_page.h"
#include "filters/stream_filter.h"
#include "fonts/font_service_impl.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/registry/global_instance.h"
#include "render/content/content_parser.h"
#include "render/content_interpreter.h"
#include "test_support.h"

namespace vex {

namespace rendertest {

int FixtureFile::open(const char* path, const EngineContext* engine) {
  // The old model was opened over file_, so it goes before file_ is opened again; pages taken from
  // it must have been dropped by then.
  delete model;
  model = nullptr;
  if (path == nullptr || file_.open(path, 1) != 0) return -1;
  model = new DocumentModel();
  int result = model->openDocument(&file_, nullptr, 1);
  if (result == OPEN_OK && model->loadCatalog(engine) != 0) result = OPEN_DAMAGED;
  if (result != OPEN_OK) {
    delete model;
    model = nullptr;
  }
  return result;
}

PdfPage* FixtureFile::takePage(int32_t index) {
  // One lock covers the lookup and the count, so the page cannot be released between the two.
  MutexHold hold(&model->mutex);
  PdfPage* page = model->pageTree.getPageLocked(&index);
  if (page != nullptr) page->refCount++;
  return page;
}

void FixtureFile::dropPage(PdfPage* page) {
  if (page == nullptr) return;
  MutexHold hold(&model->mutex);
  page->release();
}

void installTextDrawing(EngineContext* engine, const char* stdFontDir) {
  engine->registry = &globalResources();
  engine->services.install(contentInterpreter());
  // Without the colour services a page's graphics states (blend modes,
  // opacities, soft masks) would be skipped, unlike every application's
  // engine.
  engine->services.install(colorServiceImpl());
  engine->services.install(fontServiceImpl());
  loadStdFontOutlineDir(stdFontDir);
}

void installDrawing(EngineContext* engine) {
  engine->services.install(contentInterpreter());
  engine->services.install(colorServiceImpl());
}

std::vector<std::string> contentFixtures() {
  std::vector<std::string> out;
  const std::string dir = testsupport::fixturePath("render/content");
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return out;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    // The size test keeps the subtraction from wrapping on short names and leaves out a file
    // called just ".pdf".
    if (n.size() > 4 && n.substr(n.size() - 4) == ".pdf") out.push_back(dir + "/" + n);
  }
  closedir(d);
  // readdir gives no fixed order.
  std::sort(out.begin(), out.end());
  return out;
}

int32_t compilePageContents(FixtureFile* file, PdfPage* page, CompiledContent* content) {
  PdfDocument* doc = file->doc();
  PdfObject contents;
  resolveInto(doc, &contents, dictFind(&page->dict, "Contents"));
  std::vector<StreamFilter*> readers;
  if (contents.kind == KIND_STREAM) {
    readers.push_back(doc->openStreamReader(contents.stream));
  } else if (contents.kind == KIND_ARRAY) {
    for (int32_t i = 0; i < contents.array->count; ++i) {
      PdfObject item;
      resolveInto(doc, &item, &contents.array->items[i]);
      // An entry that is no stream becomes a null reader, which compileContentStreams skips. An
      // array of such entries therefore still compiles, while an empty array ends in -100.
      readers.push_back(item.kind == KIND_STREAM ? doc->openStreamReader(item.stream) : nullptr);
      clearValue(&item);
    }
  }
  clearValue(&contents);
  if (readers.empty()) return -100;
  const int32_t r = compileContentStreams(readers.data(), static_cast<int32_t>(readers.size()), content, nullptr);
  // The readers belong to this function; deleting a null entry does nothing.
  for (StreamFilter* f : readers) delete f;
  return r;
}

bool havePikepdf() {
  static int have = -1;
  // -1 means not tried yet, so Python is started once per process.
  if (have < 0) have = testsupport::runCommand("/usr/bin/python3 -c 'import pikepdf' 2>/dev/null") == 0 ? 1 : 0;
  return have == 1;
}

}  // namespace rendertest

}  // namespace vex
