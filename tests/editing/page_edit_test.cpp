// Page resource naming and appended content on the fixtures of
// tests/fixtures/editing (made by make_fixtures.py there): the names chosen,
// the dictionaries written, the text of the new content streams, and the
// saved files checked by qpdf and drawn by pdftoppm.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/mem.h"
#include "base/pdf_value.h"
#include "color/color_service_impl.h"
#include "document/create/new_objects.h"
#include "document/document_model.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
#include "editing/page_content_append.h"
#include "editing/page_resource_names.h"
#include "filters/stream_filter.h"
#include "fonts/font_service_impl.h"
#include "fonts/layout/page_content.h"
#include "page_oracle.h"
#include "stream_text.h"
#include "render/content_interpreter.h"
#include "test_support.h"
#include "writer/incremental_save.h"

namespace vex {
namespace {

using testsupport::fixturePath;
using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::scratchDir;
using testsupport::shellQuote;

// A scratch copy of a fixture opened read-write with the engine's content,
// colour and font services; its pages with their content loaded.
class EditDoc {
 public:
  EditDoc() {
    engine_.services.install(contentInterpreter());
    engine_.services.install(colorServiceImpl());
    engine_.services.install(fontServiceImpl());
  }
  ~EditDoc() {
    for (PdfPage* p : pages_) {
      p->unloadContent();
      p->release();
    }
  }

  bool open(const std::string& fixture, const std::string& name) {
    std::vector<uint8_t> bytes;
    path = scratchDir() + "/" + name;
    if (!testsupport::readFile(fixturePath("editing/" + fixture), bytes) ||
        !testsupport::writeFile(path, bytes.data(), bytes.size()) || stream_.open(path.c_str(), 3) != 0)
      return false;
    model.reset(new DocumentModel());
    return model->openDocument(&stream_, nullptr, 1) == OPEN_OK && model->loadCatalog(&engine_) == 0;
  }

  PdfDocument* doc() { return &model->core; }

  // Page index with one reference and its content loaded.
  PdfPage* page(int32_t index) {
    int32_t i = index;
    PdfPage* p = model->pageTree.getPage(&i, nullptr);
    if (p == nullptr) return nullptr;
    p->refCount++;
    p->loadContent(nullptr);
    pages_.push_back(p);
    return p;
  }

  bool save() { return saveIncremental(doc(), nullptr, nullptr) == SAVE_DONE; }

  std::string path;
  std::unique_ptr<DocumentModel> model;

 private:
  EngineContext engine_;
  FileStream stream_;
  std::vector<PdfPage*> pages_;
};

// A stream object (an image or a form as far as naming goes).
ObjectRef newStreamRef(PdfDocument* doc) {
  static const uint8_t kBytes[] = "q Q";
  return newRawStream(doc, kBytes, 3);
}

// A Helvetica font dictionary as a new object.
ObjectRef newHelvetica(PdfDocument* doc) {
  PdfValue v;
  PdfDict* f = setDictValue(v.get());
  if (f == nullptr || !dictSetName(f, "Type", "Font") || !dictSetName(f, "Subtype", "Type1") ||
      !dictSetName(f, "BaseFont", "Helvetica"))
    return {0, 0};
  return addNewObject(doc, v.get());
}

// Whether the document holds a changed version of the object (a query:
// getChangedObject would make one).
bool isChanged(PdfDocument* doc, int32_t objNum) {
  return objNum > 0 && objNum < doc->xrefCount && isChangedEntry(doc->xref[objNum]);
}

std::string nameOf(const ResourceEntry* e) { return e != nullptr && e->name != nullptr ? e->name : "(none)"; }

// The page dictionary's Resources, resolved.
void pageResources(EditDoc* d, PdfPage* page, PdfObject* out) {
  resolveInto(d->doc(), out, dictFind(&page->dict, "Resources"));
}

std::vector<std::string> procSetOf(EditDoc* d, PdfPage* page) {
  PdfValue res;
  pageResources(d, page, res.get());
  std::vector<std::string> names;
  if (res->kind != KIND_DICT) return names;
  const PdfObject* ps = dictFind(res->dict, "ProcSet");
  if (ps == nullptr || ps->kind != KIND_ARRAY) return names;
  for (int32_t i = 0; i < ps->array->count; ++i)
    if (ps->array->items[i].kind == KIND_NAME) names.push_back(ps->array->items[i].name);
  return names;
}

// ---- Resource naming ----

TEST(PageResourceNames, FirstFreeNameOfEachSeries) {
  EditDoc d;
  ASSERT_TRUE(d.open("resource_names.pdf", "names.pdf"));
  PdfPage* p = d.page(0);
  ASSERT_NE(p, nullptr);
  const ObjectRef gs = newGState(d.doc());
  const ObjectRef image = newStreamRef(d.doc());
  const ObjectRef form = newStreamRef(d.doc());
  const ObjectRef font = newHelvetica(d.doc());

  struct Case {
    const char* what;
    ResourceEntry* (*add)(PdfPage*, ObjectRef);
    ObjectRef ref;
    const char* name;
  };
  const Case cases[] = {
      {"graphics state between vxg0000 and vxg0002", addResGState, gs, "vxg0001"},
      {"the same graphics state again", addResGState, gs, "vxg0001"},
      {"first image", addResImage, image, "vxi000"},
      {"the same image again", addResImage, image, "vxi000"},
      {"a font", addResFont, font, "vxf000"},
      {"a form: the font's series, not its table", addResForm, form, "vxf000"},
      {"the same font again", addResFont, font, "vxf000"},
  };
  ResourceEntry* entries[std::size(cases)] = {};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    entries[i] = cases[i].add(p, cases[i].ref);
    EXPECT_EQ(nameOf(entries[i]), cases[i].name);
  }
  EXPECT_EQ(entries[1], entries[0]);
  EXPECT_EQ(entries[3], entries[2]);
  EXPECT_EQ(entries[6], entries[4]);
  EXPECT_NE(entries[5], entries[4]);
  EXPECT_EQ(addResGState(p, ObjectRef{0, 0}), nullptr);

  // The Resources of this page are an indirect dictionary: the change is
  // stored there and the page dictionary is not rewritten.
  const PdfObject* res = dictFind(&p->dict, "Resources");
  ASSERT_NE(res, nullptr);
  ASSERT_EQ(res->kind, KIND_REF);
  EXPECT_TRUE(isChanged(d.doc(), res->objNum));
  EXPECT_FALSE(isChanged(d.doc(), p->objNum));
}

TEST(PageResourceNames, ProcSetGetsImageC) {
  struct Case {
    int32_t page;
    std::vector<std::string> procSet;
  };
  const Case cases[] = {
      {1, {"PDF", "Text", "ImageC"}},  // none before
      {2, {"PDF", "Text", "ImageC"}},  // ImageC appended
      {3, {"PDF", "ImageC", "Text"}},  // already listed: unchanged
  };
  for (const Case& c : cases) {
    EditDoc d;
    ASSERT_TRUE(d.open("resource_names.pdf", "procset.pdf"));
    PdfPage* p = d.page(c.page);
    ASSERT_NE(p, nullptr);
    const ResourceEntry* e = addResGState(p, newGState(d.doc()));
    EXPECT_EQ(nameOf(e), "vxg0000") << c.page;
    EXPECT_EQ(procSetOf(&d, p), c.procSet) << c.page;
    EXPECT_TRUE(isChanged(d.doc(), p->objNum)) << c.page;
  }
}

// A page that inherits a direct Resources dictionary gets one of its own:
// it must keep what the page's content already uses (before the fix it held
// only the new entry, and the page's text lost its font).
TEST(PageResourceNames, InheritedResourcesAreKept) {
  if (!haveTool("pdftotext") || !haveTool("qpdf")) GTEST_SKIP() << "pdftotext or qpdf missing";
  EditDoc d;
  ASSERT_TRUE(d.open("resource_names.pdf", "inherited.pdf"));
  PdfPage* p = d.page(4);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(dictFind(&p->dict, "Resources"), nullptr);
  EXPECT_EQ(nameOf(addResGState(p, newGState(d.doc()))), "vxg0000");
  PdfValue res;
  pageResources(&d, p, res.get());
  ASSERT_EQ(res->kind, KIND_DICT);
  const PdfObject* fonts = dictFind(res->dict, "Font");
  ASSERT_NE(fonts, nullptr);
  ASSERT_EQ(fonts->kind, KIND_DICT);
  EXPECT_NE(dictFind(fonts->dict, "F1"), nullptr);
  ASSERT_TRUE(d.save());
  std::string text;
  runCommand("pdftotext -f 5 -l 5 " + shellQuote(d.path) + " - 2>&1", &text);
  EXPECT_NE(text.find("Kept"), std::string::npos) << text;
  EXPECT_EQ(runCommand("qpdf --check " + shellQuote(d.path) + " >/dev/null 2>&1"), 0);
}

// Two pages inheriting one direct dictionary share its loaded table. A
// resource named for the second lands in its own copy of the dictionary;
// asked again for the first, the name must reach the first page's
// Resources too (before the fix the shared table answered the name and the
// first page's dictionary never held it, so content naming it drew
// nothing).
TEST(PageResourceNames, NameOfSharedInheritedResourcesReachesEachPage) {
  if (!haveTool("pdftotext") || !haveTool("qpdf")) GTEST_SKIP() << "pdftotext or qpdf missing";
  EditDoc d;
  ASSERT_TRUE(d.open("inherited_pages.pdf", "shared-names.pdf"));
  PdfPage* first = d.page(0);
  PdfPage* second = d.page(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(first->resources, second->resources);
  struct Case {
    const char* what;
    ResourceEntry* (*add)(PdfPage*, ObjectRef);
    const char* category;
    ObjectRef ref;
  };
  const Case cases[] = {
      {"font", addResFont, "Font", newHelvetica(d.doc())},
      {"graphics state", addResGState, "ExtGState", newGState(d.doc())},
      {"image", addResImage, "XObject", newStreamRef(d.doc())},
      {"form", addResForm, "XObject", newStreamRef(d.doc())},
  };
  std::string fontName;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = nameOf(c.add(second, c.ref));
    ASSERT_NE(name, "(none)");
    EXPECT_TRUE(pageResourcesName(second, c.category, name.c_str(), c.ref.objNum));
    EXPECT_FALSE(pageResourcesName(first, c.category, name.c_str(), c.ref.objNum));
    EXPECT_EQ(nameOf(c.add(first, c.ref)), name);
    EXPECT_TRUE(pageResourcesName(first, c.category, name.c_str(), c.ref.objNum));
    EXPECT_TRUE(pageResourcesName(second, c.category, name.c_str(), c.ref.objNum));
    if (c.add == addResFont) fontName = name;
  }
  // Text in the font answered for the first page is drawn from its saved
  // dictionary, and the first page keeps its own F1 text.
  PageContent text;
  ASSERT_TRUE(text.appendText(("BT /" + fontName + " 12 Tf 20 50 Td (Added) Tj ET\r\n").c_str()));
  ASSERT_TRUE(addContent(first, &text, false));
  ASSERT_TRUE(d.save());
  std::string out;
  runCommand("pdftotext -f 1 -l 1 " + shellQuote(d.path) + " - 2>&1", &out);
  EXPECT_NE(out.find("Added"), std::string::npos) << out;
  EXPECT_NE(out.find("First"), std::string::npos) << out;
  EXPECT_EQ(runCommand("qpdf --check " + shellQuote(d.path) + " >/dev/null 2>&1"), 0);
}

TEST(PageResourceNames, PageWithoutResourcesGetsItsOwn) {
  EditDoc d;
  ASSERT_TRUE(d.open("bare_page.pdf", "bare.pdf"));
  PdfPage* p = d.page(0);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->resources, nullptr);
  EXPECT_EQ(nameOf(addResFont(p, newHelvetica(d.doc()))), "vxf000");
  ASSERT_NE(p->resources, nullptr);
  const PdfObject* res = dictFind(&p->dict, "Resources");
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->kind, KIND_REF);
}

TEST(PageResourceNames, LongSeriesAndFullSeries) {
  EditDoc d;
  ASSERT_TRUE(d.open("resource_names.pdf", "series.pdf"));
  PdfPage* p = d.page(2);
  ASSERT_NE(p, nullptr);
  PdfResources* r = p->resources;
  ASSERT_NE(r, nullptr);
  char name[16];
  for (int32_t i = 0; i < 1000; ++i) {
    std::snprintf(name, sizeof name, "vxi%03d", i);
    r->addXObjectEntry(name, nullptr);
    std::snprintf(name, sizeof name, "vxf%03d", i);
    r->addFontEntry(name, nullptr);
  }
  // Images go on to 4095 with four digits; fonts stop at 999.
  EXPECT_EQ(nameOf(addResImage(p, newStreamRef(d.doc()))), "vxi1000");
  EXPECT_EQ(addResFont(p, newHelvetica(d.doc())), nullptr);
}

// ---- Appended content ----

const char kBlueBox[] = "0 0 1 rg\r\n10 10 20 20 re\r\nf\r\n";

// The old content goes between a save of its own (a stream put first) and
// the restore that opens the new text: the new text starts from the page
// matrix and a page's starting state whatever was left set, and one more
// save stands for each restore of the old content that has no save.
TEST(PageContentAppend, PrefixUndoesWhatTheOldContentLeft) {
  struct Case {
    const char* what;
    int32_t page;
    int32_t itemsBefore;
    const char* prefix;
    const char* lead;
  };
  const char* identity = "1.000000 0.000000 0.000000 1.000000 0.000000 0.000000 cm\r\n";
  const Case cases[] = {
      {"empty content", 0, 1, "Q\r\nq\r\n0 G\r\n0 g\r\n", "q\r\n"},
      {"two open saves and a scale", 1, 1, "Q\r\nQ\r\nQ\r\nq\r\n0 G\r\n0 g\r\n", "q\r\n"},
      {"an outer clip", 2, 2, "Q\r\nq\r\n0 G\r\n0 g\r\n", "q\r\n"},
      {"alpha left at 0.5", 3, 1, "Q\r\nq\r\n0 G\r\n0 g\r\n", "q\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditDoc d;
    ASSERT_TRUE(d.open("append_states.pdf", "append.pdf"));
    PdfPage* p = d.page(c.page);
    ASSERT_NE(p, nullptr);
    PageContent text;
    ASSERT_TRUE(text.appendText(kBlueBox));
    ASSERT_TRUE(addContent(p, &text, false));
    const PdfObject* contents = dictFind(&p->dict, "Contents");
    ASSERT_NE(contents, nullptr);
    ASSERT_EQ(contents->kind, KIND_ARRAY);
    ASSERT_EQ(contents->array->count, c.itemsBefore + 2);
    const std::string added = streamText(d.doc(), &contents->array->items[contents->array->count - 1]);
    EXPECT_EQ(added, std::string(c.prefix) + identity + kBlueBox + "Q\r\n");
    EXPECT_EQ(streamText(d.doc(), &contents->array->items[0]), c.lead);
    EXPECT_TRUE(isChanged(d.doc(), p->objNum));
    ASSERT_NE(p->content, nullptr);  // compiled again
  }
}

TEST(PageContentAppend, RefusedWithoutText) {
  EditDoc d;
  ASSERT_TRUE(d.open("append_states.pdf", "refused.pdf"));
  PdfPage* p = d.page(0);
  ASSERT_NE(p, nullptr);
  PageContent empty;
  EXPECT_FALSE(addContent(p, &empty, false));
  EXPECT_FALSE(addContent(p, nullptr, false));
  EXPECT_FALSE(addContent(nullptr, &empty, false));
  const PdfObject* contents = dictFind(&p->dict, "Contents");
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(contents->kind, KIND_REF);
  EXPECT_FALSE(isChanged(d.doc(), p->objNum));
  // A page whose content is not loaded is refused too.
  int32_t i = 1;
  PdfPage* unloaded = d.model->pageTree.getPage(&i, nullptr);
  ASSERT_NE(unloaded, nullptr);
  PageContent box;
  ASSERT_TRUE(box.appendText(kBlueBox));
  EXPECT_FALSE(addContent(unloaded, &box, false));
}

// The same box in page coordinates, appended to every page whatever its old
// content left behind, lands at the same place of the displayed page in
// mutool's drawing of the saved file (its crop box; pdftoppm's media box
// agrees where the two are the same), and qpdf finds the file sound.
TEST(PageContentAppend, SavedBoxLandsInPageCoordinates) {
  if (!haveTool("pdftoppm") || !haveTool("mutool") || !haveTool("qpdf")) GTEST_SKIP() << "an oracle is missing";
  EditDoc d;
  ASSERT_TRUE(d.open("append_states.pdf", "drawn.pdf"));
  for (int32_t i = 0; i < 5; ++i) {
    PdfPage* p = d.page(i);
    ASSERT_NE(p, nullptr);
    PageContent text;
    ASSERT_TRUE(text.appendText(kBlueBox));
    ASSERT_TRUE(addContent(p, &text, false)) << i;
  }
  ASSERT_TRUE(d.save());
  EXPECT_EQ(runCommand("qpdf --check " + shellQuote(d.path) + " >/dev/null 2>&1"), 0);
  for (int32_t i = 0; i < 9; ++i) {
    rendertest::Pixels px;
    // Pages 1-5 by mutool, 1-4 again by pdftoppm.
    const bool mutool = i < 5;
    const int32_t pageNumber = mutool ? i + 1 : i - 4;
    ASSERT_TRUE(mutool ? rendertest::renderMutool(d.path, pageNumber, 72, false, &px)
                       : rendertest::renderPdftoppm(d.path, pageNumber, 72, false, &px))
        << i;
    ASSERT_EQ(px.channels, 3);
    // Inside the box (page x 20, y 20: row height - 20) blue; outside white
    // or what the old content drew.
    const auto at = [&](int32_t x, int32_t y) {
      const size_t o = (static_cast<size_t>(y) * px.width + x) * 3;
      return std::vector<int>{px.data[o], px.data[o + 1], px.data[o + 2]};
    };
    EXPECT_EQ(at(20, px.height - 20), (std::vector<int>{0, 0, 255})) << "page " << pageNumber << " " << i;
    EXPECT_EQ(at(40, px.height - 40), (std::vector<int>{255, 255, 255})) << "page " << pageNumber << " " << i;
  }
}

}  // namespace
}  // namespace vex
