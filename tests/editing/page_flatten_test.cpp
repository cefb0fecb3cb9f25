// Flattening on flatten_pages.pdf and corpus files: the drawing text and
// its placement, hidden annotations, widgets leaving the form (a radio kid
// leaving its group, the group going with its last kid), refusals that
// change nothing, and saved files checked by qpdf, pdftoppm and pdftotext.
#include <gtest/gtest.h>

#include <string>

#include "annot_edit_doc.h"
#include "stream_text.h"
#include "base/mem.h"
#include "editing/page_annots.h"
#include "editing/page_flatten.h"
#include "forms/acro_form.h"
#include "forms/form_field.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::shellQuote;

// The page's Contents items (a single stream counts one).
int32_t contentCount(PdfDocument* doc, PdfPage* p) {
  PdfValue v;
  resolveInto(doc, v.get(), dictFind(&p->dict, "Contents"));
  return v->kind == KIND_ARRAY ? v->array->count : v->kind == KIND_STREAM ? 1 : 0;
}

std::string lastContent(PdfDocument* doc, PdfPage* p) {
  PdfValue v;
  resolveInto(doc, v.get(), dictFind(&p->dict, "Contents"));
  if (v->kind != KIND_ARRAY || v->array->count == 0) return "";
  return streamText(doc, &v->array->items[v->array->count - 1]);
}

const char kDefaults[] = "q\r\n0.000000 g\r\n0.000000 G\r\n1.000000 w\r\n0 J\r\n0 j\r\n10.000000 M\r\n";

TEST(PageFlatten, DrawingTextAndPlacement) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("flatten_pages.pdf", "flatten-text.pdf"));
  // Unrotated: the form's box maps onto the Rect by a translation.
  PdfPage* p0 = d.page(0);
  ASSERT_EQ(p0->annotCount, 1);
  ASSERT_TRUE(flattenAnnot(p0, p0->annots[0]));
  EXPECT_EQ(p0->annotCount, 0);
  EXPECT_EQ(dictFind(&p0->dict, "Annots"), nullptr);
  const std::string text = lastContent(d.doc(), p0);
  EXPECT_NE(text.find(std::string(kDefaults) + "1.000000 0.000000 0.000000 1.000000 10.000000 10.000000 cm\r\n/"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" Do\r\nQ\r\n"), std::string::npos) << text;
  // Rotate 90: the page matrix is folded into the cm.
  PdfPage* p1 = d.page(1);
  ASSERT_TRUE(flattenAnnots(p1));
  const std::string turned = lastContent(d.doc(), p1);
  EXPECT_EQ(turned.find("1.000000 0.000000 0.000000 1.000000 10.000000 10.000000 cm"), std::string::npos) << turned;
  EXPECT_NE(turned.find("0.000000 -1.000000 1.000000 0.000000"), std::string::npos) << turned;
  // All hidden or invisible: removed, and no new content stream.
  PdfPage* p2 = d.page(2);
  const int32_t before = contentCount(d.doc(), p2);
  ASSERT_TRUE(flattenAnnots(p2));
  EXPECT_EQ(p2->annotCount, 0);
  EXPECT_EQ(contentCount(d.doc(), p2), before);
  ASSERT_TRUE(d.save());
  if (haveTool("qpdf")) EXPECT_EQ(runCommand("qpdf --check " + shellQuote(d.path) + " >/dev/null 2>&1"), 0);
}

TEST(PageFlatten, RefusalsChangeNothing) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("flatten_pages.pdf", "flatten-refused.pdf"));
  PdfPage* open0 = d.page(0);
  PdfPage* closed1 = d.page(1, false);
  const int32_t next = d.doc()->nextObjectNumber;
  // An annotation of another page, a null one, and a page not open.
  PdfPage* p4 = d.page(3);
  EXPECT_FALSE(flattenAnnot(open0, p4->annots[0]));
  EXPECT_FALSE(flattenAnnot(open0, nullptr));
  EXPECT_FALSE(flattenAnnots(closed1));
  EXPECT_FALSE(flattenAnnot(nullptr, open0->annots[0]));
  EXPECT_EQ(open0->annotCount, 1);
  EXPECT_EQ(d.doc()->nextObjectNumber, next);
  std::vector<uint8_t> before, after;
  ASSERT_TRUE(testsupport::readFile(d.path, before));
  ASSERT_TRUE(d.save());
  ASSERT_TRUE(testsupport::readFile(d.path, after));
  // Nothing changed: the incremental save adds nothing.
  EXPECT_EQ(after.size(), before.size());
}

TEST(PageFlatten, WidgetsLeaveTheForm) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("flatten_pages.pdf", "flatten-widgets.pdf"));
  PdfPage* p = d.page(4);
  ASSERT_EQ(p->annotCount, 3);
  AcroForm* form = p->form;
  ASSERT_NE(form, nullptr);
  const int32_t field = p->annots[0]->annotObjNum(), kid0 = p->annots[1]->annotObjNum(),
                kid1 = p->annots[2]->annotObjNum();
  ASSERT_NE(form->findFieldByRef(field), nullptr);
  // The text field goes; its appearance gets the form's DR.
  ASSERT_TRUE(flattenAnnot(p, p->annots[0]));
  EXPECT_EQ(form->findFieldByRef(field), nullptr);
  // One radio kid: the group stays with the other kid.
  ASSERT_TRUE(flattenAnnot(p, p->annots[0]));
  EXPECT_EQ(form->findFieldByRef(kid0), nullptr);
  FormField* rest = form->findFieldByRef(kid1);
  ASSERT_NE(rest, nullptr);
  ASSERT_NE(rest->parent, nullptr);
  EXPECT_EQ(rest->parent->kids.size(), 1);
  ASSERT_TRUE(d.save());
  if (haveTool("pdftotext")) {
    const std::string out = testsupport::scratchDir() + "/flatten-widgets.txt";
    ASSERT_EQ(runCommand("pdftotext -f 5 -l 5 " + shellQuote(d.path) + " " + shellQuote(out) + " 2>/dev/null"), 0);
    std::string text;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testsupport::readFile(out, bytes));
    text.assign(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Flattened value"), std::string::npos) << text;
  }
  // The last kid takes the group with it.
  ASSERT_TRUE(flattenAnnots(p));
  EXPECT_EQ(form->findFieldByRef(kid1), nullptr);
  EXPECT_TRUE(form->topFields.empty());
  ASSERT_TRUE(d.save());
  if (haveTool("qpdf")) EXPECT_EQ(runCommand("qpdf --check " + shellQuote(d.path) + " >/dev/null 2>&1"), 0);
}

// Pages whose Resources is a reference to a missing object (page 1) or a
// name (page 2), from tests/fixtures/hostile/make_fixtures.py: each gets a
// Resources dictionary of its own holding the flattened appearance, one
// annotation at a time and all at once, and the saved file is sound.
TEST(PageFlatten, ResourcesThatAreNoDictionary) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open(testsupport::fixturePath("hostile/flatten_bad_resources.pdf"), "flatten-bad-res.pdf", true));
  const bool one[] = {true, false};
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    PdfPage* p = d.page(i);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->annotCount, 1);
    ASSERT_TRUE(one[i] ? flattenAnnot(p, p->annots[0]) : flattenAnnots(p));
    EXPECT_EQ(p->annotCount, 0);
    EXPECT_NE(lastContent(d.doc(), p).find(" Do\r\nQ\r\n"), std::string::npos);
    PdfValue res;
    resolveInto(d.doc(), res.get(), dictFind(&p->dict, "Resources"));
    ASSERT_EQ(res->kind, KIND_DICT);
    PdfValue xobjects;
    resolveInto(d.doc(), xobjects.get(), dictFind(res->dict, "XObject"));
    ASSERT_EQ(xobjects->kind, KIND_DICT);
    EXPECT_EQ(xobjects->dict->count, 1);
  }
  ASSERT_TRUE(d.save());
  if (haveTool("qpdf")) {
    EXPECT_EQ(runCommand("qpdf --check " + shellQuote(d.path) + " >/dev/null 2>&1"), 0);
  }
}

// Corpus files with annotations of every kind, rotated pages with NoRotate
// notes among them: each page flattened as pdftoppm drew it before, no
// Annots left, qpdf finding nothing new.
TEST(PageFlatten, CorpusPagesLookAsBefore) {
  if (!haveTool("pdftoppm") || !haveTool("qpdf")) GTEST_SKIP() << "pdftoppm or qpdf missing";
  const char* const files[] = {
      "pdfjs/annotation-border-styles.pdf", "pdfjs/annotation-button-widget.pdf",
      "pdfjs/annotation-choice-widget.pdf", "pdfjs/annotation-ink-without-appearance.pdf",
      "pdfjs/annotation-line-without-appearance.pdf", "pdfjs/annotation-link-text-popup.pdf",
      "pdfjs/annotation-square-circle-without-appearance.pdf", "pdfjs/annotation-squiggly.pdf",
      "pdfjs/annotation-stamp.pdf", "pdfjs/annotation-text-widget.pdf", "pdfjs/stamps.pdf", "pdfjs/inks.pdf",
      "pdfjs/freetexts.pdf", "pdfjs/textfields.pdf", "qpdf/annotations-rotated-90.pdf",
      "qpdf/annotations-rotated-180.pdf", "qpdf/annotations-rotated-270.pdf"};
  int32_t checked = 0;
  for (const char* f : files) {
    SCOPED_TRACE(f);
    const std::string in = testsupport::corpusDir() + "/" + f;
    std::vector<uint8_t> probe;
    if (!testsupport::readFile(in, probe)) continue;
    const std::string out = testsupport::scratchDir() + "/flat-" + std::to_string(checked) + ".pdf";
    ASSERT_EQ(runCommand(shellQuote(testsupport::vexdocTool()) + " flatten " + shellQuote(in) + " " + shellQuote(out) +
                         " >/dev/null"),
              0);
    // qpdf finds nothing the original did not have (some carry warnings).
    const int qpdfIn = runCommand("qpdf --check " + shellQuote(in) + " >/dev/null 2>&1");
    const int qpdfOut = runCommand("qpdf --check " + shellQuote(out) + " >/dev/null 2>&1");
    EXPECT_TRUE(qpdfOut == 0 || qpdfOut == qpdfIn) << qpdfOut;
    std::string report;
    EXPECT_EQ(runCommand("/usr/bin/python3 " + shellQuote(std::string(VEX_SOURCE_DIR) + "/tests/editing/flatten_oracle.py") +
                             " " + shellQuote(in) + " " + shellQuote(out),
                         &report),
              0)
        << report;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no corpus";
}

// Each page of flatten_states.pdf leaves one piece of the graphics state
// set at the end of its content (text render mode 3, a dash, character,
// word and horizontal spacing, leading, rise, rendering intent, flatness,
// a matrix, a clip, graphics states with alphas, blend mode, width, dash
// and a soft mask, restores without a save, saves left open): flattened by
// the tool, every page draws in pdftoppm as it drew with its FreeText and
// Square, and the entries flattening leaves alone (a MediaBox and CropBox
// of four decimals, Dur, UserUnit) keep their values.
TEST(PageFlatten, AppearancesDrawAsBeforeWhateverThePageLeftSet) {
  if (testsupport::vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  if (!haveTool("pdftoppm") || runCommand("/usr/bin/python3 -c 'import pikepdf, numpy, PIL' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "pdftoppm or a Python module missing";
  const std::string in = testsupport::fixturePath("editing/flatten_states.pdf");
  const std::string out = testsupport::scratchDir() + "/flatten-states.pdf";
  ASSERT_EQ(runCommand(shellQuote(testsupport::vexdocTool()) + " flatten " + shellQuote(in) + " " + shellQuote(out) +
                       " >/dev/null 2>&1"),
            0);
  if (haveTool("qpdf")) EXPECT_EQ(runCommand("qpdf --check " + shellQuote(out) + " >/dev/null 2>&1"), 0);
  std::string report;
  EXPECT_EQ(runCommand("/usr/bin/python3 " + shellQuote(std::string(VEX_SOURCE_DIR) + "/tests/editing/flatten_oracle.py") +
                           " " + shellQuote(in) + " " + shellQuote(out) + " --pixels 4",
                       &report),
            0)
      << report;
  const std::string entries =
      "import pikepdf,sys\n"
      "d=pikepdf.open(sys.argv[1])\np=d.pages[-1].obj\n"
      "print([[float(v) for v in p[k]] if isinstance(p[k], pikepdf.Array) else float(p[k]) "
      "for k in ('/MediaBox','/CropBox','/Dur','/UserUnit')])\n";
  std::string before, after;
  ASSERT_EQ(runCommand("/usr/bin/python3 -c " + shellQuote(entries) + " " + shellQuote(in), &before), 0);
  ASSERT_EQ(runCommand("/usr/bin/python3 -c " + shellQuote(entries) + " " + shellQuote(out), &after), 0);
  EXPECT_EQ(after, before);
  EXPECT_NE(before.find("-11.9622"), std::string::npos) << before;
}

}  // namespace
}  // namespace vex
