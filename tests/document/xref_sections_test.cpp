// Cross-reference tables and streams: row forms, subsections, trailers, the
// pending stack, and hostile counts, widths and numbers.
#include <gtest/gtest.h>

#include "base/io_stream.h"
#include "document/file/pdf_document.h"
#include "pdf_builder.h"

using namespace vex;

namespace {

// A bare document core over bytes, without the open sequence.
struct Core {
  std::string bytes;
  MemoryStream stream;
  PdfDocument doc;
  explicit Core(const std::string& b) : bytes(b), stream(bytes.data(), static_cast<int64_t>(bytes.size())) {
    doc.reader = &stream;
    doc.fileLength = stream.getSize();
  }
};

std::string withRows(const std::string& rowsText, const std::string& trailer = "<< /Size 4 >>") {
  return "%PDF-1.4\n" + std::string("xref\n") + rowsText + "trailer\n" + trailer + "\n";
}

int64_t xrefAt(const std::string& s) { return static_cast<int64_t>(s.find("xref")); }

TEST(XrefTable, RowFormsAndFreeListHead) {
  struct Case {
    const char* name;
    std::string rows;
    int64_t offset1;
    int type1;
  } cases[] = {
      {"fixed 20-byte rows", "0 2\n0000000000 65535 f \n0000000017 00000 n \n", 17, 1},
      {"19-byte rows (single LF)", "0 2\n0000000000 65535 f\n0000000017 00000 n\n", 17, 1},
      {"loose rows without padding", "0 2\n0 65535 f\n17 0 n\n", 17, 1},
      // The free-list head written under first number 1 takes no slot.
      {"free head under first 1", "1 4\n0000000000 65535 f \n0000000017 00000 n \n0000000030 00000 n \n"
                                  "0000000040 00000 n \n", 17, 1},
  };
  for (const Case& c : cases) {
    std::string s = withRows(c.rows);
    Core core(s);
    ASSERT_EQ(core.doc.loadXrefSection(xrefAt(s)), 1) << c.name;
    ASSERT_GE(core.doc.xrefCount, 2) << c.name;
    EXPECT_EQ(core.doc.xref[1].type, c.type1) << c.name;
    EXPECT_EQ(core.doc.xref[1].first, c.offset1) << c.name;
    EXPECT_EQ(core.doc.xref[1].second, 0) << c.name;
  }
  // In the free-head case the next rows fill objects 2 and 3.
  Core core(withRows(cases[3].rows));
  core.doc.loadXrefSection(xrefAt(core.bytes));
  EXPECT_EQ(core.doc.xref[2].first, 30);
  EXPECT_EQ(core.doc.xref[3].first, 40);
}

TEST(XrefTable, TrailerChecksAndPrevValues) {
  // A Size smaller than the last subsection's end minus one rejects the section.
  std::string rows;
  for (int i = 0; i < 6; i++) rows += "0000000017 00000 n \n";
  Core rejected(withRows("0 6\n" + rows, "<< /Size 3 >>"));
  EXPECT_EQ(rejected.doc.loadXrefSection(xrefAt(rejected.bytes)), 0);
  Core accepted(withRows("0 6\n" + rows, "<< /Size 5 /Root 1 0 R >>"));
  EXPECT_EQ(accepted.doc.loadXrefSection(xrefAt(accepted.bytes)), 1);
  EXPECT_EQ(accepted.doc.root.kind, KIND_REF);

  struct PrevCase {
    const char* prev;
    int pending;
  } prevs[] = {{"1234", 1}, {"1234.0", 1}, {"1234.5", 0}, {"(x)", 0}, {"-5", 0}, {"0", 0}};
  for (const PrevCase& p : prevs) {
    std::string s = withRows("0 1\n0000000000 65535 f \n", std::string("<< /Size 1 /Prev ") + p.prev + " >>");
    s += std::string(1300, ' ');
    Core core(s);
    ASSERT_EQ(core.doc.loadXrefSection(xrefAt(s)), 1) << p.prev;
    EXPECT_EQ(core.doc.pendingCount, p.pending) << p.prev;
    if (p.pending) {
      EXPECT_EQ(core.doc.pending[0], 1234);
    }
  }
}

TEST(XrefTable, HostileSubsectionsAreBounded) {
  const char* headers[] = {
      "-5 2\n",                   // negative first object number
      "2147483640 100\n",         // first + count past 32 bits
      "0 99999999999999999999\n", // a count in the billions
      "99999999999 1\n",          // a number past every limit
  };
  for (const char* h : headers) {
    std::string s = withRows(std::string(h) + "0000000017 00000 n \n0000000018 00000 n \n", "<< /Size 99999999999 >>");
    Core core(s);
    core.doc.loadXrefSection(xrefAt(s));
    // The table never grows past what the file size allows.
    EXPECT_LE(core.doc.xrefCount, core.doc.xrefCountLimit()) << h;
  }
}

TEST(XrefTable, FirstSectionWinsAndHybridStackOrder) {
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  int64_t oldTwo = b.offsets[2];
  int64_t prev = b.xrefTable({0, 1, 2}, "/Root 1 0 R");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 /Changed true >>");
  int64_t stm = b.xrefStream(3, {}, "");
  int64_t last = b.xrefTable({0, 2}, "/Root 1 0 R /Prev " + std::to_string(prev) + " /XRefStm " + std::to_string(stm), 4);
  b.startxref(last);
  Core core(b.data);
  ASSERT_EQ(core.doc.loadXrefSection(last), 1);
  // After a hybrid section the stack holds [Prev, XRefStm]: the XRefStm of
  // the same update pops first.
  ASSERT_EQ(core.doc.pendingCount, 2);
  EXPECT_EQ(core.doc.pending[0], prev);
  EXPECT_EQ(core.doc.pending[1], stm);
  core.doc.loadAllPending();
  // The newest version of object 2 stays; the older table does not change it.
  EXPECT_NE(core.doc.xref[2].first, oldTwo);
  EXPECT_EQ(core.doc.xref[2].first, b.offsets[2]);
  EXPECT_EQ(core.doc.flags & DOC_FLAG_FIRST_MASK, DOC_FLAG_FIRST_TABLE);
}

TEST(XrefStream, WidthsIndexAndSize) {
  struct Case {
    const char* name;
    std::string entries;  // W / Index / Size entries
    std::string rows;
    bool loads;
    int type1;
  } cases[] = {
      // Without W rows are 1 + 2 + 1 bytes.
      {"default widths", "/Size 2", std::string("\0\0\0\0\1\0\x11\0", 8), true, 1},
      {"width above 8", "/Size 2 /W [1 9 1]", std::string(22, '\0'), false, 0},
      {"negative width", "/Size 2 /W [1 -2 1]", "", false, 0},
      {"short W", "/Size 2 /W [1 2]", "", false, 0},
      {"Size zero", "/Size 0", "", false, 0},
      {"negative Index pair", "/Size 2 /Index [-1 2]", std::string(8, '\0'), true, 0},
      {"huge Size", "/Size 999999999", std::string("\0\0\0\0\1\0\x11\0", 8), true, 0},
  };
  for (const Case& c : cases) {
    std::string s = "%PDF-1.5\n";
    int64_t at = static_cast<int64_t>(s.size());
    s += "9 0 obj\n<< /Type /XRef " + c.entries + " /Length " + std::to_string(c.rows.size()) + " >>\nstream\n" +
         c.rows + "\nendstream\nendobj\n";
    Core core(s);
    EXPECT_EQ(core.doc.loadXrefSection(at), c.loads ? 1 : 0) << c.name;
    EXPECT_LE(core.doc.xrefCount, core.doc.xrefCountLimit()) << c.name;
    if (c.loads && core.doc.xrefCount > 1) {
      EXPECT_EQ(core.doc.xref[1].type, c.type1) << c.name;
      if (c.type1 == 1) EXPECT_EQ(core.doc.xref[1].first, 0x11);
    }
  }
}

TEST(XrefStream, BeyondLinearizedLengthGivesType4) {
  PdfBuilder b("1.5");
  b.object(1, "<< /Type /Catalog >>");
  int64_t at = b.xrefStream(2, {{1, {1, b.offsets[1], 0}}}, "");
  Core core(b.data);
  core.doc.linearizedLength = 20;
  ASSERT_EQ(core.doc.loadXrefSection(at), 1);
  EXPECT_EQ(core.doc.xref[1].type, XREF_BEYOND);
  EXPECT_EQ(core.doc.flags & DOC_FLAG_LAST_MASK, DOC_FLAG_LAST_STREAM);
}

TEST(PendingStack, LoopsAndOverflowTerminate) {
  // Offset 0 is never loaded.
  Core zero("%PDF-1.4\n");
  EXPECT_EQ(zero.doc.loadXrefSection(0), 0);

  // Two sections whose Prev point at each other.
  std::string s = "%PDF-1.4\n";
  int64_t a = static_cast<int64_t>(s.size());
  std::string first = "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 /Prev BBBBB >>\n";
  s += first;
  int64_t b = static_cast<int64_t>(s.size());
  char second[128];
  snprintf(second, sizeof second, "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 /Prev %05lld >>\n",
           static_cast<long long>(a));
  s += second;
  char bText[8];
  snprintf(bText, sizeof bText, "%05lld", static_cast<long long>(b));
  s.replace(s.find("BBBBB"), 5, bText);
  Core loop(s);
  ASSERT_EQ(loop.doc.loadXrefSection(b), 1);
  loop.doc.loadAllPending();
  EXPECT_EQ(loop.doc.pendingCount, 0);

  // More pushes than the stack holds are dropped.
  Core full("%PDF-1.4\n" + std::string(4000, ' '));
  for (int i = 1; i <= 1000; i++) full.doc.pushPending(i);
  EXPECT_EQ(full.doc.pendingCount, PdfDocument::kPendingRoom);
  full.doc.pushPending(1);  // already waiting
  EXPECT_EQ(full.doc.pendingCount, PdfDocument::kPendingRoom);
}

}  // namespace
