// Document information of the API layer on small built documents: page
// labels of each kind of range, the XMP packet written and read back (and
// refused without a catalog dictionary), trailer IDs of the right and wrong
// length, the largest page size, embedded files and scripts read before
// anything counted them, and the answers of setMeta.
#include "api/doc_information.h"

#include <gtest/gtest.h>

#include <string>

#include "api/api_text.h"
#include "api/doc_embedded.h"
#include "base/pdf_object.h"
#include "handle_test_support.h"
#include "test_support.h"

using namespace vex;

namespace {

std::string label(DocHandle* h, int32_t page) {
  Utf16Text t;
  if (!apiGetPageLabel(h, page, &t)) return "<none>";
  std::string out;
  for (int32_t i = 0; i < t.length(); i++) out += static_cast<char>(t.get()[i] < 0x80 ? t.get()[i] : '?');
  return out;
}

}  // namespace

TEST(DocInformation, PageLabelsOfEachKindOfRange) {
  navtest::BuiltDoc doc({{1, "<< /Type /Catalog /Pages 2 0 R /PageLabels 5 0 R >>"},
                         {5,
                          "<< /Nums [0 << /S /r /St 4 >> 2 << /P (Appendix-) >> 3 << /S /A /St 2.6 >>"
                          " 4 << /S /D /St -3 /P (x) >> 5 6 0 R 6 << /S /a >> 7 (not a dict)] >>"},
                         {6, "<< /S /R /St 9 >>"}},
                        9);
  const std::pair<int32_t, const char*> cases[] = {
      {0, "{\"r\":4}"}, {1, "<none>"}, {2, "Appendix-"}, {3, "{\"A\":3}"}, {4, "{\"D\":1}"}, {5, "{\"R\":9}"},
      {6, "{\"a\":1}"}, {7, "<none>"}, {8, "<none>"},    {-1, "<none>"},   {100, "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(label(doc.h, c.first), c.second) << "page " << c.first;
}

TEST(DocInformation, XmpWrittenReadAndRefusedWithoutCatalog) {
  navtest::BuiltDoc doc({});
  Utf8Text x;
  EXPECT_FALSE(apiGetXMP(doc.h, &x));
  // The two bytes C3 A9 are one character, so the length passed must count bytes, and equality
  // after reading shows that nothing was converted.
  const std::string packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\xC3\xA9</x:xmpmeta>";
  ASSERT_TRUE(apiSetXMP(doc.h, packet.c_str(), static_cast<int32_t>(packet.size())));
  ASSERT_TRUE(apiGetXMP(doc.h, &x));
  EXPECT_EQ(std::string(x.get(), static_cast<size_t>(x.length())), packet);
  // The catalog is stored for the next save.
  PdfObject* stored = doc.h->core.getChangedObject(1, 0);
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(stored->kind, KIND_DICT);
  EXPECT_NE(dictFind(stored->dict, "Metadata"), nullptr);

  // No catalog dictionary: false, and nothing stored.
  navtest::BuiltDoc bare({});
  const int32_t before = bare.h->core.changed.size();
  // Clearing the value leaves the handle open but without a catalog dictionary. The count taken
  // before it shows that the refused call leaves no stray metadata object behind.
  clearValue(&bare.h->catalog);
  EXPECT_FALSE(apiSetXMP(bare.h, packet.c_str(), static_cast<int32_t>(packet.size())));
  EXPECT_EQ(bare.h->core.changed.size(), before);
}

TEST(DocInformation, TrailerIdsOfSixteenBytesOnly) {
  struct Case {
    const char* id;
    bool first, second;
  };
  // An ID string must be 16 bytes, that is 32 hex digits. The second case has 32 bytes and 1 byte,
  // so both fail; the third has one good string, but an array with a single entry is refused for
  // both indexes.
  const Case cases[] = {
      {"[<00112233445566778899AABBCCDDEEFF> <FFEEDDCCBBAA99887766554433221100>]", true, true},
      {"[<00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF> <00>]", false, false},
      {"[<00112233445566778899AABBCCDDEEFF>]", false, false},
      {"(not an array)", false, false},
  };
  for (const Case& c : cases) {
    PdfBuilder b("1.4");
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    b.startxref(b.xrefTable({0, 1, 2}, std::string("/Root 1 0 R /ID ") + c.id));
    OpenedHandle doc(b.data);
    uint8_t id[16];
    EXPECT_EQ(apiGetID(doc.handle.get(), 0, id), c.first) << c.id;
    EXPECT_EQ(apiGetID(doc.handle.get(), 1, id), c.second) << c.id;
    EXPECT_FALSE(apiGetID(doc.handle.get(), 2, id));
    EXPECT_FALSE(apiGetID(doc.handle.get(), -1, id));
    if (c.first) {
      apiGetID(doc.handle.get(), 1, id);
      // FF first and 00 last are the ends of the second string; the first string has them the
      // other way round, so mixed-up indexes would fail here.
      EXPECT_EQ(id[0], 0xFF);
      EXPECT_EQ(id[15], 0x00);
    }
  }
}

TEST(DocInformation, LargestPageMeasuresEveryPageOnce) {
  navtest::BuiltDoc doc({}, 3);
  int32_t w = 0, h = 0;
  apiGetPagesMaxSize(doc.h, &w, &h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  int32_t w2 = 0, h2 = 0;
  apiGetPagesMaxSize(doc.h, &w2, &h2);
  EXPECT_EQ(w2, w);
  EXPECT_EQ(h2, h);
  // w2 still holds the width from the call before, so zero proves that a null handle resets the
  // output.
  apiGetPagesMaxSize(nullptr, &w2, &h2);
  EXPECT_EQ(w2, 0);
}

TEST(DocInformation, NamesAndScriptsBeforeAnyCount) {
  // Node 5 has both Names and Kids. Its own names come first, then those of the kid, so the
  // indexes are one 0, two 1, three 2 and four 3.
  navtest::BuiltDoc doc(
      {{1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles 5 0 R /JavaScript 8 0 R >> >>"},
       {5, "<< /Names [(one) 6 0 R] /Kids [7 0 R] >>"},
       {6, "<< /Type /Filespec /F (a.txt) /UF <FEFF03C0002E007400780074> /Desc (first file) >>"},
       {7, "<< /Names [(two) << /Type /Filespec /DOS (B.TXT) >> (three) (plain.txt)"
           " (four) << /Type /Filespec /UF <FEFF00E9> /EF << /F 9 0 R >> >>] >>"},
       {9, "<< /Length 3 >>\nstream\nabc\nendstream"},
       {8, "<< /Names [(init) << /S /JavaScript /JS <FEFF0061003D0031003B> >> (none) << /S /JavaScript >>] >>"}});
  Utf8Text t;
  ASSERT_TRUE(apiGetEFName(doc.h, 0, &t)) << "no count call was needed";
  // UF wins over F: 03C0 in UTF-16 becomes the bytes CF 80, followed by ".txt".
  EXPECT_STREQ(t.get(), "\xCF\x80.txt");
  ASSERT_TRUE(apiGetEFDesc(doc.h, 0, &t));
  EXPECT_STREQ(t.get(), "first file");
  ASSERT_TRUE(apiGetEFName(doc.h, 1, &t));
  EXPECT_STREQ(t.get(), "B.TXT");
  EXPECT_FALSE(apiGetEFDesc(doc.h, 1, &t));
  ASSERT_TRUE(apiGetEFName(doc.h, 2, &t));
  // A file specification that is a plain string is itself the name.
  EXPECT_STREQ(t.get(), "plain.txt");
  ASSERT_TRUE(apiGetEFName(doc.h, 3, &t)) << "named by UF alone";
  EXPECT_STREQ(t.get(), "\xC3\xA9");
  const std::string out = testsupport::scratchDir() + "/uf-only.bin";
  ASSERT_TRUE(apiGetEFData(doc.h, 3, out.c_str()));
  std::vector<uint8_t> data;
  ASSERT_TRUE(testsupport::readFile(out, data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "abc");
  EXPECT_FALSE(apiGetEFName(doc.h, 4, &t));
  EXPECT_FALSE(apiGetEFName(doc.h, -1, &t));
  EXPECT_EQ(apiGetEFCount(doc.h), 4);
  ASSERT_TRUE(apiGetJSName(doc.h, 0, &t));
  EXPECT_STREQ(t.get(), "init");
  ASSERT_TRUE(apiGetJS(doc.h, 0, &t));
  EXPECT_STREQ(t.get(), "a=1;");
  // The entry without /JS has no script to give but keeps its index, so the count below is still
  // 2.
  EXPECT_FALSE(apiGetJS(doc.h, 1, &t));
  EXPECT_EQ(apiGetJSCount(doc.h), 2);
  EXPECT_FALSE(apiGetEFData(doc.h, 0, "/nonexistent-folder/x")) << "no embedded stream, and no folder";
}
