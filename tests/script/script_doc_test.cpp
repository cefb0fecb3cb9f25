// The Doc object: tables of scripts per group of members (pages, Info and
// docID, page boxes, bare calls, fixed members), page edits read back by
// pdftotext from a saved copy, the consent asked before a script writes a
// path, extracted and closed documents (dead objects), and page references
// back at their start after every run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "base/io_stream.h"
#include "script/script_registry.h"
#include "script_doc_test_support.h"
#include "script_test_support.h"
#include "test_support.h"

namespace vex {
namespace {

// True for whatever stat finds, folders included; a missing parent folder makes stat fail and
// counts as not existing.
bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// One row for runTable. The script does its own checking: it throws a text naming the check that
// failed, so a row that should end well fails with that text in the host log.
struct Case {
  const char* name;
  const char* fixture;
  std::string script;
  const char* uncaught;  // the reported text or a prefix ending in '*'; null: the run ends well
};

// Compares exactly, or up to a final '*': "RangeError: *" has 13 characters, so the first 12 of
// got must be "RangeError: ". A got shorter than the prefix does not match.
bool textMatches(const std::string& got, const char* want) {
  const std::string w(want);
  if (!w.empty() && w.back() == '*') return got.compare(0, w.size() - 1, w, 0, w.size() - 1) == 0;
  return got == w;
}

// Opens the fixture anew for each row, since scripts add, move and delete pages and the next row
// counts from five again. A failed ASSERT leaves this function, so the rows after it are not run;
// a failed EXPECT lets the table go on.
void runTable(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; i++) {
    const Case& c = cases[i];
    FixtureDoc doc(c.fixture);
    ASSERT_NE(doc.get(), nullptr);
    AnsweringHost host;
    const ScriptRunResult r = runOn(doc.get(), c.script, host);
    if (c.uncaught == nullptr) {
      EXPECT_EQ(r, ScriptRunResult::ok) << c.name << ": " << host.log();
    } else {
      EXPECT_EQ(r, ScriptRunResult::uncaught) << c.name << ": " << host.log();
      // back() on an empty list is undefined, hence the ASSERT. The report is taken as the last
      // call, not the sole one: in the deadErrorMessage row extractPages asks the host for a
      // temporary file before the error comes.
      ASSERT_FALSE(host.calls.empty()) << c.name;
      EXPECT_TRUE(textMatches(host.calls.back().text, c.uncaught)) << c.name << ": " << host.log();
    }
    EXPECT_EQ(extraPageReferences(doc.get()), 0) << c.name;
  }
}

constexpr const char* kDead = "ERR:Object is dead";

// Page numbers start at 0 and a new page goes after nPage: nPage 1 puts it at index 2. Without
// nPage it becomes page 0, and a size that is absent, NaN, infinite, negative or huge falls back
// to 600 by 800. Deleting from 1 to 2147483647 stops at the last page and leaves one; a range over
// that sole page then removes nothing.
const Case kPageCases[] = {
    {"newPageObjectForm", "pages5.pdf",
     "if (numPages !== 5) throw 'count'; this.newPage({}); if (this.numPages !== 6) throw 'added';"
     "var b = getPageBox({nPage: 0}); if (b.join() !== '0,0,600,800') throw 'box ' + b;",
     nullptr},
    {"newPageAfter", "pages5.pdf",
     "newPage({nPage: 1, nWidth: 200, nHeight: 300}); if (getPageBox({nPage: 2}).join() !== '0,0,200,300') throw 'at 2';",
     nullptr},
    {"newPagePositional", "pages5.pdf",
     "newPage(4, 100, 150); if (numPages !== 6 || getPageBox({nPage: 5}).join() !== '0,0,100,150') throw 'last';",
     nullptr},
    {"newPageMissingArguments", "pages5.pdf", "try { newPage(0); } catch (e) { if (numPages !== 5) throw 'added'; throw e; }",
     "RangeError: *"},
    {"newPageBadSizesKeepDefaults", "pages5.pdf",
     "newPage({nWidth: NaN, nHeight: 1e300}); newPage({nWidth: -5, nHeight: Infinity});"
     "if (getPageBox({nPage: 0}).join() !== '0,0,600,800' || getPageBox({nPage: 1}).join() !== '0,0,600,800') throw 'sizes';",
     nullptr},
    {"deleteBackwardsRemovesNothing", "pages5.pdf", "deletePages({nStart: 2, nEnd: 1}); if (numPages !== 5) throw numPages;",
     nullptr},
    {"deleteHugeRangeEnds", "pages5.pdf",
     "deletePages({nStart: 1, nEnd: 2147483647}); if (numPages !== 1) throw numPages;"
     "deletePages({nStart: -2147483648, nEnd: 2147483647}); if (numPages !== 1) throw 'negative start ' + numPages;",
     nullptr},
    {"deleteNaNIsTheDefault", "pages5.pdf", "deletePages({nStart: NaN, nEnd: NaN}); if (numPages !== 4) throw numPages;",
     nullptr},
    {"movePageClamps", "pages5.pdf",
     "movePage(-7, 2147483647); movePage({nPage: 2147483647, nAfter: -2147483648}); movePage(NaN, NaN);"
     "if (numPages !== 5) throw numPages;",
     nullptr},
};

TEST(ScriptDoc, PageMembers) { runTable(kPageCases, std::size(kPageCases)); }

// Page edits, saved by the script, read back by pdftotext (one marker a page).
TEST(ScriptDoc, PageEditsReadBackByPdftotext) {
  if (!testsupport::haveTool("pdftotext")) GTEST_SKIP() << "no pdftotext";
  // Markers name the original pages, so their order shows where each went. movePage(0, 2) puts
  // page 0 behind the page at index 2, giving 2,3,1,4,5; without nAfter the page goes to the
  // front. In the newPage row the blank page sits at index 2 and prints no marker, so once index 0
  // is deleted 2,3,4,5 remain.
  struct Edit {
    const char* script;
    const char* markers;
  } edits[] = {
      {"", "1,2,3,4,5"},
      {"movePage(0, 2);", "2,3,1,4,5"},
      {"movePage({nPage: 2});", "3,1,2,4,5"},
      {"movePage({nPage: 4, nAfter: 0});", "1,5,2,3,4"},
      {"deletePages({nStart: 1, nEnd: 2});", "1,4,5"},
      {"deletePages({nStart: 2, nEnd: 1});", "1,2,3,4,5"},
      {"deletePages();", "2,3,4,5"},
      {"deletePages({nStart: 3});", "1,2,3,5"},
      {"deletePages({nStart: 3, nEnd: 2147483647});", "1,2,3"},
      {"newPage({nPage: 1}); deletePages({nStart: 0});", "2,3,4,5"},
  };
  for (const Edit& e : edits) {
    FixtureDoc doc("pages5.pdf");
    AnsweringHost host;
    const std::string out = scratchFile("edit.pdf");
    // saveAs follows the edit in the same script, so the file holds the edited pages. The first
    // row edits nothing and gives the order to compare with.
    ASSERT_EQ(runOn(doc.get(), std::string(e.script) + " saveAs(" + jsString(out) + ");", host), ScriptRunResult::ok)
        << e.script << host.log();
    EXPECT_EQ(pageMarkers(out), e.markers) << e.script;
    EXPECT_EQ(host.count("OnAlert"), 1) << e.script;
    EXPECT_EQ(extraPageReferences(doc.get()), 0);
  }
}

// Text is cut to whole characters within 511 bytes of UTF-8. Of 200 emoji of four bytes, 127 fit
// in 508 bytes, and each is two UTF-16 units, so the length is 254. Ids are hex text, so 80 digits
// stand for 40 bytes. The scripts are not strict, so assigning to title is ignored without an
// error, while info.Title and author do write.
const Case kInfoCases[] = {
    {"titleCutOnACharacter", "pages5.pdf",
     // 300 bullets of three bytes each: 170 fit in 511 bytes.
     "if (title.length !== 170 || title !== info.Title || title !== keywords.Title) throw 'length ' + title.length;"
     "if (title.charCodeAt(0) !== 0x2022) throw 'bullet';",
     nullptr},
    {"gettersOnly", "pages5.pdf",
     "title = 'x'; numPages = 9; this.creator = 'c'; if (title === 'x' || numPages !== 5) throw 'changed';"
     "if (author !== 'VexDoc') throw 'author';",
     nullptr},
    {"settersWrite", "pages5.pdf",
     "info.Title = 'T\\uD83D\\uDE00'; author = 'A'; info.Subject = 5; info.Trapped = 'True';"
     "if (title !== 'T\\uD83D\\uDE00' || info.Author !== 'A' || subject !== '5' || info.Trapped !== 'True') throw title;",
     nullptr},
    {"absentAndNameEntries", "no_id.pdf",
     "if (title !== '' || info.Trapped !== '' || creationDate !== '') throw 'absent';", nullptr},
    {"longTitleSet", "pages5.pdf",
     "info.Title = 'ab'.repeat(400); if (title.length !== 511) throw title.length;"
     "info.Title = '\\uD83D\\uDE00'.repeat(200); if (title.length !== 254) throw 'pairs ' + title.length;",
     nullptr},
    {"docId", "pages5.pdf",
     "if (docID.length !== 2 || docID[0] !== '000102030405060708090A0B0C0D0E0F'"
     " || docID[1] !== '101112131415161718191A1B1C1D1E1F') throw docID;",
     nullptr},
    {"docIdLong", "long_id.pdf",
     "if (docID[0].length !== 80 || docID[0].slice(-4) !== '2627' || docID[1] !== 'FF'.repeat(33)) throw docID;",
     nullptr},
    {"docIdNone", "no_id.pdf", "if (!Array.isArray(docID) || docID.length !== 0) throw docID;", nullptr},
    {"fileSizeAndFixed", "pages5.pdf",
     "if (!(filesize > 1000) || layout !== 'SinglePage' || zoom !== 1 || innerAppWindowRect.join() !== '0,0,0,0')"
     "  throw 'fixed';"
     "if (getAnnots().length !== 0 || getPageLabel() !== '' || addWeblinks() !== 0 || getIcon() !== null) throw 'answers';"
     "if (print(3) !== 3 || getField('x') !== null || addField('x') !== null) throw 'results';",
     nullptr},
};

TEST(ScriptDoc, InfoAndIdentity) { runTable(kInfoCases, std::size(kInfoCases)); }

// A page outside the document answers null rather than throwing, but NaN counts as an absent
// argument and means page 0. A member called with undefined as this works on the run's document; a
// plain object is refused with an error, and so is app for the Title accessor of info.
const Case kBoxCases[] = {
    {"boxes", "pages5.pdf",
     "if (getPageBox({nPage: 1}).join() !== '10,20,300,400') throw 'crop ' + getPageBox({nPage: 1});"
     "if (getPageBox().join() !== '0,0,400,500') throw 'default';"
     "if (getPageRotation({nPage: 2}) !== 90 || getPageRotation({nPage: 0}) !== 0) throw 'rotation';",
     nullptr},
    {"outsideTheDocument", "pages5.pdf",
     "if (getPageBox({nPage: 5}) !== null || getPageBox({nPage: -1}) !== null) throw 'box';"
     "if (getPageRotation({nPage: 2147483647}) !== null) throw 'rotation';"
     "if (getPageBox({nPage: NaN}).join() !== '0,0,400,500') throw 'NaN';",
     nullptr},
    {"bareCallsUseTheGlobalDoc", "pages5.pdf",
     "var f = getPageRotation; if (f({nPage: 2}) !== 90) throw 'bare';"
     "var g = this.getPageBox; if (g.call(undefined, {nPage: 1})[0] !== 10) throw 'undefined this';",
     nullptr},
    {"otherThisIsRefused", "pages5.pdf", "getPageRotation.call({}, {nPage: 2});", "ERR:Wrong type of argument value"},
    {"infoAccessorOnOtherObject", "pages5.pdf",
     "Object.getOwnPropertyDescriptor(info, 'Title').get.call(app);", "ERR:Wrong type of argument value"},
};

TEST(ScriptDoc, PageBoxesAndThis) { runTable(kBoxCases, std::size(kBoxCases)); }

// saveAs and extractPages with a path ask first; only 4 writes.
TEST(ScriptDoc, ConsentBeforeWriting) {
  struct Consent {
    const char* what;
    int32_t answer;
    bool written;
  } cases[] = {{"saveAs", 4, true}, {"saveAs", 1, false}, {"saveAs", 0, false},
               {"extract", 4, true}, {"extract", 3, false}};
  for (const Consent& c : cases) {
    FixtureDoc doc("pages5.pdf");
    AnsweringHost host;
    host.alertAnswer = c.answer;
    // The path is new for each case, so a file found there afterwards was written by this run.
    const std::string out = scratchFile("consent.pdf");
    // extractPages returns a document when it works in memory but null when it writes to cPath, so
    // any other result is thrown as a failure.
    const std::string call = std::string(c.what) == "saveAs"
                                 ? "saveAs({cPath: " + jsString(out) + "})"
                                 : "if (extractPages({nStart: 1, nEnd: 2, cPath: " + jsString(out) +
                                       "}) !== null) throw 'result'";
    // Turns just the refusal into the text 'refused'. Other errors pass through unchanged, and so
    // does the string 'result', which has no name property, so neither is mistaken for a refusal
    // when the last call is checked.
    const std::string script = "try { " + call + "; } catch (e) { if (e.name !== 'NotAllowedError') throw e; throw 'refused'; }";
    const ScriptRunResult r = runOn(doc.get(), script, host);
    ASSERT_GE(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].name, "OnAlert");
    EXPECT_EQ(host.calls[0].code, 2);
    EXPECT_EQ(host.calls[0].text, "Allow the script to write " + out + "?|<null>");
    EXPECT_EQ(exists(out), c.written) << c.what << c.answer;
    if (c.written) {
      EXPECT_EQ(r, ScriptRunResult::ok) << host.log();
      if (testsupport::haveTool("qpdf")) {
        // qpdf checks the structure of the file, pdftotext below which pages are in it. Either
        // check is left out where its tool is not installed.
        EXPECT_EQ(testsupport::runCommand("qpdf --check " + testsupport::shellQuote(out) + " >/dev/null"), 0);
      }
      if (testsupport::haveTool("pdftotext")) {
        EXPECT_EQ(pageMarkers(out), std::string(c.what) == "saveAs" ? "1,2,3,4,5" : "2,3");
      }
    } else {
      EXPECT_EQ(r, ScriptRunResult::uncaught);
      EXPECT_EQ(host.calls.back().text, "refused");
    }
    EXPECT_EQ(extraPageReferences(doc.get()), 0);
  }
}

TEST(ScriptDoc, PathsThatAreNotWritten) {
  FixtureDoc doc("pages5.pdf");
  AnsweringHost host;
  // No path, an empty one, one with a NUL: nothing asked, nothing written.
  ASSERT_EQ(runOn(doc.get(),
                  "saveAs(); saveAs({}); saveAs(''); saveAs({cPath: ''}); saveAs('a\\u0000b');"
                  "if (extractPages({cPath: ''}) === null) throw 'empty path extracts in memory';",
                  host),
            ScriptRunResult::ok)
      << host.log();
  EXPECT_EQ(host.count("OnAlert"), 0);
  // A folder that does not exist: asked, then the safe writer refuses and
  // the script gets a GeneralError (uncaught here, caught below).
  const std::string missing = testsupport::scratchDir() + "/no/such/folder/x.pdf";
  // The host keeps its calls from run to run, so the list is emptied first and the count below is
  // of this run alone.
  host.calls.clear();
  ASSERT_EQ(runOn(doc.get(), "saveAs(" + jsString(missing) + ");", host), ScriptRunResult::uncaught);
  EXPECT_EQ(host.count("OnAlert"), 1);
  EXPECT_FALSE(exists(missing));
  host.calls.clear();
  EXPECT_EQ(runOn(doc.get(),
                  "try { saveAs({cPath: " + jsString(missing) + "}); throw 'no error'; }"
                  " catch (e) { if (e.name !== 'GeneralError') throw e; }",
                  host),
            ScriptRunResult::ok)
      << host.log();
  EXPECT_FALSE(exists(missing));
}

// An end past the last page is cut to it: 3 to 99 in five pages gives two pages. A start past the
// end or a reversed range gives null. In closedDocIsDead the bookmark root and info are taken
// before closeDoc, to show that they die with their document; five calls must each raise
// DeadObjectError, a second closeDoc among them.
const Case kExtractCases[] = {
    {"extractInMemory", "pages5.pdf",
     "var d = extractPages({nStart: 0, nEnd: 0}); if (d.numPages !== 1 || numPages !== 5) throw 'pages';"
     "var all = extractPages(); if (all.numPages !== 5) throw 'all ' + all.numPages;"
     "var tail = extractPages({nStart: 3, nEnd: 99}); if (tail.numPages !== 2) throw 'tail';"
     "if (extractPages({nStart: 7}) !== null || extractPages({nStart: 3, nEnd: 2}) !== null) throw 'outside';"
     "if (d.getPageBox({nPage: 0}).join() !== '0,0,400,500') throw 'box';",
     nullptr},
    {"closedDocIsDead", "pages5.pdf",
     "var d = extractPages({nStart: 1, nEnd: 2}); var root = d.bookmarkRoot; var inf = d.info; d.closeDoc();"
     "var dead = 0; [function () { return d.numPages; }, function () { return root.children; },"
     " function () { return inf.Title; }, function () { d.closeDoc(); }, function () { return d.getPageBox(); }]"
     ".forEach(function (f) { try { f(); } catch (e) { if (e.name === 'DeadObjectError') dead++; } });"
     "if (dead !== 5) throw 'dead ' + dead; if (numPages !== 5) throw 'own';",
     nullptr},
    {"deadErrorMessage", "pages5.pdf", "var d = extractPages(); d.closeDoc(); d.numPages;", kDead},
    {"closeOwnDocKeepsIt", "pages5.pdf", "closeDoc(); if (numPages !== 5 || title.length !== 170) throw 'gone';",
     nullptr},
};

TEST(ScriptDoc, ExtractedAndClosedDocuments) { runTable(kExtractCases, std::size(kExtractCases)); }

TEST(ScriptDoc, ExtractWithoutTemporaryPath) {
  FixtureDoc doc("pages5.pdf");
  AnsweringHost host;
  // Extraction without cPath needs a temporary path from the host. When it gets none it must
  // return null and not throw, after asking a single time.
  host.giveTmpPaths = false;
  ASSERT_EQ(runOn(doc.get(), "if (extractPages({nStart: 0}) !== null) throw 'made';", host), ScriptRunResult::ok)
      << host.log();
  EXPECT_EQ(host.count("OnTmpFile"), 1);
}

// closeDoc asks OnDocClose; with yes the document is saved into its own
// stream first (here the extracted document's memory).
TEST(ScriptDoc, CloseDocAsksTheHost) {
  FixtureDoc doc("pages5.pdf");
  AnsweringHost host;
  // The page added to d before closing gives the save an edit to write. The count of one also
  // shows that the end of the run does not ask about its own document.
  host.saveOnClose = true;
  ASSERT_EQ(runOn(doc.get(), "var d = extractPages({nStart: 0, nEnd: 1}); d.newPage({}); d.closeDoc();", host),
            ScriptRunResult::ok)
      << host.log();
  EXPECT_EQ(host.count("OnDocClose"), 1);
}

// A document given back takes its serial with it: an object that kept the
// old serial is dead even when a new document comes to the same address.
TEST(ScriptDoc, RegistrySerialsAreNeverReused) {
  ScriptRegistry registry;
  // The run's own document has this serial, so the first one handed out below must already be
  // higher.
  uint64_t last = ScriptRegistry::kRunDocumentSerial;
  for (int i = 0; i < 4; i++) {
    auto* doc = new DocHandle;
    // holdDocument hands both objects to the registry and the test deletes neither. After
    // releaseDocument the pointer must not be followed.
    auto* stream = new GrowableMemoryStream;
    ASSERT_EQ(doc->create(stream), 0);
    ASSERT_EQ(registry.holdDocument(doc, stream), Status::ok);
    const uint64_t serial = registry.documentSerial(doc);
    EXPECT_GT(serial, last);
    last = serial;
    EXPECT_TRUE(registry.releaseDocument(doc));
    EXPECT_EQ(registry.documentSerial(doc), 0u);  // freed: the pointer is only compared
    EXPECT_FALSE(registry.releaseDocument(doc));
  }
}

// Allocations refused from points spread over a run that makes, reads and
// closes documents and bookmarks: every run ends (well, with an error, or by
// the fatal exit), page references are back at their start, and the leak
// check at exit finds nothing the run's documents held.
TEST(ScriptDoc, RefusedAllocationsLeaveNothing) {
  // Closes e but leaves d open, so documents are given back both by closeDoc and by the end of the
  // run, while bookmark objects of two documents are still held.
  const std::string script =
      "var d = extractPages({nStart: 1, nEnd: 3}); var k = d.bookmarkRoot.children; var b = bookmarkRoot.children;"
      "b[1].createChild({cName: 'N', nIndex: 1}); var t = d.info.Title + title; newPage({});"
      "var e = extractPages({nStart: 0, nEnd: 0}); e.closeDoc(); d.getPageBox({nPage: 1}); docID.join();";
  FixtureDoc doc("pages5.pdf");
  // Counts the allocations of an undisturbed run and refuses none. The run must end well, or
  // points chosen from its count would mean nothing.
  FailingAllocations counter(0, 0);
  {
    AnsweringHost host;
    ScriptRunOptions options;
    options.allocObserver = &counter;
    ASSERT_EQ(runOn(doc.get(), script, host, options), ScriptRunResult::ok) << host.log();
  }
  // Gives at most 120 starting points: 6000 allocations make a step of 51 and 118 runs for each
  // way of refusing. The added 1 keeps the step above zero when there are fewer than 120
  // allocations; with a step of zero the loop would not end.
  const int64_t step = counter.count() / 120 + 1;
  int fatal = 0, uncaught = 0;
  for (const int64_t refuse : {int64_t{24}, FailingAllocations::kEveryLater}) {
    for (int64_t n = 1; n <= counter.count(); n += step) {
      // A new document for each run, because the script adds a page and a bookmark, and a refused
      // run can stop anywhere between.
      FixtureDoc fresh("pages5.pdf");
      FailingAllocations fail(n, refuse);
      AnsweringHost host;
      ScriptRunOptions options;
      options.allocObserver = &fail;
      const ScriptRunResult r = runOn(fresh.get(), script, host, options);
      EXPECT_NE(r, ScriptRunResult::notRun);
      fatal += r == ScriptRunResult::fatal;
      uncaught += r == ScriptRunResult::uncaught;
      EXPECT_EQ(extraPageReferences(fresh.get()), 0) << n;
    }
  }
  // Both ends must occur at least once, or the refusals never reached the places that have to cope
  // with them.
  EXPECT_GT(fatal, 0);
  EXPECT_GT(uncaught, 0);
}

}  // namespace
}  // namespace vex
