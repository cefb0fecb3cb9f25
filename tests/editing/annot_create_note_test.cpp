// Notes and popups made on every page of annot_pages.pdf, saved and read
// back by independent tools: qpdf --check; pikepdf for the entries, the
// appearance and the Popup/Parent pair; annot_oracles.py's upright reading
// (the displayed upper-left corner of a NoRotate annotation) for where the
// note sits; pdftoppm against mutool for the drawn note.
#include <gtest/gtest.h>

#include <string>

#include "annot_create_marks_oracle.h"
#include "annots/annot_icons.h"
#include "annots/pdf_annot.h"
#include "editing/annot_create_note.h"

namespace vex {
namespace {

using namespace annotedit;

// What the checks need once the document is closed. rotation and note have one entry per page;
// popup and parent have one per popup and run in step. A page may add two popups, so an index into
// one pair is not valid for the other.
struct Made {
  std::string path;
  std::vector<int32_t> rotation, note, popup, parent;
};

// Each page: a note at (100, 300); a popup for it; on pages with an
// annotation of their own (a Text, a Square, a Link), a popup for that one
// too.
Made notesOnEveryPage(const char* name, bool ownPopups = true) {
  Made made;
  AnnotEditDoc d;
  EXPECT_TRUE(d.open("annot_pages.pdf", name));
  for (int32_t i = 0; i < d.pageCount(); ++i) {
    PdfPage* p = d.page(i);
    made.rotation.push_back(p->rotate);
    // Counted before the note is added. Without this number, annots[0] on a page that had no
    // annotations would be the new note itself.
    const int32_t own = p->annotCount;
    EXPECT_TRUE(addAnnotText(p, {fromPoints(100), fromPoints(300)}));
    PdfAnnotBase* note = p->annots[p->annotCount - 1];
    made.note.push_back(note->annotObjNum());
    // Popups are open on even pages and closed on odd ones, so both states go through the save.
    EXPECT_TRUE(addAnnotPopup(p, note, rectOf(120, 200, 270, 290), i % 2 == 0));
    made.popup.push_back(p->annots[p->annotCount - 1]->annotObjNum());
    made.parent.push_back(note->annotObjNum());
    // A second popup goes to the page's first own annotation, unless its type is 2. Passing
    // ownPopups as false keeps the page to the note and its one popup.
    if (ownPopups && own > 0 && p->annots[0]->annotType() != 2) {
      EXPECT_TRUE(addAnnotPopup(p, p->annots[0], rectOf(20, 20, 120, 80), true));
      made.popup.push_back(p->annots[p->annotCount - 1]->annotObjNum());
      made.parent.push_back(p->annots[0]->annotObjNum());
    }
  }
  // The helper returns a value, so it can only use EXPECT; a failure is recorded and the checks on
  // the file then fail too.
  EXPECT_TRUE(d.save());
  made.path = d.path;
  return made;
}

TEST(AnnotCreateNote, NotesAndPopupsOnEveryPage) {
  const Made m = notesOnEveryPage("notes.pdf");
  EXPECT_EQ(qpdfProblems(m.path), "");
  if (!haveMarksOracle()) GTEST_SKIP() << "no Debian python3 with pikepdf, numpy, PIL and cairo";
  const std::vector<std::string> lines = dumpAnnots(m.path);
  for (size_t i = 0; i < m.note.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    const std::string note = annotLine(lines, m.note[i]);
    ASSERT_NE(note, "");
    EXPECT_EQ(jsonField(note, "subtype"), "\"Text\"");
    // On a rotated page NoRotate (16) joins Print (4), making 20, so the note stays upright.
    EXPECT_EQ(jsonField(note, "F"), m.rotation[i] != 0 ? "20.0" : "4.0");
    EXPECT_EQ(jsonField(note, "C"), "[1.0, 1.0, 0.502]");
    // No Name entry is written, although the appearance draws an icon.
    EXPECT_EQ(jsonField(note, "Name"), "");
    EXPECT_EQ(jsonField(note, "BBox"), "[0.0, 0.0, 20.0, 20.0]");
    EXPECT_EQ(jsonField(note, "resources"), "false");
    // rfind from position 0 tests for a prefix. The dump is JSON, so the text starts with a quote
    // and its line end appears as escaped characters.
    EXPECT_EQ(jsonField(note, "content").rfind("\"1.000000 1.000000 0.501961 rg\\r\\n", 0), 0u);
    const std::vector<double> r = [&] {
      std::vector<double> v;
      std::string t = jsonField(note, "Rect");
      // Starts after the opening bracket and steps over each number and the two characters behind
      // it. In "[90.0, 290.0" the first number has 4 characters, so the next read is at 1 + 4 + 2
      // = 7. After the last number the step passes the end of the text and the loop stops.
      for (size_t at = 1; at < t.size();) {
        size_t used = 0;
        v.push_back(std::stod(t.substr(at), &used));
        at += used + 2;
      }
      return v;
    }();
    ASSERT_EQ(r.size(), 4u);
    // Only the size is checked here, since the stored position depends on the rotation. The
    // displayed position is checked further down.
    EXPECT_DOUBLE_EQ(r[2] - r[0], 20);
    EXPECT_DOUBLE_EQ(r[3] - r[1], 20);
  }
  for (size_t k = 0; k < m.popup.size(); ++k) {
    SCOPED_TRACE("popup " + std::to_string(k));
    const std::string popup = annotLine(lines, m.popup[k]);
    const std::string parent = annotLine(lines, m.parent[k]);
    ASSERT_NE(popup, "");
    EXPECT_EQ(jsonField(popup, "subtype"), "\"Popup\"");
    // The link must hold in both directions: the popup names its parent, and the parent names this
    // popup.
    EXPECT_EQ(jsonField(popup, "Parent"), std::to_string(m.parent[k]));
    EXPECT_EQ(jsonField(parent, "Popup"), std::to_string(m.popup[k]));
    // Popups get no appearance stream.
    EXPECT_EQ(jsonField(popup, "ap"), "");
  }
  // Where the notes and popups sit on the displayed page: their upper-left
  // corners as given, their sizes kept (NoRotate on rotated pages).
  std::string upright;
  ASSERT_EQ(testsupport::runCommand(std::string(kDebianPython) + " " +
                                        testsupport::shellQuote(editingTestFile("annot_oracles.py")) + " upright " +
                                        testsupport::shellQuote(m.path),
                                    &upright),
            0);
  for (size_t i = 0; i < m.note.size(); ++i) {
    if (m.rotation[i] == 0) continue;
    SCOPED_TRACE("page " + std::to_string(i));
    const std::string prefix = std::to_string(i) + " ";
    // The given point is the note's centre: (100, 300) with a 20 x 20 box displays as 90 to 110 by
    // 290 to 310. Page and object number lead the line, so a match belongs to this very note.
    EXPECT_NE(upright.find(prefix + std::to_string(m.note[i]) + " 90.000 290.000 110.000 310.000"), std::string::npos)
        << upright;
  }
}

TEST(AnnotCreateNote, NoteEntriesAndAppearance) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "note.pdf"));
  PdfPage* p = d.page(0);
  ASSERT_TRUE(addAnnotText(p, {fromPoints(100), fromPoints(700)}));
  PdfValue a = d.load(p->annots[p->annotCount - 1]->annotObjNum());
  // On this unrotated page the stored Rect is the displayed one, 10 units to each side of (100,
  // 700).
  EXPECT_EQ(rectEntry(a->dict, "Rect"), (std::vector<double>{90, 690, 110, 710}));
  EXPECT_EQ(number(dictFind(a->dict, "F")), 4);
  EXPECT_EQ(dictFind(a->dict, "Name"), nullptr);
  const PdfObject* c = dictFind(a->dict, "C");
  ASSERT_TRUE(c != nullptr && c->kind == KIND_ARRAY && c->array->count == 3);
  // The component is compared as the stored number, so a small change that the dump's rounded
  // 0.502 would hide is still seen.
  EXPECT_EQ(c->array->items[2].real, 33686018);
  const int32_t form = dictFind(dictFind(a->dict, "AP")->dict, "N")->objNum;
  // The stream is the fill colour line followed by the first built-in icon unchanged.
  EXPECT_EQ(d.decoded(form), std::string("1.000000 1.000000 0.501961 rg\r\n") + textIconStreams[0]);
  PdfValue f = d.load(form);
  EXPECT_EQ(rectEntry(&f->stream->dict, "BBox"), (std::vector<double>{0, 0, 20, 20}));
  EXPECT_EQ(dictFind(&f->stream->dict, "Resources"), nullptr);
}

TEST(AnnotCreateNote, PopupLinksAndRefusals) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "popup.pdf"));
  PdfPage* p = d.page(0);
  PdfPage* other = d.page(2);
  PdfPage* closed = d.page(3, false);
  ASSERT_TRUE(addAnnotText(p, {fromPoints(100), fromPoints(700)}));
  auto* note = static_cast<PdfAnnot*>(p->annots[p->annotCount - 1]);
  // Taken after the note is stored, so any growth during the refusals comes from a popup call.
  const int32_t stored = d.doc()->changed.size();
  struct Case {
    const char* what;
    PdfPage* page;
    PdfAnnotBase* parent;
  };
  // A parent has to be given and has to be on the page that receives the popup.
  const Case refused[] = {{"no parent", p, nullptr},
                          {"parent on another page", other, note},
                          {"page not open", closed, note}};
  for (const Case& c : refused) {
    EXPECT_FALSE(addAnnotPopup(c.page, c.parent, rectOf(0, 0, 10, 10), true)) << c.what;
    EXPECT_EQ(d.doc()->changed.size(), stored) << c.what;
  }
  ASSERT_TRUE(addAnnotPopup(p, note, rectOf(200, 600, 300, 700), false));
  PdfAnnotBase* popup = p->annots[p->annotCount - 1];
  EXPECT_EQ(popup->annotType(), ANNOT_POPUP);
  EXPECT_EQ(popup->popupParentObjNum(), note->annotObjNum());
  // The pair is linked in memory right away, by pointer from the note and by object number from
  // the popup. The stored objects are checked separately below.
  EXPECT_EQ(note->popup, popup);
  PdfValue a = d.load(popup->annotObjNum());
  EXPECT_EQ(rectEntry(a->dict, "Rect"), (std::vector<double>{200, 600, 300, 700}));
  const PdfObject* open = dictFind(a->dict, "Open");
  // Open must be written even when false; its absence would fail here.
  ASSERT_TRUE(open != nullptr && open->kind == KIND_BOOL);
  EXPECT_EQ(open->boolValue, 0);
  PdfValue parent = d.load(note->annotObjNum());
  // The parent's own object has to be rewritten as well, or the link would exist on the popup's
  // side only.
  EXPECT_EQ(dictFind(parent->dict, "Popup")->objNum, popup->annotObjNum());
}

TEST(AnnotCreateNote, RendersAgree) {
  if (!haveMarksOracle() || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracle tools";
  // Only the note's popup is made, leaving the pages' own annotations without one.
  const Made m = notesOnEveryPage("note_render.pdf", false);
  const std::string original = testsupport::fixturePath("editing/annot_pages.pdf");
  // One unrotated and one rotated page, so a note turned along with the page would show.
  for (int32_t page : {0, 1}) {
    SCOPED_TRACE("page " + std::to_string(page));
    // The note's 20 x 20 box around (100, 300) on the displayed page.
    const std::string r = renderAgreement(original, m.path, page,
                                          "{\"fills\": [[[90, 290], [110, 290], [110, 310], [90, 310]]],"
                                          " \"clip\": [70, 270, 130, 330]}");
    ASSERT_NE(r, "");
    // A minimum area, so that two renders showing no note at all cannot count as agreeing.
    EXPECT_GT(jsonNumber(r, {"p-m", "area"}), 300) << r;
    // The two renderers may differ by up to 5% of the area, more than for plain fills, because the
    // icon has many edges for its size.
    EXPECT_LT(jsonNumber(r, {"p-m", "sym"}), 0.05) << r;
    // Everything drawn lies in the note's box.
    EXPECT_LT(jsonNumber(r, {"p-c", "sym"}), 0.5) << r;
  }
}

}  // namespace
}  // namespace vex
