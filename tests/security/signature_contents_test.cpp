// A signature dictionary's Contents is neither encrypted when written nor
// decrypted when read; every other string of an encrypted object is.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/io_stream.h"
#include "base/object_parser.h"
#include "base/object_writer.h"
#include "security/doc_encryptor.h"
#include "security/standard_security_handler.h"

using namespace vex;

namespace {

// Returns a ByteString that the caller must release with clearByteString, as the test does for its
// three at the end.
ByteString text(const char* s) {
  ByteString b;
  setByteString(&b, s, int32_t(strlen(s)));
  return b;
}

// Serializes v as it would stand in a file and returns the bytes. The leading 12 and 0 must agree
// with the DecryptContext in the test, because reader and writer have to name the same object.
// With signature left null the writer has only the dictionary's own entries to go by.
std::string written(PdfObject* v, EncryptorBase* enc, SignatureSlots* signature = nullptr) {
  GrowableMemoryStream out;
  WriteContext ctx = {12, 0, 0, enc, signature};
  EXPECT_TRUE(writeObject(v, &out, &ctx));
  return std::string(reinterpret_cast<char*>(out.data), out.end);
}

// A missing key, another kind of value or a null block gives an empty string, so a lost entry
// fails the comparison instead of crashing the test.
std::string stringOf(const PdfDict* d, const char* key) {
  const PdfObject* v = dictFind(d, key);
  return v && v->kind == KIND_STRING && v->bytes ? std::string(reinterpret_cast<char*>(v->bytes), size_t(v->length))
                                                 : "";
}

}  // namespace

TEST(SignatureContents, PlainWhenWrittenAndRead) {
  ByteString user = text("u"), owner = text("o"), id = text("0123456789abcdef");
  DocEncryptor enc(user, owner, 2, -4, id, -1);
  ASSERT_TRUE(enc.ready());
  // Opens the encryptor's own dictionary with the same user password and ID, so what enc writes
  // can be read back.
  StandardSecurityHandler handler(reinterpret_cast<const uint8_t*>("u"), 1);
  ASSERT_EQ(handler.open(&id, &enc.encryptDict), Status::ok);

  // Contents stays plain when ByteRange is present and Type is Sig, DocTimeStamp or absent. Annot
  // with ByteRange and Sig without it are both encrypted, so neither entry is enough alone.
  struct Case {
    const char* type;  // null: no Type
    bool byteRange;
    bool plain;
  } cases[] = {
      {"Sig", true, true}, {"DocTimeStamp", true, true}, {nullptr, true, true},
      {"Annot", true, false}, {"Sig", false, false}, {nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type ? c.type : "-") + (c.byteRange ? " with ByteRange" : ""));
    PdfObject v;
    PdfDict* d = setDictValue(&v);
    if (c.type) dictSetName(d, "Type", c.type);
    if (c.byteRange) {
      PdfArray range;
      for (int n : {0, 10, 20, 30}) arrayAppendInt(&range, n);
      dictSetArray(d, "ByteRange", &range);
      clearArray(&range);
    }
    dictSetString(d, "Contents", "DER bytes", 9);
    dictSetString(d, "Name", "Signer", 6);
    const std::string out = written(&v, &enc);
    // "DER bytes" in hexadecimal.
    EXPECT_EQ(out.find("<444552206279746573>") != std::string::npos,
              c.plain)
        << out;
    EXPECT_EQ(out.find("<5369676e6572>"), std::string::npos) << out;  // Name is always encrypted

    // Both outcomes must read back alike: a reader that decrypted a plain Contents, or skipped an
    // encrypted one, would not return "DER bytes".
    MemoryInput in(reinterpret_cast<const uint8_t*>(out.data()), int64_t(out.size()));
    DecryptContext ctx = {12, 0, &handler};
    PdfObject back;
    parseObject(&back, &in, &ctx);
    ASSERT_EQ(back.kind, KIND_DICT);
    EXPECT_EQ(stringOf(back.dict, "Contents"), "DER bytes");
    EXPECT_EQ(stringOf(back.dict, "Name"), "Signer");
    clearValue(&back);
    clearValue(&v);
  }
  // The dictionary the writer writes as the signature placeholder keeps its
  // Contents plain even without ByteRange written yet.
  PdfObject v;
  PdfDict* d = setDictValue(&v);
  dictReserveContents(d, 4);
  SignatureSlots slots;
  // Four reserved bytes come out as eight hexadecimal zeros. Passing slots is what marks this
  // dictionary as the placeholder, since it has neither Type nor ByteRange here.
  EXPECT_NE(written(&v, &enc, &slots).find("<00000000>"), std::string::npos);
  EXPECT_GE(slots.contentsPos, 0);
  clearValue(&v);
  clearByteString(&user);
  clearByteString(&owner);
  clearByteString(&id);
}
