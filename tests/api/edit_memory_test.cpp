// Memory per edit: values set over and over into a FreeText and a text
// field (tests/fixtures/annots/reopened.pdf, made by make_reopened.py)
// through the API calls the Java exports make, counted by the allocator
// (ASan's live bytes in the sanitized tree, mallinfo2 otherwise). Each set
// kept a new copy of the annotation font's subset (about 56 KB) until the
// document closed; what the edits allocate must be given back, at the
// latest by the close. A program of its own: it registers the annotation
// font globally.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live bytes (its allocator replaces malloc).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "api/document_file.h"
#include "api/page_fields_api.h"
#include "api/page_handle.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "fonts/registry/global_instance.h"
#include "fonts/registry/global_resources.h"
#include "forms/form_services_impl.h"
#include "test_support.h"
#include "writer/incremental_save.h"

namespace vex {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Bytes the process holds from the allocator now.
size_t liveBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

std::vector<uint16_t> utf16(const std::string& s) {
  std::vector<uint16_t> out(s.begin(), s.end());
  out.push_back(0);
  return out;
}

class EditMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st;
    if (stat(kDejaVu, &st) != 0) GTEST_SKIP() << "DejaVu Sans is not installed";
    GlobalResources& g = globalResources();
    if (g.annotFontName() == nullptr) {
      ASSERT_EQ(g.fontfileListStart(), 0);
      g.fontfileListAdd(kDejaVu);
      g.fontfileListEnd();
      ASSERT_NE(g.setAnnotFont("DejaVu Sans"), 0);
    }
    engine_.registry = &g;
    installEngineServices(&engine_.services);
    path_ = testsupport::scratchDir() + "/edit-memory.pdf";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testsupport::readFile(testsupport::fixturePath("annots/reopened.pdf"), bytes));
    ASSERT_TRUE(testsupport::writeFile(path_, bytes.data(), bytes.size()));
  }

  // Opens the copy for writing and loads the content of its page (with the
  // three annotations), which the caller releases.
  void openPage(FileStream* file, DocumentFile* doc, PdfPage** page) {
    ASSERT_EQ(file->open(path_.c_str(), 3), 0);
    ASSERT_EQ(doc->open(file, nullptr, &engine_), OPEN_CODE_OK);
    *page = doc->handle->getPage(0);
    ASSERT_NE(*page, nullptr);
    std::atomic<int32_t> status{0};
    ASSERT_NE(loadPageContent(doc->handle, *page, &status), 0);
    ASSERT_EQ((*page)->annotCount, 3);
  }

  // Opens the copy, sets `sets` values into the FreeText (index 1) and the
  // text field (index 2) in turn, then closes page and document. *whileOpen
  // gets the live bytes after the last set, before the close.
  void round(int sets, size_t* whileOpen) {
    FileStream file;  // outlives the document read from it
    DocumentFile doc;
    PdfPage* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(openPage(&file, &doc, &page));
    DocHandle* h = doc.handle;
    for (int i = 0; i < sets; ++i) {
      char value[32];
      std::snprintf(value, sizeof value, "value %d", i);
      const std::vector<uint16_t> text = utf16(value);
      ASSERT_TRUE(apiSetAnnotEditText(h, page->annots[1 + i % 2], text.data(), nullptr)) << i;
    }
    *whileOpen = liveBytes();
    releasePageContent(h, page);
    h->releasePage(page);
  }

  EngineContext engine_;
  std::string path_;
};

// The raw bytes of a stream record ("" when it reads nothing).
std::string rawBytes(PdfDocument* doc, const PdfObject* value) {
  if (value->kind != KIND_STREAM) return "";
  int32_t length = 0;
  uint8_t* data = doc->readRawStream(value->stream, &length);
  std::string bytes = data != nullptr ? std::string(reinterpret_cast<const char*>(data), length) : "";
  memFree(data);
  return bytes;
}

TEST_F(EditMemory, TenThousandSetsGiveTheirMemoryBack) {
  size_t open = 0;
  // The first round fills what lives as long as the process (the face of
  // the annotation font, the CMaps): not an edit's memory.
  round(20, &open);
  const size_t start = liveBytes();
  round(10000, &open);
  const size_t end = liveBytes();
  const double perSetWhileOpen = (static_cast<double>(open) - static_cast<double>(start)) / 10000.0;
  std::printf("live bytes: %zu before, %zu after 10,000 sets, %zu after close (%.0f per set while open)\n", start,
              open, end, perSetWhileOpen);
  EXPECT_LT(static_cast<double>(end), static_cast<double>(start) + 2.0 * 1024 * 1024)
      << "the close keeps " << (static_cast<double>(end) - static_cast<double>(start)) / 1048576.0 << " MB";
  // Superseded appearances and font data are not kept per set.
  EXPECT_LT(perSetWhileOpen, 4096.0);
}

// Every set makes the FreeText's appearance again, as new data of the same
// object. The data it replaces must go while the document is open, not be
// kept until the close; a copy of an older record taken meanwhile still
// reads its own bytes, and the saved file holds the last appearance.
TEST_F(EditMemory, ReplacedAppearanceDataGoesWhileOpen) {
  size_t open = 0;
  round(20, &open);  // what lives as long as the process, as above
  constexpr int kSets = 2000;
  FileStream file;
  DocumentFile doc;
  PdfPage* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(openPage(&file, &doc, &page));
  DocHandle* h = doc.handle;
  PdfAnnot* freeText = static_cast<PdfAnnot*>(page->annots[1]);
  ASSERT_TRUE(apiSetAnnotEditText(h, freeText, utf16("first").data(), nullptr));
  const ObjectRef form = freeText->appearanceObject();
  ASSERT_GT(form.objNum, 0);
  PdfValue older;
  doc.doc()->getIndirectObject(older.get(), form.objNum, form.gen);
  const std::string olderBytes = rawBytes(doc.doc(), older.get());
  ASSERT_FALSE(olderBytes.empty());
  const size_t start = liveBytes();
  for (int i = 0; i < kSets; ++i) {
    char value[32];
    std::snprintf(value, sizeof value, "value %d", i);
    ASSERT_TRUE(apiSetAnnotEditText(h, freeText, utf16(value).data(), nullptr)) << i;
  }
  const double perSet = (static_cast<double>(liveBytes()) - static_cast<double>(start)) / kSets;
  std::printf("%.1f bytes kept per regenerated appearance while open\n", perSet);
  EXPECT_LT(perSet, 64.0);
  EXPECT_EQ(rawBytes(doc.doc(), older.get()), olderBytes);
  older.reset();

  PdfValue last;
  doc.doc()->getIndirectObject(last.get(), form.objNum, form.gen);
  const std::string lastBytes = rawBytes(doc.doc(), last.get());
  EXPECT_NE(lastBytes, olderBytes);
  ASSERT_EQ(saveIncremental(doc.doc(), nullptr, nullptr), SAVE_DONE);
  releasePageContent(h, page);
  h->releasePage(page);
  if (testsupport::haveTool("qpdf")) {
    EXPECT_EQ(testsupport::runCommand("qpdf --check " + testsupport::shellQuote(path_) + " >/dev/null 2>&1"), 0);
    std::string shown;
    testsupport::runCommand("qpdf --show-object=" + std::to_string(form.objNum) + " --raw-stream-data " +
                                testsupport::shellQuote(path_) + " 2>&1",
                            &shown);
    EXPECT_EQ(shown, lastBytes);
  }
}

}  // namespace
}  // namespace vex
