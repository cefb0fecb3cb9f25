/*
 * Turns command-line arguments into object numbers and opened documents, and writes updated copies
 * of a document. CommandDocument needs takeOptions before open, since that is where the handler is
 * made that every open passes on. UpdateOutput copies the input first, opens the document over the
 * copy, and replaces the output only in commit, which save reaches once the update is written.
 */
#include "doc_args.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "command.h"
#include "security/encryptor.h"
#include "writer/incremental_save.h"

namespace vex {

// The whole string must be a decimal number from 0 to 2147483647: "12" passes, while "12x" leaves
// end on the x and is refused, as is "-1".
static bool toInt(const std::string& s, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != 0 || v < 0 || v > 0x7FFFFFFF) return false;
  *out = static_cast<int>(v);
  return true;
}

bool parseObjectArgs(const std::vector<std::string>& args, std::string* path, int* num, int* gen) {
  std::vector<std::string> plain;
  for (const std::string& a : args) {
    if (a.rfind("--", 0) != 0) plain.push_back(a);
  }
  *gen = 0;
  // GEN may be left out and is then 0: "a.pdf 12" gives num 12, gen 0.
  if (plain.size() < 2 || plain.size() > 3 || !toInt(plain[1], num) || (plain.size() == 3 && !toInt(plain[2], gen))) {
    commandError("expected FILE N [GEN]");
    return false;
  }
  *path = plain[0];
  return true;
}

bool UpdateOutput::open(CommandDocument* d, const std::string& in, const std::string& out,
                        const EngineContext* engine) {
  out_ = out;
  FileStream source(in.c_str(), 1);
  // commandError returns 1, which as a bool would mean success; the comma drops it and returns
  // false.
  if (source.file == nullptr) return commandError("cannot read " + in), false;
  if (!copy_.begin(out.c_str())) return commandError("cannot write " + out), false;
  constexpr int64_t kPiece = 65536;
  std::vector<uint8_t> piece(kPiece);
  for (;;) {
    const int64_t n = source.read(piece.data(), kPiece);
    if (n <= 0) break;
    if (!copy_.writeAll(piece.data(), n)) return commandError("cannot copy " + in + " beside " + out), false;
  }
  // Buffered bytes must reach the copy before the document is opened over it.
  if (copy_.flush() != 0 || copy_.failed()) return commandError("cannot copy " + in + " beside " + out), false;
  d->code = d->file.open(copy_.stream(), d->handler.get(), engine);
  d->code = mapRefusedOpen(d->code, d->handler.get(), d->file.securityFilter);
  if (d->code != OPEN_CODE_OK) return commandError("cannot open " + in + " (open code " + std::to_string(d->code) + ")"), false;
  return true;
}

bool UpdateOutput::save(CommandDocument* d) {
  PdfDocument* doc = d->file.doc();
  std::unique_ptr<EncryptorBase> enc;
  // Without a security filter enc stays null, and saveDocument gets no encryptor.
  if (doc->securityFilter[0] && doc->security) enc.reset(doc->security->createEncryptor());
  if (d->file.handle->saveDocument(enc.get()) != SAVE_DONE) return commandError("saving " + out_ + " failed"), false;
  return commit();
}

bool UpdateOutput::commit() {
  if (!copy_.commit()) return commandError("cannot write " + out_), false;
  return true;
}

bool CommandDocument::takeOptions(std::vector<std::string>* args) {
  OpenOptions options;
  if (!takeOpenOptions(args, &options)) return false;
  handler = makeSecurityHandler(options);
  return handler != nullptr;
}

int CommandDocument::open(const std::string& path, bool report, const EngineContext* engine) {
  code = file.open(path.c_str(), handler.get(), engine);
  code = mapRefusedOpen(code, handler.get(), file.securityFilter);
  if (code != OPEN_CODE_OK && report) {
    commandError("cannot open " + path + " (open code " + std::to_string(code) + ")");
  }
  return code;
}

}  // namespace vex
