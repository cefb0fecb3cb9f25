// The document encryptor: the revision 4 and 6 Encrypt As dictionaries
// (checked with the password algorithms and reopened by our own handler),
// random keys, salts and IVs, encryptors made from an opened handler, and
// files written through it that qpdf and pdftotext read with both
// passwords.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "encrypt_cases.h"
#include "mini_pdf.h"
#include "security/aes.h"
#include "security/doc_encryptor.h"
#include "security/password_algorithms.h"
#include "security/standard_security_handler.h"
#include "security_test_util.h"
#include "test_support.h"

using namespace vex;

using sectest::toHex;

namespace {

ByteString bytes(const std::string& s) {
  ByteString b;
  setByteString(&b, s.data(), int32_t(s.size()));
  return b;
}

// Owns the ByteStrings an Encrypt As call takes.
struct EncryptAs {
  ByteString user, owner, id;
  std::unique_ptr<DocEncryptor> enc;
  EncryptAs(const std::string& u, const std::string& o, int32_t method, int32_t permissions,
            const std::string& firstId = "0123456789abcdef")
      : user(bytes(u)), owner(bytes(o)), id(bytes(firstId)) {
    enc = std::make_unique<DocEncryptor>(user, owner, method, permissions, id, -1);
  }
  ~EncryptAs() {
    clearByteString(&user);
    clearByteString(&owner);
    clearByteString(&id);
  }
};

const PdfObject* entry(const PdfDict* d, const char* key) {
  const PdfObject* v = dictFind(d, key);
  EXPECT_NE(v, nullptr) << key;
  return v;
}

std::string stringEntry(const PdfDict* d, const char* key) {
  const PdfObject* v = dictFind(d, key);
  return v && v->kind == KIND_STRING ? std::string(reinterpret_cast<char*>(v->bytes), size_t(v->length)) : "";
}

// Opens the encryptor's dictionary with our handler: "user", "owner" or
// "refused", and the key and permissions found.
std::string reopen(const DocEncryptor& enc, const std::string& id, const std::string& password,
                   int32_t* permissions = nullptr, std::string* key = nullptr) {
  StandardSecurityHandler h(reinterpret_cast<const uint8_t*>(password.data()), int32_t(password.size()));
  ByteString first{int32_t(id.size()), reinterpret_cast<uint8_t*>(const_cast<char*>(id.data()))};
  if (h.open(&first, &enc.encryptDict) != Status::ok) return "refused";
  if (permissions) *permissions = h.permissions;
  if (key) *key = toHex(h.fileKey.bytes, size_t(h.fileKey.length));
  return h.passwordMatch == PASSWORD_OWNER ? "owner" : "user";
}

// Encrypts with the encryptor and decrypts with a handler opened on its
// dictionary: strings and streams of several lengths come back unchanged.
void expectRoundTrip(EncryptorBase* enc, SecurityHandler* h) {
  PdfDict plainStream;
  for (int32_t length : {0, 1, 5, 16, 17, 300}) {
    std::vector<uint8_t> plain = sectest::patternBytes(size_t(length), uint32_t(length) + 7);
    std::vector<uint8_t> sealed(size_t(enc->outputLength(length)));
    int32_t n = -1;
    ASSERT_TRUE(enc->encrypt(21, 0, plain.data(), length, sealed.data(), &n));
    std::vector<uint8_t> back(size_t(n) + 1);
    int32_t m = -1;
    h->decrypt(21, 0, sealed.data(), n, back.data(), &m);
    EXPECT_EQ(toHex(back.data(), size_t(m)), toHex(plain)) << length;
    ASSERT_TRUE(enc->encryptStream(22, 1, &plainStream, plain.data(), length, sealed.data(), &n));
    back.assign(size_t(n) + 1, 0);
    h->decryptStream(22, 1, &plainStream, sealed.data(), n, back.data(), &m);
    EXPECT_EQ(toHex(back.data(), size_t(m)), toHex(plain)) << length;
  }
}

}  // namespace

TEST(Encryptor, Revision6Dictionary) {
  const int32_t perms = (0x14 & 0xF3C) | ~0xF3F;
  EncryptAs a("user", "owner", 3, perms);
  ASSERT_TRUE(a.enc->ready());
  const PdfDict* d = &a.enc->encryptDict;
  EXPECT_EQ(entry(d, "V")->intValue, 5);
  EXPECT_EQ(entry(d, "R")->intValue, 6);
  EXPECT_EQ(entry(d, "Length")->intValue, 256);
  EXPECT_EQ(entry(d, "P")->intValue, perms);
  EXPECT_STREQ(entry(d, "Filter")->name, "Standard");
  EXPECT_STREQ(entry(d, "StmF")->name, "StdCF");
  EXPECT_STREQ(entry(d, "StrF")->name, "StdCF");
  EXPECT_EQ(dictFind(d, "EncryptMetadata"), nullptr);
  const PdfDict* stdCf = dictFind(entry(d, "CF")->dict, "StdCF")->dict;
  EXPECT_STREQ(dictFind(stdCf, "CFM")->name, "AESV3");
  EXPECT_STREQ(dictFind(stdCf, "AuthEvent")->name, "DocOpen");
  EXPECT_EQ(dictFind(stdCf, "Length")->intValue, 32);
  for (const char* key : {"U", "O"}) {
    const std::string v = stringEntry(d, key);
    ASSERT_EQ(v.size(), 127u) << key;
    EXPECT_EQ(v.substr(48), std::string(79, '\0')) << key;
  }
  EXPECT_EQ(stringEntry(d, "UE").size(), 32u);
  EXPECT_EQ(stringEntry(d, "OE").size(), 32u);
  EXPECT_EQ(a.enc->fileKey.length, 32);

  // Perms, one AES-256 block under the file key: P, FF FF FF FF, T, "adb".
  const std::string sealedPerms = stringEntry(d, "Perms");
  ASSERT_EQ(sealedPerms.size(), 16u);
  AesContext aes;
  ASSERT_TRUE(aes.setDecryptKey(a.enc->fileKey.bytes, 256));
  uint8_t block[16];
  aes.decryptBlock(reinterpret_cast<const uint8_t*>(sealedPerms.data()), block);
  EXPECT_EQ(int32_t(uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16 |
                    uint32_t(block[3]) << 24),
            perms);
  EXPECT_EQ(toHex(block + 4, 4), "ffffffff");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 8), 4), "Tadb");

  // The values check out with the revision 6 hash itself.
  const std::string u = stringEntry(d, "U");
  uint8_t hash[32];
  ASSERT_TRUE(computeHardenedHash(reinterpret_cast<const uint8_t*>("user"), 4,
                                  reinterpret_cast<const uint8_t*>(u.data()) + 32, nullptr, hash));
  EXPECT_EQ(toHex(hash, 32), toHex(reinterpret_cast<const uint8_t*>(u.data()), 32));

  int32_t p = 0;
  std::string userKey, ownerKey;
  EXPECT_EQ(reopen(*a.enc, "", "user", &p, &userKey), "user");
  EXPECT_EQ(p, perms);
  EXPECT_EQ(reopen(*a.enc, "", "owner", &p, &ownerKey), "owner");
  EXPECT_EQ(p, -1);
  EXPECT_EQ(userKey, toHex(a.enc->fileKey.bytes, 32));
  EXPECT_EQ(ownerKey, userKey);
  EXPECT_EQ(reopen(*a.enc, "", "wrong"), "refused");

  // Keys and salts are random: a second dictionary for the same passwords
  // shares nothing with the first.
  EncryptAs b("user", "owner", 3, perms);
  EXPECT_NE(toHex(b.enc->fileKey.bytes, 32), toHex(a.enc->fileKey.bytes, 32));
  EXPECT_NE(stringEntry(&b.enc->encryptDict, "U").substr(32, 16), u.substr(32, 16));
  EXPECT_NE(stringEntry(&b.enc->encryptDict, "O").substr(32, 16), stringEntry(d, "O").substr(32, 16));
}

TEST(Encryptor, Revision4Dictionary) {
  const int32_t perms = (0xF3C & 0xF3C) | ~0xF3F;
  const std::string id = "fedcba9876543210";
  EncryptAs a("user", "owner", 2, perms, id);
  ASSERT_TRUE(a.enc->ready());
  const PdfDict* d = &a.enc->encryptDict;
  EXPECT_EQ(entry(d, "V")->intValue, 4);
  EXPECT_EQ(entry(d, "R")->intValue, 4);
  EXPECT_EQ(entry(d, "Length")->intValue, 128);
  EXPECT_EQ(dictFind(d, "UE"), nullptr);
  EXPECT_EQ(dictFind(d, "Perms"), nullptr);
  const PdfDict* stdCf = dictFind(entry(d, "CF")->dict, "StdCF")->dict;
  EXPECT_STREQ(dictFind(stdCf, "CFM")->name, "AESV2");
  EXPECT_EQ(dictFind(stdCf, "Length")->intValue, 16);
  const std::string u = stringEntry(d, "U"), o = stringEntry(d, "O");
  ASSERT_EQ(u.size(), 32u);
  ASSERT_EQ(o.size(), 32u);
  EXPECT_EQ(toHex(reinterpret_cast<const uint8_t*>(u.data()) + 16, 16), toHex(kPasswordPadding, 16));

  // O hides the user password under the owner password: recovering it gives
  // U and the file key.
  StandardKeyParams params;
  params.revision = 4;
  params.keyLength = 16;
  params.permissions = perms;
  params.id = reinterpret_cast<const uint8_t*>(id.data());
  params.idLength = 16;
  params.o = reinterpret_cast<const uint8_t*>(o.data());
  params.oLength = 32;
  uint8_t hash[32], key[16];
  ASSERT_TRUE(userHashFromOwnerPassword(params, reinterpret_cast<const uint8_t*>("owner"), 5, hash, key));
  EXPECT_EQ(toHex(hash, 16), toHex(reinterpret_cast<const uint8_t*>(u.data()), 16));
  EXPECT_EQ(toHex(key, 16), toHex(a.enc->fileKey.bytes, 16));

  int32_t p = 0;
  EXPECT_EQ(reopen(*a.enc, id, "user", &p), "user");
  EXPECT_EQ(p, perms);
  EXPECT_EQ(reopen(*a.enc, id, "owner", &p), "owner");
  EXPECT_EQ(p, -1);
  EXPECT_EQ(reopen(*a.enc, id, "wrong"), "refused");
  EXPECT_EQ(reopen(*a.enc, "another id 12345", "user"), "refused");

  // Methods 0 and 1 also give the revision 4 AES-128 dictionary.
  for (int32_t method : {0, 1}) {
    EncryptAs other("user", "owner", method, perms, id);
    EXPECT_EQ(dictFind(&other.enc->encryptDict, "R")->intValue, 4);
    EXPECT_EQ(other.enc->methods.strings, 2);
  }
}

// An empty owner password: O comes from the user password, which passes the
// user test first and opens with the permissions of P.
TEST(Encryptor, EmptyOwnerPasswordUsesTheUserPassword) {
  for (int32_t method : {2, 3}) {
    EncryptAs a("only", "", method, -4);
    int32_t p = 0;
    EXPECT_EQ(reopen(*a.enc, "0123456789abcdef", "only", &p), "user") << method;
    EXPECT_EQ(p, -4);
    EXPECT_EQ(reopen(*a.enc, "0123456789abcdef", ""), "refused") << method;
  }
}

TEST(Encryptor, RoundTripsThroughTheHandler) {
  for (int32_t method : {2, 3}) {
    SCOPED_TRACE(method);
    EncryptAs a("u", "o", method, -4);
    StandardSecurityHandler h(reinterpret_cast<const uint8_t*>("o"), 1);
    ByteString id = bytes("0123456789abcdef");
    ASSERT_EQ(h.open(&id, &a.enc->encryptDict), Status::ok);
    clearByteString(&id);
    expectRoundTrip(a.enc.get(), &h);
    // AES output: IV and padded ciphertext, (n + 32) & ~15.
    EXPECT_EQ(a.enc->outputLength(5), 32);
    EXPECT_EQ(a.enc->outputLength(16), 48);
    uint8_t out[32], again[32];
    int32_t n = 0;
    a.enc->encrypt(1, 0, reinterpret_cast<const uint8_t*>("hello"), 5, out, &n);
    EXPECT_EQ(n, 32);
    a.enc->encrypt(1, 0, reinterpret_cast<const uint8_t*>("hello"), 5, again, &n);
    EXPECT_NE(toHex(out, 32), toHex(again, 32));  // a random IV each time
  }
}

// The encryptor a handler makes writes what that handler (and so the file's
// readers) decrypt, for every revision; the exempt object stays plain.
TEST(Encryptor, FromAnOpenedHandler) {
  for (const FixtureCase& c : loadFixtureCases()) {
    SCOPED_TRACE(c.name);
    PdfDict dict;
    c.values.toDict(&dict);
    StandardSecurityHandler h(reinterpret_cast<const uint8_t*>(c.user.data()), int32_t(c.user.size()));
    ByteString id{int32_t(c.values.id.size()), const_cast<uint8_t*>(c.values.id.data())};
    ASSERT_EQ(h.open(&id, &dict), Status::ok);
    h.exemptObject = 30;
    std::unique_ptr<EncryptorBase> enc(h.createEncryptor());
    ASSERT_NE(enc, nullptr);
    expectRoundTrip(enc.get(), &h);
    EXPECT_EQ(enc->encryptDict.count, dict.count);
    uint8_t out[64];
    int32_t n = 0;
    enc->encrypt(30, 0, reinterpret_cast<const uint8_t*>("metadata"), 8, out, &n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(n)), "metadata");
  }
}

// Files written through the encryptor: qpdf checks them with either
// password and shows the permissions set; pdftotext reads the same text as
// from the unencrypted file.
TEST(Encryptor, QpdfAndPdftotextReadEncryptedFiles) {
  if (!testsupport::haveTool("qpdf") || !testsupport::haveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext missing";
  const std::string dir = testsupport::scratchDir();
  const std::string id = "0123456789abcdef";
  ASSERT_TRUE(writeMiniPdf(dir + "/plain.pdf", nullptr, id));
  std::string plainText;
  ASSERT_EQ(testsupport::runCommand("pdftotext " + dir + "/plain.pdf -", &plainText), 0);
  ASSERT_NE(plainText.find(kMiniPdfText), std::string::npos);

  // Print and copy allowed; modify, annotate, forms, assembly and
  // high-quality print refused.
  const int32_t perms = ((4 | 16) & 0xF3C) | ~0xF3F;
  for (int32_t method : {2, 3}) {
    SCOPED_TRACE(method);
    EncryptAs a("user pw", "owner pw", method, perms, id);
    const std::string path = dir + "/enc" + std::to_string(method) + ".pdf";
    ASSERT_TRUE(writeMiniPdf(path, a.enc.get(), id));
    for (const char* pw : {"user pw", "owner pw"}) {
      std::string out;
      EXPECT_EQ(testsupport::runCommand("qpdf --check --password=" + testsupport::shellQuote(pw) + " " + path +
                                            " 2>&1",
                                        &out),
                0)
          << out;
      std::string text;
      const std::string flag = std::string(pw) == "owner pw" ? "-opw " : "-upw ";
      EXPECT_EQ(testsupport::runCommand("pdftotext " + flag + testsupport::shellQuote(pw) + " " + path + " -", &text),
                0);
      EXPECT_EQ(text, plainText);
    }
    std::string wrong;
    EXPECT_NE(testsupport::runCommand("qpdf --check --password=nope " + path + " 2>&1", &wrong), 0);
    std::string shown;
    testsupport::runCommand("qpdf --show-encryption --password='user pw' " + path, &shown);
    EXPECT_NE(shown.find("R = " + std::string(method == 3 ? "6" : "4")), std::string::npos) << shown;
    EXPECT_NE(shown.find("P = " + std::to_string(perms)), std::string::npos) << shown;
    EXPECT_NE(shown.find("print low resolution: allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("extract for any purpose: allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("print high resolution: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("modify annotations: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("modify other: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find(method == 3 ? "AESv3" : "AESv2"), std::string::npos) << shown;
  }
}
