// Fuzz target over a document's script: the input is the script text that
// Document.runJS receives, run on a small writable document opened from
// memory (two pages, a text field, a check box, a choice list, annotations
// and bookmarks for the script objects to reach), with a short processor
// time so that loops end. The host answers alerts with OK (so a script is
// never allowed to open or write a path of its own) and gives temporary
// paths in a private folder for the documents scripts make.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/document_file.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "fonts/registry/global_instance.h"
#include "forms/form_services_impl.h"
#include "script/script_host.h"
#include "script/script_run.h"

using namespace vex;

namespace {

// Short enough for many runs a second, long enough for the seeds' work.
constexpr int64_t kFuzzBudgetMs = 40;

const EngineContext& engine() {
  static EngineContext* e = [] {
    auto* made = new EngineContext;
    made->registry = &globalResources();
    installEngineServices(&made->services);
    return made;
  }();
  return *e;
}

std::string basePdf() {
  const char* objects[] = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R /Outlines 12 0 R >>",
      "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>",
      "<< /Fields [6 0 R 7 0 R 8 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 11 0 R >> >> >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [6 0 R 7 0 R 8 0 R 9 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Rotate 90 /Annots [10 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Anna) /Rect [20 250 200 270] /P 4 0 R"
      " /DA (/Helv 12 Tf 0 g) /MaxLen 20 /AA << /K << /S /JavaScript /JS (event.rc = true;) >> >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /V /Off /AS /Off /Rect [20 220 35 235] /P 4 0 R"
      " /MK << /CA (4) >> /AP << /N << /Yes 13 0 R /Off 13 0 R >> >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (pick) /Opt [(one) (two) [(3) (three)]] /V (two)"
      " /Rect [20 180 200 200] /P 4 0 R /DA (/Helv 10 Tf 0 g) >>",
      "<< /Type /Annot /Subtype /Square /Rect [50 50 120 120] /C [1 0 0] /NM (sq) /Contents (note) /T (me) >>",
      "<< /Type /Annot /Subtype /Link /Rect [10 10 90 30] /A << /S /URI /URI (http://example.com/) >> >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Count 2 /First 14 0 R /Last 15 0 R >>",
      "<< /BBox [0 0 15 15] /Length 0 >>\nstream\n\nendstream",
      "<< /Title (One) /Parent 12 0 R /Next 15 0 R /Dest [4 0 R /Fit] >>",
      "<< /Title (Two) /Parent 12 0 R /Prev 14 0 R /Dest [5 0 R /XYZ 0 300 0] >>",
  };
  constexpr int kCount = sizeof(objects) / sizeof(objects[0]);
  std::string out = "%PDF-1.7\n";
  std::string xref = "xref\n0 " + std::to_string(kCount + 1) + "\n0000000000 65535 f \n";
  for (int i = 0; i < kCount; ++i) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", out.size());
    xref += line;
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t start = out.size();
  out += xref + "trailer\n<< /Size " + std::to_string(kCount + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(start) + "\n%%EOF\n";
  return out;
}

// The folder of this process's temporary files (four names used in turn),
// made at the first use and removed at exit.
std::string tmpDir;

void removeTmpDir() {
  for (int i = 0; i < 4; ++i) unlink((tmpDir + "/tmp" + std::to_string(i) + ".pdf").c_str());
  rmdir(tmpDir.c_str());
}

class FuzzHost final : public ScriptHost {
 public:
  int32_t OnAlert(int32_t, const char*, const char*) override { return 1; }
  void OnConsole(int32_t, const char*) override {}
  bool OnDocClose() override { return false; }
  char* OnTmpFile() override {
    if (tmpDir.empty()) {
      char path[] = "/tmp/vex-script-fuzz-XXXXXX";
      if (mkdtemp(path) == nullptr) return nullptr;
      tmpDir = path;
      std::atexit(removeTmpDir);
    }
    const std::string path = tmpDir + "/tmp" + std::to_string(serial_++ % 4) + ".pdf";
    unlink(path.c_str());
    char* copy = static_cast<char*>(memAlloc(path.size() + 1));
    if (copy != nullptr) std::memcpy(copy, path.c_str(), path.size() + 1);
    return copy;
  }
  void OnUncaughtException(int32_t, const char*) override {}

 private:
  int serial_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string base = basePdf();
  MemoryStream file(const_cast<char*>(base.data()), static_cast<int64_t>(base.size()));
  DocumentFile doc;
  if (doc.open(&file, nullptr, &engine()) != OPEN_CODE_OK) return 0;
  doc.handle->writable = 1;
  FuzzHost host;
  ScriptRunOptions options;
  options.cpuBudgetMs = kFuzzBudgetMs;
  (void)runDocumentScript(doc.handle, reinterpret_cast<const char*>(data), size, &host, &engine(), options);
  return 0;
}
