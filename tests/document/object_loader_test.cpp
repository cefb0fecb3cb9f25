// The indirect-object loader: header checks and offset repair, object
// streams, references to references, stream readers and hostile numbers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <map>

#include "base/mem.h"
#include "base/parse_buffer.h"
#include "document/file/object_loader.h"
#include "document/file/pdf_document.h"
#include "pdf_builder.h"

using namespace vex;

namespace {

// A table-based file whose recorded offset of object 3 is moved by delta.
std::string shiftedObject(int64_t delta, const std::string& before = "") {
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.raw(before);
  b.object(3, "<< /Marker 3 >>");
  b.offsets[3] += delta;
  int64_t x = b.xrefTable({0, 1, 2, 3}, "/Root 1 0 R");
  b.startxref(x);
  return b.data;
}

TEST(ObjectLoader, OffsetRepair) {
  struct Case {
    const char* name;
    int64_t delta;
    std::string before;
  } cases[] = {
      {"exact offset", 0, ""},
      {"a few bytes before the object", -3, "\n\n\n"},
      {"inside the header (backs off 16 bytes)", 4, ""},
      {"inside the previous object", -12, ""},
  };
  for (const Case& c : cases) {
    OpenedDoc d(shiftedObject(c.delta, c.before));
    ASSERT_EQ(d.openResult, OPEN_OK) << c.name;
    EXPECT_EQ(objectText(d.doc(), 3), "<</Marker 3>>") << c.name;
    const XrefEntry& e = d.doc()->xref[3];
    if (c.delta == 0) {
      EXPECT_EQ(e.type, XREF_IN_USE) << c.name;
    } else {
      // Remembered: later loads go straight to the header.
      EXPECT_TRUE(isRepairedEntry(e)) << c.name;
      EXPECT_EQ(d.bytes.compare(static_cast<size_t>(e.first), 7, "3 0 obj"), 0) << c.name;
      EXPECT_EQ(objectText(d.doc(), 3), "<</Marker 3>>") << c.name;
    }
  }
}

TEST(ObjectLoader, LaterDefinitionWinsForTables) {
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  int64_t wrong = b.size();
  b.raw("% padding that is not an object header at all\n");
  b.object(12, "(first)");
  b.object(12, "(second)");
  b.offsets[12] = wrong;  // more than 8 bytes before the first definition
  int64_t x = b.xrefTable({0, 1, 2, 12}, "/Root 1 0 R");
  b.startxref(x);
  OpenedDoc d(b.data);
  ASSERT_EQ(d.openResult, OPEN_OK);
  EXPECT_EQ(objectText(d.doc(), 12), "<7365636F6E64>");  // "second"
  EXPECT_TRUE(isRepairedEntry(d.doc()->xref[12]));
}

TEST(ObjectLoader, ReferencesObjectStreamsAndLimits) {
  PdfBuilder b("1.5");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.object(5, "6 0 R");
  b.object(6, "<< /Six 6 >>");
  b.object(7, "7 0 R");  // a reference to itself
  b.objectStream(8, {{9, "<< /Nine 9 >>"}, {10, "% a comment\n[10]"}, {11, "(eleven)"}});
  std::map<int, XrefRow> rows = {
      {1, {1, b.offsets[1], 0}}, {2, {1, b.offsets[2], 0}}, {5, {1, b.offsets[5], 0}},
      {6, {1, b.offsets[6], 0}}, {7, {1, b.offsets[7], 0}}, {8, {1, b.offsets[8], 0}},
      {9, {2, 8, 0}},  {10, {2, 8, 1}}, {11, {2, 8, 2}},
      {12, {2, 8, 3}},  // index equal to N
      {13, {2, 9, 0}},  // container whose own entry is compressed
      {14, {2, 14, 0}}, // container is itself
  };
  int64_t x = b.xrefStream(15, rows, "/Root 1 0 R");
  b.startxref(x);
  OpenedDoc d(b.data);
  ASSERT_EQ(d.openResult, OPEN_OK);
  ASSERT_EQ(d.catalogResult, 0);
  PdfDocument* doc = d.doc();
  EXPECT_EQ(objectText(doc, 5), "<</Six 6>>");
  EXPECT_EQ(objectText(doc, 7), "null");
  EXPECT_EQ(objectText(doc, 9), "<</Nine 9>>");
  EXPECT_EQ(objectText(doc, 10), "[10]");
  EXPECT_EQ(objectText(doc, 11), "<656C6576656E>");
  EXPECT_EQ(objectText(doc, 12), "null");
  EXPECT_EQ(objectText(doc, 13), "null");
  EXPECT_EQ(objectText(doc, 14), "null");
  // The object stream is parsed once.
  EXPECT_EQ(doc->objStreams.size(), 1);
  for (int32_t n : {0, -1, -2147483647 - 1, 2147483647, 99999}) EXPECT_EQ(objectText(doc, n), "null") << n;
}

TEST(ObjectLoader, StreamReadersAndFilterChains) {
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  // ASCIIHex then RunLength (a literal run of three bytes).
  b.stream(3, "/Filter [/AHx /RL] /DecodeParms [null null]", "02414243 80>");
  // A single DecodeParms dictionary with a Filter array goes to no filter.
  b.stream(4, "/Filter [/AHx] /DecodeParms << /Predictor 12 /Columns 1 >>", "4142>");
  // Length given by a reference to a missing object: measured to endstream.
  b.object(5, "<< /Length 99 0 R >>\nstream\nABC\r\nendstream");
  // Length by reference to an object past the end of the file's data.
  b.object(6, "<< /Length 7 0 R >>\nstream\nXY\nendstream");
  b.object(7, "1000000");
  // An unknown filter.
  b.stream(8, "/Filter /NoSuchDecode", "abc");
  // No endstream: the data ends at endobj, not in the next object's stream.
  b.object(9, "<< /Length 98 0 R >>\nstream\nDEF");
  b.stream(10, "", "GHI");
  int64_t x = b.xrefTable({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "/Root 1 0 R");
  b.startxref(x);
  OpenedDoc d(b.data);
  ASSERT_EQ(d.openResult, OPEN_OK);
  EXPECT_NE(objectText(d.doc(), 3).find("stream:414243"), std::string::npos) << objectText(d.doc(), 3);
  EXPECT_NE(objectText(d.doc(), 4).find("stream:4142"), std::string::npos);
  EXPECT_NE(objectText(d.doc(), 5).find("stream:414243"), std::string::npos) << objectText(d.doc(), 5);
  EXPECT_NE(objectText(d.doc(), 8).find("stream:<none>"), std::string::npos);
  EXPECT_NE(objectText(d.doc(), 9).find("stream:444546"), std::string::npos) << objectText(d.doc(), 9);

  // The Length reference is clamped to the data that is there.
  PdfObject six;
  d.doc()->getIndirectObject(&six, 6, 0);
  ASSERT_EQ(six.kind, KIND_STREAM);
  int32_t n = 0;
  uint8_t* raw = d.doc()->readRawStream(six.stream, &n);
  EXPECT_GT(n, 0);
  EXPECT_LE(static_cast<int64_t>(n) + six.stream->dataOffset, static_cast<int64_t>(d.bytes.size()));
  memFree(raw);
  clearValue(&six);
}

namespace {

std::string deflate(const std::string& in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(in.data()),
            static_cast<uLong>(in.size()), 9);
  out.resize(size);
  return out;
}

std::string hexOf(const std::string& in) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : in) out += {digits[c >> 4], digits[c & 15]};
  return out + ">";
}

}  // namespace

// A small stream made to expand without end (ASCIIHex, then Flate, then
// RunLength: about 30 KB that would decode to 512 MiB) fails with the limit
// status at once, as does an object stream built the same way (its members
// are then null, and it is not decoded again for each); a stream within the
// limits decodes; the limits are a setting of the document.
TEST(ObjectLoader, DecodeLimitsStopExpandingChains) {
  std::string runs;
  for (int i = 0; i < (4 << 20); ++i) runs += "\x81" "A";  // 128 x 'A' per two bytes
  runs += "\x80";
  const std::string bomb = hexOf(deflate(runs));
  std::string small;
  for (int i = 0; i < 1000; ++i) small += "\x81" "B";
  small += "\x80";
  PdfBuilder b("1.5");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.stream(3, "/Filter [/AHx /Fl /RL]", bomb);
  b.stream(4, "/Filter [/AHx /Fl /RL]", hexOf(deflate(small)));
  b.stream(5, "/Type /ObjStm /N 1 /First 4 /Filter [/AHx /Fl /RL]", bomb);
  int64_t x = b.xrefStream(9, {{1, {1, b.offsets[1], 0}}, {2, {1, b.offsets[2], 0}}, {3, {1, b.offsets[3], 0}},
                                 {4, {1, b.offsets[4], 0}}, {5, {1, b.offsets[5], 0}}, {6, {2, 5, 0}}, {7, {2, 5, 1}}},
                          "/Root 1 0 R");
  b.startxref(x);
  OpenedDoc d(b.data);
  ASSERT_EQ(d.openResult, OPEN_OK);
  PdfDocument* doc = d.doc();
  EXPECT_LT(bomb.size(), 40000u);

  auto decode = [&](int num, int32_t* length) {
    PdfObject v;
    doc->getIndirectObject(&v, num, 0);
    EXPECT_EQ(v.kind, KIND_STREAM) << num;
    uint8_t* data = nullptr;
    Status status = v.stream ? doc->decodeStream(v.stream, 0x7FFFFFF0, &data, length) : Status::failed;
    memFree(data);
    clearValue(&v);
    return status;
  };
  int32_t length = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(decode(3, &length), Status::limit);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(objectText(doc, 6), "null");
  EXPECT_EQ(objectText(doc, 7), "null");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(decode(4, &length), Status::ok);
  EXPECT_EQ(length, 128000);

  // Tighter limits refuse the small one too; wider ones let the large one
  // through (here up to a cut of the caller's own).
  doc->decodeLimits.maxDecodedBytes = 100000;
  EXPECT_EQ(decode(4, &length), Status::limit);
  doc->decodeLimits.maxDecodedBytes = int64_t(1) << 40;
  doc->decodeLimits.maxExpansionRatio = 0;
  doc->decodeLimits.ratioSlack = int64_t(1) << 40;
  PdfObject v;
  doc->getIndirectObject(&v, 3, 0);
  uint8_t* data = nullptr;
  EXPECT_EQ(doc->decodeStream(v.stream, 1 << 20, &data, &length), Status::ok);
  EXPECT_EQ(length, 1 << 20);
  memFree(data);
  clearValue(&v);
}

namespace {

// A JBIG2 stream (embedded organisation) of one page width x height and one
// immediate generic region covering it, template 0, whose coded data is
// count bytes of fill.
std::string jbig2Page(uint32_t width, uint32_t height, char fill, size_t count) {
  auto be32 = [](std::string* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) *out += static_cast<char>((v >> shift) & 0xFF);
  };
  auto segment = [&](uint32_t number, uint8_t type, const std::string& data) {
    std::string s;
    be32(&s, number);
    s += {static_cast<char>(type), '\0', '\1'};  // no referred segments, page 1
    be32(&s, static_cast<uint32_t>(data.size()));
    return s + data;
  };
  std::string info;
  for (uint32_t v : {width, height, 0u, 0u}) be32(&info, v);
  info += std::string(3, '\0');  // flags, no striping
  std::string region;
  for (uint32_t v : {width, height, 0u, 0u}) be32(&region, v);
  region += std::string(2, '\0');  // combination OR; arithmetic coding, template 0
  region += std::string("\x03\xFF\xFD\xFF\x02\xFE\xFE\xFE", 8);  // the usual adaptive pixels
  region += std::string(count, fill);
  return segment(0, 48, info) + segment(1, 38, region);
}

// RunLength data of in: runs of repeated bytes, literals for the rest.
std::string runLengthOf(const std::string& in) {
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    size_t run = 1;
    while (i + run < in.size() && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 2) {
      out += {static_cast<char>(257 - run), in[i]};
      i += run;
      continue;
    }
    size_t lit = 1;
    while (i + lit < in.size() && lit < 128 && (i + lit + 1 >= in.size() || in[i + lit + 1] != in[i + lit])) ++lit;
    out += static_cast<char>(lit - 1);
    out += in.substr(i, lit);
    i += lit;
  }
  return out + "\x80";
}

}  // namespace

// A JBIG2 stream behind another filter gets its data from that filter, not
// from the file: some 300 bytes of RunLength make 14 KB of JBIG2 asking for a
// 256 MiB page whose region the arithmetic decoder fills from bytes that keep
// it in one state (tens of seconds of decoding, then refused by the limits
// anyway). What the chain may deliver, judged by the stream's own bytes,
// bounds the page the decoder makes; a page within it decodes as the lone
// filter decodes it.
TEST(ObjectLoader, FiltersAfterTheFirstWorkWithinTheChainsBudget) {
  const std::string hostile = runLengthOf(jbig2Page(32768, 65536, '\xFF', 14000));
  const std::string small = jbig2Page(512, 256, '\x00', 200);
  PdfBuilder b("1.5");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.stream(3, "/Filter [/RunLengthDecode /JBIG2Decode]", hostile);
  b.stream(4, "/Filter [/RunLengthDecode /JBIG2Decode]", runLengthOf(small));
  b.stream(5, "/Filter /JBIG2Decode", small);
  int64_t x = b.xrefTable({0, 1, 2, 3, 4, 5}, "/Root 1 0 R");
  b.startxref(x);
  OpenedDoc d(b.data);
  ASSERT_EQ(d.openResult, OPEN_OK);
  EXPECT_LT(hostile.size(), 400u);

  auto decode = [&](int num, std::string* out) {
    PdfObject v;
    d.doc()->getIndirectObject(&v, num, 0);
    uint8_t* data = nullptr;
    int32_t length = 0;
    const Status status =
        v.kind == KIND_STREAM ? d.doc()->decodeStream(v.stream, 0x7FFFFFF0, &data, &length) : Status::failed;
    out->assign(reinterpret_cast<const char*>(data), data ? static_cast<size_t>(length) : 0);
    memFree(data);
    clearValue(&v);
    return status;
  };
  std::string got;
  const auto start = std::chrono::steady_clock::now();
  decode(3, &got);
  EXPECT_EQ(got.size(), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

  std::string chained, alone;
  EXPECT_EQ(decode(4, &chained), Status::ok);
  EXPECT_EQ(decode(5, &alone), Status::ok);
  EXPECT_EQ(chained.size(), 512u / 8 * 256);
  EXPECT_TRUE(chained == alone);
}

// Entries that point where their object is not (after it, past the end of
// the file, at another object) are found by a scan of the file, its last
// definition winning, and repaired; numbers the scan does not find stay null.
TEST(ObjectLoader, MisplacedEntriesAreFoundByAScan) {
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.object(3, "/FirstThree");
  b.object(4, "/Four");
  b.object(5, "/Five");
  b.object(3, "/LastThree");
  b.object(6, "/Six");
  std::map<int, int64_t> at = b.offsets;
  b.offsets[3] = at[6];        // after both definitions of 3
  b.offsets[4] = 1 << 30;      // past the end of the file
  b.offsets[5] = at[2];        // at another object
  b.offsets[7] = at[6] + 3;    // no object 7 anywhere
  int64_t x = b.xrefTable({1, 2, 3, 4, 5, 6, 7}, "/Root 1 0 R");
  b.startxref(x);
  OpenedDoc d(b.data);
  ASSERT_EQ(d.openResult, OPEN_OK);
  PdfDocument* doc = d.doc();
  EXPECT_EQ(objectText(doc, 3), "/LastThree");
  EXPECT_EQ(objectText(doc, 4), "/Four");
  EXPECT_EQ(objectText(doc, 5), "/Five");
  EXPECT_EQ(objectText(doc, 6), "/Six");
  EXPECT_EQ(objectText(doc, 7), "null");
  EXPECT_EQ(doc->xref[4].type, XREF_CHANGED);
  EXPECT_EQ(doc->xref[4].first, at[4]);
  EXPECT_EQ(doc->xref[4].second, -1);
}

// Outside tables the search gives up after the bytes it is allowed, so a
// file full of wrong offsets is not read to its end for each of them.
TEST(ObjectLoader, HeaderSearchIsBounded) {
  const std::string text = std::string(70000, ' ') + "12 0 obj";
  for (int64_t budget : {int64_t(0x10000), int64_t(INT64_MAX)}) {
    MemoryInput in(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
    EXPECT_EQ(parseObjectHeader(&in, 12, 2, budget), budget > 70000) << budget;
  }
}

TEST(ObjectLoader, HeaderSearchModes) {
  struct Case {
    const char* text;
    int mode;
    int32_t num;
    int64_t found;  // offset of the header, -1 none
  } cases[] = {
      {"x 12 0 obj", 1, 12, 2},
      {"112 0 obj 12 0 obj", 1, 12, 10},
      {"12 0obj", 1, 12, 0},
      {"12obj", 1, 12, -1},
      {"99999999999999999999 0 obj", 1, 12, -1},  // 20 digits never wrap to 12
      {"/L 112 0 R 12 0 obj", 2, 12, 11},          // not inside a longer number
      {"/Kids [12 0 R] 12 0 obj", 2, 12, 15},      // a reference to it is no header
      {"12 0 R 13 0 obj", 2, 12, -1},
      {"12 0 obj", 0, 12, 0},
  };
  for (const Case& c : cases) {
    MemoryInput in(reinterpret_cast<const uint8_t*>(c.text), static_cast<int64_t>(strlen(c.text)));
    bool found = parseObjectHeader(&in, c.num, c.mode);
    EXPECT_EQ(found, c.found >= 0) << c.text;
    if (found) {
      EXPECT_EQ(in.offset(), c.found) << c.text;
    }
  }
}

}  // namespace
