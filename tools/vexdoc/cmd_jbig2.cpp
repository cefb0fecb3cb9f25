// vexdoc jbig2 IN.jb2 OUT.pbm [--globals G.jb2]: decodes a JBIG2 file with
// the engine's decoder and writes every completed page as a binary PBM
// (1 = black), pages one after the other.
#include <cstdio>
#include <string>
#include <vector>

#include "api/safe_file_writer.h"
#include "base/mem.h"
#include "command.h"
#include "filters/jbig2/jbig2_decoder.h"
#include "filters/jbig2/jbig2_file.h"

namespace vex {

// Converts JBIG2 files to the embedded form the decoder takes, decodes them, and writes the
// completed pages to one PBM file. runJbig2 reads the input and the optional globals whole through
// readWhole, which refuses more than 0xFFFFFFFF bytes because the sizes are later narrowed to 32
// bits. The converted buffers belong to runJbig2, which frees them once decoding ends; the pages
// are then read from the decoder, so it must live until the last row is written.
static bool readWhole(const std::string& path, std::vector<uint8_t>* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) out->insert(out->end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok && out->size() <= 0xFFFFFFFFu;
}

static int runJbig2(const std::vector<std::string>& args) {
  std::string in, out, globalsPath;
  for (size_t i = 0; i < args.size(); i++) {
    if (args[i] == "--globals" && i + 1 < args.size()) {
      globalsPath = args[++i];
    } else if (in.empty()) {
      in = args[i];
    } else if (out.empty()) {
      out = args[i];
    } else {
      return commandError("jbig2: too many arguments");
    }
  }
  if (in.empty() || out.empty()) return commandError("usage: vexdoc jbig2 IN.jb2 OUT.pbm [--globals G.jb2]");
  std::vector<uint8_t> file, globalsFile;
  if (!readWhole(in, &file)) return commandError("cannot read " + in);
  if (!globalsPath.empty() && !readWhole(globalsPath, &globalsFile)) return commandError("cannot read " + globalsPath);

  uint32_t dataLength = 0, globalsLength = 0;
  uint8_t* data = jbig2FileToEmbedded(file.data(), (uint32_t)file.size(), &dataLength);
  uint8_t* globals = globalsPath.empty() ? nullptr
                                         : jbig2FileToEmbedded(globalsFile.data(), (uint32_t)globalsFile.size(), &globalsLength);
  // One conversion may succeed while the other fails, so both results are released on this path.
  if (!data || (!globalsPath.empty() && !globals)) {
    memFree(data);
    memFree(globals);
    return commandError("malformed JBIG2 file");
  }
  Jbig2Decoder decoder;
  bool ok = decoder.decode(data, dataLength, globals, globalsLength);
  memFree(data);
  memFree(globals);
  uint32_t pages = decoder.completedPageCount();
  // A failed decode writes nothing, even if some pages were completed before the error.
  if (!ok || pages == 0) return commandError("no page decoded from " + in);

  // Written beside OUT and renamed over it once whole.
  SafeFileWriter writer;
  if (!writer.begin(out.c_str())) return commandError("cannot write " + out);
  FILE* f = writer.stream()->file;
  bool written = true;
  for (uint32_t i = 0; i < pages; i++) {
    const Jbig2Bitmap* b = decoder.completedPage(i);
    std::fprintf(f, "P4\n%u %u\n", b->width, b->height);
    for (uint32_t y = 0; y < b->height && written; y++) {
      // The offset is widened before multiplying: 70000 rows of 70000 bytes make 4.9 billion,
      // which would wrap in 32 bits.
      written = std::fwrite(b->rows + (uint64_t)y * b->stride, 1, b->stride, f) == b->stride;
    }
  }
  // After a short write commit() is not reached, so the unfinished data does not replace OUT.
  if (!written || !writer.commit()) return commandError("cannot write " + out);
  return 0;
}

static CommandRegistration reg({"jbig2", "IN.jb2 OUT.pbm [--globals G.jb2]",
                                "decode a JBIG2 file to a binary PBM (every page, 1 = black)", runJbig2});

}  // namespace vex
