// The media annotations of tests/fixtures/annots/edits.pdf page 2 (made by
// make_edits.py): Sound format defaults and encoding, the files Movie
// annotations name, Screen media queries, the 3D stream behind a reference
// dictionary, RichMedia configurations and instances, and the assets found
// by name (the bytes pdfdetach extracts). Writing them to files is the
// application interface's (tests/api/annot_media_save_test.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "annot_test_page.h"
#include "annots/annot_attachment.h"
#include "annots/annot_media.h"
#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "test_support.h"

namespace vex {
namespace {

using testsupport::scratchDir;

// A null pointer and an empty string stay apart in the result, "<null>" against "". The recorded
// length sets how much is copied, so a zero byte inside the text does not cut it short.
std::string textOf(const ByteString* b) {
  if (b == nullptr) return "<null>";
  return b->bytes != nullptr ? std::string(reinterpret_cast<const char*>(b->bytes), b->length) : "";
}

// A file name as ASCII: UTF-16BE after FE FF keeps its low bytes.
std::string nameOf(const ByteString* b) {
  const std::string s = textOf(b);
  // Without the FE FF mark the bytes are returned as they are.
  if (s.size() < 2 || s[0] != '\xFE' || s[1] != '\xFF') return s;
  std::string out;
  // The mark fills indices 0 and 1, so the first low byte is at 3: FE FF 00 6D 00 6F gives "mo".
  // High bytes are dropped, which loses nothing only for ASCII names.
  for (size_t i = 3; i < s.size(); i += 2) out += s[i];
  return out;
}

// An unreadable file gives a marker rather than "", because the tests take "" from detached() to
// mean there is nothing to compare with.
std::string fileBytes(const std::string& path) {
  std::vector<uint8_t> data;
  if (!testsupport::readFile(path, data)) return "<no file>";
  return std::string(data.begin(), data.end());
}

class AnnotMedia : public ::testing::Test {
 protected:
  // Pages count from 0, so 1 is the second page. A failed ASSERT in SetUp keeps the test body from
  // running on a page that did not open.
  void SetUp() override { ASSERT_TRUE(page_.openPage("annots/edits.pdf", 1)); }
  template <typename T>
  T* named(const std::string& nm, int32_t type) {
    return page_.named<T>(nm, type);
  }
  // Reads a named asset through pdfdetach, "" when it cannot run.
  std::string detached(const std::string& name) {
    if (!testsupport::haveTool("pdfdetach")) return "";
    const std::string out = scratchDir() + "/detached-" + name;
    const std::string fixture = testsupport::fixturePath("annots/edits.pdf");
    std::string list;
    testsupport::runCommand("pdfdetach -list " + testsupport::shellQuote(fixture) + " 2>/dev/null", &list);
    // The list is expected to hold a line such as "2: data.bin". The match starts at the colon, so
    // the text from the start of that line up to it is the number that -save takes.
    const size_t at = list.find(": " + name);
    if (at == std::string::npos) return "";
    // When no newline comes before the match, rfind gives npos, and adding 1 wraps to 0, the start
    // of the list.
    const size_t start = list.rfind('\n', at) + 1;
    const std::string index = list.substr(start, at - start);
    if (testsupport::runCommand("pdfdetach -save " + index + " -o " + testsupport::shellQuote(out) + " " +
                                testsupport::shellQuote(fixture) + " 2>/dev/null") != 0)
      return "";
    // If the tool reports success but leaves no file, the "<no file>" marker comes back, so the
    // caller's comparison fails instead of being skipped.
    return fileBytes(out);
  }

  annottest::NamedAnnots page_;
};

TEST_F(AnnotMedia, SoundMovieScreenAnd3D) {
  auto* sound = named<AnnotSound>("sound", ANNOT_SOUND);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->sound.kind, KIND_STREAM);
  EXPECT_EQ(sound->rate, 8000);
  EXPECT_EQ(sound->channels, 1);
  EXPECT_EQ(sound->bits, 8);
  EXPECT_EQ(sound->encoding, SOUND_MULAW);
  PdfDict out;
  EXPECT_FALSE(sound->exportDict(&out));

  auto* plain = named<AnnotMovie>("moviestring", ANNOT_MOVIE);
  auto* dict = named<AnnotMovie>("moviedict", ANNOT_MOVIE);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(dict, nullptr);
  EXPECT_EQ(plain->fileSpec.kind, FILESPEC_NOT_LOADED);
  EXPECT_EQ(dict->fileSpec.kind, FILESPEC_DICT);
  EXPECT_EQ(nameOf(dict->fileSpec.firstName()), "movie.mov");
  EXPECT_EQ(dict->getContents(), nullptr);

  auto* js = named<AnnotScreen>("screenjs", ANNOT_SCREEN);
  auto* screen = named<AnnotScreen>("screen", ANNOT_SCREEN);
  ASSERT_NE(js, nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(js->getMediaFileName(), nullptr);
  EXPECT_EQ(js->getMediaStream(), nullptr);
  EXPECT_EQ(nameOf(screen->getMediaFileName()), "clip.mp4");
  EXPECT_NE(screen->getMediaStream(), nullptr);

  auto* threeD = named<Annot3D>("threed", ANNOT_3D);
  ASSERT_NE(threeD, nullptr);
  // This is the dictionary of the 3D stream itself: its Subtype is U3D.
  const PdfObject* subtype = dictFind(&threeD->stream3D.dict, "Subtype");
  ASSERT_NE(subtype, nullptr);
  EXPECT_STREQ(subtype->name, "U3D");
  EXPECT_GT(threeD->stream3D.dataLength, 0);
  // The entry is looked up anew after the reload instead of going through the earlier pointer,
  // which belongs to the dictionary as it was before.
  threeD->reload();
  EXPECT_NE(dictFind(&threeD->stream3D.dict, "Subtype"), nullptr);
}

TEST_F(AnnotMedia, RichMediaConfigurationsAndInstances) {
  auto* rm = named<AnnotRichMedia>("richmedia", ANNOT_RICH_MEDIA);
  ASSERT_NE(rm, nullptr);
  EXPECT_EQ(rm->activeConfig, 1);
  // The Instances item 7 adds no record.
  ASSERT_EQ(rm->instances.size(), 2);
  EXPECT_EQ(rm->instances[0].kind, RICH_MEDIA_FLASH);
  EXPECT_EQ(textOf(&rm->instances[0].params), "a=1&b=2");
  EXPECT_EQ(nameOf(rm->instances[0].asset->firstName()), "data.bin");
  EXPECT_EQ(rm->instances[1].kind, RICH_MEDIA_VIDEO);
  EXPECT_EQ(textOf(&rm->instances[1].params), "source=clip.mp4");
  rm->reload();
  // Still two: a reload that appended to the list would give four.
  EXPECT_EQ(rm->instances.size(), 2);
  EXPECT_EQ(rm->activeConfig, 1);
}

// The decoded bytes of a stream value ("<none>" when it does not decode).
std::string decoded(PdfDocument* doc, const PdfObject* stream) {
  if (stream == nullptr || stream->kind != KIND_STREAM) return "<none>";
  uint8_t* data = nullptr;
  int32_t length = 0;
  if (!isOk(doc->decodeStream(stream->stream, 1 << 24, &data, &length))) return "<none>";
  // The bytes are copied out first, since the decoded buffer belongs to this function and is freed
  // on the next line.
  std::string out(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  memFree(data);
  return out;
}

TEST_F(AnnotMedia, AssetsHoldTheBytesPdfdetachExtracts) {
  auto* rm = named<AnnotRichMedia>("richmedia", ANNOT_RICH_MEDIA);
  ASSERT_NE(rm, nullptr);
  ByteString key;
  // The length 8 counts the characters of "clip.mp4" without the terminating zero.
  ASSERT_TRUE(setByteString(&key, "clip.mp4", 8));
  PdfValue clip, data;
  ASSERT_TRUE(rm->findAsset(&key, clip.get()));
  clearByteString(&key);
  // The lookup by name takes 16-bit units ended by a zero, unlike findAsset, which takes a
  // ByteString key.
  const uint16_t name[] = {'d', 'a', 't', 'a', '.', 'b', 'i', 'n', 0};
  ASSERT_TRUE(rm->findAssetByName(name, data.get()));
  const std::string clipBytes = decoded(page_.doc(), clip.get());
  // 256 * 9 + 8 is 2312 bytes, the last 8 being the end mark checked below.
  EXPECT_EQ(clipBytes.size(), 256u * 9 + 8);  // more than one chunk
  EXPECT_EQ(clipBytes.substr(clipBytes.size() - 8), "clip-end");
  const std::string ref = detached("clip.mp4");
  // An empty reference means pdfdetach is absent, failed or did not list the name; the checks
  // above still hold the test up without it.
  if (!ref.empty()) {
    EXPECT_EQ(clipBytes, ref);
    EXPECT_EQ(decoded(page_.doc(), data.get()), detached("data.bin"));
  }
  // No such asset: false and a null value.
  const uint16_t missing[] = {'n', 'o', 0};
  // The value still holds data.bin from the lookup above, so the null kind checked next shows that
  // a failed lookup clears its output.
  EXPECT_FALSE(rm->findAssetByName(missing, data.get()));
  EXPECT_EQ(data->kind, KIND_NULL);
  EXPECT_FALSE(rm->findAssetByName(nullptr, data.get()));
  EXPECT_FALSE(rm->findAsset(nullptr, data.get()));
}

TEST_F(AnnotMedia, AttachmentStreamHoldsTheBytesPdfdetachExtracts) {
  // The attachment is on the first page while the fixture has the second one open, so this test
  // opens its own and decodes through that document.
  annottest::NamedAnnots first;
  ASSERT_TRUE(first.openPage("annots/edits.pdf", 0));
  auto* a = first.named<AnnotFileAttachment>("attachment", ANNOT_FILE_ATTACHMENT);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->fileSpec.kind, FILESPEC_DICT);
  EXPECT_EQ(nameOf(a->fileSpec.firstName()), "attached.bin");
  const std::string bytes = decoded(first.doc(), &a->fileSpec.embeddedFile);
  EXPECT_EQ(bytes.substr(0, 15), "attached file: ");
  // 15 is the length of the prefix just compared; with 56 * 50 = 2800 bytes after it the file has
  // 2815.
  EXPECT_EQ(bytes.size(), 15u + 56 * 50);
  const std::string ref = detached("attached.bin");
  if (!ref.empty()) EXPECT_EQ(bytes, ref);
}

}  // namespace
}  // namespace vex
