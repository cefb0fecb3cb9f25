// The creation frame and the page annotation list on the pages of
// annot_pages.pdf (no Annots, a direct and an indirect array, rotated and
// cropped pages): what is stored, how Annots changes, that the list stays
// parallel to it, and what is refused without any change; saved files are
// checked by qpdf.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "annot_edit_doc.h"
#include "annots/pdf_annot.h"
#include "editing/page_annots.h"

namespace vex {
namespace {

using namespace annotedit;

// A minimal Square dictionary for the frame.
bool squareDict(PdfPage* page, PdfValue* v, int32_t flags) {
  PdfDict* d = setDictValue(v->get());
  return d != nullptr && initAnnotDict(page, d, "Square", rectOf(10, 10, 50, 50), {0, 0}, flags);
}

std::vector<int32_t> listNumbers(PdfPage* page) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < page->annotCount; ++i)
    out.push_back(page->annots[i] != nullptr ? page->annots[i]->annotObjNum() : -1);
  return out;
}

TEST(PageAnnots, FrameOnEveryKindOfPage) {
  struct Case {
    int32_t page;
    int32_t before;  // annotations before
    const char* annots;  // "none", "direct", "indirect"
  };
  const Case cases[] = {{0, 0, "none"}, {1, 1, "direct"}, {2, 1, "indirect"},
                        {3, 0, "none"}, {4, 1, "direct"}, {5, 0, "none"}};
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "frame.pdf"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    PdfPage* p = d.page(c.page);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->annotCount, c.before);
    const PdfObject* before = dictFind(&p->dict, "Annots");
    EXPECT_EQ(before == nullptr ? "none" : before->kind == KIND_REF ? "indirect" : "direct", std::string(c.annots));
    const int32_t oldIndirect = before != nullptr && before->kind == KIND_REF ? before->objNum : 0;
    const int32_t next = d.doc()->nextObjectNumber;

    PdfValue v;
    ASSERT_TRUE(squareDict(p, &v, uprightAnnotFlags(p)));
    const ObjectRef ref = addAnnotToPage(p, v->dict);
    ASSERT_NE(ref.objNum, 0);
    EXPECT_EQ(ref.objNum, next);
    // The list follows Annots, the new entry last and of the right class.
    EXPECT_EQ(p->annotCount, c.before + 1);
    EXPECT_EQ(listNumbers(p), annotsNumbers(p));
    ASSERT_NE(p->annots[c.before], nullptr);
    EXPECT_EQ(p->annots[c.before]->annotType(), ANNOT_SQUARE);
    // Annots is indirect now: the same object when it was, else a new one
    // taken after the annotation's number.
    const PdfObject* after = dictFind(&p->dict, "Annots");
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->kind, KIND_REF);
    EXPECT_EQ(after->objNum, oldIndirect != 0 ? oldIndirect : next + 1);
    PdfValue stored = d.load(ref.objNum);
    ASSERT_EQ(stored->kind, KIND_DICT);
    EXPECT_EQ(nameEntry(stored->dict, "Subtype"), "Square");
    EXPECT_EQ(dictFind(stored->dict, "P")->objNum, p->objNum);
    EXPECT_EQ(number(dictFind(stored->dict, "F")), p->rotate != 0 ? 20 : 4);
    // The page as saved reads the same.
    PdfValue page = d.load(p->objNum);
    ASSERT_EQ(page->kind, KIND_DICT);
    EXPECT_EQ(dictFind(page->dict, "Annots")->objNum, after->objNum);
  }
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
}

TEST(PageAnnots, InitAnnotDictEntries) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "init.pdf"));
  PdfPage* p = d.page(0);
  PdfValue v;
  PdfDict* dict = setDictValue(v.get());
  ASSERT_TRUE(dictSetName(dict, "Name", "Kept"));
  ASSERT_TRUE(dictSetInt(dict, "F", 99));
  ASSERT_TRUE(initAnnotDict(p, dict, "Stamp", rectOf(1, 2, 3, 4), {77, 0}, 0));
  EXPECT_EQ(nameEntry(dict, "Type"), "Annot");
  EXPECT_EQ(nameEntry(dict, "Name"), "Kept");
  EXPECT_EQ(number(dictFind(dict, "F")), 99);  // flags 0 leaves F alone
  EXPECT_EQ(rectEntry(dict, "Rect"), (std::vector<double>{1, 2, 3, 4}));
  const PdfObject* ap = dictFind(dict, "AP");
  ASSERT_NE(ap, nullptr);
  ASSERT_EQ(ap->kind, KIND_DICT);
  EXPECT_EQ(ap->dict->count, 1);
  EXPECT_EQ(dictFind(ap->dict, "N")->objNum, 77);
  PdfValue w;
  ASSERT_TRUE(initAnnotDict(p, setDictValue(w.get()), "Link", rectOf(0, 0, 1, 1), {0, 0}, 0));
  EXPECT_EQ(dictFind(w->dict, "F"), nullptr);
  EXPECT_EQ(dictFind(w->dict, "AP"), nullptr);
}

TEST(PageAnnots, InsertRemoveAndRefusals) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "insert.pdf"));
  PdfPage* p = d.page(1);  // direct Annots with one Text note
  ASSERT_EQ(p->annotCount, 1);
  const int32_t note = p->annots[0]->annotObjNum();
  PdfValue v;
  ASSERT_TRUE(squareDict(p, &v, 4));
  const ObjectRef a = addAnnotToPage(p, v->dict);
  const ObjectRef b = addAnnotToPage(p, v->dict);
  ASSERT_NE(b.objNum, 0);

  // Refused inserts: outside 0..count, not an annotation, no object.
  const int32_t pageObj = p->objNum;
  struct Refused {
    const char* what;
    ObjectRef ref;
    int32_t index;
  };
  const Refused refused[] = {{"index -1", a, -1},
                             {"index past the end", a, 4},
                             {"the page dictionary (no Subtype name)", {pageObj, 0}, 0},
                             {"object 0", {0, 0}, 0},
                             {"an object that does not exist", {99999, 0}, 0}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(insertAnnot(p, r.ref, r.index));
    EXPECT_EQ(listNumbers(p), (std::vector<int32_t>{note, a.objNum, b.objNum}));
    EXPECT_EQ(annotsNumbers(p), listNumbers(p));
  }
  // A duplicate inserted at 0; removeAnnot takes the later of the two.
  ASSERT_TRUE(insertAnnot(p, b, 0));
  EXPECT_EQ(listNumbers(p), (std::vector<int32_t>{b.objNum, note, a.objNum, b.objNum}));
  EXPECT_EQ(annotsNumbers(p), listNumbers(p));
  PdfAnnotBase* first = p->annots[0];
  ASSERT_TRUE(removeAnnot(p, p->annots[3], true));
  EXPECT_EQ(listNumbers(p), (std::vector<int32_t>{b.objNum, note, a.objNum}));
  EXPECT_EQ(p->annots[0], first);
  EXPECT_FALSE(removeAnnotAt(p, 3, true));
  EXPECT_FALSE(removeAnnotAt(p, -1, true));
  EXPECT_FALSE(removeAnnot(p, nullptr, true));
  // The last removal takes the key away.
  while (p->annotCount > 0) ASSERT_TRUE(removeAnnotAt(p, 0, true));
  EXPECT_EQ(dictFind(&p->dict, "Annots"), nullptr);
  PdfValue saved = d.load(p->objNum);
  EXPECT_EQ(dictFind(saved->dict, "Annots"), nullptr);
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
}

// An annotation the file names three times is one object in three entries:
// removing an entry leaves it to the others (deleted with the last), and it
// cannot be handed out while another entry holds it.
TEST(PageAnnots, AnnotationNamedMoreThanOnce) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open(testsupport::fixturePath("pages/dup_annots.pdf"), "dup.pdf", true));
  PdfPage* p = d.page(0);
  ASSERT_EQ(p->annotCount, 5);
  PdfAnnotBase* square = p->annots[0];
  ASSERT_NE(square, nullptr);
  const int32_t sq = square->annotObjNum();
  const int32_t text = p->annots[1]->annotObjNum(), popup = p->annots[3]->annotObjNum();
  EXPECT_EQ(listNumbers(p), (std::vector<int32_t>{sq, text, sq, popup, sq}));
  EXPECT_FALSE(removeAnnotAt(p, 2, false));
  EXPECT_EQ(listNumbers(p), annotsNumbers(p));
  EXPECT_EQ(p->annotCount, 5);
  ASSERT_TRUE(removeAnnotAt(p, 0, true));
  EXPECT_EQ(p->annots[1], square);
  EXPECT_EQ(listNumbers(p), (std::vector<int32_t>{text, sq, popup, sq}));
  ASSERT_TRUE(removeAnnot(p, square, true));
  EXPECT_EQ(listNumbers(p), (std::vector<int32_t>{text, sq, popup}));
  EXPECT_EQ(listNumbers(p), annotsNumbers(p));
  // The last entry goes like any single one.
  ASSERT_TRUE(removeAnnotAt(p, 1, true));
  EXPECT_EQ(listNumbers(p), (std::vector<int32_t>{text, popup}));
  EXPECT_EQ(annotsNumbers(p), listNumbers(p));
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
}

TEST(PageAnnots, RemovalKeepsADirectArrayDirect) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "direct.pdf"));
  PdfPage* p = d.page(4);  // direct Annots with one Link
  ASSERT_EQ(p->annotCount, 1);
  ASSERT_TRUE(insertAnnot(p, {p->annots[0]->annotObjNum(), 0}, 1));
  // insert makes it indirect like every addition
  ASSERT_EQ(dictFind(&p->dict, "Annots")->kind, KIND_REF);
  ASSERT_TRUE(removeAnnotAt(p, 1, true));
  EXPECT_EQ(dictFind(&p->dict, "Annots")->kind, KIND_REF);
  EXPECT_EQ(p->annotCount, 1);
}

TEST(PageAnnots, ClosedPage) {
  // On a page that is not open the creators refuse and leave the document
  // as it was: a later save writes the same bytes as a save without them.
  AnnotEditDoc plain;
  ASSERT_TRUE(plain.open("annot_pages.pdf", "closed_plain.pdf"));
  ASSERT_TRUE(plain.save());
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "closed.pdf"));
  PdfPage* p = d.page(2, false);
  PdfValue v;
  ASSERT_TRUE(squareDict(p, &v, 4));
  EXPECT_EQ(addAnnotToPage(p, v->dict).objNum, 0);
  EXPECT_FALSE(removeAnnotAt(p, 0, true));
  ASSERT_TRUE(d.save());
  EXPECT_EQ(fileBytes(d.path), fileBytes(plain.path));

  // insertAnnot and the frame without requireOpen still list the
  // annotation in Annots of a closed page.
  AnnotEditDoc e;
  ASSERT_TRUE(e.open("annot_pages.pdf", "closed_insert.pdf"));
  PdfPage* q = e.page(0, false);
  PdfValue w;
  ASSERT_TRUE(squareDict(q, &w, 4));
  const ObjectRef ref = addAnnotToPage(q, w->dict, false);
  ASSERT_NE(ref.objNum, 0);
  ASSERT_TRUE(insertAnnot(q, ref, 0));
  EXPECT_FALSE(insertAnnot(q, ref, 3));
  EXPECT_EQ(annotsNumbers(q), (std::vector<int32_t>{ref.objNum, ref.objNum}));
  EXPECT_EQ(q->annotCount, 0);
}

TEST(PageAnnots, SignatureWidgetIsLastWithFlags132) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "widget.pdf"));
  PdfPage* p = d.page(2);
  PdfValue field;
  PdfDict* f = setDictValue(field.get());
  ASSERT_TRUE(dictSetName(f, "FT", "Sig") && dictSetString(f, "T", "sig", 3));
  const ObjectRef ref = addNewObject(d.doc(), field.get());
  ASSERT_NE(ref.objNum, 0);
  EXPECT_FALSE(addSignatureWidget(p, {p->objNum + 100000, 0}, {0, 0}, rectOf(0, 0, 1, 1)));
  const int32_t before = p->annotCount;
  ASSERT_TRUE(addSignatureWidget(p, ref, {0, 0}, rectOf(10, 20, 110, 70)));
  EXPECT_EQ(p->useCount, 1);  // opened and closed again
  ASSERT_EQ(p->annotCount, before + 1);
  EXPECT_EQ(p->annots[before]->annotObjNum(), ref.objNum);
  EXPECT_EQ(p->annots[before]->annotType(), ANNOT_WIDGET);
  PdfValue w = d.load(ref.objNum);
  EXPECT_EQ(nameEntry(w->dict, "Subtype"), "Widget");
  EXPECT_EQ(nameEntry(w->dict, "FT"), "Sig");
  EXPECT_EQ(number(dictFind(w->dict, "F")), 132);
  EXPECT_EQ(rectEntry(w->dict, "Rect"), (std::vector<double>{10, 20, 110, 70}));
  EXPECT_EQ(annotsNumbers(p).back(), ref.objNum);
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (testsupport::haveTool(kDebianPython)) {
    std::string out;
    const std::string script =
        "import pikepdf,sys\n"
        "pdf=pikepdf.open(sys.argv[1])\n"
        "p=pdf.pages[2].obj\n"
        "a=p.Annots[len(p.Annots)-1]\n"
        "print(int(a.F), str(a.Subtype))\n";
    ASSERT_EQ(testsupport::runCommand(std::string(kDebianPython) + " -c " + testsupport::shellQuote(script) + " " +
                                          testsupport::shellQuote(d.path),
                                      &out),
              0);
    EXPECT_EQ(out, "132 /Widget\n");
  }
}

}  // namespace
}  // namespace vex
