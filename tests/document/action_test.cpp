// Destinations, filespecs and actions read from small built
// files: the destination forms, the factory's choices, Next chains (order,
// cycles, long chains), embedded targets and renditions that loop.
#include "document/navigation/action.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/mem.h"
#include "document/create/deflate_buffer.h"
#include "document/document_model.h"
#include "nav_test_support.h"
#include "pdf_builder.h"

using namespace vex;

namespace {

// Checks how object text becomes actions, destinations and file specifications, using documents
// built from a map of object number to body. An action test asks the fixture for one object
// number, gets the head of a chain from the factory, and casts it to the class its kind names
// before comparing fields. Tests own only that head through a unique_ptr and reach the following
// actions through next. Filespec tests skip the factory and load a FileSpec straight from a
// reference. The looping inputs finish only because the readers drop repeats or stop at a depth or
// count limit.
struct Doc : navtest::BuiltModel {
  explicit Doc(std::map<int, std::string> o) : navtest::BuiltModel(std::move(o)) {}
  // The action made from object num.
  Action* action(int num) {
    // The factory gets a reference, not the resolved object, so the head's own number is known to
    // it. The self-listing case below relies on this: the head must be recognised when its Next
    // names it again.
    PdfObject ref;
    setRefValue(&ref, num, 0);
    return createAction(doc, &ref);
  }
};

// Builds by length, so zero bytes inside a string survive. A null pointer gives "", which makes an
// absent string and an empty one compare equal.
std::string text(const ByteString& s) { return s.bytes ? std::string(reinterpret_cast<char*>(s.bytes), s.length) : ""; }

// Counts the head too and gives 0 for null. There is no guard against a loop, so a chain whose
// next pointers formed a ring would hang the test instead of failing it.
int chainLength(const Action* a) {
  int n = 0;
  for (; a != nullptr; a = a->next) ++n;
  return n;
}

TEST(Destinations, ArrayForms) {
  Doc d({{3, "[3 /XYZ null 700 null]"},
         {4, "[11 0 R /FitR 10 20 300 400]"},
         {5, "[10 0 R /FitH]"},
         {6, "[10 0 R /FitBV 8]"},
         {7, "[]"},
         {8, "(chapter)"}});
  struct Case {
    int num;
    // An integer first element lands in page, with objNum 0; a reference lands in objNum, with
    // page -1. Object 3 therefore expects 3 and 0, object 4 expects -1 and 11.
    int32_t page, objNum, fit;
    Fixed26 x0, y0, x1, y1, zoom;
  };
  // Coordinates the fit type does not use keep these markers: the minimum for x0 and y0, the
  // maximum for x1 and y1. A coordinate it does use but finds null or missing becomes 0 instead,
  // as x0 of object 3 and y0 of object 5 show. Zoom stays at one only when no fit was read.
  const Fixed26 E0 = DEST_EMPTY_MIN, E1 = DEST_EMPTY_MAX;
  const Case cases[] = {
      {3, 3, 0, DEST_FIT_XYZ, 0, fixedFromInt(700), E1, E1, 0},
      {4, -1, 11, DEST_FIT_R, fixedFromInt(10), fixedFromInt(20), fixedFromInt(300), fixedFromInt(400), 0},
      {5, -1, 10, DEST_FIT_H, E0, 0, E1, E1, 0},
      {6, -1, 10, DEST_FIT_V, fixedFromInt(8), E0, E1, E1, 0},
      {7, -1, 0, DEST_FIT_NONE, E0, E0, E1, E1, FIXED26_ONE},
      {8, -1, 0, DEST_FIT_NONE, E0, E0, E1, E1, FIXED26_ONE},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Action> a(d.action(c.num));
    // Even the empty array and the bare string must give a go-to action, although neither is an
    // action dictionary.
    ASSERT_NE(a, nullptr) << c.num;
    ASSERT_EQ(a->kind, ACTION_GOTO);
    EXPECT_EQ(a->next, nullptr);
    const Destination& dest = static_cast<ActionGoTo*>(a.get())->dest;
    EXPECT_EQ(dest.pageIndex, c.page) << c.num;
    EXPECT_EQ(dest.pageObjNum, c.objNum) << c.num;
    EXPECT_EQ(dest.fit, c.fit) << c.num;
    EXPECT_EQ(dest.x0, c.x0) << c.num;
    EXPECT_EQ(dest.y0, c.y0) << c.num;
    EXPECT_EQ(dest.x1, c.x1) << c.num;
    EXPECT_EQ(dest.y1, c.y1) << c.num;
    EXPECT_EQ(dest.zoom, c.zoom) << c.num;
  }
  // A string destination is not looked up while reading: fit stays DEST_FIT_NONE and the string is
  // kept as the name.
  std::unique_ptr<Action> named(d.action(8));
  EXPECT_EQ(text(static_cast<ActionGoTo*>(named.get())->dest.name), "chapter");
}

TEST(Actions, FactoryAndClassFields) {
  Doc d({{3, "<< /D [10 0 R /Fit] >>"},
         {4, "<< /S /Bogus >>"},
         {5, "<< /S (GoTo) >>"},
         {6, "<< /S /Hide /T (field) >>"},
         {7, "<< /S /Named /Next 5 0 R >>"},
         {8, "<< /S /Named /N /LastPage /Next << /S /URI /URI (u) >> >>"},
         {9, "<< /S /SubmitForm /F (http://x/) /Flags 4.6 /Fields [(a) (b)] >>"},
         {20, "<< /S /Launch /F << /F (a.exe) >> /NewWindow true /Win << /F (w.exe) /P (-x) >> >>"},
         {21,
          "<< /S /GoToE /D (inner) /NewWindow 22 0 R /T << /R /P /N (att.pdf) /P 2 /A (note) /T << /R /C /N (x) >> >> "
          ">>"},
         {22, "true"},
         {23, "<< /S /SetOCGState >>"},
         {24, "<< /S /URI /URI (http://e/) /IsMap true >>"}});
  // Without S, the D entry alone is enough to make a go-to action.
  std::unique_ptr<Action> go(d.action(3));
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->kind, ACTION_GOTO);
  EXPECT_EQ(static_cast<ActionGoTo*>(go.get())->dest.fit, DEST_FIT);
  // Null is expected from both, so the raw pointers need no owner. S must be a name: the string
  // (GoTo) is refused just like the unknown /Bogus.
  EXPECT_EQ(d.action(4), nullptr);
  EXPECT_EQ(d.action(5), nullptr);
  std::unique_ptr<Action> hide(d.action(6));
  ASSERT_EQ(hide->kind, ACTION_HIDE);
  // The dictionary has no H entry, so this is the default.
  EXPECT_EQ(static_cast<ActionHide*>(hide.get())->hide, 1);
  // A Named action without N reads no Next.
  std::unique_ptr<Action> noName(d.action(7));
  EXPECT_EQ(noName->next, nullptr);
  std::unique_ptr<Action> last(d.action(8));
  EXPECT_EQ(static_cast<ActionNamed*>(last.get())->code, NAMED_LAST_PAGE);
  ASSERT_NE(last->next, nullptr);
  EXPECT_EQ(last->next->kind, ACTION_URI);
  std::unique_ptr<Action> submit(d.action(9));
  ASSERT_EQ(submit->kind, ACTION_SUBMIT_FORM);
  auto* s = static_cast<ActionSubmitForm*>(submit.get());
  // The real number 4.6 is rounded to 5, not cut to 4.
  EXPECT_EQ(s->flags, 5);
  EXPECT_EQ(s->fields.count, 2);
  EXPECT_EQ(s->file.kind, FILESPEC_STRING);
  EXPECT_EQ(text(s->file.f), "http://x/");
  std::unique_ptr<Action> launch(d.action(20));
  auto* l = static_cast<ActionLaunch*>(launch.get());
  EXPECT_EQ(l->newWindow, 1);
  EXPECT_EQ(text(l->file.f), "a.exe");
  // The Win dictionary is held apart from F, so w.exe must not replace a.exe.
  EXPECT_EQ(text(l->win.f), "w.exe");
  EXPECT_EQ(text(l->win.p), "-x");
  std::unique_ptr<Action> gotoE(d.action(21));
  auto* e = static_cast<ActionGoToE*>(gotoE.get());
  // NewWindow is a reference to object 22 here, so the flag is right only if references are
  // resolved.
  EXPECT_EQ(e->newWindow, 1);
  EXPECT_EQ(text(e->dest.name), "inner");
  // Relation is 1 for /R /P and 0 for /R /C; the nested T becomes the next target.
  EXPECT_EQ(e->target.relation, 1);
  EXPECT_EQ(text(e->target.n), "att.pdf");
  EXPECT_EQ(e->target.pageNumber, 2);
  EXPECT_EQ(text(e->target.annotName), "note");
  ASSERT_NE(e->target.next, nullptr);
  EXPECT_EQ(e->target.next->relation, 0);
  std::unique_ptr<Action> ocg(d.action(23));
  EXPECT_EQ(ocg->kind, ACTION_SET_OCG_STATE);
  std::unique_ptr<Action> uri(d.action(24));
  EXPECT_EQ(static_cast<ActionURI*>(uri.get())->isMap, 1);
}

TEST(Actions, NextChainsInOrderAndBounded) {
  std::map<int, std::string> o;
  // The chain is flattened depth first: everything reached from object 4 comes before object 5, so
  // a3 precedes a2 although a2 is listed in the head's own array.
  o[3] = "<< /S /URI /URI (head) /Next [4 0 R 5 0 R] >>";
  o[4] = "<< /S /URI /URI (a1) /Next 6 0 R >>";
  o[5] = "<< /S /URI /URI (a2) >>";
  o[6] = "<< /S /URI /URI (a3) >>";
  // A cycle through Next, an action listing itself, a chain of 3000 and an
  // array of 6000 items.
  o[7] = "<< /S /URI /URI (x) /Next 8 0 R >>";
  o[8] = "<< /S /URI /URI (y) /Next 7 0 R >>";
  o[9] = "<< /S /URI /URI (self) /Next [9 0 R 9 0 R 9 0 R] >>";
  // Object 100 + i points to 101 + i, giving 3000 distinct actions; no repeat ends this chain,
  // only the depth limit.
  for (int i = 0; i < 3000; ++i) o[100 + i] = "<< /S /Trans /Next " + std::to_string(101 + i) + " 0 R >>";
  std::string many;
  // These are direct dictionaries without object numbers, so a check for repeated references
  // cannot shorten the list. With the head there are 6001 candidates, and only the limit on the
  // total stops them.
  for (int i = 0; i < 6000; ++i) many += "<< /S /Trans >> ";
  o[90] = "<< /S /Trans /Next [" + many + "] >>";
  Doc d(o);
  std::unique_ptr<Action> head(d.action(3));
  std::vector<std::string> order;
  for (const Action* a = head.get(); a != nullptr; a = a->next)
    order.push_back(text(static_cast<const ActionURI*>(a)->uri));
  EXPECT_EQ(order, (std::vector<std::string>{"head", "a1", "a3", "a2"}));
  std::unique_ptr<Action> cycle(d.action(7));
  // 7 leads to 8, and the reference back to 7 is dropped, leaving two actions.
  EXPECT_EQ(chainLength(cycle.get()), 2);
  std::unique_ptr<Action> self(d.action(9));
  EXPECT_EQ(chainLength(self.get()), 1);
  std::unique_ptr<Action> longChain(d.action(100));
  // Both this limit and the one for the wide array include the head in their count.
  EXPECT_EQ(chainLength(longChain.get()), Action::kMaxDepth);
  std::unique_ptr<Action> wide(d.action(90));
  EXPECT_EQ(chainLength(wide.get()), Action::kMaxChainActions);
}

TEST(FileSpecs, NamesAndEmbeddedFiles) {
  Doc d({{3, "<< /F (plain.txt) /UF <FEFF00FC> /EF << /F 6 0 R >> >>"},
         {4, "<< /UF (only.txt) >>"},
         {5, "<< /Mac (m) /DOS (d) /EF << /Mac 6 0 R >> >>"},
         {6, "<< /Length 3 >>\nstream\nabc\nendstream"},
         {7, "<< /Unix (u) /EF << /Unix 6 0 R >> /Desc (about) >>"}});
  FileSpec a;
  PdfObject ref;
  setRefValue(&ref, 3, 0);
  a.load(d.doc, &ref);
  EXPECT_EQ(a.kind, FILESPEC_DICT);
  // UF wins over F, and its bytes are kept undecoded with the byte order mark. The explicit length
  // 4 is needed because the third byte is zero and would end a C string.
  EXPECT_EQ(text(a.f), std::string("\xFE\xFF\x00\xFC", 4));
  EXPECT_EQ(a.embeddedFile.kind, KIND_STREAM);
  FileSpec b;
  setRefValue(&ref, 4, 0);
  b.load(d.doc, &ref);
  // /UF alone names the file as well.
  ASSERT_NE(b.firstName(), nullptr);
  FileSpec c;  // the DOS step drops the Mac file
  setRefValue(&ref, 5, 0);
  c.load(d.doc, &ref);
  EXPECT_EQ(text(c.mac), "m");
  EXPECT_EQ(text(c.dos), "d");
  // EF holds a file for Mac only. Once the DOS name is read, the Mac file no longer counts, while
  // both names stay and firstName prefers the DOS one.
  EXPECT_EQ(c.embeddedFile.kind, KIND_NULL);
  EXPECT_EQ(text(*c.firstName()), "d");
  FileSpec e;
  setRefValue(&ref, 7, 0);
  e.load(d.doc, &ref);
  EXPECT_EQ(e.embeddedFile.kind, KIND_STREAM);
  EXPECT_EQ(text(e.desc), "about");
  FileSpec s;
  setRefValue(&ref, 6, 0);
  s.load(d.doc, &ref);
  // A reference straight to a stream, with no filespec dictionary around it, is accepted as its
  // own kind.
  EXPECT_EQ(s.kind, FILESPEC_STREAM);
}

TEST(Actions, TargetsRenditionsAndScriptsThatLoop) {
  // A GoToE target whose T refers to itself, a selector rendition that
  // lists itself, a script in a Flate stream.
  const std::string source = "app.alert(\"hi\");";
  int64_t packedLength = 0;
  uint8_t* packed = deflateBuffer(reinterpret_cast<const uint8_t*>(source.data()), source.size(), &packedLength);
  ASSERT_NE(packed, nullptr);
  // Compressed bytes may include zeros, so the string takes an explicit length. It copies them,
  // which is why the buffer can be freed before the document is built.
  const std::string js(reinterpret_cast<char*>(packed), static_cast<size_t>(packedLength));
  memFree(packed);
  Doc d({{3, "<< /S /GoToE /T 4 0 R >>"},
         {4, "<< /N (n) /T 4 0 R >>"},
         {5, "<< /S /Rendition /R 6 0 R >>"},
         {6, "<< /S /SR /R [6 0 R] >>"},
         {7, "<< /S /Rendition /R << /S /MR /C << /S /MCD /D (clip.mp4) >> >> >>"},
         {8, "<< /S /JavaScript /JS 9 0 R >>"},
         {9, "<< /Filter /FlateDecode /Length " + std::to_string(js.size()) + " >>\nstream\n" + js + "\nendstream"}});
  std::unique_ptr<Action> e(d.action(3));
  int depth = 0;
  // The first target is a member of the action and the rest hang from next, so the count starts
  // with the member. Unlike Next chains, a repeated target is not dropped: object 4 is read again
  // until kMaxDepth.
  for (const EmbeddedTarget* t = &static_cast<ActionGoToE*>(e.get())->target; t != nullptr; t = t->next) ++depth;
  EXPECT_EQ(depth, EmbeddedTarget::kMaxDepth);
  std::unique_ptr<Action> loop(d.action(5));
  // The selector lists only itself, so no media clip is ever found and the file is left unloaded.
  EXPECT_EQ(static_cast<ActionRendition*>(loop.get())->file.kind, FILESPEC_NOT_LOADED);
  std::unique_ptr<Action> clip(d.action(7));
  // The file name is reached through the rendition's C dictionary and that dictionary's D entry.
  EXPECT_EQ(text(static_cast<ActionRendition*>(clip.get())->file.f), "clip.mp4");
  std::unique_ptr<Action> script(d.action(8));
  EXPECT_EQ(text(static_cast<ActionJavaScript*>(script.get())->script), source);
}

}  // namespace
