// vexdoc save IN OUT [--full] [--encrypt USERPW OWNERPW [--method M]]:
// writes IN again. By default OUT is a copy of IN with an incremental update
// appended (the save a user makes after editing: ModDate and ID brought up
// to date); with --full a complete rewrite (Save As), with --encrypt a
// rewrite encrypted for the two passwords (Encrypt As: method 3, the
// default, AES-256; methods 1 and 2 AES-128). Every output is written beside
// OUT and renamed over it once complete. An encrypted IN is opened
// with the security options and keeps its encryption unless --encrypt asks
// for new passwords.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "api/doc_handle.h"
#include "api/doc_save.h"
#include "api/safe_file_writer.h"
#include "base/byte_string.h"
#include "base/io_stream.h"
#include "command.h"
#include "doc_args.h"
#include "security/doc_encryptor.h"
#include "security/security_handler.h"
#include "writer/full_save.h"
#include "writer/incremental_save.h"

namespace vex {

namespace {

// 32 bytes for a new document ID.
void newId(uint8_t id[32]) {
  FILE* f = std::fopen("/dev/urandom", "rb");
  size_t got = f ? std::fread(id, 1, 32, f) : 0;
  if (f) std::fclose(f);
  for (size_t i = got; i < 32; i++) id[i] = static_cast<uint8_t>(std::rand() ^ std::time(nullptr) >> (i % 8));
}

ByteString bytesOf(const std::string& s) {
  ByteString b;
  setByteString(&b, s.data(), static_cast<int32_t>(s.size()));
  return b;
}

int runSave(const std::vector<std::string>& argv) {
  std::vector<std::string> args;
  UpdateOutput update;
  CommandDocument d;
  std::vector<std::string> rest = argv;
  if (!d.takeOptions(&rest)) return 1;
  bool full = false;
  std::string user, owner;
  bool encrypt = false;
  int32_t method = 3;
  for (size_t i = 0; i < rest.size(); i++) {
    if (rest[i] == "--method") {
      if (i + 1 >= rest.size() || (rest[i + 1] != "1" && rest[i + 1] != "2" && rest[i + 1] != "3"))
        return commandError("--method needs 1, 2 (AES-128) or 3 (AES-256)");
      method = rest[++i][0] - '0';
    } else if (rest[i] == "--full") {
      full = true;
    } else if (rest[i] == "--encrypt") {
      if (i + 2 >= rest.size()) return commandError("--encrypt needs USERPW and OWNERPW");
      encrypt = true;
      user = rest[++i];
      owner = rest[++i];
    } else {
      args.push_back(rest[i]);
    }
  }
  if (args.size() != 2) return commandError("usage: save IN OUT [--full] [--encrypt USERPW OWNERPW [--method M]]");
  const std::string& in = args[0];
  const std::string& outPath = args[1];
  if (in == outPath) return commandError("IN and OUT must differ");

  if (!full && !encrypt) {
    if (!update.open(&d, in, outPath, nullptr) || !update.save(&d)) return 1;
    std::printf("saved: %s (incremental)\n", outPath.c_str());
    return 0;
  }

  if (d.open(in, true) != OPEN_CODE_OK) return 1;
  SafeFileWriter out;
  if (!out.begin(outPath.c_str())) return commandError("cannot create " + outPath);
  PdfDocument* doc = d.file.doc();
  int result;
  if (encrypt) {
    uint8_t id[32];
    newId(id);
    ByteString u = bytesOf(user), o = bytesOf(owner), first;
    setByteString(&first, id, 16);
    const int32_t permissions = static_cast<int32_t>((0xFFFFFFFFu & 0xF3Cu) | ~0xF3Fu);
    DocEncryptor enc(u, o, method, permissions, first, -1);
    clearByteString(&u);
    clearByteString(&o);
    clearByteString(&first);
    if (!enc.ready()) return commandError("cannot make the encryption keys");
    result = encryptDocumentTo(d.file.handle, &out, &enc, id);
  } else {
    std::unique_ptr<EncryptorBase> enc;
    if (doc->securityFilter[0] && doc->security) enc.reset(doc->security->createEncryptor());
    result = saveDocumentTo(d.file.handle, &out, enc.get());
  }
  if (result != SAVE_DONE || !out.commit()) return commandError("saving " + outPath + " failed");
  std::printf("saved: %s (%s)\n", outPath.c_str(), encrypt ? "encrypted rewrite" : "full rewrite");
  return 0;
}

CommandRegistration reg({"save", "IN OUT [--full] [--encrypt USERPW OWNERPW [--method M]] [--password P]",
                         "save a document again: an incremental update, a full rewrite or an encrypted rewrite",
                         runSave});

}  // namespace

}  // namespace vex
