// The FreeText editing operations saved for real (page 3 of
// tests/fixtures/annots/freetext.pdf, made by make_freetext.py): a table of
// edits (fill, stroke colour a hundred times, text colour over
// color:#RRGGBB, #RGB and rgb(...) in RC strings, RC streams and DS, font
// size, alignment, width, dash, callouts of 0 to 3 points), then save and
// reload: the reloaded records equal what memory held, qpdf checks the file,
// xmllint finds every RC well-formed and every DA holds one colour operator.
// A program of its own: it registers the annotation font globally.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "annots/annot_classes.h"
#include "annots/annot_factory.h"
#include "api/doc_handle.h"
#include "api/document_file.h"
#include "base/io_stream.h"
#include "base/pdf_value.h"
#include "color/color_service_impl.h"
#include "document/file/object_store.h"
#include "document/pages/pdf_page.h"
#include "fonts/font_service_impl.h"
#include "fonts/registry/global_instance.h"
#include "fonts/registry/global_resources.h"
#include "render/content_interpreter.h"
#include "test_support.h"

namespace vex {
namespace {

using testsupport::runCommand;
using testsupport::shellQuote;

// One test edits four FreeText annotations in a scratch copy of the fixture, saves that copy, and
// then judges the file in three independent ways. recordOf turns each edited annotation into a
// plain Record while the page is loaded, so the values outlive the document. The first document is
// closed at the end of its scope before qpdf and a second DocumentFile open the same path, which
// means they see only what reached the disk. Lastly a Python script prints facts about the raw
// dictionaries, and the test looks for them in its output.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Zero-based, so this is the third page; the script below reads the same page as pdf.pages[2] and
// has to change together with this value.
constexpr int32_t kEditPage = 2;

bool haveOracles() {
  // Static, so the tools are probed once per process. The pikepdf import goes through
  // /usr/bin/python3, the same interpreter that later runs the script; another python3 on the PATH
  // could have different modules.
  static const bool have = testsupport::haveTool("qpdf") && testsupport::haveTool("xmllint") &&
                           runCommand("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") == 0;
  return have;
}

// Finds a FreeText annotation of the page by its name. The pointer is borrowed from page->annots,
// so callers copy what they need before unloading the page's content.
AnnotFreeText* named(PdfPage* page, const char* nm) {
  for (int32_t i = 0; i < page->annotCount; ++i) {
    auto* a = static_cast<PdfAnnot*>(page->annots[i]);
    // The type is tested before the downcast, and a missing name is skipped because strcmp needs a
    // terminated string.
    if (a != nullptr && a->type == ANNOT_FREE_TEXT && a->name.bytes != nullptr &&
        std::strcmp(reinterpret_cast<const char*>(a->name.bytes), nm) == 0)
      return static_cast<AnnotFreeText*>(a);
  }
  // A miss is recorded as a non-fatal failure that shows the name, and null goes back; callers
  // must check it before they dereference.
  ADD_FAILURE() << nm;
  return nullptr;
}

// What a reload must give back: every field the file carries.
struct Record {
  // Packed with alpha in the top byte, then red, green and blue, as in 0xFF336699.
  uint32_t color, stroke, text;
  Fixed26 size, width;
  int32_t align, style, callouts, startEnding, endEnding;
  std::vector<Fixed26> numbers;  // callout points, then the dash when dashed
  std::string contents;
};

Record recordOf(const AnnotFreeText* a) {
  // Without a fill the colour's other bytes mean nothing.
  const uint32_t color = (a->colorWord >> 24) != 0 ? a->colorWord : 0;
  // Aggregate initialisation follows the declaration order of Record, so a field moved there must
  // move here too; the empty braces are numbers, filled below. Contents is copied by its length
  // and not as a C string, so a zero byte inside would not cut it.
  Record r{color,       a->strokeColor,   a->textColor,         a->fontSize,           a->border.width,
           a->align,           a->border.style,  a->calloutCount,      a->lineEndings[0],     a->lineEndings[1],
           {},                 std::string(reinterpret_cast<const char*>(a->contents.bytes), a->contents.length)};
  // Points are flattened to x, y pairs. For e1 two callout points give four numbers and the dash
  // of 3 and 2 adds two more, six in all.
  for (int32_t i = 0; i < a->calloutCount; ++i) {
    r.numbers.push_back(a->calloutPoints[i].x);
    r.numbers.push_back(a->calloutPoints[i].y);
  }
  // The dash counts only for a dashed border; an array left over in memory on a solid one would
  // otherwise differ from the reloaded record for no reason.
  if (a->border.style == BORDER_DASHED)
    for (int32_t i = 0; i < a->border.dash.size(); ++i) r.numbers.push_back(a->border.dash.data()[i]);
  return r;
}

// Uses EXPECT and not ASSERT throughout, so one run reports every differing field of an
// annotation, each with its name.
void expectSame(const Record& want, const Record& got, const std::string& nm) {
  EXPECT_EQ(got.color, want.color) << nm;
  EXPECT_EQ(got.stroke, want.stroke) << nm;
  EXPECT_EQ(got.text, want.text) << nm;
  EXPECT_EQ(got.size, want.size) << nm;
  EXPECT_EQ(got.width, want.width) << nm;
  EXPECT_EQ(got.align, want.align) << nm;
  EXPECT_EQ(got.style, want.style) << nm;
  EXPECT_EQ(got.callouts, want.callouts) << nm;
  EXPECT_EQ(got.startEnding, want.startEnding) << nm;
  EXPECT_EQ(got.endEnding, want.endEnding) << nm;
  EXPECT_EQ(got.numbers, want.numbers) << nm;
  EXPECT_EQ(got.contents, want.contents) << nm;
}

// Gives each test a fresh writable copy of the fixture, so saving in place never touches the
// original, and an engine context with the services needed to load, draw and edit annotations.
class FreeTextSave : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st;
    // A skip inside SetUp also keeps the test body from running, so the body can rely on the font
    // and the tools.
    if (stat(kDejaVu, &st) != 0) GTEST_SKIP() << "DejaVu Sans is not installed";
    if (!haveOracles()) GTEST_SKIP() << "qpdf, xmllint or pikepdf missing";
    GlobalResources& g = globalResources();
    // The registry is shared by the whole process, so the font is registered only while no
    // annotation font is set. The list has to be started, filled and ended before setAnnotFont can
    // look the family up by name.
    if (g.annotFontName() == nullptr) {
      ASSERT_EQ(g.fontfileListStart(), 0);
      g.fontfileListAdd(kDejaVu);
      g.fontfileListEnd();
      ASSERT_NE(g.setAnnotFont("DejaVu Sans"), 0);
    }
    engine_.registry = &g;
    // Installed before any document is opened, since both documents of the test are given this
    // context.
    engine_.services.install(contentInterpreter());
    engine_.services.install(colorServiceImpl());
    engine_.services.install(fontServiceImpl());
    engine_.services.install(annotServiceImpl());
    path_ = testsupport::scratchDir() + "/freetext-edits.pdf";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testsupport::readFile(testsupport::fixturePath("annots/freetext.pdf"), bytes));
    ASSERT_TRUE(testsupport::writeFile(path_, bytes.data(), bytes.size()));
  }

  // Handed to the documents by address; as a fixture member it outlives both of them.
  EngineContext engine_;
  std::string path_;
};

TEST_F(FreeTextSave, EditsSurviveSaveAndReload) {
  // Declared outside the scope below because the records have to survive the first document.
  std::map<std::string, Record> kept;
  {
    FileStream file;  // outlives the document read from it
    DocumentFile doc;
    ASSERT_EQ(file.open(path_.c_str(), 2), 0);
    ASSERT_EQ(doc.open(&file, nullptr, &engine_), 0);
    PdfPage* page = doc.handle->getPage(kEditPage);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->loadContent(nullptr), 1);
    AnnotFreeText* e1 = named(page, "e1");
    AnnotFreeText* e2 = named(page, "e2");
    AnnotFreeText* e3 = named(page, "e3");
    AnnotFreeText* e4 = named(page, "e4");
    // From here on the four pointers are used without further checks.
    ASSERT_TRUE(e1 && e2 && e3 && e4);

    // Loaded colours: RC #000000, RC stream rgb(10,20,30), DS #123, DA's black.
    EXPECT_EQ(e1->textColor, 0xFF000000u);
    // Decimal 10, 20, 30 is hexadecimal 0A, 14, 1E.
    EXPECT_EQ(e2->textColor, 0xFF0A141Eu);
    // Each digit of the short form is doubled: #123 reads as 11, 22, 33.
    EXPECT_EQ(e3->textColor, 0xFF112233u);
    EXPECT_EQ(e4->textColor, 0xFF000000u);

    const uint32_t fill = 0xFFFFE0C0u;
    e1->setColor(&fill);
    // Only the last colour may remain, and a hundred opaque colours must not pile up graphics
    // states: the script expects a single one for e1.
    for (uint32_t i = 0; i < 100; ++i) e1->setStrokeColor(0xFF000000u | (i * 0x010203u));
    e1->setTextColor(0xFF336699u);
    // Comes back in the script's output as "14.000000 Tf" in the DA string.
    EXPECT_TRUE(e1->setFontSize(14 * FIXED26_ONE));
    e1->setAlign(1);
    e1->setStrokeWidth(2 * FIXED26_ONE);
    const float dash[] = {3, 2};
    e1->setStrokeDash(dash, 2);
    const FixedPoint two[] = {{40 * FIXED26_ONE, 280 * FIXED26_ONE}, {60 * FIXED26_ONE, 305 * FIXED26_ONE}};
    e1->setCalloutLine(two, 2);

    // Half transparent a hundred and twenty times: one graphics state, reused.
    for (uint32_t i = 0; i < 120; ++i) e2->setStrokeColor(0x80000000u | (i * 0x000102u));
    e2->setTextColor(0xFFAA5500u);
    e2->setAlign(7);  // out of range: left, already
    // This valid value follows the refused one, so the record compared after the reload holds 2.
    e2->setAlign(2);
    const FixedPoint three[] = {{250 * FIXED26_ONE, 250 * FIXED26_ONE},
                                {260 * FIXED26_ONE, 280 * FIXED26_ONE},
                                {300 * FIXED26_ONE, 305 * FIXED26_ONE}};
    e2->setCalloutLine(three, 3);
    e2->setStrokeDash(dash, 2);
    e2->setStrokeDash(nullptr, 0);  // solid again, D removed

    e3->setTextColor(0xFF00FF00u);
    e3->setStrokeColor(0xFF800000u);
    e3->setCalloutLine(three, 1);  // one point: no callout
    EXPECT_EQ(e3->calloutCount, 0);

    e4->setTextColor(0xFF0000FFu);
    // Zero alpha stands for no fill; recordOf then ignores the other three bytes.
    const uint32_t none = 0;
    e4->setColor(&none);
    // The array holds three points, so a count of four has to be turned down before a fourth is
    // read.
    e4->setCalloutLine(three, 4);  // refused
    EXPECT_EQ(e4->calloutCount, 0);
    e4->setCalloutLine(nullptr, 0);

    // Taken after the last edit and before unloadContent, while the annotations are still there to
    // be read.
    for (const char* nm : {"e1", "e2", "e3", "e4"}) kept[nm] = recordOf(named(page, nm));
    // With i = 99 the product is 0x63C729: the blue part, 297, carries into green, but nothing
    // reaches the alpha byte.
    EXPECT_EQ(kept["e1"].stroke, 0xFF000000u | (99 * 0x010203u));
    EXPECT_EQ(kept["e1"].color, 0xFFFFE0C0u);
    EXPECT_EQ(kept["e1"].text, 0xFF336699u);
    EXPECT_EQ(kept["e4"].color >> 24, 0u);
    page->unloadContent();
    doc.handle->releasePage(page);
    // Writes back to the opened file; every later check reads path_.
    ASSERT_EQ(doc.handle->saveDocument(nullptr), 1);
  }
  std::string out;
  EXPECT_EQ(runCommand("qpdf --check " + shellQuote(path_) + " 2>&1", &out), 0) << out;

  // Shares only the engine context with the first document, so equal records must come from the
  // file's own contents.
  DocumentFile again;
  ASSERT_EQ(again.open(path_.c_str(), nullptr, &engine_), 0);
  PdfPage* page = again.handle->getPage(kEditPage);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->loadContent(nullptr), 1);
  for (const auto& [nm, want] : kept) {
    AnnotFreeText* a = named(page, nm.c_str());
    // Fatal, because recordOf dereferences the pointer.
    ASSERT_NE(a, nullptr);
    expectSame(want, recordOf(a), nm);
  }
  page->unloadContent();
  again.handle->releasePage(page);

  // Independent readers: RC well-formed, one colour operator in DA, the
  // rewritten colours in place, D gone from a solid border.
  const std::string script =
      "import pikepdf,re,subprocess,sys\n"
      "pdf=pikepdf.open(sys.argv[1])\n"
      "for a in pdf.pages[2].obj.Annots:\n"
      "  nm=str(a.NM)\n"
      "  da=str(a.DA)\n"
      "  ops=re.findall(r'(?:^|\\s)(g|rg|k)(?=\\s|$)',da)\n"
      "  print(nm,'colour-ops',len(ops),'da',da)\n"
      "  if '/RC' in a:\n"
      "    rc=a.RC.read_bytes() if isinstance(a.RC,pikepdf.Stream) else bytes(a.RC)\n"
      "    r=subprocess.run(['xmllint','--noout','-'],input=rc,capture_output=True)\n"
      "    print(nm,'xmllint',r.returncode,re.findall(rb'color:[^;\"]*',rc)[0].decode())\n"
      "  if '/DS' in a: print(nm,'DS',str(a.DS))\n"
      "  if '/BS' in a: print(nm,'D' if '/D' in a.BS else 'noD')\n"
      "  if '/CL' in a: print(nm,'CL',len(a.CL))\n"
      "  res=a.AP.N.get('/Resources')\n"
      "  print(nm,'states',len(res.ExtGState) if res is not None and '/ExtGState' in res else 0)\n";
  const std::string scriptPath = testsupport::scratchDir() + "/freetext_facts.py";
  ASSERT_TRUE(testsupport::writeFile(scriptPath, script));
  ASSERT_EQ(runCommand("/usr/bin/python3 " + shellQuote(scriptPath) + " " + shellQuote(path_) + " 2>&1", &out), 0)
      << out;
  // The closing space or newline in a fact stops a longer number from matching, such as 40 for 4.
  // CL counts coordinates, so two points give 4 and three give 6. For e3 and e4 an empty CL array
  // must be present, since the script prints no CL line when the key is absent. The DS fact of e3
  // shows that its font part stays while the colour is replaced.
  for (const char* fact : {"e1 colour-ops 1 ", "e2 colour-ops 1 ", "e3 colour-ops 1 ", "e4 colour-ops 1 ",
                           "e1 xmllint 0 color:#336699\n", "e2 xmllint 0 color:#AA5500\n",
                           "e3 DS font: Helvetica 10pt; color:#00FF00\n", "e4 DS color:#0000FF\n", "e1 D\n",
                           "e2 noD\n", "e1 states 1\n", "e2 states 2\n", "e1 CL 4\n", "e2 CL 6\n", "e3 CL 0\n", "e4 CL 0\n",
                           " rg /VXF001 14.000000 Tf\n"})
    EXPECT_NE(out.find(fact), std::string::npos) << fact << "\n" << out;
}

}  // namespace
}  // namespace vex
