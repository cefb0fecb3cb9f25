// Bookmark objects: reading the outline (names, colours, styles, open
// state, parents), createChild orderings at the top level and under an
// item, renaming, and removal (the removed item and its descendants are
// dead, whoever removed them).
#include <gtest/gtest.h>

#include <string>

#include "script_doc_test_support.h"

namespace vex {
namespace {

// The outline as the script sees it: "X,Y(C1,C2),Z(Z1)".
constexpr const char* kOutlineText = R"JS(
  function outline(b) {
    return b.children.map(function (c) {
      var kids = c.children; return c.name + (kids.length ? '(' + outline(c) + ')' : '');
    }).join();
  }
)JS";

// One row of the table: a script run on a newly opened fixture, the outline it must leave behind
// and the error it must end with, if any. The two are independent, so a row can check both.
struct Case {
  const char* name;
  // pages5.pdf starts as "X,Y(C1,C2),Z(Z1)"; no_id.pdf starts with no bookmarks.
  const char* fixture;
  const char* script;
  const char* outline;  // outline(bookmarkRoot) after the script, or null to skip
  // Null when the script must end normally, otherwise the exact text of the host's last call.
  const char* uncaught;
};

// At the top level nIndex counts the items before the new one: 2 gives X,Y,N,Z and 3 puts N last.
// Past the end, as with 7, it goes to the front; -4 acts like 1; 0, NaN or no index adds nothing.
// Under an item, 0 does insert, at the front, and so does 9 with two children. Positional
// arguments are not read: createChild('N', 1) on Z leaves an unnamed first child, hence "Z(,Z1)".
// In removedThroughAnotherObject the removal stays in the document although the script then fails.
const Case kCases[] = {
    {"reads", "pages5.pdf",
     "var k = bookmarkRoot.children, x = k[0], y = k[1], z = k[2];"
     "if (x.color.join() !== 'RGB,1,0,0' || x.style !== 3 || !x.open) throw 'X';"
     "if (y.color.join() !== 'RGB,0,0,0' || y.style !== 0 || !y.open) throw 'Y';"
     "if (z.open !== false) throw 'Z open';"
     "if (x.parent !== bookmarkRoot || x.doc !== this || y.children[0].parent.name !== 'Y') throw 'links';"
     "if (y.children[1].doc !== this) throw 'doc of grandchild';",
     "X,Y(C1,C2),Z(Z1)", nullptr},
    {"root", "pages5.pdf",
     "var r = bookmarkRoot; if (r.name !== '' || r.color.join() !== 'T' || r.open !== true || r.style !== 0) throw 'root';"
     "r.name = 'x'; r.open = false; r.style = 2; r.color = ['G', 0]; r.remove();"
     "if (r.name !== '' || r.open !== true || r.parent !== null || r.doc !== this) throw 'changed';"
     "if (r.children[0] === r.children[0]) throw 'same objects';"
     "bookmarkRoot = null; if (!bookmarkRoot) throw 'replaced';",
     "X,Y(C1,C2),Z(Z1)", nullptr},
    {"settersOfItemsChangeNothingButName", "pages5.pdf",
     "var x = bookmarkRoot.children[0]; x.color = color.blue; x.style = 0; x.open = false; x.name = 5;"
     "if (x.style !== 3 || !x.open || x.color[1] !== 1) throw 'changed';",
     "5,Y(C1,C2),Z(Z1)", nullptr},
    {"insertAt2", "pages5.pdf", "bookmarkRoot.createChild({cName: 'N', nIndex: 2});", "X,Y(C1,C2),N,Z(Z1)", nullptr},
    {"insertAt3", "pages5.pdf", "bookmarkRoot.createChild({cName: 'N', nIndex: 3});", "X,Y(C1,C2),Z(Z1),N", nullptr},
    {"insertAt7", "pages5.pdf", "bookmarkRoot.createChild({cName: 'N', nIndex: 7});", "N,X,Y(C1,C2),Z(Z1)", nullptr},
    {"insertAtMinus4", "pages5.pdf", "bookmarkRoot.createChild({cName: 'N', nIndex: -4});", "X,N,Y(C1,C2),Z(Z1)",
     nullptr},
    {"insertAt1", "pages5.pdf", "bookmarkRoot.createChild({cName: 'N', nIndex: 1});", "X,N,Y(C1,C2),Z(Z1)", nullptr},
    {"rootIndex0AddsNothing", "pages5.pdf",
     "bookmarkRoot.createChild({cName: 'N'}); bookmarkRoot.createChild({cName: 'N', nIndex: 0});"
     "bookmarkRoot.createChild({cName: 'N', nIndex: NaN});",
     "X,Y(C1,C2),Z(Z1)", nullptr},
    {"childFirst", "pages5.pdf", "bookmarkRoot.children[1].createChild({cName: 'N'});", "X,Y(N,C1,C2),Z(Z1)", nullptr},
    {"childAt1", "pages5.pdf", "bookmarkRoot.children[1].createChild({cName: 'N', nIndex: 1});", "X,Y(C1,N,C2),Z(Z1)",
     nullptr},
    {"childPastTheEnd", "pages5.pdf", "bookmarkRoot.children[1].createChild({cName: 'N', nIndex: 9});",
     "X,Y(N,C1,C2),Z(Z1)", nullptr},
    {"childOfLeaf", "pages5.pdf", "bookmarkRoot.children[0].createChild({cName: 'N', nIndex: 3});",
     "X(N),Y(C1,C2),Z(Z1)", nullptr},
    {"positionalChild", "pages5.pdf", "bookmarkRoot.children[2].createChild('N', 1);", "X,Y(C1,C2),Z(,Z1)", nullptr},
    {"supplementaryTitle", "pages5.pdf",
     "bookmarkRoot.createChild({cName: '\\uD83D\\uDE00', nIndex: 1});"
     "if (bookmarkRoot.children[1].name !== '\\uD83D\\uDE00') throw 'title';",
     nullptr, nullptr},
    {"emptyOutline", "no_id.pdf",
     "if (bookmarkRoot.children.length !== 0) throw 'none'; bookmarkRoot.createChild({cName: 'A'});"
     "if (bookmarkRoot.children.length !== 0) throw 'index 0'; bookmarkRoot.createChild({cName: 'A', nIndex: 1});"
     "var a = bookmarkRoot.children[0]; if (a.name !== 'A' || a.parent !== bookmarkRoot || a.doc !== this) throw 'A';",
     "A", nullptr},
    {"removeItem", "pages5.pdf",
     "var y = bookmarkRoot.children[1], c1 = y.children[0]; y.remove();"
     "var dead = 0; [function () { return y.name; }, function () { return c1.name; }, function () { c1.remove(); },"
     " function () { y.createChild({cName: 'N'}); }, function () { return y.children; }]"
     ".forEach(function (f) { try { f(); } catch (e) { if (e.name === 'DeadObjectError') dead++; } });"
     "if (dead !== 5) throw 'dead ' + dead;",
     "X,Z(Z1)", nullptr},
    {"removedThroughAnotherObject", "pages5.pdf",
     "var a = bookmarkRoot.children[2], b = bookmarkRoot.children[2].children[0]; bookmarkRoot.children[2].remove();"
     "b.name;",
     "X,Y(C1,C2)", "ERR:Object is dead"},
    {"liveAfterSiblingRemoved", "pages5.pdf",
     "var x = bookmarkRoot.children[0]; bookmarkRoot.children[1].remove(); x.name = 'X2';", "X2,Z(Z1)", nullptr},
};

TEST(ScriptBookmark, Table) {
  for (const Case& c : kCases) {
    // Opened anew for each row, since rows insert, rename and remove items and the next row
    // expects the original outline.
    FixtureDoc doc(c.fixture);
    AnsweringHost host;
    // The prefix only defines outline() and calls nothing, so it adds no host calls of its own.
    std::string script = std::string(kOutlineText) + c.script;
    const ScriptRunResult r = runOn(doc.get(), script, host);
    if (c.uncaught == nullptr) {
      EXPECT_EQ(r, ScriptRunResult::ok) << c.name << ": " << host.log();
    } else {
      EXPECT_EQ(r, ScriptRunResult::uncaught) << c.name;
      // Stops the test before back() is used on an empty log.
      ASSERT_FALSE(host.calls.empty());
      EXPECT_EQ(host.calls.back().text, c.uncaught) << c.name;
    }
    // Checked after failing scripts too, because changes made before the error are expected to
    // remain.
    if (c.outline != nullptr) {
      // A separate host keeps the first script's calls out of the log, so the printed outline is
      // its only entry.
      AnsweringHost reader;
      // The outline is read by a second run on the same document. Its bookmark objects are new, so
      // the text shows what reached the document and not what the first script's objects
      // remembered. For Y the helper joins the children to "C1,C2" and wraps them as "Y(C1,C2)";
      // an item without children gives just its name.
      EXPECT_EQ(runOn(doc.get(), std::string(kOutlineText) + "console.println(outline(bookmarkRoot));", reader),
                ScriptRunResult::ok);
      // Exactly one call means the outline was printed and no error was reported; it also makes
      // reading the first entry valid.
      ASSERT_EQ(reader.calls.size(), 1u) << c.name << reader.log();
      EXPECT_EQ(reader.calls[0].text, c.outline) << c.name;
    }
  }
}

}  // namespace
}  // namespace vex
