// Resource name tables, their sort, the puts and Form XObjects, over the
// pikepdf fixture resources.pdf and in-memory values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
#include "document/services/color_services.h"
#include "filters/stream_filter.h"
#include "model_file.h"
#include "test_support.h"

using namespace vex;

namespace {

// The names that lookups find (an entry found to name no object of its
// table is left out).
std::vector<std::string> names(const ResourceTable& t) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < t.count; ++i)
    if (t.entries[i].state != RESOURCE_ABSENT) out.push_back(t.entries[i].name);
  return out;
}

void fill(ResourceTable* t, const std::vector<std::string>& list) {
  t->capacity = 256;
  t->entries = static_cast<ResourceEntry*>(memCalloc(257, sizeof(ResourceEntry)));
  for (const std::string& s : list) {
    char* n = static_cast<char*>(memAlloc(s.size() + 1));
    std::memcpy(n, s.c_str(), s.size() + 1);
    t->entries[t->count++] = ResourceEntry{n, 0, {nullptr}};
  }
}

void freeTable(ResourceTable* t) {
  for (int32_t i = 0; i < t->count; ++i) memFree(t->entries[i].name);
  memFree(t->entries);
}

TEST(ResourceTables, SortAndFind) {
  const std::vector<std::vector<std::string>> cases = {
      {"Fa", "F2", "F10", "F1"},
      {"b", "a"},
      {"c", "b", "a"},
      {"h", "g", "f", "e", "d", "c", "b", "a"},
      {"i", "h", "g", "f", "e", "d", "c", "b", "a"},
      {"x", "a", "x", "b", "a", "x", "c", "x", "a", "b", "q", "x"},
  };
  for (const auto& c : cases) {
    ResourceTable t;
    fill(&t, c);
    sortResourceTable(&t);
    std::vector<std::string> want = c;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names(t), want);
    for (const std::string& s : c) {
      ResourceEntry* e = findResourceByName(&t, s.c_str());
      ASSERT_NE(e, nullptr) << s;
      EXPECT_EQ(e->name, s);
    }
    EXPECT_EQ(findResourceByName(&t, "zz"), nullptr);
    freeTable(&t);
  }
  // Longer random runs go through the quicksort.
  std::vector<std::string> many;
  for (int i = 0; i < 200; ++i) many.push_back("N" + std::to_string((i * 7919) % 211));
  ResourceTable t;
  fill(&t, many);
  sortResourceTable(&t);
  std::sort(many.begin(), many.end());
  EXPECT_EQ(names(t), many);
  freeTable(&t);
}

// Test double for the colour subsystem's graphics-state factory: records
// the object number like the real one, nothing else.
class GStateOnly : public ColorServices {
 public:
  ExtGStateBase* newExtGState(PdfDocument* doc, const PdfObject* value) override {
    (void)doc;
    ExtGStateBase* g = new ExtGStateBase();
    g->objNum = value->kind == KIND_REF ? value->objNum : 0;
    return g;
  }
};

struct Fixture {
  ModelFile file;
  DocumentModel* h = nullptr;
  PdfPage* page = nullptr;
  Fixture() {
    EXPECT_EQ(file.open(testsupport::fixturePath("pages/resources.pdf").c_str()), OPEN_OK);
    h = file.model;
    if (h != nullptr) page = takePage(h, 0);
    if (page != nullptr) page->loadContent(nullptr);
  }
  ~Fixture() {
    if (page != nullptr) {
      page->unloadContent();
      dropPage(h, page);
    }
  }
  PdfDocument* doc() { return &h->core; }
  FormXObject* form(const char* name) {
    ResourceEntry* e = findResourceByName(&page->resources->xobjects, name);
    return e != nullptr ? static_cast<FormXObject*>(e->xobject) : nullptr;
  }
};

TEST(Resources, TablesOfAPage) {
  Fixture fx;
  ASSERT_NE(fx.page, nullptr);
  PdfResources* r = fx.page->resources;
  ASSERT_NE(r, nullptr);
  r->resolveAll();  // the objects are made on their first lookup; here all at once
  EXPECT_NE(r->ownObjNum, 0);
  EXPECT_EQ(names(r->fonts), (std::vector<std::string>{"F1", "F10", "F2", "Fa"}));
  // A dictionary that is not a stream gets no entry; a PostScript XObject an
  // entry without object.
  EXPECT_EQ(names(r->xobjects), (std::vector<std::string>{"Grp", "Hidden", "Im1", "PS1"}));
  EXPECT_EQ(findResourceByName(&r->xobjects, "PS1")->object, nullptr);
  EXPECT_EQ(names(r->gstates), (std::vector<std::string>{"GS1"}));
  ASSERT_EQ(r->properties.count, 1);
  EXPECT_EQ(r->properties.entries[0].property->visible, 0);
  EXPECT_STREQ(r->properties.entries[0].property->name, "hidden");
  EXPECT_EQ(fx.page->featureCode(), PAGE_FEATURE_ADDITIONAL_ACTIONS);

  FormXObject* grp = fx.form("Grp");
  ASSERT_NE(grp, nullptr);
  EXPECT_EQ(r->findXObjectByRef(grp->value.stream->objNum)->xobject, grp);
  EXPECT_EQ(r->findGroupForm()->xobject, grp);  // not loaded: by its Group key
  grp->load();
  EXPECT_EQ(grp->groupFlag, 1);
  EXPECT_EQ(grp->isolated, 1);
  EXPECT_EQ(grp->knockout, 0);
  EXPECT_EQ(grp->bbox.y1, 30 * FIXED26_ONE);

  FormXObject* hidden = fx.form("Hidden");
  hidden->load();
  EXPECT_EQ(hidden->visible, 0);
  EXPECT_FALSE(hidden->isReady());
  EXPECT_EQ(hidden->matrix.a, 2 * FIXED26_ONE);
  ASSERT_NE(hidden->resources, nullptr);
  EXPECT_EQ(names(hidden->resources->fonts), (std::vector<std::string>{"F1"}));

  // Loading twice and releasing once keeps the tables.
  r->loadResources(fx.doc());
  r->release();
  EXPECT_EQ(r->fonts.count, 4);
}

// Loading a set reads its names only (property lists aside): each object is
// made when its name is first looked up and kept for the next lookup; the
// walks over objects make the rest.
TEST(Resources, ObjectsMadeOnFirstLookup) {
  Fixture fx;
  ASSERT_NE(fx.page, nullptr);
  PdfResources* r = fx.page->resources;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(names(r->xobjects), (std::vector<std::string>{"Grp", "Hidden", "Im1", "PS1"}));
  const ResourceTable* tables[] = {&r->fonts, &r->gstates, &r->xobjects};
  for (const ResourceTable* t : tables) {
    for (int32_t i = 0; i < t->count; ++i) {
      SCOPED_TRACE(t->entries[i].name);
      EXPECT_EQ(t->entries[i].state, RESOURCE_PENDING);
      EXPECT_EQ(t->entries[i].object, nullptr);
    }
  }
  ResourceEntry* grp = findResourceByName(&r->xobjects, "Grp");
  ASSERT_NE(grp, nullptr);
  EXPECT_EQ(grp->state, RESOURCE_READY);
  ASSERT_NE(grp->xobject, nullptr);
  EXPECT_EQ(grp->xobject->kind, XOBJECT_FORM);
  EXPECT_EQ(findResourceByName(&r->xobjects, "Grp")->xobject, grp->xobject);  // kept
  EXPECT_EQ(findResourceByName(&r->xobjects, "Hidden") - r->xobjects.entries, 1);
  EXPECT_EQ(r->xobjects.entries[2].state, RESOURCE_PENDING);  // Im1 not asked for
  EXPECT_EQ(findResourceByName(&r->xobjects, "NotStream"), nullptr);
  // Property lists are made with the set.
  ASSERT_EQ(r->properties.count, 1);
  EXPECT_EQ(r->properties.entries[0].state, RESOURCE_READY);
  EXPECT_EQ(r->properties.entries[0].property->visible, 0);
  EXPECT_EQ(r->gstates.entries[0].state, RESOURCE_PENDING);
  // A walk by object number makes the table whole.
  r->findGStateByRef(1);
  EXPECT_EQ(r->gstates.entries[0].state, RESOURCE_READY);
}

TEST(Resources, PutsStoreChanges) {
  Fixture fx;
  ASSERT_NE(fx.page, nullptr);
  PdfResources* r = fx.page->resources;
  PdfDocument* doc = fx.doc();
  const int32_t image = findResourceByName(&r->xobjects, "Hidden")->xobject->value.stream->objNum;
  // The XObject sub-dictionary is direct, Resources indirect: the Resources
  // object is stored with the new entry and ImageC once.
  EXPECT_TRUE(r->putImage("NewIm", image, 0));
  EXPECT_TRUE(r->putImage("NewIm2", image, 0));
  EXPECT_EQ(names(r->xobjects).size(), 6u);
  PdfObject res;
  doc->getIndirectObject(&res, r->ownObjNum, r->ownGen);
  ASSERT_EQ(res.kind, KIND_DICT);
  const PdfObject* xo = dictFind(res.dict, "XObject");
  ASSERT_NE(xo, nullptr);
  EXPECT_NE(dictFind(xo->dict, "NewIm2"), nullptr);
  const PdfObject* procs = dictFind(res.dict, "ProcSet");
  ASSERT_NE(procs, nullptr);
  ASSERT_EQ(procs->array->count, 2);
  EXPECT_STREQ(procs->array->items[1].name, "ImageC");
  clearValue(&res);

  // An unloaded set writes the entry and ProcSet Text, and enters nothing.
  PdfResources other;
  PdfObject ref;
  setRefValue(&ref, r->ownObjNum, r->ownGen);
  other.bind(doc, &ref);
  EXPECT_TRUE(other.putFont("F9", 77, 0));
  EXPECT_EQ(other.fonts.count, 0);
  doc->getIndirectObject(&res, r->ownObjNum, r->ownGen);
  EXPECT_NE(dictFind(dictFind(res.dict, "Font")->dict, "F9"), nullptr);
  EXPECT_EQ(dictFind(res.dict, "ProcSet")->array->count, 3);
  clearValue(&res);

  // A set whose Resources and sub-dictionary are both direct cannot put.
  PdfResources direct;
  PdfObject d;
  setDictValue(&d);
  direct.bindDictionary(doc, d.dict);
  EXPECT_FALSE(direct.putGState("G", 5, 0));
  clearValue(&d);

  int32_t num, gen;
  newFontResources(doc, "VXF001", 12, 0, &num, &gen);
  ASSERT_GT(num, 0);
  doc->getIndirectObject(&res, num, gen);
  ASSERT_EQ(res.kind, KIND_DICT);
  const PdfObject* f = dictFind(dictFind(res.dict, "Font")->dict, "VXF001");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->objNum, 12);
  EXPECT_STREQ(dictFind(res.dict, "ProcSet")->array->items[0].name, "Text");
  clearValue(&res);
}

TEST(FormXObjects, GeneratedNames) {
  GStateOnly colors;
  Fixture fx;
  ASSERT_NE(fx.page, nullptr);
  ServiceSet services;
  services.install(&colors);
  fx.file.doc()->setServices(services);
  FormXObject* hidden = fx.form("Hidden");
  hidden->load();
  const int32_t grpNum = fx.form("Grp")->value.stream->objNum;
  const int32_t gsNum = 40;
  // Direct Resources: written into the stream dictionary, entered by hand.
  ResourceEntry* g = hidden->addGStateResource(gsNum, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->name, "vxg000");
  EXPECT_EQ(hidden->addGStateResource(gsNum, 0), hidden->resources->findGStateByRef(gsNum));
  ResourceEntry* g2 = hidden->addGStateResource(gsNum + 1, 0);
  ASSERT_NE(g2, nullptr);
  EXPECT_STREQ(g2->name, "vxg001");
  ResourceEntry* form = hidden->addFormResource(grpNum, 0);
  ASSERT_NE(form, nullptr);
  EXPECT_STREQ(form->name, "vxf000");
  EXPECT_EQ(hidden->addFontResource(0, 0), nullptr);
  // An uncached font gives no entry.
  EXPECT_EQ(hidden->addFontResource(55, 0), nullptr);

  // After getResources the Resources dictionary is its own object.
  PdfResources* res = hidden->getResources();
  ASSERT_NE(res, nullptr);
  EXPECT_NE(res->ownObjNum, 0);
  PdfObject stored;
  fx.doc()->getIndirectObject(&stored, hidden->value.stream->objNum, hidden->value.stream->gen);
  ASSERT_EQ(stored.kind, KIND_STREAM);
  EXPECT_EQ(dictFind(&stored.stream->dict, "Resources")->kind, KIND_REF);
  clearValue(&stored);
}

TEST(FormXObjects, ContentAndTransparency) {
  Fixture fx;
  ASSERT_NE(fx.page, nullptr);
  FormXObject* form = fx.form("Hidden");
  form->load();
  const FixedRect box = {0, 0, 50 * FIXED26_ONE, 60 * FIXED26_ONE};
  EXPECT_FALSE(form->setContent(box, "x", 0));
  EXPECT_EQ(form->matrix.a, 2 * FIXED26_ONE);  // unchanged
  const char text[] = "0 0 m 50 60 l S";
  ASSERT_TRUE(form->setContent(box, text, static_cast<int32_t>(sizeof text - 1)));
  EXPECT_EQ(form->matrix.a, FIXED26_ONE);
  EXPECT_EQ(dictFind(&form->value.stream->dict, "Matrix"), nullptr);
  PdfObject stored;
  fx.doc()->getIndirectObject(&stored, form->value.stream->objNum, form->value.stream->gen);
  ASSERT_EQ(stored.kind, KIND_STREAM);
  const PdfObject* filter = dictFind(&stored.stream->dict, "Filter");
  ASSERT_NE(filter, nullptr);
  EXPECT_STREQ(filter->name, "FlateDecode");
  StreamFilter* reader = fx.doc()->openStreamReader(stored.stream);
  ASSERT_NE(reader, nullptr);
  int32_t length = 0;
  uint8_t* back = readStreamFully(reader, 1 << 20, &length);
  delete reader;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), static_cast<size_t>(length)), text);
  memFree(back);
  clearValue(&stored);

  EXPECT_TRUE(form->setTransparency(true, false));
  const PdfObject* group = dictFind(&form->value.stream->dict, "Group");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(dictFind(group->dict, "I")->boolValue, 1);
  EXPECT_EQ(dictFind(group->dict, "K")->boolValue, 0);
  EXPECT_EQ(form->groupFlag, 0);  // untouched
  // Without the content interpreter nothing can be stripped or stored.
  form->recompressContent();
  EXPECT_EQ(form->unsupportedCode(), 0);
  FormXObject unbound;
  EXPECT_EQ(unbound.unsupportedCode(), 2);
  EXPECT_FALSE(unbound.setTransparency(true, true));
}

// The engine's tables of the first pages in the oracle's line format.
std::string tableLines(DocumentModel* h, int pages) {
  std::string out;
  const int32_t n = h->pageTree.countPages(&h->mutex);
  for (int32_t i = 0; i < n && i < pages; ++i) {
    PdfPage* page = takePage(h, i);
    if (page == nullptr) break;
    page->loadContent(nullptr);
    PdfResources* r = page->resources;
    if (r != nullptr) r->resolveAll();
    const std::pair<const char*, const ResourceTable*> kinds[] = {
        {"Font", r ? &r->fonts : nullptr},       {"ExtGState", r ? &r->gstates : nullptr},
        {"XObject", r ? &r->xobjects : nullptr}, {"ColorSpace", r ? &r->colorSpaces : nullptr},
        {"Shading", r ? &r->shadings : nullptr}, {"Pattern", r ? &r->patterns : nullptr},
        {"Properties", r ? &r->properties : nullptr}};
    for (const auto& k : kinds) {
      out += std::to_string(i) + " " + k.first + " ";
      if (k.second != nullptr) {
        const std::vector<std::string> listed = names(*k.second);
        for (size_t e = 0; e < listed.size(); ++e) out += std::string(e ? " " : "") + listed[e];
      }
      out += "\n";
    }
    page->unloadContent();
    dropPage(h, page);
  }
  return out;
}

// Resource name tables of the first three pages of corpus files (every 36th
// that qpdf checks clean; VEX_FULL_CORPUS=1: all of them)
// against the Resources keys in qpdf's JSON (through resource_keys.py).
TEST(Resources, CorpusTablesMatchQpdfJson) {
  if (!testsupport::haveTool("qpdf") || !testsupport::haveTool("python3")) GTEST_SKIP() << "qpdf or python3 missing";
  std::vector<std::string> files = testsupport::corpusFiles("qpdf", ".pdf");
  for (const std::string& f : testsupport::corpusFiles("pdfjs", ".pdf")) files.push_back(f);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const std::string script = testsupport::fixturePath("pages/resource_keys.py");
  int compared = 0;
  const size_t step = std::getenv("VEX_FULL_CORPUS") != nullptr ? 1 : 36;
  for (size_t i = 0; i < files.size(); i += step) {
    std::vector<uint8_t> bytes;
    if (!testsupport::readFile(files[i], bytes) || bytes.size() > (2u << 20)) continue;
    if (testsupport::runCommand("qpdf --check " + testsupport::shellQuote(files[i]) + " >/dev/null 2>&1") != 0) continue;
    ModelFile f;
    if (f.open(files[i].c_str()) != OPEN_OK) continue;
    std::string oracle;
    if (testsupport::runCommand("timeout 60 /usr/bin/python3 " + testsupport::shellQuote(script) + " " +
                                    testsupport::shellQuote(files[i]) + " 3 2>/dev/null",
                                &oracle) != 0)
      continue;
    EXPECT_EQ(tableLines(f.model, 3), oracle) << files[i];
    ++compared;
  }
  std::printf("compared the resource tables of %d corpus files\n", compared);
}

}  // namespace
