// Fuzz target over the object parser: the input is read as a run of objects
// from memory and again from a stream (where stream objects get their length
// checked and measured), with string decryption through a test handler; each
// value is copied, written back and the output parsed again.
#include <cstddef>
#include <cstdint>

#include "base/io_stream.h"
#include "base/object_parser.h"
#include "base/object_writer.h"
#include "base/stream_data.h"
#include "base/mem.h"
#include "security/security_handler.h"

using namespace vex;

namespace {

// Output shorter than the input by one byte, so that length handling runs.
class ShrinkingHandler : public SecurityHandler {
 public:
  bool decrypt(int32_t objNum, int32_t, uint8_t* in, int32_t n, uint8_t* out, int32_t* outLength) override {
    int32_t k = n > 0 ? n - 1 : 0;
    for (int32_t i = 0; i < k; i++) out[i] = static_cast<uint8_t>(in[i] ^ objNum);
    out[k] = 0;
    *outLength = k;
    return true;
  }
  EncryptorBase* createEncryptor() override { return nullptr; }
};

// One output buffer for every object of a run: a fresh 8 KB block per
// object made allocation the bulk of a run's time.
void exercise(PdfObject* v, GrowableMemoryStream* out) {
  PdfObject copy;
  copyValue(&copy, v);
  if (copy.kind == KIND_STREAM) {
    uint8_t* data = nullptr;
    int64_t n = 0;
    (void)readRawStreamData(copy.stream, &data, &n);
    memFree(data);
    (void)measureStreamData(copy.stream);
  }
  out->position = out->end = 0;
  WriteContext ctx = {1, 0, 1, nullptr};
  writeObject(&copy, out, &ctx);
  clearValue(&copy);
  MemoryInput again(out->data, out->end);
  for (int i = 0; i < 4; i++) {
    PdfObject back;
    parseObject(&back, &again, nullptr);
    clearValue(&back);
  }
}

void parseAll(ParseBuffer* in, const DecryptContext* ctx, GrowableMemoryStream* out) {
  for (int i = 0; i < 256; i++) {
    const uint8_t* p = skipWhitespaceAndComments(in);
    while (p && *p == '%') p = skipWhitespaceAndComments(in);
    if (!p) return;
    PdfObject v;
    parseObject(&v, in, ctx);
    bool mark = v.kind == KIND_NULL && v.mark == -1;
    exercise(&v, out);
    clearValue(&v);
    if (mark) in->advance(1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GrowableMemoryStream out;
  MemoryInput mem(data, static_cast<int64_t>(size));
  parseAll(&mem, nullptr, &out);

  MemoryStream file(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
  ShrinkingHandler handler;
  DecryptContext ctx = {7, 0, &handler};
  StreamInput in(&file, 0);
  parseAll(&in, &ctx, &out);
  return 0;
}
