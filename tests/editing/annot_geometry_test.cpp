// Annotation geometry in page coordinates against mutool (rectangles, ink
// points, line points, vertices and quadrilateral boxes within 0.01 pt) on
// annot_hits.pdf and corpus files with rotated pages and annotations; the
// hit test as one table; the markup, name and popup readers; moving and
// copying annotations and what a refusal leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "annot_edit_doc.h"
#include "annots/pdf_annot.h"
#include "base/mem.h"
#include "base/path.h"
#include "document/create/image_objects.h"
#include "editing/annot_geometry_edit.h"
#include "editing/annot_geometry_edit_find.h"
#include "editing/annot_stamp_create.h"
#include "editing/page_annots.h"
#include "editing/page_annots_move.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::shellQuote;

// An absolute path, so another python3 earlier on PATH is not picked up; MatchesMutool probes this
// same path before it runs the script.
const char kPython[] = "/usr/bin/python3";

// Ends in a slash, since callers append a script name directly.
std::string toolDir() { return std::string(VEX_SOURCE_DIR) + "/tests/editing/"; }

// "page objnum" -> the lines of a listing after those two words.
std::multimap<std::string, std::string> keyedLines(const std::string& command) {
  // A multimap because one annotation can have several lines, and lines with equal keys keep the
  // order in which they were listed. A failed command gives an empty map, which compareWithMutool
  // turns into a count of 0 that its callers reject.
  std::string out;
  std::multimap<std::string, std::string> lines;
  if (runCommand(command, &out) != 0) return lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string page, obj;
    words >> page >> obj;
    std::string rest;
    std::getline(words, rest);
    // getline leaves the separating space at the front of rest, and substr(1) drops it: "0 12 Ink
    // ink 5 6" is stored as "0 12" -> "Ink ink 5 6". An empty rest must not reach substr(1), which
    // would throw.
    lines.emplace(page + " " + obj, rest.empty() ? rest : rest.substr(1));
  }
  return lines;
}

// Skips the leading words, then reads until the first thing that is not a number: "Ink ink 10 20"
// with skipWords 2 gives {10, 20}. The lines of the upright listing hold numbers only and are read
// with 0.
std::vector<double> numbersAfter(const std::string& text, size_t skipWords) {
  std::istringstream in(text);
  std::string word;
  for (size_t i = 0; i < skipWords; ++i) in >> word;
  std::vector<double> v;
  for (double d; in >> d;) v.push_back(d);
  return v;
}

std::vector<double> rectNumbers(const FixedRect& r) {
  return {toPoints(r.x0), toPoints(r.y0), toPoints(r.x1), toPoints(r.y1)};
}

// Flattens a path to x, y pairs in node order, the form in which the listings give points.
std::vector<double> pathPoints(const PathData& p) {
  std::vector<double> v;
  for (int32_t i = 0; i < p.count; ++i) {
    // A close node adds no pair, so a closed polygon still gives one pair for each vertex.
    if (p.nodes[i].type == 4) continue;  // close
    v.push_back(toPoints(p.nodes[i].x));
    v.push_back(toPoints(p.nodes[i].y));
  }
  return v;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  // The sizes must agree before the loop, which indexes want by got's size. ASSERT leaves only
  // this helper, so the caller goes on with its next comparison.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.01) << what << " item " << i;
}

// Every annotation mupdf lists, compared with ours. Returns the number of
// comparisons made.
int compareWithMutool(const std::string& path) {
  const auto theirs = keyedLines("mutool run " + shellQuote(toolDir() + "annot_geometry.js") + " " +
                                 shellQuote(path) + " 2>/dev/null");
  // A second oracle, used only for the rectangles of NoRotate annotations.
  const auto upright = keyedLines(std::string(kPython) + " " + shellQuote(toolDir() + "annot_oracles.py") +
                                  " upright " + shellQuote(path));
  AnnotEditDoc d;
  // EXPECT and not ASSERT, because ASSERT needs a function that returns void and this one returns
  // a count.
  EXPECT_TRUE(d.open(path, "geometry.pdf", true));
  int compared = 0;
  for (int32_t i = 0; i < d.pageCount(); ++i) {
    PdfPage* page = d.page(i);
    for (int32_t k = 0; k < page->annotCount; ++k) {
      auto* a = static_cast<PdfAnnot*>(page->annots[k]);
      // The listings are keyed by object number, so an annotation without one cannot be matched.
      if (a == nullptr || a->refNum <= 0) continue;
      // The page index counts from 0 here, and both scripts have to print it the same way for the
      // keys to meet.
      const std::string key = std::to_string(i) + " " + std::to_string(a->refNum);
      const std::string what = path + " " + key;
      auto [from, to] = theirs.equal_range(key);
      for (auto it = from; it != to; ++it) {
        std::istringstream words(it->second);
        std::string type, kind;
        words >> type >> kind;
        if (kind == "rect") {
          FixedRect r;
          getAnnotRect(page, a, &r);
          std::vector<double> want = numbersAfter(it->second, 2);
          // For a NoRotate annotation the expected rectangle comes from the upright listing and
          // replaces mutool's numbers.
          if ((a->flags & ANNOT_FLAG_NO_ROTATE) != 0) {
            const auto u = upright.find(key);
            // A missing entry is reported as a failure, and the test below it keeps end() from
            // being dereferenced.
            EXPECT_NE(u, upright.end()) << what;
            if (u != upright.end()) want = numbersAfter(u->second, 0);
          }
          expectNear(rectNumbers(r), want, what + " rect");
        } else if (kind == "ink" || kind == "vert") {
          PathData p;
          pathInit(p);
          // "vert" lines serve both polygons and polylines, so the annotation's own type picks the
          // reader.
          const bool got = kind == "ink"                   ? getInkPath(page, a, &p)
                           : a->type == ANNOT_POLYGON ? getPolygonPath(page, a, &p)
                                                           : getPolylinePath(page, a, &p);
          EXPECT_TRUE(got) << what;
          expectNear(pathPoints(p), numbersAfter(it->second, 2), what + " " + kind);
          pathReset(p);
        } else if (kind == "line") {
          // Zeroed so that a failed read compares defined values.
          FixedPoint s = {0, 0}, e = {0, 0};
          EXPECT_TRUE(getLinePoint(page, a, 0, &s) && getLinePoint(page, a, 1, &e)) << what;
          expectNear({toPoints(s.x), toPoints(s.y), toPoints(e.x), toPoints(e.y)}, numbersAfter(it->second, 2),
                     what + " line");
        } else if (kind == "quad") {
          // The array is sized by getMarkupRectCount, and the next check requires getMarkupRects
          // to fill exactly that many, so the two functions must agree.
          std::vector<FixedRect> boxes(static_cast<size_t>(getMarkupRectCount(a)));
          EXPECT_EQ(getMarkupRects(page, a, boxes.data(), static_cast<int32_t>(boxes.size())),
                    static_cast<int32_t>(boxes.size()));
          // All boxes go into one list, four numbers each: box i takes items 4i to 4i+3, which
          // helps in reading the item number of a failure.
          std::vector<double> got;
          for (const FixedRect& b : boxes)
            for (double v : rectNumbers(b)) got.push_back(v);
          expectNear(got, numbersAfter(it->second, 2), what + " quad");
        } else {
          // A kind not handled above is left out of the count.
          continue;
        }
        // Counts lines compared, whether or not they matched; the callers use it to show that the
        // listing was not empty.
        ++compared;
      }
    }
  }
  return compared;
}

TEST(AnnotGeometry, MatchesMutool) {
  if (!haveTool("mutool") || !haveTool(kPython)) GTEST_SKIP() << "no mutool or Debian python3";
  // The exact count catches a listing that has lost lines, which would otherwise pass with fewer
  // comparisons. The corpus files below only have to give more than none.
  EXPECT_EQ(compareWithMutool(testsupport::fixturePath("editing/annot_hits.pdf")), 8);
  const std::string corpus = testsupport::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  for (const char* name : {"qpdf/annotations-rotated-90.pdf", "qpdf/annotations-rotated-180.pdf",
                           "qpdf/annotations-rotated-270.pdf", "pdfjs/rotated_ink.pdf",
                           "pdfjs/annotation-link-text-popup.pdf"}) {
    SCOPED_TRACE(name);
    EXPECT_GT(compareWithMutool(corpus + "/" + name), 0);
  }
}

TEST(AnnotGeometry, HitTest) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_hits.pdf", "hits.pdf"));
  PdfPage* p = d.page(0);
  // The table below names annotations by their index on this page, so a changed fixture stops the
  // test here.
  ASSERT_EQ(p->annotCount, 11);
  struct Case {
    double x, y;
    int32_t index;  // -1: none
    const char* why;
  };
  // The first two rows belong together: annotation 0 is found at 120,120, yet at 160,160, where
  // both lie, annotation 1 is returned. The border rows fix the comparison as strict: a point
  // exactly on an edge is outside.
  const Case cases[] = {
      {160, 160, 1, "a Text note over a Square wins"},
      {120, 120, 0, "inside the Square only: the second pass finds it"},
      {100, 200, -1, "on the Square's border is not inside"},
      {300, 150, -1, "on its right border neither"},
      {450, 450, -1, "a Popup is never found"},
      {450, 120, 3, "an Invisible Link is still found"},
      {450, 220, -1, "a Hidden Link is not"},
      {150, 710, 5, "a Highlight is text-like"},
      {60, 340, 6, "Ink, second pass"},
      {100, 550, 7, "Line, second pass (its Rect)"},
      {450, 600, 8, "Polygon"},
      {450, 320, 9, "PolyLine"},
      {40, 40, -1, "a NoView Circle is not found"},
      {590, 780, -1, "no annotation there"},
  };
  for (const Case& c : cases) {
    const PdfAnnot* hit = getAnnotFromPoint(p, fromPoints(c.x), fromPoints(c.y));
    // Turns the returned pointer back into an index, so one integer comparison covers both a hit
    // and no hit.
    const int32_t index = hit == nullptr ? -1 : p->annots.lastIndexOf(hit);
    EXPECT_EQ(index, c.index) << c.why;
  }
}

TEST(AnnotGeometry, MarkupNamesPopupsAndTypes) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_hits.pdf", "readers.pdf"));
  PdfPage* p = d.page(0);
  auto* square = static_cast<PdfAnnot*>(p->annots[0]);
  auto* highlight = static_cast<PdfAnnot*>(p->annots[5]);
  auto* popup = static_cast<PdfAnnot*>(p->annots[2]);
  EXPECT_EQ(getMarkupRectCount(highlight), 3);
  EXPECT_EQ(getMarkupRectCount(square), 0);
  FixedRect boxes[10];
  // A sentinel that no real box here equals; it shows which elements a call has written.
  const FixedRect untouched = rectOf(-1, -1, -1, -1);
  struct Case {
    PdfAnnot* annot;
    int32_t max, want;
  };
  // max is the room offered and want the number of boxes returned. The highlight has 3, so a room
  // of 2 cuts the result to 2, and zero or negative room gives 0.
  const Case cases[] = {{highlight, 10, 3}, {highlight, 2, 2}, {highlight, 0, 0}, {highlight, -5, 0}, {square, 10, 0}};
  for (const Case& c : cases) {
    // Refilled for each case, or boxes from the case before would hide a missing or an extra
    // write.
    for (FixedRect& b : boxes) b = untouched;
    EXPECT_EQ(getMarkupRects(p, c.annot, boxes, c.max), c.want) << c.max;
    // boxes[want] is the first element past those returned: with room for 2, boxes[2] must still
    // hold the sentinel. The largest want is 3, well inside the 10 elements.
    EXPECT_EQ(rectNumbers(boxes[c.want]), rectNumbers(untouched)) << c.max;
  }
  getMarkupRects(p, highlight, boxes, 10);
  EXPECT_EQ(rectNumbers(boxes[1]), (std::vector<double>{100, 670, 180, 690}));

  // Names are passed as 16-bit units ended by a zero.
  const uint16_t note[] = {'n', 'o', 't', 'e', 0};
  const uint16_t nope[] = {'n', 'o', 'p', 'e', 0};
  EXPECT_EQ(getAnnotByName(p, note), p->annots[1]);
  EXPECT_EQ(getAnnotByName(p, nope), nullptr);
  // The fixture's Popup names no parent: it is its own owner.
  EXPECT_EQ(resolvePopupOwner(p, popup), popup);
  EXPECT_EQ(resolvePopupOwner(p, square), square);
  // A Popup given to getAnnotPopup comes back as itself, while a Square without one and a null
  // annotation both give null.
  EXPECT_EQ(getAnnotPopup(p, popup), popup);
  EXPECT_EQ(getAnnotPopup(p, square), nullptr);
  EXPECT_EQ(getAnnotPopup(p, nullptr), nullptr);

  // A type that does not fit leaves the output alone.
  PathData path;
  pathInit(path);
  // A value the reader would not leave by chance, checked after the refused calls.
  FixedPoint point = {7, 7};
  EXPECT_FALSE(getInkPath(p, square, &path));
  EXPECT_FALSE(getPolygonPath(p, square, &path));
  EXPECT_FALSE(getLinePoint(p, square, 0, &point));
  EXPECT_FALSE(setInkPath(p, square, path));
  EXPECT_EQ(path.count, 0);
  EXPECT_EQ(point.x, 7);
}

TEST(AnnotGeometry, SettersRoundTripOnRotatedPages) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "setters.pdf"));
  for (int32_t i = 0; i < d.pageCount(); ++i) {
    SCOPED_TRACE(i);
    PdfPage* p = d.page(i);
    // An upright stamp reads back as the rectangle it was made with.
    const FixedRect asked = rectOf(40, 50, 140, 90);
    ASSERT_TRUE(addAnnotStamp(p, asked, 1));
    // A new annotation is appended, so the last entry is the stamp just made.
    auto* stamp = static_cast<PdfAnnot*>(p->annots[p->annotCount - 1]);
    FixedRect r;
    getAnnotRect(p, stamp, &r);
    expectNear(rectNumbers(r), rectNumbers(asked), "stamp");
    // The first rectangle is 100 wide and 40 high, this one 40 wide and 60 high. Position, size
    // and proportion all change, so axes swapped on a rotated page would show.
    const FixedRect moved = rectOf(60, 70, 100, 130);
    ASSERT_TRUE(setAnnotRect(p, stamp, moved));
    getAnnotRect(p, stamp, &r);
    expectNear(rectNumbers(r), rectNumbers(moved), "moved stamp");
  }
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
}

TEST(AnnotGeometry, InkAndVerticesSetInPageCoordinates) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_hits.pdf", "ink.pdf"));
  PdfPage* p = d.page(0);
  auto* ink = static_cast<PdfAnnot*>(p->annots[6]);
  auto* polygon = static_cast<PdfAnnot*>(p->annots[8]);
  PathData path;
  pathInit(path);
  pathMoveTo(path, fromPoints(10), fromPoints(20));
  pathLineTo(path, fromPoints(30), fromPoints(60));
  pathLineTo(path, fromPoints(50), fromPoints(40));
  ASSERT_TRUE(setInkPath(p, ink, path));
  PathData back;
  pathInit(back);
  ASSERT_TRUE(getInkPath(p, ink, &back));
  expectNear(pathPoints(back), {10, 20, 30, 60, 50, 40}, "ink");
  // Rect: the points' box grown by half the border width (2).
  expectNear(rectNumbers(ink->rect), {9, 19, 51, 61}, "ink rect");
  ASSERT_TRUE(setPolygonPath(p, polygon, path));
  // back still holds the three ink points here. The check for exactly three points therefore also
  // requires the reader to replace the path's contents and not append to them.
  ASSERT_TRUE(getPolygonPath(p, polygon, &back));
  expectNear(pathPoints(back), {10, 20, 30, 60, 50, 40}, "vertices");
  pathReset(back);
  pathReset(path);
}

// The decoded bytes of a stream object.
std::string decoded(AnnotEditDoc* d, int32_t objNum) {
  // Problems come back as text in parentheses, so a failed comparison prints the reason in place
  // of the bytes.
  PdfValue v = d->load(objNum);
  if (v->kind != KIND_STREAM) return "(not a stream)";
  uint8_t* data = nullptr;
  int32_t length = 0;
  if (!isOk(d->doc()->decodeStream(v->stream, 1 << 20, &data, &length))) return "(undecodable)";
  // Built with the length, because stream data may contain zero bytes. The string is a copy, so
  // the buffer, which the caller of decodeStream owns, can be freed next.
  std::string s(reinterpret_cast<char*>(data), static_cast<size_t>(length));
  memFree(data);
  return s;
}

// The object number of the normal appearance, or 0 when AP or N is absent or N is not a reference.
// No usable PDF object has number 0, so it can stand for none.
int32_t appearanceOf(AnnotEditDoc* d, int32_t objNum) {
  PdfValue v = d->load(objNum);
  const PdfObject* ap = v->kind == KIND_DICT ? dictFind(v->dict, "AP") : nullptr;
  const PdfObject* n = ap != nullptr && ap->kind == KIND_DICT ? dictFind(ap->dict, "N") : nullptr;
  return n != nullptr && n->kind == KIND_REF ? n->objNum : 0;
}

// Reads the object numbers from the page's Annots array in the document, not from the loaded list
// p->annots. The tests check both, since an edit has to keep them in step.
std::vector<int32_t> annotsOf(PdfPage* p) {
  PdfValue a;
  ObjectRef indirect;
  std::vector<int32_t> out;
  if (loadPageAnnots(p, a.get(), &indirect))
    for (int32_t i = 0; i < a->array->count; ++i) out.push_back(a->array->items[i].objNum);
  return out;
}

TEST(AnnotGeometry, MoveAndCopy) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "move.pdf"));
  PdfPage* p0 = d.page(0);
  PdfPage* p2 = d.page(2);
  PdfPage* p4 = d.page(4);
  const ObjectRef image = newImageJpegFile(d.doc(), testsupport::fixturePath("editing/stamp.jpg").c_str(), false);
  ASSERT_TRUE(addAnnotBitmap(p0, image, rectOf(100, 100, 300, 200)));
  auto* stamp = static_cast<PdfAnnot*>(p0->annots[0]);

  // Copy: a new annotation whose appearance is a new object with the same
  // decoded bytes.
  ASSERT_TRUE(copyAnnot(p4, stamp, nullptr));
  auto* copy = static_cast<PdfAnnot*>(p4->annots[p4->annotCount - 1]);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->refNum, stamp->refNum);
  const int32_t apOld = appearanceOf(&d, stamp->refNum), apNew = appearanceOf(&d, copy->refNum);
  // Both numbers must be real before they are compared, as 0 only means that no appearance was
  // found.
  ASSERT_NE(apOld, 0);
  ASSERT_NE(apNew, 0);
  EXPECT_NE(apNew, apOld);
  EXPECT_EQ(decoded(&d, apNew), decoded(&d, apOld));
  PdfValue copied = d.load(copy->refNum);
  EXPECT_EQ(dictFind(copied->dict, "P")->objNum, p4->objNum);
  EXPECT_EQ(annotsOf(p4).back(), copy->refNum);

  // Move the Square of page 3 to page 1: off the source's Annots, P names
  // the destination, onto its list.
  auto* square = static_cast<PdfAnnot*>(p2->annots[0]);
  // Kept from before the move, to show that the annotation goes to the other page under its old
  // object number.
  const int32_t squareNum = square->refNum;
  ASSERT_TRUE(moveAnnot(p2, p0, square, nullptr));
  EXPECT_EQ(p2->annotCount, 0);
  EXPECT_EQ(annotsOf(p2), std::vector<int32_t>{});
  // The same PdfAnnot object changes lists, so the pointer stays usable for the second move below.
  EXPECT_EQ(p0->annots[p0->annotCount - 1], square);
  EXPECT_EQ(annotsOf(p0).back(), squareNum);
  PdfValue moved = d.load(squareNum);
  EXPECT_EQ(dictFind(moved->dict, "P")->objNum, p0->objNum);
  // With a rectangle (page coordinates of the source).
  const FixedRect to = rectOf(10, 20, 30, 40);
  ASSERT_TRUE(moveAnnot(p0, p4, square, &to));
  EXPECT_EQ(rectNumbers(square->rect), (std::vector<double>{10, 20, 30, 40}));

  // Refusals change nothing: an annotation not on the source page, a
  // closed page, null, an annotation of another document.
  const std::vector<int32_t> before0 = annotsOf(p0), before4 = annotsOf(p4);
  const int32_t count0 = p0->annotCount, count4 = p4->annotCount;
  PdfPage* closed = d.page(3, false);
  AnnotEditDoc other;
  // Opened from the same fixture, so its object numbers also occur in d; a check by number alone
  // would accept the foreign annotation.
  ASSERT_TRUE(other.open("annot_pages.pdf", "other.pdf"));
  PdfPage* foreignPage = other.page(2);
  auto* foreign = static_cast<PdfAnnot*>(foreignPage->annots[0]);
  EXPECT_FALSE(moveAnnot(p0, p4, square, nullptr));  // it is on page 5 now
  EXPECT_FALSE(moveAnnot(p4, closed, square, nullptr));
  EXPECT_FALSE(moveAnnot(p4, nullptr, square, nullptr));
  EXPECT_FALSE(moveAnnot(p4, p0, nullptr, nullptr));
  EXPECT_FALSE(moveAnnot(foreignPage, p0, foreign, nullptr));
  EXPECT_FALSE(copyAnnot(p0, foreign, nullptr));
  EXPECT_FALSE(copyAnnot(closed, stamp, nullptr));
  EXPECT_FALSE(copyAnnot(p0, nullptr, nullptr));
  EXPECT_EQ(annotsOf(p0), before0);
  EXPECT_EQ(annotsOf(p4), before4);
  EXPECT_EQ(p0->annotCount, count0);
  EXPECT_EQ(p4->annotCount, count4);

  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
}

TEST(AnnotGeometry, WidgetsStayWithTheirFields) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "widgetmove.pdf"));
  PdfPage* p = d.page(0);
  PdfPage* q = d.page(1);
  PdfValue field;
  PdfDict* f = setDictValue(field.get());
  ASSERT_TRUE(dictSetName(f, "FT", "Sig"));
  // The field needs an object number of its own before a widget can be attached to it by
  // reference.
  const ObjectRef ref = addNewObject(d.doc(), field.get());
  ASSERT_TRUE(addSignatureWidget(p, ref, {0, 0}, rectOf(0, 0, 10, 10)));
  auto* widget = static_cast<PdfAnnot*>(p->annots[p->annotCount - 1]);
  // Makes sure the refusals below concern a widget and not some other annotation that happens to
  // be last.
  ASSERT_EQ(widget->type, ANNOT_WIDGET);
  EXPECT_FALSE(moveAnnot(p, q, widget, nullptr));
  EXPECT_FALSE(copyAnnot(q, widget, nullptr));
  // After both refusals the widget is still the last entry of its page.
  EXPECT_EQ(p->annots[p->annotCount - 1], widget);
}

}  // namespace
}  // namespace vex
