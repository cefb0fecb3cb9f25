// The application's PageContent operations: the plain operators as text,
// the page boxes, and the text operations' use of the font's document
// mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <string>
#include <thread>

#include "api/content_builder.h"
#include "api/page_edit.h"
#include "base/path.h"
#include "document/document_model.h"
#include "document/pages/pdf_page.h"
#include "layout_stub_font.h"

namespace vex {
namespace {

// Checks what the content operations append to a PageContent by reading its buffer back as text or
// comparing its length. Plain operators run from a table, each on a fresh buffer, and must match
// character for character. The text operations run on stub fonts with fixed widths, so results can
// be worked out by hand, and one stub watches for calls made during a simulated save. The page box
// test needs no content at all: it sets boxes and rotation on a bare PdfPage and compares the
// transformed rectangles.
std::string textOf(const PageContent& c) { return std::string(c.data(), c.length); }

TEST(ContentBuilder, PlainOperators) {
  // One path from (0, 0) to (10, 0) serves every case; it is initialised before use and reset once
  // at the end.
  PathData path;
  pathInit(path);
  pathMoveTo(path, 0, 0);
  pathLineTo(path, 10 * FIXED26_ONE, 0);
  const Matrix identity = MATRIX_IDENTITY;
  // The writers are plain function pointers, so the lambdas can capture nothing and get the path
  // and matrix as arguments.
  struct Case {
    const char* what;
    void (*write)(PageContent*, const PathData*, const Matrix&);
    const char* text;
  };
  // Colour bytes are divided by 255, so 0x80 gives 128 / 255 = 0.501961. The stroke colour has a
  // zero alpha byte and is still written as blue: alpha has no part in these operators.
  const Case cases[] = {
      {"q BT ET Q", [](PageContent* c, const PathData*, const Matrix&) {
         // Comma operators run left to right, so the order of the output is fixed.
         contentGsSave(c), contentTextBegin(c), contentTextEnd(c), contentGsRestore(c);
       }, "q\r\nBT\r\nET\r\nQ\r\n"},
      {"fill colour", [](PageContent* c, const PathData*, const Matrix&) { contentSetFillColor(c, 0xFFFF8000u); },
       "1.000000 0.501961 0.000000 rg\r\n"},
      {"stroke colour", [](PageContent* c, const PathData*, const Matrix&) { contentSetStrokeColor(c, 0x0000FF); },
       "0.000000 0.000000 1.000000 RG\r\n"},
      {"matrix", [](PageContent* c, const PathData*, const Matrix& m) { contentGsSetMatrix(c, m); },
       "1.000000 0.000000 0.000000 1.000000 0.000000 0.000000 cm\r\n"},
      {"stroke state", [](PageContent* c, const PathData*, const Matrix&) {
         contentSetStrokeCap(c, 1), contentSetStrokeJoin(c, 2), contentSetStrokeWidth(c, 1.5f),
             contentSetStrokeMiter(c, 4);
       }, "1 J\r\n2 j\r\n1.500000 w\r\n4.000000 M\r\n"},
      {"text state", [](PageContent* c, const PathData*, const Matrix&) {
         // Horizontal scale and render mode come out as integers, the other values with six
         // decimals.
         contentTextSetCharSpace(c, 1), contentTextSetWordSpace(c, 2), contentTextSetLeading(c, 14),
             contentTextSetRise(c, -3), contentTextSetHScale(c, 90), contentTextSetRenderMode(c, 7),
             contentTextMove(c, 72, 700.25f), contentTextNextLine(c);
       }, "1.000000 Tc\r\n2.000000 Tw\r\n14.000000 TL\r\n-3.000000 Ts\r\n90 Tz\r\n7 Tr\r\n72.000000 700.250000 Td\r\nT*\r\n"},
      {"no number but a finite one", [](PageContent* c, const PathData*, const Matrix&) {
         // PDF has no notation for NaN or infinity, so each setter must return false and append
         // nothing. The expected text therefore holds only the line of the final, valid call.
         for (const float v : {NAN, INFINITY, -INFINITY}) {
           // The chain goes on only while the calls return false, so a passing check has tried
           // them all; contentTextMove is tried with the bad value in either coordinate.
           EXPECT_FALSE(contentSetStrokeWidth(c, v) || contentSetStrokeMiter(c, v) || contentTextSetCharSpace(c, v) ||
                        contentTextSetWordSpace(c, v) || contentTextSetLeading(c, v) || contentTextSetRise(c, v) ||
                        contentTextMove(c, v, 1) || contentTextMove(c, 1, v));
         }
         // Negative zero is finite, so it is accepted and keeps its sign.
         EXPECT_TRUE(contentSetStrokeWidth(c, -0.0f));
       }, "-0.000000 w\r\n"},
      {"paths", [](PageContent* c, const PathData* p, const Matrix&) {
         // True selects the nonzero winding rule (f, W) and false the even-odd one (f*, W*). Each
         // clip is followed by n, which ends the path without painting it. The last call passes a
         // null path and must add nothing.
         contentStrokePath(c, p), contentFillPath(c, p, true), contentFillPath(c, p, false),
             contentClipPath(c, p, true), contentClipPath(c, p, false), contentStrokePath(c, nullptr);
       }, "0.000000 0.000000 m\r\n10.00 0.000000 l\r\nS\r\n0.000000 0.000000 m\r\n10.00 0.000000 l\r\nf\r\n"
          "0.000000 0.000000 m\r\n10.00 0.000000 l\r\nf*\r\n0.000000 0.000000 m\r\n10.00 0.000000 l\r\nW\r\nn\r\n"
          "0.000000 0.000000 m\r\n10.00 0.000000 l\r\nW*\r\nn\r\n"},
  };
  // Copied into a string because a later setlocale call may overwrite the storage behind the
  // returned pointer.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // Under a decimal comma, careless number formatting would write "1,5", which PDF cannot read.
  // The locale goes by two spellings; where neither is installed the cases still run in the
  // current one.
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                      std::setlocale(LC_NUMERIC, "de_DE.utf8") != nullptr;
  for (const Case& c : cases) {
    PageContent pc;
    c.write(&pc, &path, identity);
    EXPECT_EQ(textOf(pc), c.text) << c.what << (german ? " (decimal comma locale)" : "");
  }
  // The locale belongs to the process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
  pathReset(path);
}

// drawText2 takes the width in user space: at size 12 a width of 120 lays
// the text out in lines 10 text-space units wide.
TEST(ContentBuilder, DrawText2DividesByTheFontSize) {
  LayoutStubFont font;
  // Every character is 4 units wide unless the stub is told otherwise.
  font.defaultWidth = 4;
  StubFontEntry entry(&font);
  PageContent pc;
  pc.setFont(&entry.entry, 12);
  // Words "aa" (8), " " (4) and "aa" (8): no two fit within 10, three lines.
  EXPECT_EQ(apiContentDrawText2(&pc, reinterpret_cast<const uint16_t*>(u"aa aa"), 0, 120), 4);
  // At 8 units this word fits the width of 10 and needs no break.
  EXPECT_EQ(apiContentDrawText2(&pc, reinterpret_cast<const uint16_t*>(u"aa"), 0, 120), 2);
  float size[2] = {0, 0};
  EXPECT_TRUE(apiTextGetSize(&entry.entry, reinterpret_cast<const uint16_t*>(u"aa aa"), 10, 12, 0, 1, size));
  // Measured unbroken with the space included: 5 characters of 4 units times the 10 passed in is
  // 200, and 1 more makes 201.
  EXPECT_FLOAT_EQ(size[0], 5 * 4 * 10 + 1);
  EXPECT_FLOAT_EQ(size[1], -12);
  // A width or size that is no finite number lays out and measures nothing.
  const int32_t before = pc.length;
  EXPECT_EQ(apiContentDrawText2(&pc, reinterpret_cast<const uint16_t*>(u"aa"), 0, NAN), 0);
  EXPECT_EQ(apiContentDrawText3(&pc, reinterpret_cast<const uint16_t*>(u"aa"), 0, INFINITY, 1), 0);
  EXPECT_FALSE(apiTextGetSize(&entry.entry, reinterpret_cast<const uint16_t*>(u"aa"), 10, NAN, 0, 1, size));
  // Held 201 from the call above, so the zero shows that a refused measurement clears its output.
  EXPECT_EQ(size[0], 0);
  EXPECT_EQ(pc.length, before);
}

// A font whose writeText and textWidth note when they ran while a save of
// their document was flushing.
class SaveWatchFont : public LayoutStubFont {
 public:
  // Counts the overlap first and then defers to the stub, so layout behaves as it does with an
  // ordinary stub font.
  Fixed26 textWidth(const uint16_t* text, int32_t length) override {
    if (saving->load()) overlaps++;
    return LayoutStubFont::textWidth(text, length);
  }
  void writeText(const uint16_t* text, int32_t singleLine, IoStream* out) override {
    if (saving->load()) overlaps++;
    LayoutStubFont::writeText(text, singleLine, out);
  }
  // Borrowed from the test and dereferenced without a check; it must be set before the font is
  // used.
  std::atomic<bool>* saving = nullptr;
  std::atomic<int> overlaps{0};
};

// The text operations change the font's shared state (used glyphs) and must
// not run while a save holding the document mutex flushes the same font.
TEST(ContentBuilder, TextOperationsWaitForTheDocumentMutex) {
  DocumentModel model;
  std::atomic<bool> saving{false};
  SaveWatchFont font;
  // Ties the font to the model whose mutex the save thread holds; the text operations have only
  // the font to reach it by.
  font.document = &model.core;
  font.saving = &saving;
  StubFontEntry entry(&font);
  struct Op {
    const char* what;
    void (*run)(PageContent*, const ResourceEntry*);
  };
  const Op ops[] = {
      {"drawText", [](PageContent* c, const ResourceEntry*) { apiContentDrawText(c, reinterpret_cast<const uint16_t*>(u"ab")); }},
      {"drawText2", [](PageContent* c, const ResourceEntry*) {
         apiContentDrawText2(c, reinterpret_cast<const uint16_t*>(u"ab"), 0, 100);
       }},
      {"drawText3", [](PageContent* c, const ResourceEntry*) {
         apiContentDrawText3(c, reinterpret_cast<const uint16_t*>(u"ab"), 0, 100, 2);
       }},
      {"textGetSize", [](PageContent*, const ResourceEntry* e) {
         float out[2];
         apiTextGetSize(e, reinterpret_cast<const uint16_t*>(u"ab"), 1, 1, 0, 0, out);
       }},
  };
  for (const Op& op : ops) {
    PageContent pc;
    pc.setFont(&entry.entry, 1);
    font.overlaps = 0;
    // Handshake: the operation may start only once the other thread owns the mutex, or it could
    // finish before the save begins and prove nothing.
    std::atomic<bool> started{false};
    std::thread save([&] {
      std::lock_guard<std::mutex> hold(model.mutex);
      // Set before started, so the flag is already up when the main thread goes on.
      saving = true;
      started = true;
      // Leaves an operation that takes no lock ample time to run while saving is true and be
      // counted.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // Cleared while the mutex is still held; an operation that waited for the mutex therefore
      // finds it false.
      saving = false;
    });
    while (!started) std::this_thread::yield();
    op.run(&pc, &entry.entry);
    // Joined in every round, since the thread refers to started, which ends with the loop body.
    save.join();
    EXPECT_EQ(font.overlaps.load(), 0) << op.what;
  }
  // A font of no document is used without a lock.
  LayoutStubFont loose;
  StubFontEntry looseEntry(&loose);
  PageContent pc;
  pc.setFont(&looseEntry.entry, 1);
  apiContentDrawText(&pc, reinterpret_cast<const uint16_t*>(u"ab"));
  // One recorded write shows that the text was written although the font has no document.
  EXPECT_EQ(loose.writtenLengths.size(), 1u);
}

TEST(ContentBuilder, PageBoxesInPageSpace) {
  struct Case {
    int32_t rotate;
    FixedRect crop, media;
    float cropOut[4], mediaOut[4];
  };
  // Whole points in, fixed-point rectangle out.
  auto box = [](int x0, int y0, int x1, int y1) {
    return FixedRect{fixedFromInt(x0), fixedFromInt(y0), fixedFromInt(x1), fixedFromInt(y1)};
  };
  // Page space starts at the corner of the crop box. Unrotated, media x runs from 0 - 10 = -10 to
  // 300 - 10 = 290. Turned by 90 degrees, x' = y - 20 and y' = 210 - x, so media y 0 to 400
  // becomes x' -20 to 380, media x 0 to 300 becomes y' 210 to -90, and the crop box's 200 by 300
  // turns into 300 by 200.
  const Case cases[] = {
      {0, box(10, 20, 210, 320), box(0, 0, 300, 400), {0, 0, 200, 300}, {-10, -20, 290, 380}},
      {90, box(10, 20, 210, 320), box(0, 0, 300, 400), {0, 0, 300, 200}, {-20, -90, 380, 210}},
  };
  for (const Case& c : cases) {
    PdfPage page;
    page.cropBox = c.crop;
    page.mediaBox = c.media;
    page.rotate = c.rotate;
    // Has to follow the assignments above, as the matrix is derived from the boxes and the
    // rotation.
    page.rebuildMatrix();
    const FixedRect crop = pageCropBox(&page), media = pageMediaBox(&page);
    // Flattened so that one loop covers both boxes: indices 0 to 3 are crop, 4 to 7 media.
    const Fixed26 got[8] = {crop.x0, crop.y0, crop.x1, crop.y1, media.x0, media.y0, media.x1, media.y1};
    for (int i = 0; i < 8; ++i)
      EXPECT_FLOAT_EQ(fixedToFloat(got[i]), i < 4 ? c.cropOut[i] : c.mediaOut[i - 4]) << c.rotate << " " << i;
  }
  // A null page is allowed and yields the empty-rectangle markers, not a box of zeros.
  const FixedRect none = pageCropBox(nullptr);
  EXPECT_EQ(none.x0, RECT_EMPTY_MIN);
  EXPECT_EQ(none.x1, RECT_EMPTY_MAX);
}

}  // namespace
}  // namespace vex
