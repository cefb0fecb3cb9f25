// The standard security handler over Encrypt dictionaries: qpdf's file keys
// for every revision, the user and owner tests and their permissions, the
// crypt filter of strings, streams and embedded files, and hostile
// dictionaries refused without reading past any buffer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "encrypt_cases.h"
#include "security/object_crypt.h"
#include "security/standard_security_handler.h"
#include "security_test_util.h"

using namespace vex;

using sectest::toHex;

namespace {

std::unique_ptr<StandardSecurityHandler> handlerFor(const std::string& password) {
  return std::make_unique<StandardSecurityHandler>(reinterpret_cast<const uint8_t*>(password.data()),
                                                   int32_t(password.size()));
}

// Opens dict with password; returns "user:<key>", "owner:<key>" or "refused".
std::string openWith(const PdfDict* dict, const std::vector<uint8_t>& id, const std::string& password,
                     int32_t* permissions = nullptr) {
  auto h = handlerFor(password);
  ByteString first{int32_t(id.size()), const_cast<uint8_t*>(id.data())};
  const bool ok = h->open(id.empty() ? nullptr : &first, dict) == Status::ok;
  // The password never outlives open.
  EXPECT_EQ(h->password.length, 0);
  EXPECT_EQ(h->password.bytes, nullptr);
  if (permissions) *permissions = h->permissions;
  if (!ok) return "refused";
  return std::string(h->passwordMatch == PASSWORD_OWNER ? "owner:" : "user:") +
         toHex(h->fileKey.bytes, size_t(h->fileKey.length));
}

const FixtureCase& fixture(const std::string& name) {
  static const std::vector<FixtureCase> cases = loadFixtureCases();
  const FixtureCase* c = findFixtureCase(cases, name);
  EXPECT_NE(c, nullptr) << name;
  return *c;
}

}  // namespace

TEST(StandardHandler, OpensQpdfFixturesWithBothPasswords) {
  const std::vector<FixtureCase> cases = loadFixtureCases();
  ASSERT_FALSE(cases.empty());
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.name);
    PdfDict dict;
    c.values.toDict(&dict);
    int32_t perms = 0;
    EXPECT_EQ(openWith(&dict, c.values.id, c.user, &perms), "user:" + c.key);
    EXPECT_EQ(perms, c.values.p);
    EXPECT_EQ(openWith(&dict, c.values.id, c.owner, &perms), "owner:" + c.key);
    EXPECT_EQ(perms, -1);
    EXPECT_EQ(openWith(&dict, c.values.id, "wrong", &perms), "refused");
    EXPECT_EQ(perms, c.values.p);  // a refusal keeps P
  }
}

TEST(StandardHandler, MethodsFollowTheCryptFilters) {
  struct Case {
    const char* fixture;
    int32_t strings, streams, files;
  } cases[] = {
      {"r2-rc4-40", 1, 1, 1}, {"r3-rc4-128", 1, 1, 1}, {"r4-rc4-128", 1, 1, 1},
      {"r4-aes-128", 2, 2, 2}, {"r5-aes-256", 3, 3, 3}, {"r6-aes-256", 3, 3, 3},
  };
  for (const Case& c : cases) {
    const FixtureCase& f = fixture(c.fixture);
    PdfDict dict;
    f.values.toDict(&dict);
    auto h = handlerFor(f.user);
    ASSERT_TRUE(h->open(nullptr, &dict) == Status::ok || f.values.r < 5) << c.fixture;  // 2-4 need the ID
    h = handlerFor(f.user);
    ByteString id{int32_t(f.values.id.size()), const_cast<uint8_t*>(f.values.id.data())};
    ASSERT_EQ(h->open(&id, &dict), Status::ok) << c.fixture;
    EXPECT_EQ(h->methods.strings, c.strings) << c.fixture;
    EXPECT_EQ(h->methods.streams, c.streams) << c.fixture;
    EXPECT_EQ(h->methods.files, c.files) << c.fixture;
  }
}

// StmF, StrF and EFF each choose their own method; an EFF entry skips the
// password test only where strings and streams are plain (the document then
// opens without a key, and its embedded files read as empty), and never
// stops other data from being decrypted.
TEST(StandardHandler, EffAppliesToEmbeddedFilesOnly) {
  const FixtureCase& f = fixture("r6-aes-256");
  PdfDict dict;
  f.values.toDict(&dict);
  struct Case {
    const char *stmF, *strF, *eff;
    int32_t streams, strings, files;
    const char* wrongPassword;
  } cases[] = {
      {"Identity", "Identity", "StdCF", 0, 0, 3, "user:"},
      {"StdCF", "Identity", nullptr, 3, 0, 3, "refused"},
      {"StdCF", "StdCF", "Identity", 3, 3, 0, "refused"},
      {nullptr, nullptr, "StdCF", 0, 0, 3, "user:"},
      {"Missing", "StdCF", nullptr, 0, 3, 0, "refused"},
      {"Identity", "StdCF", "StdCF", 0, 3, 3, "refused"},
      {"Identity", "Identity", nullptr, 0, 0, 0, "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stmF ? c.stmF : "-") + "/" + (c.strF ? c.strF : "-") + "/" + (c.eff ? c.eff : "-"));
    c.stmF ? dictSetName(&dict, "StmF", c.stmF) : (dictRemove(&dict, "StmF"), true);
    c.strF ? dictSetName(&dict, "StrF", c.strF) : (dictRemove(&dict, "StrF"), true);
    c.eff ? dictSetName(&dict, "EFF", c.eff) : (dictRemove(&dict, "EFF"), true);
    EXPECT_EQ(openWith(&dict, {}, "wrong"), c.wrongPassword);
    if (std::string(c.wrongPassword) != "refused") {
      // Without the key an embedded file gives nothing (a failed decryption),
      // a plain stream reads as it is stored.
      auto keyless = handlerFor("wrong");
      ASSERT_EQ(keyless->open(nullptr, &dict), Status::ok);
      EXPECT_EQ(keyless->permissions, f.values.p);
      PdfDict file, plain;
      dictSetName(&file, "Type", "EmbeddedFile");
      uint8_t in[48] = "forty-eight bytes of an encrypted embedded file";
      uint8_t out[49];
      int32_t n = -1;
      EXPECT_FALSE(keyless->decryptStream(8, 0, &file, in, 48, out, &n));
      EXPECT_EQ(n, 0);
      EXPECT_TRUE(keyless->decryptStream(5, 0, &plain, in, 48, out, &n));
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(n)), std::string(reinterpret_cast<char*>(in), 48));
    }
    auto h = handlerFor(f.user);
    ASSERT_EQ(h->open(nullptr, &dict), Status::ok);
    EXPECT_EQ(h->methods.streams, c.streams);
    EXPECT_EQ(h->methods.strings, c.strings);
    EXPECT_EQ(h->methods.files, c.files);

    // The stream reader's view: embedded files, a stream's own Crypt
    // filter, and every other stream.
    PdfDict embedded, identityCrypt, namedCrypt, plain;
    dictSetName(&embedded, "Type", "EmbeddedFile");
    dictSetName(&identityCrypt, "Filter", "Crypt");
    PdfArray filters;
    arrayAppendName(&filters, "Crypt");
    arrayAppendName(&filters, "FlateDecode");
    PdfDict parms;
    dictSetName(&parms, "Name", "StdCF");
    PdfArray parmList;
    PdfObject parmsValue;
    setDictValue(&parmsValue);
    copyDict(parmsValue.dict, &parms);
    arrayAppend(&parmList, &parmsValue);
    clearValue(&parmsValue);
    dictSetArray(&namedCrypt, "Filter", &filters);
    dictSetArray(&namedCrypt, "DecodeParms", &parmList);
    EXPECT_EQ(streamCryptMethod(h->methods, &h->encryptDict, &embedded, 1), c.files);
    EXPECT_EQ(streamCryptMethod(h->methods, &h->encryptDict, &identityCrypt, 1), 0);
    EXPECT_EQ(streamCryptMethod(h->methods, &h->encryptDict, &namedCrypt, 1), 3);
    EXPECT_EQ(streamCryptMethod(h->methods, &h->encryptDict, &plain, 1), c.streams);
  }
}

TEST(StandardHandler, MetadataStreamsStayPlainWhenMetadataIsNotEncrypted) {
  const FixtureCase& f = fixture("r4-aes-128-cleartext-metadata");
  PdfDict dict;
  f.values.toDict(&dict);
  auto h = handlerFor(f.user);
  ByteString id{int32_t(f.values.id.size()), const_cast<uint8_t*>(f.values.id.data())};
  ASSERT_EQ(h->open(&id, &dict), Status::ok);
  EXPECT_EQ(h->encryptMetadata, 0);
  PdfDict meta;
  dictSetName(&meta, "Type", "Metadata");
  uint8_t in[40] = "<x:xmpmeta> stored as it is written .";
  uint8_t out[41];
  int32_t n = -1;
  EXPECT_TRUE(h->decryptStream(7, 0, &meta, in, 40, out, &n));
  EXPECT_EQ(n, 40);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 40), std::string(reinterpret_cast<char*>(in), 40));
  // The exempt object (the catalog's Metadata) is never decrypted, whatever
  // its generation, neither its strings nor its stream.
  h->exemptObject = 9;
  n = -1;
  EXPECT_TRUE(h->decrypt(9, 3, in, 40, out, &n));
  EXPECT_EQ(n, 40);
  PdfDict other;
  EXPECT_TRUE(h->decryptStream(9, 0, &other, in, 40, out, &n));
  EXPECT_EQ(n, 40);
  EXPECT_EQ(out[40], 0);
}

// Entries as hostile files write them: absurd lengths, short strings,
// unknown revisions, U given as a reference. None may crash or read past a
// buffer; where the key cannot be sound the handler refuses.
TEST(StandardHandler, HostileDictionaries) {
  struct Case {
    const char* fixture;
    const char* what;
    void (*edit)(PdfDict*);
    bool opens;
  } cases[] = {
      {"r3-rc4-128", "Length 4096 clamps to 16", [](PdfDict* d) { dictSetInt(d, "Length", 4096); }, true},
      {"r3-rc4-128", "Length -8 clamps to 5", [](PdfDict* d) { dictSetInt(d, "Length", -8); }, false},
      {"r2-rc4-40", "Length 4096 with R 2", [](PdfDict* d) { dictSetInt(d, "Length", 4096); }, true},
      {"r6-aes-256", "no Length with R 6", [](PdfDict* d) { dictRemove(d, "Length"); }, true},
      {"r5-aes-256", "Length 40 with R 5", [](PdfDict* d) { dictSetInt(d, "Length", 40); }, true},
      {"r4-aes-128", "AESV2 with Length 40", [](PdfDict* d) { dictSetInt(d, "Length", 40); }, true},
      {"r4-aes-128", "AESV3 below R 5", [](PdfDict* d) {
         PdfObject* cf = dictFind(d, "CF");
         dictSetName(dictFind(cf->dict, "StdCF")->dict, "CFM", "AESV3");
       }, false},
      {"r6-aes-256", "U of 40 bytes", [](PdfDict* d) { dictFind(d, "U")->length = 40; }, false},
      {"r6-aes-256", "UE of 16 bytes", [](PdfDict* d) { dictFind(d, "UE")->length = 16; }, false},
      {"r4-aes-128", "O of 20 bytes", [](PdfDict* d) { dictFind(d, "O")->length = 20; }, false},
      {"r2-rc4-40", "U of 31 bytes", [](PdfDict* d) { dictFind(d, "U")->length = 31; }, false},
      {"r3-rc4-128", "R 99", [](PdfDict* d) { dictSetInt(d, "R", 99); }, false},
      {"r3-rc4-128", "R -4", [](PdfDict* d) { dictSetInt(d, "R", -4); }, false},
      {"r6-aes-256", "U as a reference", [](PdfDict* d) { dictSetRef(d, "U", 12, 0); }, false},
      {"r6-aes-256", "no O", [](PdfDict* d) { dictRemove(d, "O"); }, false},
      {"r6-aes-256", "Filter /Other", [](PdfDict* d) { dictSetName(d, "Filter", "Other"); }, false},
      {"r6-aes-256", "R as the real 6.0", [](PdfDict* d) { dictSetReal(d, "R", Fixed26(6) << 26); }, true},
      {"r6-aes-256", "unknown CFM", [](PdfDict* d) {
         dictSetName(dictFind(dictFind(d, "CF")->dict, "StdCF")->dict, "CFM", "Whatever");
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + ": " + c.what);
    const FixtureCase& f = fixture(c.fixture);
    PdfDict dict;
    f.values.toDict(&dict);
    // Strings shortened in place keep their block, so copies are exact-size
    // and ASan sees any read past the shortened length.
    c.edit(&dict);
    const std::string result = openWith(&dict, f.values.id, f.user);
    EXPECT_EQ(result != "refused", c.opens) << result;
    EXPECT_EQ(openWith(&dict, f.values.id, "wrong"), "refused");
  }
  // An empty dictionary and no dictionary at all.
  PdfDict empty;
  EXPECT_EQ(openWith(&empty, {}, ""), "refused");
  auto h = handlerFor("");
  EXPECT_EQ(h->open(nullptr, nullptr), Status::refused);
}

// The Part's short-data rules for AES, whole blocks only, and round trips
// through the encryption side for every method and many lengths.
TEST(ObjectCrypt, DecryptionEdgeCases) {
  ByteString key;
  const uint8_t k16[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  setByteString(&key, k16, 16);
  uint8_t in[64], out[65];
  for (int i = 0; i < 64; i++) in[i] = uint8_t(i * 7);
  int32_t n = -1;
  EXPECT_TRUE(decryptObjectData(2, key, 1, 0, in, 10, out, &n));
  EXPECT_EQ(n, 10);
  EXPECT_EQ(toHex(out, 10), toHex(in, 10));
  EXPECT_TRUE(decryptObjectData(2, key, 1, 0, in, 20, out, &n));
  EXPECT_EQ(n, 0);

  // 48 bytes: IV and two blocks whose last plain byte is the pad count.
  auto sealed = [&](uint8_t lastByte, int32_t plainBlocks, std::vector<uint8_t>* cipher) {
    std::vector<uint8_t> plain(size_t(plainBlocks) * 16, 0x41);
    plain.back() = lastByte;
    cipher->assign(plain.size() + 32, 0);
    int32_t m = 0;
    // Encrypt plain minus one block of padding by hand: encrypt the whole
    // plain (which gets a pad block), then drop that block.
    ASSERT_TRUE(encryptObjectData(2, key, 1, 0, plain.data(), int32_t(plain.size()), cipher->data(), &m));
    cipher->resize(plain.size() + 16);
  };
  std::vector<uint8_t> c;
  sealed(0x11, 2, &c);
  EXPECT_TRUE(decryptObjectData(2, key, 1, 0, c.data(), 48, out, &n));
  EXPECT_EQ(n, 0);
  sealed(0x00, 2, &c);
  EXPECT_TRUE(decryptObjectData(2, key, 1, 0, c.data(), 48, out, &n));
  EXPECT_EQ(n, 32);
  sealed(0x04, 2, &c);
  // A trailing partial block (5 extra bytes) is dropped, never read.
  std::vector<uint8_t> ragged(c);
  ragged.resize(53, 0xEE);
  ragged.shrink_to_fit();
  EXPECT_TRUE(decryptObjectData(2, key, 1, 0, ragged.data(), 53, out, &n));
  EXPECT_EQ(n, 28);

  for (int32_t method : {0, 1, 2, 3}) {
    ByteString k;
    std::vector<uint8_t> kb = sectest::patternBytes(method == 3 ? 32 : 16, uint32_t(method));
    setByteString(&k, kb.data(), int32_t(kb.size()));
    for (int32_t length : {0, 1, 15, 16, 17, 31, 32, 33, 100}) {
      std::vector<uint8_t> plain = sectest::patternBytes(size_t(length), uint32_t(length));
      std::vector<uint8_t> cipher(size_t(encryptedLength(method, length)));
      int32_t m = -1;
      ASSERT_TRUE(encryptObjectData(method, k, 12, 3, plain.data(), length, cipher.data(), &m));
      ASSERT_EQ(m, int32_t(cipher.size()));
      std::vector<uint8_t> back(cipher.size() + 1);
      int32_t b = -1;
      ASSERT_TRUE(decryptObjectData(method, k, 12, 3, cipher.data(), m, back.data(), &b));
      EXPECT_EQ(toHex(back.data(), size_t(b)), toHex(plain)) << method << " " << length;
      EXPECT_EQ(back[size_t(b)], 0);
      if (method >= 2) {
        // A fresh random IV each time.
        std::vector<uint8_t> again(cipher.size());
        ASSERT_TRUE(encryptObjectData(method, k, 12, 3, plain.data(), length, again.data(), &m));
        EXPECT_NE(toHex(again.data(), 16), toHex(cipher.data(), 16));
      }
    }
    clearByteString(&k);
  }
  // Keys that cannot serve their method: nothing is produced.
  ByteString shortKey;
  setByteString(&shortKey, k16, 5);
  EXPECT_FALSE(decryptObjectData(2, shortKey, 1, 0, in, 48, out, &n));
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(decryptObjectData(3, shortKey, 1, 0, in, 48, out, &n));
  EXPECT_FALSE(decryptObjectData(1, ByteString(), 1, 0, in, 48, out, &n));
  EXPECT_FALSE(encryptObjectData(1, ByteString(), 1, 0, in, 48, out, &n));
  EXPECT_EQ(encryptedLength(2, 0x7FFFFFF0), -1);
  clearByteString(&shortKey);
  clearByteString(&key);
}
