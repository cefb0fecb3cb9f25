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
#include "document/pages/pdf_page.h"
#include "fonts/registry/global_instance.h"
#include "fonts/registry/global_resources.h"
#include "forms/form_services_impl.h"
#include "test_support.h"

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

  // Opens the copy, sets `sets` values into the FreeText (index 1) and the
  // text field (index 2) in turn, then closes page and document. *whileOpen
  // gets the live bytes after the last set, before the close.
  void round(int sets, size_t* whileOpen) {
    FileStream file;  // outlives the document read from it
    DocumentFile doc;
    ASSERT_EQ(file.open(path_.c_str(), 3), 0);
    ASSERT_EQ(doc.open(&file, nullptr, &engine_), OPEN_CODE_OK);
    DocHandle* h = doc.handle;
    PdfPage* page = h->getPage(0);
    ASSERT_NE(page, nullptr);
    std::atomic<int32_t> status{0};
    ASSERT_NE(loadPageContent(h, page, &status), 0);
    ASSERT_EQ(page->annotCount, 3);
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

}  // namespace
}  // namespace vex
