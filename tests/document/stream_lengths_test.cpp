// Streams whose Length is wrong while their data runs to "endstream"
// (fixtures by tests/fixtures/document/make_stream_lengths.py): every stream
// of the page, direct or by reference, in an object stream, a cross-reference
// stream or a repaired file, gives the data of the intact file, both when
// read and when copied for saving.
#include <gtest/gtest.h>

#include "base/mem.h"
#include "base/object_parser.h"
#include "base/pdf_value.h"
#include "document/copy/object_copy.h"
#include "pdf_builder.h"
#include "test_support.h"

using namespace vex;

namespace {

std::string fixture(const std::string& name) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(testsupport::readFile(testsupport::fixturePath("document/lengths/" + name), bytes)) << name;
  return std::string(bytes.begin(), bytes.end());
}

// The decoded data of a stream object in hex, as objectText gives it.
std::string streamData(PdfDocument* doc, int num) {
  const std::string text = objectText(doc, num);
  const size_t at = text.find(" stream:");
  return at == std::string::npos ? "no stream: " + text : text.substr(at);
}

// The raw bytes the copy for saving would write.
std::string copiedData(PdfDocument* doc, int num) {
  PdfValue v;
  doc->getIndirectObject(v.get(), num, 0);
  if (v->kind != KIND_STREAM) return "no stream";
  int32_t n = 0;
  uint8_t* data = readStreamForCopy(doc, v->stream, &n);
  std::string out = data ? std::string(reinterpret_cast<char*>(data), static_cast<size_t>(n)) : "no data";
  memFree(data);
  return out;
}

const char* const kFiles[] = {
    "content_zero.pdf",      "content_short.pdf",        "content_long.pdf", "content_past_eof.pdf",
    "content_ref_wrong.pdf", "content_ref_self.pdf",     "content_real.pdf", "content_name.pdf",
    "content_negative.pdf",  "content_no_endstream.pdf", "form_zero.pdf",    "form_short.pdf",
    "form_ref_wrong.pdf",    "form_no_endstream.pdf",    "image_zero.pdf",   "image_short.pdf",
    "image_ref_wrong.pdf",   "image_no_endstream.pdf",   "objstm_short.pdf", "xrefstm_short.pdf",
    "repair_short.pdf",
};

TEST(StreamLengths, WrongLengthsGiveTheIntactData) {
  OpenedDoc intact(fixture("intact.pdf"));
  ASSERT_EQ(intact.openResult, OPEN_OK);
  ASSERT_EQ(intact.catalogResult, 0);
  const int streams[] = {4, 6, 7};
  std::string want[3], wantRaw[3];
  for (int i = 0; i < 3; i++) {
    want[i] = streamData(intact.doc(), streams[i]);
    wantRaw[i] = copiedData(intact.doc(), streams[i]);
    ASSERT_GT(want[i].size(), 20u) << streams[i];
  }
  const std::string font = objectText(intact.doc(), 5);
  for (const char* name : kFiles) {
    OpenedDoc d(fixture(name));
    ASSERT_EQ(d.openResult, OPEN_OK) << name;
    ASSERT_EQ(d.catalogResult, 0) << name;
    EXPECT_EQ(d.handle->pageTree.countPages(&d.handle->mutex), 1) << name;
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(streamData(d.doc(), streams[i]), want[i]) << name << " object " << streams[i];
      EXPECT_EQ(copiedData(d.doc(), streams[i]), wantRaw[i]) << name << " object " << streams[i];
    }
    EXPECT_EQ(objectText(d.doc(), 5), font) << name;
  }
}

// Length 0 stays empty when "endstream" follows at once; the scan that
// measures a wrong Length stops at "endobj" or the next object header when
// the keyword is missing, and never reads past the file.
TEST(StreamLengths, EmptyAndUnterminatedData) {
  struct Case {
    const char* name;
    const char* stream;  // object 4's text after "4 0 obj\n"
    const char* want;    // " stream:" and the hex of the data read
  } cases[] = {
      {"zero, empty", "<</Length 0>>\nstream\nendstream\nendobj\n", " stream:"},
      {"zero, blank line", "<</Length 0>>\nstream\n\nendstream\nendobj\n", " stream:"},
      {"zero, data", "<</Length 0>>\nstream\nabc\nendstream\nendobj\n", " stream:616263"},
      {"short, header next", "<</Length 1>>\nstream\nabc\n5 0 obj\n7\nendobj\n", " stream:616263"},
      {"long, at the end", "<</Length 100>>\nstream\nabc", " stream:"},
  };
  for (const Case& c : cases) {
    PdfBuilder b;
    b.object(1, "<</Type/Catalog/Pages 2 0 R>>");
    b.object(2, "<</Type/Pages/Kids[]/Count 0>>");
    const int64_t x = b.xrefTable({0, 1, 2}, "/Root 1 0 R");
    b.startxref(x);
    b.offsets[4] = b.size();
    b.raw(std::string("4 0 obj\n") + c.stream);
    // Object 4 lies after the table: read through the offset a scan finds.
    OpenedDoc d(b.data);
    ASSERT_EQ(d.openResult, OPEN_OK) << c.name;
    PdfValue v;
    StreamInput in(&d.stream, b.offsets[4]);
    parseObject(v.get(), &in, nullptr);
    if (v->kind != KIND_STREAM) {
      EXPECT_STREQ(c.want, " stream:") << c.name;  // no data is no data
      continue;
    }
    int32_t n = 0;
    uint8_t* data = d.doc()->readRawStream(v->stream, &n);
    std::string hex = " stream:";
    for (int32_t i = 0; i < n; i++) {
      char h[3];
      snprintf(h, sizeof(h), "%02X", data[i]);
      hex += h;
    }
    memFree(data);
    EXPECT_EQ(hex, c.want) << c.name;
  }
}

}  // namespace
