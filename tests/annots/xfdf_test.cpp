// XFDF elements (tests/fixtures/annots/xfdf.pdf and its encrypted copies,
// made by make_xfdf.py): the element of each class with its attributes and
// children, the texts escaped and written whole (DA included), the classes
// without an element, and the failures that write nothing (an ink
// dictionary that does not load, an attachment without Flate data) or are
// reported (a stream that takes fewer bytes). An encrypted file's
// attachment data is written decrypted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "annot_test_page.h"
#include "annots/annot_classes.h"
#include "annots/annot_markup.h"
#include "annots/xfdf_writer.h"
#include "base/io_stream.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "model_file.h"
#include "security/standard_security_handler.h"
#include "test_support.h"

namespace vex {
namespace {

// Collects what is written; with a budget, takes at most that many bytes.
class SinkStream : public IoStream {
 public:
  // A negative budget means no limit; 0 is a real budget that takes nothing.
  explicit SinkStream(int64_t budget = -1) : budget_(budget) {}
  // Bytes are only ever appended, so the size and the position are the same number.
  int64_t getSize() override { return static_cast<int64_t>(text.size()); }
  int64_t tell() override { return getSize(); }
  // Seeking and reading do nothing and return 0; the casts to void merely mark the parameters as
  // used. A writer that went back to patch earlier output would not get what it expects from this
  // sink.
  int seek(int origin, int64_t offset) override { return (void)origin, (void)offset, 0; }
  int64_t read(void* dest, int64_t count) override { return (void)dest, (void)count, 0; }
  // Takes what still fits and returns that count, which is how a caller learns of a short write.
  // With a budget of 10, writes of 8 and 5 bytes return 8 and 2, and later ones return 0.
  int64_t write(const void* src, int64_t count) override {
    int64_t take = count;
    if (budget_ >= 0 && take > budget_ - static_cast<int64_t>(text.size()))
      take = budget_ - static_cast<int64_t>(text.size());
    // A negative count must not reach append, where the cast to size_t would turn it into a huge
    // length.
    if (take < 0) take = 0;
    text.append(static_cast<const char*>(src), static_cast<size_t>(take));
    return take;
  }
  // Holds the output for the tests to read, and its size is also what the budget is measured
  // against.
  std::string text;

 private:
  int64_t budget_;
};

class Xfdf : public ::testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so the page is opened afresh and values
  // changed in one test do not reach the next. A fatal failure here keeps the test body from
  // running.
  void SetUp() override { ASSERT_TRUE(page.openPage("annots/xfdf.pdf", 0)); }
  // The element of the annotation named nm on page 0, or the status.
  std::string element(const char* nm, int32_t pageNumber = 0, Status* status = nullptr) {
    // An unknown name returns a text that is neither empty nor an element, so a test that expects
    // "" cannot pass by misspelling it. *status is left untouched then.
    PdfAnnot* a = page.named(nm);
    if (a == nullptr) return "<no annotation>";
    SinkStream out;
    const Status s = writeAnnotXfdf(a, pageNumber, &out);
    if (status != nullptr) *status = s;
    // The text is returned whatever the status, so that tests can check that a failed call wrote
    // nothing.
    return out.text;
  }
  // The tests change the annotations of this page in place; a later element() call finds the same
  // object by name and writes the changed values.
  annottest::NamedAnnots page;
};

TEST_F(Xfdf, ElementsOfTheClasses) {
  struct Case {
    const char* nm;
    const char* expected;
  };
  // Exact texts, so attribute order, the space before the closing bracket and the line breaks
  // count too. Compare the two highlights: the one with contents gets a rich text child and an
  // empty popup after it, the one without gets neither. Zero or default values drop out the same
  // way, as with the width of freetext-w1.
  const Case cases[] = {
      {"highlight",
       "<highlight page=\"3\" rect=\"0.0000,0.0000,100.0000,10.0000\" flags=\"print\" color=\"#FFFF00\" "
       "coords=\"0.0000,10.0000,100.0000,10.0000,0.0000,0.0000,100.0000,0.0000\" title=\"Ann\" >\n</highlight>\n"},
      {"highlight-c",
       "<highlight page=\"3\" rect=\"0.0000,0.0000,100.0000,10.0000\" flags=\"print\" color=\"#FFFF00\" "
       "coords=\"0.0000,10.0000,100.0000,10.0000,0.0000,0.0000,100.0000,0.0000\" title=\"Ann\" >\n"
       "<contents-richtext><body xmlns=\"http://www.w3.org/1999/xhtml\" "
       "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\" xfa:APIVersion=\"Vexlor:1.0\" xfa:spec=\"2.0.2\">"
       "<p><span>a&lt;b</span></p>\n</body></contents-richtext>\n<popup/>\n</highlight>\n"},
      {"note", "<text page=\"3\" rect=\"40.0000,700.0000,60.0000,720.0000\" flags=\"print,lockedcontents\" "
               "color=\"#000000\" >\n</text>\n"},
      {"freetext",
       "<freetext page=\"3\" rect=\"10.0000,600.0000,110.0000,650.0000\" flags=\"\" color=\"#000000\" "
       "width=\"2.5000\" >\n<defaultappearance>/F&lt;1&gt; 9 Tf 1 0 0 rg &amp; &quot;x&quot;</defaultappearance>\n"
       "<contents-richtext><body xmlns=\"http://www.w3.org/1999/xhtml\" "
       "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\" xfa:APIVersion=\"Vexlor:1.0\" xfa:spec=\"2.0.2\">"
       "<p><span>box</span></p>\n</body></contents-richtext>\n<popup/>\n</freetext>\n"},
      {"freetext-w1", "<freetext page=\"3\" rect=\"120.0000,600.0000,220.0000,650.0000\" flags=\"\" color=\"#000000\" "
                      ">\n<defaultappearance>/Helv 12 Tf 0 g</defaultappearance>\n</freetext>\n"},
      {"line", "<line page=\"3\" rect=\"10.0000,500.0000,110.0000,520.0000\" flags=\"\" color=\"#00FF00\" "
               "interior-color=\"#0000FF\" width=\"2.0000\" start=\"10.0000,510.0000\" end=\"110.0000,515.0000\" "
               "tail=\"OpenArrow\" >\n</line>\n"},
      {"line-head", "<line page=\"3\" rect=\"10.0000,470.0000,110.0000,490.0000\" flags=\"\" color=\"#000000\" "
                    "start=\"10.0000,480.0000\" end=\"110.0000,480.0000\" head=\"Circle\" >\n</line>\n"},
      {"square", "<square page=\"3\" rect=\"10.0000,400.0000,60.0000,450.0000\" flags=\"\" color=\"#0000FF\" "
                 "interior-color=\"#FF0000\" >\n</square>\n"},
      {"circle", "<circle page=\"3\" rect=\"70.0000,400.0000,120.0000,450.0000\" flags=\"\" color=\"#000000\" "
                 "width=\"4.0000\" >\n</circle>\n"},
      {"polygon", "<polygon page=\"3\" rect=\"0.0000,0.0000,10.0000,10.0000\" flags=\"\" color=\"#000000\" >\n"
                  "<vertices>0.0000,0.0000;10.0000,0.0000;10.0000,10.0000</vertices>\n</polygon>\n"},
      {"polyline", "<polyline page=\"3\" rect=\"0.0000,0.0000,10.0000,10.0000\" flags=\"\" color=\"#000000\" "
                   "interior-color=\"#336699\" head=\"Square\" tail=\"Diamond\" >\n"
                   "<vertices>0.0000,0.0000;10.0000,0.0000;10.0000,10.5000</vertices>\n</polyline>\n"},
      {"ink", "<ink page=\"3\" rect=\"0.0000,0.0000,60.0000,60.0000\" flags=\"\" color=\"#000000\" width=\"3.0000\" "
              ">\n<inklist>\n<gesture>10.0000,20.0000;30.0000,40.0000</gesture>\n<gesture>1.0000,2.0000</gesture>\n"
              "<gesture></gesture>\n<gesture></gesture>\n</inklist>\n</ink>\n"},
      {"ink-ref", "<ink page=\"3\" rect=\"0.0000,0.0000,60.0000,60.0000\" flags=\"\" color=\"#000000\" >\n<inklist>\n"
                  "<gesture>1.0000,2.0000;3.0000,4.0000</gesture>\n<gesture>5.0000,6.0000</gesture>\n</inklist>\n"
                  "</ink>\n"},
      {"underline", "<underline page=\"3\" rect=\"0.0000,0.0000,100.0000,10.0000\" flags=\"\" color=\"#0000FF\" "
                    "coords=\"0.0000,10.0000,100.0000,10.0000,0.0000,0.0000,100.0000,0.0000\" >\n</underline>\n"},
      {"utf8", "<text page=\"3\" rect=\"100.0000,700.0000,120.0000,720.0000\" flags=\"\" color=\"#000000\" "
               "title=\"A\xEF\xBF\xBD"
               "B\" >\n<contents-richtext><body xmlns=\"http://www.w3.org/1999/xhtml\" "
               "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\" xfa:APIVersion=\"Vexlor:1.0\" xfa:spec=\"2.0.2\">"
               "<p><span>UTF-8 \xC3\xA9 &amp;</span></p>\n</body></contents-richtext>\n<popup/>\n</text>\n"},
  };
  // The annotations are on page 0 but 3 is passed, which shows that the page attribute comes from
  // the argument and not from the annotation. The status starts as failed, so ok has to come from
  // the call.
  for (const Case& c : cases) {
    Status s = Status::failed;
    EXPECT_EQ(element(c.nm, 3, &s), c.expected) << c.nm;
    EXPECT_EQ(s, Status::ok) << c.nm;
  }
}

TEST_F(Xfdf, NoteWithPopupAndEscapedTexts) {
  const std::string e = element("note-key");
  EXPECT_EQ(e.rfind("<text page=\"0\" rect=\"10.0000,700.0000,30.0000,720.0000\" flags=\"\" color=\"#FF0000\" "
                    "icon=\"Key\" subject=\"Re: &lt;q&gt;\" title=\"Ann &amp; &quot;Bo&quot;\" >\n",
                    0),
            0u)
      << e;
  // Line feed and carriage return are written as character references, since an XML parser would
  // turn a literal carriage return into a line feed. The accented letter and the emoji stay as raw
  // UTF-8 of two and four bytes.
  EXPECT_NE(e.find("<p><span>a&lt;b &amp; &apos;c&apos;&#x000A;line 2&#x000D;\xC3\xA9\xF0\x9F\x98\x80</span></p>\n"),
            std::string::npos)
      << e;
  // This note has a popup of its own, so the element carries its flags, state and rectangle, where
  // the notes of the table above get an empty one.
  EXPECT_NE(e.find("<popup flags=\"print,nozoom,norotate\" open=\"yes\" page=\"0\" "
                   "rect=\"200.0000,600.0000,400.0000,700.0000\" />\n</text>\n"),
            std::string::npos)
      << e;
}

TEST_F(Xfdf, LongTextsAreWrittenWhole) {
  const std::string e = element("long");
  const size_t open = e.find("<span>"), close = e.find("</span>");
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  // 6 is the length of the opening span tag, so the difference is the number of bytes between the
  // tags.
  EXPECT_EQ(close - open - 6, 300000u);
  // The last character differs from the rest: a title cut anywhere before its 400th character
  // loses the Z. The file name below ends in a two-byte letter and its extension for the same
  // reason.
  EXPECT_NE(e.find("title=\"" + std::string(399, 't') + "Z\""), std::string::npos);
  EXPECT_NE(element("attach-long").find(" file=\"" + std::string(299, 'n') + "\xC3\xA9.txt\" "), std::string::npos);
}

TEST_F(Xfdf, ClassesWithoutAnElementWriteNothing) {
  for (const char* nm : {"stamp", "caret", "link", "popup-open"}) {
    // The status starts as ok, the value that would be wrong here, so a call that never sets it
    // fails the test.
    Status s = Status::ok;
    EXPECT_EQ(element(nm, 0, &s), "") << nm;
    EXPECT_EQ(s, Status::unsupported) << nm;
  }
  // Attachments whose file is not Flate data (no Filter, a Filter array).
  for (const char* nm : {"attach-plain", "attach-array"}) {
    Status s = Status::ok;
    EXPECT_EQ(element(nm, 0, &s), "") << nm;
    // Failed, not unsupported: the class has an element, but this annotation's data cannot be
    // written into it.
    EXPECT_EQ(s, Status::failed) << nm;
  }
}

TEST_F(Xfdf, InkWithoutItsDictionaryWritesNothing) {
  // No open start tag is left behind: the dictionary is read first.
  AnnotInk ink;
  ink.doc = page.doc();
  ink.refNum = 999999;
  SinkStream out;
  EXPECT_EQ(writeAnnotXfdf(&ink, 0, &out), Status::failed);
  EXPECT_EQ(out.text, "");
  // A direct one (no reference at all) writes the strokes it holds: none.
  AnnotInk direct;
  // refNum keeps its default here. The sink is used again, which works because the failed call
  // left it empty; otherwise the element would not start at position 0.
  direct.doc = page.doc();
  EXPECT_EQ(writeAnnotXfdf(&direct, 0, &out), Status::ok);
  EXPECT_EQ(out.text.rfind("<ink ", 0), 0u) << out.text;
  EXPECT_EQ(out.text.find("<inklist>"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("</ink>\n"), std::string::npos) << out.text;
}

TEST_F(Xfdf, InMemoryValues) {
  // From here on the loaded objects are changed, not the file: the writer takes these values from
  // the fields, so cases the fixture does not hold can be tried.
  auto* line = page.named<AnnotLine>("line-head", ANNOT_LINE);
  ASSERT_NE(line, nullptr);
  line->startStyle = 12;  // outside the table: None
  // Style 0 writes no attribute, so head is the last one and the closing bracket in the expected
  // text follows it directly.
  line->endStyle = 0;
  EXPECT_NE(element("line-head").find(" head=\"None\" >"), std::string::npos);
  line->startStyle = 0;
  line->endStyle = 1;
  const std::string e = element("line-head");
  EXPECT_EQ(e.find("head="), std::string::npos);
  EXPECT_NE(e.find(" tail=\"OpenArrow\" >"), std::string::npos);

  auto* square = page.named<AnnotSquare>("square", ANNOT_SQUARE);
  ASSERT_NE(square, nullptr);
  // The top byte decides whether there is a fill: with 00 the attribute is left out although the
  // red below it is set, with FF the lower three bytes are written as #FF0000.
  square->fillColor = 0x00FF0000u;
  EXPECT_EQ(element("square").find("interior-color"), std::string::npos);
  square->fillColor = 0xFFFF0000u;
  EXPECT_NE(element("square").find(" interior-color=\"#FF0000\" "), std::string::npos);

  // 0x3FF sets the ten lowest bits, one for each name in order from invisible (0x1) to
  // lockedcontents (0x200). 0x400 is the next bit up and has no name, so it must add nothing.
  square->flags = 0x3FF | 0x400;
  EXPECT_NE(element("square").find(" flags=\"invisible,hidden,print,nozoom,norotate,noview,readonly,locked,"
                                    "togglenoview,lockedcontents\" "),
            std::string::npos);
  // With no named bit set the attribute is still written, but empty.
  square->flags = 0x400;
  EXPECT_NE(element("square").find(" flags=\"\" "), std::string::npos);
  // 0x204 is 0x200 + 0x4: lockedcontents and print, written from the lowest bit up.
  square->flags = 0x204;
  EXPECT_NE(element("square").find(" flags=\"print,lockedcontents\" "), std::string::npos);

  // Unpaired surrogates (a high one before a plain unit, a low one alone)
  // become U+FFFD; a trailing zero unit is dropped, an inner one is a space.
  static const uint8_t title[] = {0xFE, 0xFF, 0x00, 'A', 0xD8, 0x00, 0x00, 'B', 0xDC, 0x00,
                                  0x00, 0x00, 0x00, 'C', 0x00, 0x00};
  // The new title points at a static array, so the annotation's own string is kept and put back
  // before the check, whatever its outcome.
  ByteString kept = square->title;
  // 16 bytes: the byte order mark and seven units, 0041 D800 0042 DC00 0000 0043 0000. The length
  // includes the last zero unit, so the writer has to drop it itself.
  square->title = {static_cast<int32_t>(sizeof title), const_cast<uint8_t*>(title)};
  const std::string withTitle = element("square");
  square->title = kept;
  // The literal is split before the B because a hexadecimal escape takes every hex digit that
  // follows, and B is one.
  EXPECT_NE(withTitle.find(" title=\"A\xEF\xBF\xBD" "B\xEF\xBF\xBD C\" >"), std::string::npos) << withTitle;
}

TEST_F(Xfdf, WriteFailuresAreReported) {
  PdfAnnot* a = page.named("highlight-c");
  ASSERT_NE(a, nullptr);
  // The budgets run out at different places: 0 at the first byte, 10 inside the start tag, 200
  // after it, among the children. A short write must be noticed at each of them.
  for (int64_t budget : {0, 10, 200}) {
    SinkStream out(budget);
    EXPECT_EQ(writeAnnotXfdf(a, 0, &out), Status::ioError) << budget;
  }
  // One sink serves both calls, since with a budget of 0 it stays empty.
  SinkStream none(0);
  EXPECT_EQ(writeXfdfStart(&none), Status::ioError);
  EXPECT_EQ(writeXfdfEnd(&none), Status::ioError);
  // The attachment's hexadecimal data too.
  PdfAnnot* attach = page.named("attach");
  ASSERT_NE(attach, nullptr);
  SinkStream whole;
  ASSERT_EQ(writeAnnotXfdf(attach, 0, &whole), Status::ok);
  // 14 is the length of the text searched for, so data is the offset of the first hexadecimal
  // digit. The budget, taken from a complete run, lets 100 more characters through; the fixture's
  // attachment must need more than that for the write to fail.
  const size_t data = whole.text.find("FlateDecode\">\n") + 14;
  SinkStream cut(static_cast<int64_t>(data) + 100);
  EXPECT_EQ(writeAnnotXfdf(attach, 0, &cut), Status::ioError);
}

TEST_F(Xfdf, FrameAroundTheElements) {
  SinkStream out;
  ASSERT_EQ(writeXfdfStart(&out), Status::ok);
  ASSERT_EQ(writeXfdfEnd(&out), Status::ok);
  EXPECT_EQ(out.text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfdf xmlns=\"http://ns.adobe.com/xfdf/\" "
            "xml:space=\"preserve\">\n<annots>\n</annots>\n</xfdf>\n");
}

// The attachment element is the same in the plain file and in its copies
// encrypted with AES-128 and AES-256 (opened with the empty user password):
// the data is written decrypted, still Flate-compressed.
TEST(XfdfEncrypted, AttachmentDataIsDecrypted) {
  // Filled by the first file of the list, the unencrypted one, and compared with the others, so
  // that file has to stay first.
  std::string plain;
  for (const char* file : {"annots/xfdf.pdf", "annots/xfdf-aes128.pdf", "annots/xfdf-aes256.pdf"}) {
    SCOPED_TRACE(file);
    EngineContext engine;
    annottest::annotEngine(&engine);
    // The handler and the engine are declared before the file that is opened with them, so they
    // are destroyed after it.
    StandardSecurityHandler handler(nullptr, 0);
    ModelFile f;
    ASSERT_EQ(f.open(testsupport::fixturePath(file).c_str(), &handler, &engine), OPEN_OK);
    PdfPage* page = takePage(f.model, 0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->loadContent(nullptr), 1);
    PdfAnnot* attach = nullptr;
    for (int32_t i = 0; i < page->annotCount; ++i) {
      auto* a = static_cast<PdfAnnot*>(page->annots[i]);
      // The name is a counted string, so the length is compared before the bytes; without it the
      // names "attach-plain" and "attach-long" would match as well. Empty slots of the array are
      // skipped.
      if (a != nullptr && a->name.length == 6 && std::memcmp(a->name.bytes, "attach", 6) == 0) attach = a;
    }
    ASSERT_NE(attach, nullptr);
    SinkStream out;
    EXPECT_EQ(writeAnnotXfdf(attach, 0, &out), Status::ok);
    // The data must begin with 78, the usual first byte of a zlib stream: it is decrypted but
    // still compressed.
    EXPECT_NE(out.text.find(" file=\"r&amp;d &lt;1&gt;.txt\" icon=\"Paperclip\" >\n"
                            "<data MODE=\"raw\" encoding=\"hex\" filter=\"FlateDecode\">\n78"),
              std::string::npos)
        << out.text.substr(0, 300);
    if (plain.empty()) plain = out.text;
    EXPECT_EQ(out.text, plain);
    // The page is unloaded and handed back while the model it came from is still open; f closes at
    // the end of each pass.
    page->unloadContent();
    dropPage(f.model, page);
  }
}

}  // namespace
}  // namespace vex
