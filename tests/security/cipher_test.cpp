// AES and RC4 against the FIPS 197 and published vectors, against libcrypto
// EVP for every length 0..300 and 1 MB, and against `openssl enc` for a few.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>

#include "security/aes.h"
#include "security/rc4.h"
#include "security_test_util.h"
#include "test_support.h"

using namespace vex;

using sectest::fromHex;
using sectest::patternBytes;
using sectest::toHex;

namespace {

// Any value but 128 and 192 selects the 256-bit cipher, so callers must pass one of the three
// sizes.
const EVP_CIPHER* evpAesCbc(int bits) {
  return bits == 128 ? EVP_aes_128_cbc() : bits == 192 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
}

// The oracle: libcrypto's cipher (PKCS#7 padding for CBC when pad is set).
std::vector<uint8_t> evpCrypt(const EVP_CIPHER* cipher, const std::vector<uint8_t>& key, const uint8_t* iv,
                              const std::vector<uint8_t>& in, bool encrypt, bool pad) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // Padding adds at most one block of 16 bytes, so 32 spare bytes are enough for the update and
  // final steps together.
  std::vector<uint8_t> out(in.size() + 32);
  int n = 0, m = 0;
  // The cipher is set first without a key, so that the key length can be changed before the key is
  // read. RC4 needs this for its keys of 1 to 256 bytes.
  EXPECT_EQ(EVP_CipherInit_ex(ctx, cipher, nullptr, nullptr, nullptr, encrypt ? 1 : 0), 1);
  EXPECT_EQ(EVP_CIPHER_CTX_set_key_length(ctx, int(key.size())), 1);
  EXPECT_EQ(EVP_CipherInit_ex(ctx, nullptr, nullptr, key.data(), iv, encrypt ? 1 : 0), 1);
  EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0);
  EXPECT_EQ(EVP_CipherUpdate(ctx, out.data(), &n, in.data(), int(in.size())), 1);
  // The final step writes behind the n bytes of the update. When decrypting without padding it
  // succeeds only if the input was a whole number of blocks.
  EXPECT_EQ(EVP_CipherFinal_ex(ctx, out.data() + n, &m), 1);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(size_t(n + m));
  return out;
}

// RC4 lives in libcrypto's legacy provider. Loading a provider explicitly turns off the automatic
// loading of the default one, so both are loaded here. A failed load leaves a null pointer, which
// the destructor skips.
struct LegacyProvider {
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
  ~LegacyProvider() {
    if (legacy) OSSL_PROVIDER_unload(legacy);
    if (base) OSSL_PROVIDER_unload(base);
  }
};

// The IV is copied first because the cipher call takes a writable buffer, while callers use the
// same iv0 again for the oracle and for later lengths.
std::vector<uint8_t> ourCbcEncrypt(int bits, const std::vector<uint8_t>& key, const uint8_t* iv0,
                                   const std::vector<uint8_t>& in) {
  AesContext aes;
  EXPECT_TRUE(aes.setEncryptKey(key.data(), bits));
  uint8_t iv[16];
  std::memcpy(iv, iv0, 16);
  // Padding always adds at least one byte, so a whole block is added to full input: 0 bytes become
  // 16, 16 become 32, and 20 also become 32.
  std::vector<uint8_t> out((in.size() / 16 + 1) * 16);
  aesCbcEncryptPadded(aes, int32_t(in.size()), iv, in.data(), out.data());
  return out;
}

}  // namespace

TEST(Aes, Fips197Vectors) {
  struct Case {
    int bits;
    const char *key, *plain, *cipher;
  } cases[] = {
      {128, "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
      {128, "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {192, "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> key = fromHex(c.key), plain = fromHex(c.plain);
    AesContext enc, dec;
    ASSERT_TRUE(enc.setEncryptKey(key.data(), c.bits));
    ASSERT_TRUE(dec.setDecryptKey(key.data(), c.bits));
    // The key sizes 128, 192 and 256 give 10, 12 and 14 rounds.
    EXPECT_EQ(enc.rounds(), c.bits / 32 + 6);
    uint8_t block[16];
    enc.encryptBlock(plain.data(), block);
    EXPECT_EQ(toHex(block, 16), c.cipher) << c.bits;
    dec.decryptBlock(block, block);  // in place
    EXPECT_EQ(toHex(block, 16), c.plain) << c.bits;
  }
}

TEST(Aes, UnsupportedKeySizeLeavesTheContextAlone) {
  std::vector<uint8_t> key = fromHex("000102030405060708090a0b0c0d0e0f");
  std::vector<uint8_t> plain = fromHex("00112233445566778899aabbccddeeff");
  AesContext enc;
  ASSERT_TRUE(enc.setEncryptKey(key.data(), 128));
  // The 16 bytes of plain serve as a different key, so a refused call that still changed the round
  // keys would show in the ciphertext below. For 512 bits the refusal must also come before the
  // key is read, as only 16 bytes are there.
  for (int bits : {0, 64, 127, 129, 512, -128}) {
    EXPECT_FALSE(enc.setEncryptKey(plain.data(), bits));
    EXPECT_FALSE(enc.setDecryptKey(plain.data(), bits));
  }
  uint8_t block[16];
  // The refused setDecryptKey calls must not have switched the context away from encryption
  // either.
  enc.encryptBlock(plain.data(), block);
  EXPECT_EQ(toHex(block, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
  AesContext copy = enc;  // copies point at their own round keys
  copy.encryptBlock(plain.data(), block);
  EXPECT_EQ(toHex(block, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
}

TEST(Aes, PaddedEncryptionSizesAndPadding) {
  std::vector<uint8_t> key = patternBytes(16, 1);
  const uint8_t zeroIv[16] = {};
  AesContext dec;
  ASSERT_TRUE(dec.setDecryptKey(key.data(), 128));
  for (size_t length : {0u, 16u, 20u}) {
    std::vector<uint8_t> plain = patternBytes(length, 2);
    std::vector<uint8_t> cipher = ourCbcEncrypt(128, key, zeroIv, plain);
    ASSERT_EQ(cipher.size(), length == 0 ? 16u : 32u);
    // Decryption overwrites the IV, so each length starts with a new zero one.
    uint8_t iv[16] = {};
    std::vector<uint8_t> back(cipher.size());
    // Decryption does not strip the padding, which is why the tail can be inspected byte by byte.
    aesCbcDecrypt(dec, int32_t(cipher.size()), iv, cipher.data(), back.data());
    // For 20 bytes the remainder is 4 and the pad value 12, found in bytes 20 to 31. For 0 and 16
    // bytes it is 16, a whole block of padding.
    const uint8_t pad = uint8_t(16 - length % 16);
    EXPECT_EQ(toHex(back.data(), length), toHex(plain));
    for (size_t k = length; k < back.size(); k++) EXPECT_EQ(back[k], pad) << length;
  }
}

// CBC over every length 0..300 and 1 MB with each key size, against EVP.
TEST(Aes, CbcMatchesEvp) {
  for (int bits : {128, 192, 256}) {
    std::vector<uint8_t> key = patternBytes(size_t(bits / 8), uint32_t(bits));
    std::vector<uint8_t> iv0 = patternBytes(16, 99);
    AesContext dec;
    ASSERT_TRUE(dec.setDecryptKey(key.data(), bits));
    std::vector<size_t> lengths;
    // These lengths cover every remainder of 16 with up to 18 whole blocks.
    for (size_t n = 0; n <= 300; n++) lengths.push_back(n);
    lengths.push_back(1 << 20);
    for (size_t length : lengths) {
      // The length is the seed of the pattern, so the data differs from one length to the next.
      std::vector<uint8_t> plain = patternBytes(length, uint32_t(length));
      std::vector<uint8_t> expected = evpCrypt(evpAesCbc(bits), key, iv0.data(), plain, true, true);
      std::vector<uint8_t> ours = ourCbcEncrypt(bits, key, iv0.data(), plain);
      // An assertion ends the test at the first difference, as a wrong cipher would otherwise fail
      // for hundreds of lengths.
      ASSERT_EQ(toHex(ours), toHex(expected)) << bits << " " << length;

      // Decryption in place; the IV buffer ends holding the last block.
      std::vector<uint8_t> buffer = expected;
      uint8_t iv[16];
      std::memcpy(iv, iv0.data(), 16);
      // Input and output are the same buffer here. CBC needs each ciphertext block again to
      // decrypt the one after it, so the function must keep a block before overwriting it.
      aesCbcDecrypt(dec, int32_t(buffer.size()), iv, buffer.data(), buffer.data());
      // The comparison uses expected because buffer now holds plaintext. With the last ciphertext
      // block as its IV, a later call could continue the chain.
      EXPECT_EQ(std::memcmp(iv, expected.data() + expected.size() - 16, 16), 0);
      // The oracle runs without padding removal, so both results keep their padding bytes and have
      // equal lengths.
      std::vector<uint8_t> unpadded = evpCrypt(evpAesCbc(bits), key, iv0.data(), expected, false, false);
      ASSERT_EQ(toHex(buffer), toHex(unpadded)) << bits << " " << length;
    }
  }
}

TEST(Aes, CbcDecryptIgnoresATrailingPartialBlock) {
  std::vector<uint8_t> key = patternBytes(16, 5);
  AesContext dec;
  ASSERT_TRUE(dec.setDecryptKey(key.data(), 128));
  // 40 bytes: two whole blocks are decrypted, the last 8 bytes are neither
  // read nor written (ASan checks the read side on the exact-size input).
  std::vector<uint8_t> in = patternBytes(40, 6);
  // The filler value makes any write into the last 8 bytes visible.
  std::vector<uint8_t> out(40, 0xEE);
  uint8_t iv[16] = {};
  aesCbcDecrypt(dec, 40, iv, in.data(), out.data());
  for (size_t k = 32; k < 40; k++) EXPECT_EQ(out[k], 0xEE);
  // The IV ends as input bytes 16 to 31, the last whole block, and not as anything from the
  // partial one.
  EXPECT_EQ(std::memcmp(iv, in.data() + 16, 16), 0);
  aesCbcDecrypt(dec, -16, iv, in.data(), out.data());  // nothing to do
}

TEST(Rc4, PublishedVectors) {
  // RFC 6229, keystream bytes 0..15 for the 40-bit and 128-bit keys.
  struct Case {
    const char *key, *stream;
  } cases[] = {
      {"0102030405", "b2396305f03dc027ccc3524a0a1118a8"},
      {"0102030405060708090a0b0c0d0e0f10", "9ac7cc9a609d1ef7b2932899cde41b97"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> key = fromHex(c.key);
    uint8_t zeros[16] = {}, out[16];
    // RC4 combines its keystream with the input by XOR, so encrypting zeros yields the keystream
    // itself.
    ASSERT_TRUE(rc4Crypt(key.data(), int32_t(key.size()), zeros, out, 16));
    EXPECT_EQ(toHex(out, 16), c.stream);
    // The same key applied again restores the input.
    ASSERT_TRUE(rc4Crypt(key.data(), int32_t(key.size()), out, out, 16));
    EXPECT_EQ(toHex(out, 16), toHex(zeros, 16));
  }
}

TEST(Rc4, EmptyKeyIsRefused) {
  Rc4State rc4;
  uint8_t key[1] = {7};
  EXPECT_FALSE(rc4.setKey(key, 0));
  // A null key is refused even with a positive length.
  EXPECT_FALSE(rc4.setKey(nullptr, 5));
  uint8_t data[4] = {1, 2, 3, 4};
  // Input and output are the same array, so a refused key must leave the data as it was.
  EXPECT_FALSE(rc4Crypt(key, 0, data, data, 4));
  EXPECT_EQ(data[0], 1);
}

TEST(Rc4, MatchesEvpAndCarriesStateAcrossCalls) {
  // The providers must be loaded before the cipher is fetched. Being declared first, they are also
  // unloaded last, after the cipher is freed at the end of the test.
  LegacyProvider providers;
  EVP_CIPHER* rc4 = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
  if (!rc4) GTEST_SKIP() << "no RC4 in this libcrypto";
  // The list runs from the shortest to the longest key that RC4 takes, 1 to 256 bytes.
  for (size_t keyLength : {1u, 5u, 7u, 16u, 32u, 256u}) {
    std::vector<uint8_t> key = patternBytes(keyLength, uint32_t(keyLength) + 40);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; n++) lengths.push_back(n);
    lengths.push_back(1 << 20);
    for (size_t length : lengths) {
      std::vector<uint8_t> plain = patternBytes(length, uint32_t(length) + 3);
      std::vector<uint8_t> expected = evpCrypt(rc4, key, nullptr, plain, true, false);
      std::vector<uint8_t> ours(length);
      // Encrypting advances the state, so each length needs a new one with the key set again.
      Rc4State state;
      ASSERT_TRUE(state.setKey(key.data(), int32_t(key.size())));
      // A length of 300 is split into 100 and 200 bytes. For lengths 0 to 2 the first part is
      // empty, which checks that a call with no data does not move the keystream.
      size_t half = length / 3;  // two calls: the keystream continues
      state.crypt(ours.data(), plain.data(), int32_t(half));
      state.crypt(ours.data() + half, plain.data() + half, int32_t(length - half));
      ASSERT_EQ(toHex(ours), toHex(expected)) << keyLength << " " << length;
    }
  }
  EVP_CIPHER_free(rc4);
}

// A few lengths through the command-line tool, batched into one shell run.
TEST(Cipher, MatchesOpensslEnc) {
  if (!testsupport::haveTool("openssl")) GTEST_SKIP() << "openssl not installed";
  const std::string dir = testsupport::scratchDir() + "/enc";
  ASSERT_EQ(testsupport::runCommand("mkdir -p " + testsupport::shellQuote(dir)), 0);
  // Most lengths sit on or next to a block boundary, where the padding changes.
  const std::vector<size_t> lengths = {0, 1, 15, 16, 17, 31, 32, 33, 255, 300, 1 << 20};
  const std::vector<uint8_t> iv = patternBytes(16, 77);
  struct Job {
    std::string name, args;
    std::vector<uint8_t> key;
    int bits;  // AES key size, 0 for RC4
  };
  // Both providers are named for the RC4 jobs because naming only the legacy one would leave the
  // default one out.
  std::vector<Job> jobs = {
      {"aes128", "-aes-128-cbc", patternBytes(16, 128), 128},
      {"aes192", "-aes-192-cbc", patternBytes(24, 192), 192},
      {"aes256", "-aes-256-cbc", patternBytes(32, 256), 256},
      {"rc4", "-rc4 -provider legacy -provider default", patternBytes(16, 4), 0},
      {"rc440", "-rc4-40 -provider legacy -provider default", patternBytes(5, 40), 0},
  };
  // With set -e the first failing command ends the script with an error, so one exit status speaks
  // for all jobs.
  std::string script = "set -e; cd " + testsupport::shellQuote(dir) + "\n";
  for (size_t length : lengths) {
    // The second loop builds this pattern again with the same seed, length plus 1000, so the two
    // places must be changed together.
    std::vector<uint8_t> plain = patternBytes(length, uint32_t(length) + 1000);
    ASSERT_TRUE(testsupport::writeFile(dir + "/p" + std::to_string(length), std::string(plain.begin(), plain.end())));
    for (const Job& job : jobs) {
      // The key is given as hex, so no password derivation takes place and the output is bare
      // ciphertext. RC4 has no IV, and the AES jobs keep the tool's default padding, which
      // ourCbcEncrypt adds as well.
      script += "openssl enc " + job.args + " -nosalt -K " + toHex(job.key) +
                (job.bits ? " -iv " + toHex(iv) : std::string()) + " -in p" + std::to_string(length) + " -out " +
                job.name + "." + std::to_string(length) + "\n";
    }
  }
  ASSERT_TRUE(testsupport::writeFile(dir + "/run.sh", script));
  // A failing script skips the test instead of failing it, since some installations lack the RC4
  // ciphers. The AES comparisons are skipped with it.
  if (testsupport::runCommand("sh " + testsupport::shellQuote(dir + "/run.sh") + " 2>/dev/null") != 0) {
    GTEST_SKIP() << "openssl enc failed (no legacy provider?)";
  }
  for (size_t length : lengths) {
    std::vector<uint8_t> plain = patternBytes(length, uint32_t(length) + 1000);
    for (const Job& job : jobs) {
      std::vector<uint8_t> expected;
      // Once the script has succeeded, a missing output file is a real failure and no longer a
      // reason to skip.
      ASSERT_TRUE(testsupport::readFile(dir + "/" + job.name + "." + std::to_string(length), expected));
      std::vector<uint8_t> ours;
      if (job.bits) {
        ours = ourCbcEncrypt(job.bits, job.key, iv.data(), plain);
      } else {
        ours.resize(length);
        ASSERT_TRUE(rc4Crypt(job.key.data(), int32_t(job.key.size()), plain.data(), ours.data(), int32_t(length)));
      }
      EXPECT_EQ(toHex(ours), toHex(expected)) << job.name << " " << length;
    }
  }
}
