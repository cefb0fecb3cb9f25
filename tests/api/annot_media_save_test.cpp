// Writing annotation media to files (saveDecodedStream, the writer behind
// every media export): the bytes pdfdetach extracts from
// tests/fixtures/annots/edits.pdf (made by make_edits.py); on any failure
// (no such folder, a file that may not grow, a device, a read-only target)
// false, no temporary file left, and a file already at the path unchanged.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "../annots/annot_test_page.h"
#include "annots/annot_attachment.h"
#include "annots/annot_media.h"
#include "api/safe_file_writer.h"
#include "base/pdf_value.h"
#include "test_support.h"

namespace vex {
namespace {

using testsupport::scratchDir;

std::string fileBytes(const std::string& path) {
  std::vector<uint8_t> data;
  if (!testsupport::readFile(path, data)) return "<no file>";
  return std::string(data.begin(), data.end());
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

void writeText(const std::string& path, const char* text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(text, f);
  std::fclose(f);
}

class AnnotMediaSave : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(page_.openPage("annots/edits.pdf", 1));
    rm_ = page_.named<AnnotRichMedia>("richmedia", ANNOT_RICH_MEDIA);
    ASSERT_NE(rm_, nullptr);
    const uint16_t name[] = {'c', 'l', 'i', 'p', '.', 'm', 'p', '4', 0};
    ASSERT_TRUE(rm_->findAssetByName(name, clip_.get()));
  }
  bool save(const std::string& path) { return saveDecodedStream(page_.doc(), clip_->stream, path.c_str()); }

  annottest::NamedAnnots page_;
  AnnotRichMedia* rm_ = nullptr;
  PdfValue clip_;
};

TEST_F(AnnotMediaSave, WritesTheDecodedAssetAndReplacesOnlyWhenComplete) {
  const std::string dir = scratchDir() + "/media-save";
  ASSERT_EQ(testsupport::runCommand("rm -rf '" + dir + "' && mkdir -p '" + dir + "'"), 0);
  const std::string path = dir + "/clip.mp4";
  writeText(path, "old");
  ASSERT_TRUE(save(path));
  const std::string bytes = fileBytes(path);
  EXPECT_EQ(bytes.size(), 256u * 9 + 8);
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "clip-end");
  // Only the target is left in the folder (no temporary file).
  std::string listing;
  testsupport::runCommand("ls -A '" + dir + "'", &listing);
  EXPECT_EQ(listing, "clip.mp4\n");
}

TEST_F(AnnotMediaSave, FailuresGiveFalseAndKeepWhatWasThere) {
  const std::string dir = scratchDir() + "/media-fail";
  ASSERT_EQ(testsupport::runCommand("rm -rf '" + dir + "' && mkdir -p '" + dir + "'"), 0);
  // No such folder.
  const std::string inMissingDir = dir + "/no/such/dir/clip.mp4";
  EXPECT_FALSE(save(inMissingDir));
  EXPECT_FALSE(exists(inMissingDir));
  // Files may not grow past 1000 bytes: the 2312-byte asset fails part way,
  // and the file already there stays.
  const std::string cut = dir + "/cut.mp4";
  writeText(cut, "old");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = save(cut);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(fileBytes(cut), "old");
  std::string listing;
  testsupport::runCommand("ls -A '" + dir + "'", &listing);
  EXPECT_EQ(listing, "cut.mp4\n");
  // A device that takes no bytes is refused and not removed; so is a folder.
  if (exists("/dev/full")) {
    EXPECT_FALSE(save("/dev/full"));
    EXPECT_TRUE(exists("/dev/full"));
  }
  EXPECT_FALSE(save(dir));
  // No stream, no path.
  EXPECT_FALSE(saveDecodedStream(page_.doc(), nullptr, cut.c_str()));
  EXPECT_FALSE(saveDecodedStream(page_.doc(), clip_->stream, nullptr));
  EXPECT_FALSE(saveDecodedStream(page_.doc(), clip_->stream, ""));
  EXPECT_EQ(fileBytes(cut), "old");
}

TEST_F(AnnotMediaSave, AttachmentBytesEqualPdfdetach) {
  annottest::NamedAnnots first;
  ASSERT_TRUE(first.openPage("annots/edits.pdf", 0));
  auto* a = first.named<AnnotFileAttachment>("attachment", ANNOT_FILE_ATTACHMENT);
  ASSERT_NE(a, nullptr);
  const std::string out = scratchDir() + "/attached-save.bin";
  ASSERT_TRUE(saveDecodedStream(first.doc(), a->fileSpec.embeddedFile.stream, out.c_str()));
  const std::string bytes = fileBytes(out);
  EXPECT_EQ(bytes.substr(0, 15), "attached file: ");
  EXPECT_EQ(bytes.size(), 15u + 56 * 50);
  if (!testsupport::haveTool("pdfdetach")) return;
  const std::string ref = scratchDir() + "/attached-ref.bin";
  std::string list;
  const std::string fixture = testsupport::fixturePath("annots/edits.pdf");
  testsupport::runCommand("pdfdetach -list " + testsupport::shellQuote(fixture) + " 2>/dev/null", &list);
  const size_t at = list.find(": attached.bin");
  if (at == std::string::npos) return;
  const size_t start = list.rfind('\n', at) + 1;
  ASSERT_EQ(testsupport::runCommand("pdfdetach -save " + list.substr(start, at - start) + " -o " +
                                    testsupport::shellQuote(ref) + " " + testsupport::shellQuote(fixture) +
                                    " 2>/dev/null"),
            0);
  EXPECT_EQ(bytes, fileBytes(ref));
}

}  // namespace
}  // namespace vex
