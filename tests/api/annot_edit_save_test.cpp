// Annotation edits saved for real and read back by pikepdf: the setters of
// indirect annotations (texts, name, date, flags, Rect, colour, Popup Open,
// icons) survive an incremental save and a reload, a direct annotation's
// setters record nothing, and exportDict equals pikepdf's dictionary without
// the page-bound keys (fixture tests/fixtures/annots/edits.pdf, made by
// make_edits.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "annots/annot_attachment.h"
#include "annots/annot_classes.h"
#include "annots/annot_factory.h"
#include "annots/annot_text.h"
#include "api/doc_handle.h"
#include "api/document_file.h"
#include "base/io_stream.h"
#include "base/object_writer.h"
#include "base/pdf_value.h"
#include "document/pages/pdf_page.h"
#include "color/color_service_impl.h"
#include "fonts/font_service_impl.h"
#include "fonts/registry/global_instance.h"
#include "render/content_interpreter.h"
#include "test_support.h"

namespace vex {
namespace {

using testsupport::runCommand;
using testsupport::shellQuote;

// Checked once per process and remembered, as starting Python for each test would be slow.
bool havePikepdf() {
  static const bool have = runCommand("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") == 0;
  return have;
}

using Facts = std::map<std::string, std::map<std::string, std::string>>;

// What pikepdf reads of each annotation of page 1, by NM: key -> value.
Facts pikepdfFacts(const std::string& pdf) {
  // Unlike a fixed key list, this prints the whole dictionary in sorted order. Arrays become
  // numbers joined by spaces and nested dictionaries just "dict". The bool test comes before the
  // number test because a Python bool is also an int and would otherwise print as 1 or 0.
  const std::string script =
      "import pikepdf,sys,decimal\n"
      "pdf=pikepdf.open(sys.argv[1])\n"
      "for a in pdf.pages[0].obj.Annots:\n"
      "  print('@'+str(a.get('/NM','')))\n"
      "  for k in sorted(a.keys()):\n"
      "    v=a[k]\n"
      "    if isinstance(v,pikepdf.Array): v=' '.join('%g'%float(x) if not isinstance(x,pikepdf.Object) or"
      " isinstance(x,decimal.Decimal) else str(x) for x in v)\n"
      "    elif isinstance(v,pikepdf.Dictionary): v='dict'\n"
      "    elif isinstance(v,bool): v=str(v)\n"
      "    elif isinstance(v,(int,float)) or isinstance(v,decimal.Decimal): v='%g'%float(v)\n"
      "    else: v=str(v)\n"
      "    print(k[1:]+'='+v)\n";
  const std::string path = testsupport::scratchDir() + "/facts.py";
  testsupport::writeFile(path, script);
  std::string out;
  EXPECT_EQ(runCommand("/usr/bin/python3 " + shellQuote(path) + " " + shellQuote(pdf), &out), 0);
  Facts facts;
  std::string nm;
  std::istringstream lines(out);
  // Cutting at the first "=" keeps later ones in the value, which matters for free text such as
  // Contents.
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (!line.empty() && line[0] == '@') nm = line.substr(1);
    else if (eq != std::string::npos) facts[nm][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return facts;
}

// Opens a scratch copy of the fixture and loads its first page, so that tests can call setters on
// live annotations and compare with the file on disk.
class AnnotEditSave : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!havePikepdf() || !testsupport::haveTool("qpdf")) GTEST_SKIP() << "pikepdf or qpdf missing";
    engine_.registry = &globalResources();
    engine_.services.install(contentInterpreter());
    engine_.services.install(colorServiceImpl());
    engine_.services.install(fontServiceImpl());
    engine_.services.install(annotServiceImpl());
    path_ = testsupport::scratchDir() + "/edits-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
    std::vector<uint8_t> bytes;
    // The copy takes the writes of save(), leaving the shared fixture as it was.
    ASSERT_TRUE(testsupport::readFile(testsupport::fixturePath("annots/edits.pdf"), bytes));
    ASSERT_TRUE(testsupport::writeFile(path_, bytes.data(), bytes.size()));
    ASSERT_EQ(file_.open(path_.c_str(), 2), 0);
    ASSERT_EQ(doc_.open(&file_, nullptr, &engine_), 0);
    page_ = doc_.handle->getPage(0);
    ASSERT_NE(page_, nullptr);
    ASSERT_EQ(page_->loadContent(nullptr), 1);
  }
  void TearDown() override {
    // Nothing is held if SetUp was skipped or failed early, or if the test released the page and
    // cleared page_.
    if (page_ == nullptr) return;
    page_->unloadContent();
    doc_.handle->releasePage(page_);
  }
  // Looks at the NM held in memory, so after setName() the annotation is found under its new name.
  // A name not found fails the test and returns null.
  PdfAnnot* named(const char* nm) {
    for (int32_t i = 0; i < page_->annotCount; ++i) {
      auto* a = static_cast<PdfAnnot*>(page_->annots[i]);
      if (a != nullptr && a->name.bytes != nullptr && std::strcmp(reinterpret_cast<const char*>(a->name.bytes), nm) == 0)
        return a;
    }
    ADD_FAILURE() << nm;
    return nullptr;
  }
  // Writes the changes to path_ and has qpdf check the result, with its messages shown on failure.
  void save() {
    ASSERT_EQ(doc_.handle->saveDocument(nullptr), 1);
    std::string out;
    EXPECT_EQ(runCommand("qpdf --check " + shellQuote(path_) + " 2>&1", &out), 0) << out;
  }

  EngineContext engine_;
  FileStream file_;  // outlives the document read from it
  DocumentFile doc_;
  PdfPage* page_ = nullptr;
  std::string path_;
};

// A value as the pikepdf script prints it: numbers with %g, names with their
// slash, strings as they are, booleans as True/False, dictionaries "dict".
std::string printed(const PdfObject* v) {
  char num[64];
  switch (v->kind) {
    case KIND_INT:
      std::snprintf(num, sizeof num, "%g", static_cast<double>(v->intValue));
      return num;
    case KIND_REAL:
      // Reals are held as fixed point, so the stored integer is divided by FIXED26_ONE before it
      // is printed.
      std::snprintf(num, sizeof num, "%g", static_cast<double>(v->real) / FIXED26_ONE);
      return num;
    case KIND_NAME: return std::string("/") + v->name;
    // The length is passed along, so a zero byte within the string doesn't cut it short.
    case KIND_STRING: return std::string(reinterpret_cast<const char*>(v->bytes), v->length);
    case KIND_BOOL: return v->boolValue ? "True" : "False";
    case KIND_DICT: return "dict";
    case KIND_ARRAY: {
      std::string out;
      // No space goes before the first item, so four numbers print as "5 6 105 56", the form the
      // script gives.
      for (int32_t i = 0; i < v->array->count; ++i) out += (i ? " " : "") + printed(&v->array->items[i]);
      return out;
    }
    default: return "?";
  }
}

// The caller owns the returned bytes and must release them with clearByteString().
ByteString bytesOf(const char* s) {
  ByteString b;
  EXPECT_TRUE(setByteString(&b, s, static_cast<int32_t>(std::strlen(s))));
  return b;
}

TEST_F(AnnotEditSave, SettersSurviveSaveAndReload) {
  PdfAnnot* texts = named("texts");
  auto* popup = static_cast<AnnotPopup*>(named("popup"));
  auto* text = static_cast<AnnotText*>(named("text"));
  auto* attachment = static_cast<AnnotFileAttachment*>(named("attachment"));
  ASSERT_TRUE(texts && popup && text && attachment);
  // The same v goes to four setters and is cleared once at the end, so ownership has to stay with
  // the test.
  ByteString v = bytesOf("changed"), date = bytesOf("D:20261217090000Z");
  EXPECT_TRUE(texts->setContents(&v));
  EXPECT_TRUE(texts->setSubject(&v));
  EXPECT_TRUE(texts->setTitle(&v));
  // This changes the NM itself; from here on the annotation is looked up as "changed", in the
  // script's facts and in the reloaded page.
  EXPECT_TRUE(texts->setName(&v));
  EXPECT_TRUE(texts->setModifyDate(&date));
  EXPECT_TRUE(texts->setRect({fixedFromInt(5), fixedFromInt(6), fixedFromInt(105), fixedFromInt(56)}));
  // Adds ReadOnly (64) to the Print flag (4), giving the 68 expected in F and 0x44 after the
  // reload.
  EXPECT_TRUE(texts->setReadOnly(true));
  // Alpha 80, blue FF. Alpha goes to CA as 128 / 255 = 0.502 and the colour to C as 0 0 1.
  const uint32_t c = 0x800000FFu;
  texts->setColor(&c);
  EXPECT_TRUE(popup->setOpen(false));
  text->setIcon(13);  // Star
  attachment->setIcon(2);  // Paperclip
  // Cleared before the save, so the strings written must come from what the annotations and the
  // document hold themselves.
  clearByteString(&v);
  clearByteString(&date);
  save();

  Facts all = pikepdfFacts(path_);
  // Later lookups in all may insert entries, but references into a std::map stay valid.
  auto& facts = all["changed"];
  EXPECT_EQ(facts["Contents"], "changed");
  EXPECT_EQ(facts["Subj"], "changed");
  EXPECT_EQ(facts["T"], "changed");
  EXPECT_EQ(facts["M"], "D:20261217090000Z");
  EXPECT_EQ(facts["Rect"], "5 6 105 56");
  EXPECT_EQ(facts["F"], "68");  // Print | ReadOnly
  EXPECT_EQ(facts["C"], "0 0 1");
  EXPECT_EQ(facts["CA"], "0.502");
  EXPECT_EQ(all["popup"]["Open"], "False");
  auto& star = all["text"];
  EXPECT_EQ(star["Name"], "/Star");
  // The icon change must leave the annotation with an appearance dictionary as well as the new
  // Name.
  EXPECT_EQ(star["AP"], "dict");
  EXPECT_EQ(star["Rect"], "300 100 320 120");
  EXPECT_EQ(all["attachment"]["Name"], "/Paperclip");

  // The saved file reloads with the same values in the engine.
  page_->unloadContent();
  doc_.handle->releasePage(page_);
  // Tells TearDown that the page has already been given back.
  page_ = nullptr;
  DocumentFile again;
  ASSERT_EQ(again.open(path_.c_str(), nullptr, &engine_), 0);
  PdfPage* page = again.handle->getPage(0);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->loadContent(nullptr), 1);
  // Without this flag the loop would pass silently if no annotation had the new name.
  bool found = false;
  for (int32_t i = 0; i < page->annotCount; ++i) {
    auto* a = static_cast<PdfAnnot*>(page->annots[i]);
    // The length is compared first, so memcmp runs on exactly seven bytes.
    if (a == nullptr || a->name.length != 7 || std::memcmp(a->name.bytes, "changed", 7) != 0) continue;
    found = true;
    // The full word has to return, so the alpha read from CA must round back to 80.
    EXPECT_EQ(a->colorWord, c);
    EXPECT_EQ(a->flags, 0x44);
    EXPECT_EQ(a->rect.x1, fixedFromInt(105));
  }
  EXPECT_TRUE(found);
  page->unloadContent();
  again.handle->releasePage(page);
}

// A direct annotation sits inside the page's Annots array without an object number of its own. The
// setters must refuse it, add nothing to the change list and leave the file's values as they were.
TEST_F(AnnotEditSave, DirectAnnotationSettersRecordNothing) {
  PdfAnnot* direct = named("direct");
  ASSERT_NE(direct, nullptr);
  // The size is compared before and after the calls, so changes recorded earlier don't matter.
  const int32_t before = doc_.doc()->changed.size();
  ByteString v = bytesOf("changed");
  EXPECT_FALSE(direct->setContents(&v));
  EXPECT_FALSE(direct->setName(&v));
  EXPECT_FALSE(direct->setRect({0, 0, fixedFromInt(1), fixedFromInt(1)}));
  const uint32_t c = 0xFF00FF00u;
  // No result is checked here; that C is absent from the saved file shows the colour was not
  // written.
  direct->setColor(&c);
  clearByteString(&v);
  EXPECT_EQ(doc_.doc()->changed.size(), before);
  // Saving must succeed even though these calls recorded no change.
  save();
  Facts all = pikepdfFacts(path_);
  auto& facts = all["direct"];
  EXPECT_EQ(facts["Contents"], "direct");
  EXPECT_EQ(facts.count("C"), 0u);
}

TEST_F(AnnotEditSave, ExportEqualsPikepdfWithoutPageBoundKeys) {
  PdfAnnot* texts = named("texts");
  ASSERT_NE(texts, nullptr);
  PdfDict out;
  ASSERT_TRUE(texts->exportDict(&out));
  // Nothing has been saved in this test, so path_ still holds the fixture's bytes and pikepdf
  // reads the same dictionary the engine loaded.
  Facts all = pikepdfFacts(path_);
  auto& facts = all["texts"];
  // These keys refer to the page or to other objects and must not be exported, so they are taken
  // out of the expected side. Erasing a key that isn't there does nothing.
  for (const char* gone : {"P", "AP", "AS", "Popup", "StructParent", "OC", "IRT"}) facts.erase(gone);
  // Equal counts together with the lookup of each exported key below show that neither side has an
  // extra key.
  ASSERT_EQ(out.count, static_cast<int32_t>(facts.size()));
  for (int32_t i = 0; i < out.count; ++i) {
    const char* key = out.entries[i]->key();
    // Stops before facts[key] could insert an empty value for an unexpected key.
    ASSERT_EQ(facts.count(key), 1u) << key;
    // Nested dictionaries match as the word "dict", so their contents are not compared.
    EXPECT_EQ(printed(&out.entries[i]->value), facts[key]) << key;
  }
}

}  // namespace
}  // namespace vex
