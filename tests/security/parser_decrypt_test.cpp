// The object parser decrypts every string of an object through the security
// handler, with the number and generation of the object the caller loads.
#include <gtest/gtest.h>

#include <string>

#include "base/object_parser.h"
#include "security/security_handler.h"

using namespace vex;

namespace {

// "Decrypts" by xor with the object number and reports one byte less when
// asked to shorten, or -1 when asked to fail.
class XorHandler : public SecurityHandler {
 public:
  int calls = 0;
  int32_t lastGen = -1;
  int32_t shorten = 0;
  bool fail = false;
  bool decrypt(int32_t objNum, int32_t gen, uint8_t* in, int32_t n, uint8_t* out, int32_t* outLength) override {
    calls++;
    lastGen = gen;
    for (int32_t i = 0; i < n; i++) out[i] = static_cast<uint8_t>(in[i] ^ objNum);
    *outLength = fail ? -1 : n - shorten;
    return true;
  }
  EncryptorBase* createEncryptor() override { return nullptr; }
};

std::string bytesOf(const PdfObject* v) {
  return v && v->kind == KIND_STRING && v->bytes ? std::string(reinterpret_cast<char*>(v->bytes), v->length) : "";
}

struct Parsed {
  PdfObject v;
  Parsed(const std::string& text, const DecryptContext* ctx) {
    MemoryInput in(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
    parseObject(&v, &in, ctx);
  }
  ~Parsed() { clearValue(&v); }
};

TEST(ParserDecrypt, StringsAreDecryptedWithTheCallersContext) {
  XorHandler h;
  DecryptContext ctx = {1, 3, &h};
  // Object 9 is in the text; the context says 1: the context wins.
  Parsed p("9 0 obj << /S (ab) /E () /N /ab /A [<6263>] >> endobj", &ctx);
  ASSERT_EQ(p.v.kind, KIND_DICT);
  EXPECT_EQ(bytesOf(dictFind(p.v.dict, "S")), "`c");
  EXPECT_EQ(bytesOf(&dictFind(p.v.dict, "A")->array->items[0]), "cb");
  EXPECT_EQ(dictFind(p.v.dict, "E")->bytes, nullptr);
  EXPECT_STREQ(dictFind(p.v.dict, "N")->name, "ab");  // names are not encrypted
  EXPECT_EQ(h.calls, 2);                              // nor are empty strings
  EXPECT_EQ(h.lastGen, 3);

  h.shorten = 1;  // AES padding removed: fewer bytes out than in
  Parsed shorter("(abc)", &ctx);
  EXPECT_EQ(bytesOf(&shorter.v), "`c");
  EXPECT_EQ(shorter.v.bytes[2], 0);

  h.fail = true;
  Parsed failed("(ab)", &ctx);
  EXPECT_EQ(failed.v.kind, KIND_STRING);
  EXPECT_EQ(failed.v.length, 0);
  EXPECT_EQ(failed.v.bytes, nullptr);

  Parsed plain("(ab)", nullptr);
  EXPECT_EQ(bytesOf(&plain.v), "ab");
}

}  // namespace
