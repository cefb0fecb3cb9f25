// A main() for the fuzz targets without libFuzzer: runs the target's
// LLVMFuzzerTestOneInput once over every file named on the command line or
// found in a named directory, so that the seed corpora replay in the
// sanitized test tree instead of a second, clang-built one.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool readFile(const std::string& path, std::vector<uint8_t>* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  uint8_t chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out->insert(out->end(), chunk, chunk + n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

// The regular files of a directory, sorted so that runs are repeatable.
std::vector<std::string> filesOf(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string path = dir + "/" + e->d_name;
    struct stat st;
    if (e->d_name[0] != '.' && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(path);
  }
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    struct stat st;
    if (stat(argv[i], &st) != 0) {
      fprintf(stderr, "%s: not found\n", argv[i]);
      return 2;
    }
    if (S_ISDIR(st.st_mode)) {
      std::vector<std::string> more = filesOf(argv[i]);
      inputs.insert(inputs.end(), more.begin(), more.end());
    } else {
      inputs.push_back(argv[i]);
    }
  }
  if (inputs.empty()) {
    fprintf(stderr, "no inputs\n");
    return 2;
  }
  std::vector<uint8_t> data;
  for (const std::string& path : inputs) {
    if (!readFile(path, &data)) {
      fprintf(stderr, "%s: unreadable\n", path.c_str());
      return 2;
    }
    // A block of exactly the input's size, so that ASan sees any read past it.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[data.size()]);
    std::copy(data.begin(), data.end(), exact.get());
    LLVMFuzzerTestOneInput(exact.get(), data.size());
  }
  printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
