// The public-key security handler over Encrypt dictionaries built from the
// committed recipient envelopes: every recipient is tried, every recipient
// string is hashed, the key is as long as its digest allows, and
// dictionaries it cannot serve are refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "security/pubkey_security_handler.h"
#include "security_test_util.h"
#include "test_support.h"

using namespace vex;

using sectest::toHex;

namespace {

std::vector<uint8_t> fixture(const std::string& name) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(testsupport::readFile(testsupport::fixturePath("security/cert/" + name), bytes)) << name;
  return bytes;
}

std::unique_ptr<PubKeySecurityHandler> handlerFor(const std::string& p12, const char* password = "secret") {
  FileStream in(testsupport::fixturePath("security/cert/" + p12).c_str(), 1);
  return std::make_unique<PubKeySecurityHandler>(&in, password);
}

void setRecipients(PdfDict* d, const std::vector<std::string>& envelopes) {
  PdfArray list;
  for (const std::string& e : envelopes) {
    std::vector<uint8_t> der = fixture(e);
    arrayAppendString(&list, der.data(), int32_t(der.size()));
  }
  dictSetArray(d, "Recipients", &list);
  clearArray(&list);
}

// {Filter /Adobe.PubSec, SubFilter /adbe.pkcs7.s4, Recipients [...]}.
void s4Dict(PdfDict* d, const std::vector<std::string>& envelopes) {
  dictSetName(d, "Filter", "Adobe.PubSec");
  dictSetName(d, "SubFilter", "adbe.pkcs7.s4");
  dictSetInt(d, "V", 2);
  setRecipients(d, envelopes);
}

// s5 with one DefaultCryptFilter of the given CFM and Length holding the
// recipients.
void s5Dict(PdfDict* d, const char* cfm, int32_t lengthBits, const std::vector<std::string>& envelopes) {
  dictSetName(d, "Filter", "Adobe.PubSec");
  dictSetName(d, "SubFilter", "adbe.pkcs7.s5");
  dictSetInt(d, "V", 4);
  PdfDict filter, cf;
  dictSetName(&filter, "CFM", cfm);
  if (lengthBits) dictSetInt(&filter, "Length", lengthBits);
  setRecipients(&filter, envelopes);
  dictSetDict(&cf, "DefaultCryptFilter", &filter);
  dictSetDict(d, "CF", &cf);
  dictSetName(d, "StmF", "DefaultCryptFilter");
  dictSetName(d, "StrF", "DefaultCryptFilter");
  clearDict(&filter);
  clearDict(&cf);
}

// openssl's digest over the seed, the named envelopes and optionally
// FF FF FF FF: the independent value of the file key.
std::string opensslKey(const char* digest, const std::vector<std::string>& envelopes, bool noMetadata) {
  std::vector<uint8_t> all = fixture("seed.bin");
  all.resize(20);
  for (const std::string& e : envelopes) {
    std::vector<uint8_t> der = fixture(e);
    all.insert(all.end(), der.begin(), der.end());
  }
  if (noMetadata) all.insert(all.end(), 4, 0xFF);
  const std::string path = testsupport::scratchDir() + "/key_input.bin";
  testsupport::writeFile(path, all.data(), all.size());
  std::string out;
  testsupport::runCommand(std::string("openssl dgst -") + digest + " -r " + path + " | cut -d' ' -f1", &out);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string keyOf(const PubKeySecurityHandler& h) { return toHex(h.fileKey.bytes, size_t(h.fileKey.length)); }

}  // namespace

TEST(PubKeyHandler, S4OpensWithTheRecipientsKey) {
  if (!testsupport::haveTool("openssl")) GTEST_SKIP() << "openssl not installed";
  PdfDict d;
  s4Dict(&d, {"envelope-aes256.der"});
  auto h = handlerFor("identity.p12");
  ASSERT_NE(h->certificate, nullptr);
  ASSERT_EQ(h->open(nullptr, &d), Status::ok);
  // Without Length: a 16-byte RC4 key, the start of the SHA-1 digest; the
  // permissions come from the recipient message, not from P.
  EXPECT_EQ(keyOf(*h), opensslKey("sha1", {"envelope-aes256.der"}, false).substr(0, 32));
  EXPECT_EQ(h->permissions, -3904);
  EXPECT_EQ(h->methods.strings, 1);
  EXPECT_EQ(h->methods.streams, 1);

  // Length 4096 is clamped to the 20 bytes SHA-1 gives; Length 40 gives 5.
  dictSetInt(&d, "Length", 4096);
  h = handlerFor("identity.p12");
  ASSERT_EQ(h->open(nullptr, &d), Status::ok);
  EXPECT_EQ(keyOf(*h), opensslKey("sha1", {"envelope-aes256.der"}, false));
  dictSetInt(&d, "Length", 40);
  h = handlerFor("identity.p12");
  ASSERT_EQ(h->open(nullptr, &d), Status::ok);
  EXPECT_EQ(h->fileKey.length, 5);

  // The old PKCS#12 protection (RC2, 3DES) and an RC2 envelope.
  PdfDict legacy;
  s4Dict(&legacy, {"envelope-rc2-40.der"});
  h = handlerFor("identity-legacy.p12");
  ASSERT_NE(h->certificate, nullptr);
  EXPECT_EQ(h->open(nullptr, &legacy), Status::ok);
}

// Every recipient is tried, and the key hashes all of them in order.
TEST(PubKeyHandler, EveryRecipientIsTriedAndHashed) {
  if (!testsupport::haveTool("openssl")) GTEST_SKIP() << "openssl not installed";
  const std::vector<std::string> both = {"envelope-aes256.der", "envelope-two.der"};
  PdfDict d;
  s4Dict(&d, both);
  const std::string expected = opensslKey("sha1", both, false).substr(0, 32);
  for (const char* p12 : {"identity.p12", "other.p12"}) {
    auto h = handlerFor(p12);
    ASSERT_EQ(h->open(nullptr, &d), Status::ok) << p12;  // other.p12 is only in the second
    EXPECT_EQ(keyOf(*h), expected) << p12;
  }
  // A certificate in no recipient list is refused.
  auto stranger = handlerFor("chain.p12");
  ASSERT_NE(stranger->certificate, nullptr);
  EXPECT_EQ(stranger->open(nullptr, &d), Status::refused);
  PdfDict onlyIdentity;
  s4Dict(&onlyIdentity, {"envelope-aes256.der", "envelope-des3.der"});
  EXPECT_EQ(handlerFor("other.p12")->open(nullptr, &onlyIdentity), Status::refused);
}

TEST(PubKeyHandler, S5CryptFilters) {
  if (!testsupport::haveTool("openssl")) GTEST_SKIP() << "openssl not installed";
  const std::vector<std::string> env = {"envelope-cms-aes128.der"};
  struct Case {
    const char* cfm;
    int32_t lengthBits;
    const char* digest;
    size_t keyHex;
    int32_t method;
  } cases[] = {
      {"AESV2", 40, "sha1", 32, 2},   // raised to 128 bits, SHA-1
      {"AESV2", 0, "sha1", 32, 2},    // absent: 128
      {"AESV3", 0, "sha256", 64, 3},  // raised to 256 bits, SHA-256
      {"AESV3", 256, "sha256", 64, 3},
      {"V2", 128, "sha1", 32, 1},
      {"V2", 256, "sha256", 64, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cfm) + " " + std::to_string(c.lengthBits));
    PdfDict d;
    s5Dict(&d, c.cfm, c.lengthBits, env);
    auto h = handlerFor("identity.p12");
    ASSERT_EQ(h->open(nullptr, &d), Status::ok);
    EXPECT_EQ(keyOf(*h), opensslKey(c.digest, env, false).substr(0, c.keyHex));
    EXPECT_EQ(h->methods.streams, c.method);
    EXPECT_EQ(h->methods.strings, c.method);
    // EncryptMetadata false appends FF FF FF FF to the digest input.
    dictSetBool(&d, "EncryptMetadata", 0);
    h = handlerFor("identity.p12");
    ASSERT_EQ(h->open(nullptr, &d), Status::ok);
    EXPECT_EQ(keyOf(*h), opensslKey(c.digest, env, true).substr(0, c.keyHex));
    EXPECT_EQ(h->encryptMetadata, 0);
  }
}

TEST(PubKeyHandler, RefusesWhatItCannotServe) {
  struct Case {
    const char* what;
    void (*edit)(PdfDict*);
  } cases[] = {
      {"Filter /Standard", [](PdfDict* d) { dictSetName(d, "Filter", "Standard"); }},
      {"no SubFilter", [](PdfDict* d) { dictRemove(d, "SubFilter"); }},
      {"SubFilter as a string", [](PdfDict* d) { dictSetString(d, "SubFilter", "adbe.pkcs7.s4", 13); }},
      {"unknown SubFilter", [](PdfDict* d) { dictSetName(d, "SubFilter", "adbe.pkcs7.s9"); }},
      {"no Recipients", [](PdfDict* d) { dictRemove(d, "Recipients"); }},
      {"Recipients not an array", [](PdfDict* d) { dictSetInt(d, "Recipients", 3); }},
      {"a recipient that is not a string", [](PdfDict* d) { arrayAppendInt(dictFind(d, "Recipients")->array, 7); }},
      {"a damaged envelope", [](PdfDict* d) {
         PdfObject* r = dictFind(d, "Recipients");
         r->array->items[0].length = 40;
       }},
      {"Length -8", [](PdfDict* d) { dictSetInt(d, "Length", -8); }},
      {"s5 without CF", [](PdfDict* d) { dictSetName(d, "SubFilter", "adbe.pkcs7.s5"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdfDict d;
    s4Dict(&d, {"envelope-aes256.der"});
    c.edit(&d);
    EXPECT_EQ(handlerFor("identity.p12")->open(nullptr, &d), Status::refused);
  }
  PdfDict d;
  s4Dict(&d, {"envelope-aes256.der"});
  // A wrong PKCS#12 password loads no certificate.
  auto wrong = handlerFor("identity.p12", "not the password");
  EXPECT_EQ(wrong->certificate, nullptr);
  EXPECT_EQ(wrong->open(nullptr, &d), Status::refused);
  PubKeySecurityHandler none(nullptr, "secret");
  EXPECT_EQ(none.open(nullptr, &d), Status::refused);
  EXPECT_EQ(none.kind, 2);
  PdfDict empty;
  EXPECT_EQ(handlerFor("identity.p12")->open(nullptr, &empty), Status::refused);
}
