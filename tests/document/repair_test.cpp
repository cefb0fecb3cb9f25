// The repair scan, the measuring of stream data up to "endstream", and the
// open sequence's choices (header, early scan, startxref, xref keyword).
#include <gtest/gtest.h>

#include "base/mem.h"
#include "base/parse_buffer.h"
#include "document/file/xref_repair.h"
#include "pdf_builder.h"
#include "security/refusal_code.h"

using namespace vex;

namespace {

TEST(ScanToEndstream, CopiesUpToTheKeyword) {
  struct Case {
    std::string data;
    std::string expect;
  } cases[] = {
      {"ABC\r\nendstream", "ABC"},
      {"ABC\nendstream", "ABC"},
      {"ABC\rendstream", "ABC"},
      {"endstream", ""},
      {"\nendstream", ""},
      // A keyword cut between windows is still found.
      {std::string(1995, 'x') + "\nendstream", std::string(1995, 'x')},
      {std::string(250000, 'e') + "\nendstream", std::string(250000, 'e')},
      // Without the keyword, the data up to 8 bytes before the end.
      {"no keyword here at all", "no keyword her"},
  };
  for (const Case& c : cases) {
    MemoryInput in(reinterpret_cast<const uint8_t*>(c.data.data()), static_cast<int64_t>(c.data.size()));
    int64_t n = -1;
    uint8_t* out = scanToEndstream(&in, &n);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), c.expect) << c.data.substr(0, 30);
    EXPECT_EQ(out[n], 0);
    memFree(out);
  }
}

TEST(RebuildXref, FindsObjectsAndTheLastTrailer) {
  std::string s =
      "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"
      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
      "7 0 obj (old) endobj\n"
      "3 0 obj << /Length 20 >> stream\n99 0 obj fake header\nendstream endobj\n"
      "12 0obj (tight) endobj\n"
      "13obj (not a header) endobj\n"
      "7 0 obj (new) endobj\n"
      "trailer << /Size 14 /Root 1 0 R >>\n";
  OpenedDoc d(s);
  ASSERT_EQ(d.openResult, OPEN_OK);
  ASSERT_EQ(d.catalogResult, 0);
  PdfDocument* doc = d.doc();
  EXPECT_GE(doc->rebuildCount, 1);
  EXPECT_EQ(objectText(doc, 7), "<6E6577>");  // the later definition wins
  EXPECT_EQ(objectText(doc, 12), "<7469676874>");
  EXPECT_TRUE(isRepairedEntry(doc->xref[99]));  // a false header inside a stream
  EXPECT_EQ(doc->xrefCount > 13 ? doc->xref[13].type : 0, XREF_UNKNOWN);
  EXPECT_EQ(doc->nextObjectNumber, 100);
}

TEST(OpenSequence, HeaderVersionsAndMarkers) {
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  int64_t x = b.xrefTable({0, 1, 2}, "/Root 1 0 R");
  b.startxref(x);
  struct Case {
    const char* name;
    std::string data;
    int unmarked;
    bool rebuilt;
  } cases[] = {
      {"marked 1.4 file: read from its table", b.data, 0, false},
      {"junk before the header", std::string(1000, 'J') + b.data, 0, false},
      {"header split across the first two windows", std::string(1997, ' ') + b.data, 0, false},
  };
  for (const Case& c : cases) {
    OpenedDoc d(c.data);
    ASSERT_EQ(d.openResult, OPEN_OK) << c.name;
    EXPECT_EQ(d.catalogResult, 0) << c.name;
    EXPECT_STREQ(d.handle->version, "1.4") << c.name;
    EXPECT_EQ(d.handle->unmarked, c.unmarked) << c.name;
    EXPECT_EQ(d.doc()->rebuildCount > 0, c.rebuilt) << c.name;
  }
  // Without the binary marker (and for versions up to 1.3) the scan runs first.
  std::string plain = b.data;
  plain.replace(plain.find("\xE2\xE3\xCF\xD3"), 4, "abcd");
  OpenedDoc unmarked(plain);
  EXPECT_EQ(unmarked.handle->unmarked, 1);
  EXPECT_GT(unmarked.doc()->rebuildCount, 0);
  OpenedDoc none("no header here");
  EXPECT_EQ(none.openResult, OPEN_DAMAGED);
}

TEST(OpenSequence, EncryptedDocumentsWithoutHandler) {
  for (const char* filter : {"/Standard", "/Adobe.PubSec", "(ThirtyOneCharactersLongFilter1)"}) {
    PdfBuilder b("1.4");
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    b.object(3, std::string("<< /Filter ") + filter + " /V 1 /R 2 /O <00> /U <00> /P -4 >>");
    int64_t x = b.xrefTable({0, 1, 2, 3}, "/Root 1 0 R /Encrypt 3 0 R /ID [1 2]");
    b.startxref(x);
    MemoryStream stream(b.data.data(), static_cast<int64_t>(b.data.size()));
    DocumentModel h;
    EXPECT_EQ(h.openDocument(&stream, nullptr, 1), OPEN_REFUSED) << filter;
    // What the open export then reports: -1 for the standard handler's own
    // filter, -2 for a handler of another kind.
    EXPECT_EQ(securityRefusalCode(1, h.core.securityFilter), strcmp(filter, "/Standard") == 0 ? -1 : -2) << filter;
    if (filter[0] == '(') EXPECT_STREQ(h.core.securityFilter, "ThirtyOneCharactersLongFilter1");
  }
}

}  // namespace
