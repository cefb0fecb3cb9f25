// The certificate layer against PKCS#12 identities, signatures and recipient
// envelopes made by the openssl tool (tests/fixtures/security/make_cert_fixtures.sh).
#include "security/certificate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "security_test_util.h"
#include "test_support.h"

using namespace vex;

using sectest::patternBytes;
using sectest::toHex;

namespace {

const char* kPassword = "secret";

// These deleters tie the library's free functions to unique_ptr, which skips them for a null
// pointer, so a failed load or signing needs no special care.
struct BufferFree {
  void operator()(SizedBuffer* b) const { freeSizedBuffer(b); }
};
struct BundleFree {
  void operator()(CertBundle* b) const { freeCertBundle(b); }
};
using Buffer = std::unique_ptr<SizedBuffer, BufferFree>;
using Bundle = std::unique_ptr<CertBundle, BundleFree>;

// An empty vector gives a buffer of length 0. The copy is skipped then, because data() may be null
// and memcpy must not get a null pointer.
Buffer bufferOf(const std::vector<uint8_t>& bytes) {
  Buffer b(newSizedBuffer(int32_t(bytes.size())));
  if (b && !bytes.empty()) std::memcpy(b->bytes(), bytes.data(), bytes.size());
  return b;
}

// An unreadable file is recorded as a failure under its name, but the test goes on with whatever
// was read, so callers that need the bytes check their results too.
std::vector<uint8_t> fixture(const std::string& name) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(testsupport::readFile(testsupport::fixturePath("security/cert/" + name), bytes)) << name;
  return bytes;
}

// The image buffer is freed on return, so every test uses the bundle after the bytes it was loaded
// from are gone.
Bundle identity(const std::string& name, const char* password = kPassword) {
  Buffer image = bufferOf(fixture(name));
  return Bundle(loadPkcs12(image.get(), password));
}

// The content travels in a memory BIO that is freed here, before the caller looks at the
// signature. A null result is passed on for the caller to check.
Buffer sign(const CertBundle* id, const std::vector<uint8_t>& data) {
  MemoryBio* bio = newMemoryBio();
  EXPECT_EQ(memoryBioWrite(bio, data.data(), int32_t(data.size())), int32_t(data.size()));
  Buffer signature(signDetached(id, bio));
  memoryBioFree(bio);
  return signature;
}

// The tests tell three results apart: 1 when the signature matches the data, 0 when it can be
// decoded but does not match, and -1 when it can't be decoded.
int32_t verify(const SizedBuffer* signature, const std::vector<uint8_t>& data) {
  MemoryBio* bio = newMemoryBio();
  memoryBioWrite(bio, data.data(), int32_t(data.size()));
  int32_t result = verifyDetached(signature, bio);
  memoryBioFree(bio);
  return result;
}

// The fallback text keeps a null result from reaching the std::string constructor, which must not
// be given a null pointer.
std::string subjectOf(const CertBundle* b) {
  char text[1020];
  return certSubjectText(b, text, sizeof text) ? text : "(none)";
}

// All four are held to the same results in loading, signing and verifying, including the one named
// expired.p12.
const char* kIdentities[] = {"identity.p12", "identity-legacy.p12", "chain.p12", "expired.p12"};

}  // namespace

TEST(Certificate, LoadsPkcs12Identities) {
  for (const char* name : kIdentities) EXPECT_NE(identity(name), nullptr) << name;
  // A wrong, an empty and a null password must each end in a null bundle.
  EXPECT_EQ(identity("identity.p12", "wrong"), nullptr);
  EXPECT_EQ(identity("identity-legacy.p12", ""), nullptr);
  EXPECT_EQ(identity("identity.p12", nullptr), nullptr);

  std::vector<uint8_t> image = fixture("identity.p12");
  std::vector<uint8_t> damaged = image;
  // Inverting one middle byte keeps the length, while the truncated copy keeps only the first
  // half. The last input of the loop is a lone DER sequence tag with no length after it.
  damaged[damaged.size() / 2] ^= 0xFF;
  std::vector<uint8_t> truncated(image.begin(), image.begin() + long(image.size() / 2));
  for (const auto& bytes : {damaged, truncated, patternBytes(3000, 1), std::vector<uint8_t>{0x30}}) {
    Buffer b = bufferOf(bytes);
    EXPECT_EQ(Bundle(loadPkcs12(b.get(), kPassword)), nullptr);
  }
  // An empty buffer is a real object of length 0 and so a different case from the null image
  // below. A negative length gives no buffer at all.
  Buffer empty(newSizedBuffer(0));
  EXPECT_EQ(Bundle(loadPkcs12(empty.get(), kPassword)), nullptr);
  EXPECT_EQ(Bundle(loadPkcs12(nullptr, kPassword)), nullptr);
  EXPECT_EQ(newSizedBuffer(-1), nullptr);
}

TEST(Certificate, NamesAndVersion) {
  Bundle id = identity("identity.p12");
  ASSERT_NE(id, nullptr);
  char text[1020];
  EXPECT_STREQ(certIssuerText(id.get(), text, sizeof text), "/CN=Test/O=Org");
  EXPECT_STREQ(certSubjectText(id.get(), text, sizeof text), "/CN=Test/O=Org");
  EXPECT_EQ(certVersion(id.get()), 2);
  char small[6];
  // The full subject has 14 characters, so with 6 bytes at most 5 of them can stay in front of the
  // terminator.
  ASSERT_NE(certSubjectText(id.get(), small, sizeof small), nullptr);
  EXPECT_LT(std::strlen(small), sizeof small);  // cut, still terminated
  // With size 0 there is no room even for the terminator, so the answer is null.
  EXPECT_EQ(certSubjectText(id.get(), small, 0), nullptr);

  // Issuer and subject are equal in the first identity and would hide a mix-up of the two calls.
  // Here they differ.
  Bundle leaf = identity("chain.p12");
  ASSERT_NE(leaf, nullptr);
  EXPECT_STREQ(certIssuerText(leaf.get(), text, sizeof text), "/CN=Test CA/O=Org");
  EXPECT_STREQ(certSubjectText(leaf.get(), text, sizeof text), "/CN=Leaf/O=Org");

  // text still holds the leaf's subject at this point, so the empty string checked next shows that
  // the failing call cleared the buffer.
  EXPECT_EQ(certIssuerText(nullptr, text, sizeof text), nullptr);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(certVersion(nullptr), -1);
}

// Signing and verifying in process, and the same signatures checked by the
// openssl tool; a changed byte fails both.
TEST(Certificate, DetachedSignatureRoundTrip) {
  // Without the tool only the command-line checks are left out; the in-process round trip still
  // runs.
  const bool haveOpenssl = testsupport::haveTool("openssl");
  const std::string dir = testsupport::scratchDir();
  std::vector<uint8_t> data = patternBytes(5000, 3);
  std::vector<uint8_t> changed = data;
  // One flipped bit leaves the length at 5000, so only a check of the content itself can notice
  // it.
  changed[1234] ^= 1;
  ASSERT_TRUE(testsupport::writeFile(dir + "/data.bin", std::string(data.begin(), data.end())));
  ASSERT_TRUE(testsupport::writeFile(dir + "/changed.bin", std::string(changed.begin(), changed.end())));
  for (const char* name : kIdentities) {
    SCOPED_TRACE(name);
    Bundle id = identity(name);
    ASSERT_NE(id, nullptr);
    Buffer signature = sign(id.get(), data);
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(verify(signature.get(), data), 1);
    EXPECT_EQ(verify(signature.get(), changed), 0);
    // Missing content counts as a mismatch, 0, and not as a decoding error, because the signature
    // itself is intact.
    EXPECT_EQ(verify(signature.get(), {}), 0);

    // The bundle read back from the signature must name the same signer as the identity that made
    // it.
    Bundle parsed(parseSignature(signature.get()));
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(subjectOf(parsed.get()), subjectOf(id.get()));
    EXPECT_EQ(certVersion(parsed.get()), certVersion(id.get()));

    if (!haveOpenssl) continue;
    const std::string sig = dir + "/sig.der";
    ASSERT_TRUE(testsupport::writeFile(sig, signature->bytes(), size_t(signature->length)));
    // The option -noverify skips the check of the signer's certificate chain, which no trust
    // anchor is given for here, but still checks the signature over the content. -content supplies
    // the data that a detached signature does not carry.
    auto cms = [&](const std::string& content) {
      return testsupport::runCommand("openssl cms -verify -binary -inform DER -noverify -in " +
                                     testsupport::shellQuote(sig) + " -content " + testsupport::shellQuote(content) +
                                     " -out /dev/null 2>/dev/null");
    };
    EXPECT_EQ(cms(dir + "/data.bin"), 0);
    EXPECT_NE(cms(dir + "/changed.bin"), 0);
  }
  // The self-signed identity as its own anchor, checked by `openssl smime`.
  if (haveOpenssl) {
    // The temporary identity is destroyed at the end of this statement, so the signature has to
    // stand on its own. Unlike the command above, this one leaves out -noverify, so the
    // certificate must also chain to the given anchor.
    Buffer signature = sign(identity("identity.p12").get(), data);
    ASSERT_NE(signature, nullptr);
    ASSERT_TRUE(testsupport::writeFile(dir + "/sig.der", signature->bytes(), size_t(signature->length)));
    EXPECT_EQ(testsupport::runCommand("openssl smime -verify -binary -inform DER -in " +
                                      testsupport::shellQuote(dir + "/sig.der") + " -content " +
                                      testsupport::shellQuote(dir + "/data.bin") + " -CAfile " +
                                      testsupport::shellQuote(testsupport::fixturePath("security/cert/identity-cert.pem")) +
                                      " -out /dev/null 2>/dev/null"),
              0);
  }
}

TEST(Certificate, VerifiesSignaturesMadeByOpenssl) {
  if (!testsupport::haveTool("openssl")) GTEST_SKIP() << "openssl not installed";
  const std::string dir = testsupport::scratchDir();
  std::vector<uint8_t> data = patternBytes(3000, 9);
  ASSERT_TRUE(testsupport::writeFile(dir + "/signed.bin", std::string(data.begin(), data.end())));
  const std::string q = testsupport::shellQuote(dir);
  // The first command writes the key and certificate unencrypted into signer.pem, because smime
  // reads both from the -signer file when no separate key is named. The steps are joined by &&, so
  // a failure of either one fails the test.
  ASSERT_EQ(testsupport::runCommand(
                "cd " + q + " && openssl pkcs12 -in " +
                testsupport::shellQuote(testsupport::fixturePath("security/cert/chain.p12")) +
                " -passin pass:secret -nodes -out signer.pem 2>/dev/null && openssl smime -sign -binary -outform DER"
                " -in signed.bin -signer signer.pem -out opensslsig.der 2>/dev/null"),
            0);
  std::vector<uint8_t> der;
  ASSERT_TRUE(testsupport::readFile(dir + "/opensslsig.der", der));
  Buffer signature = bufferOf(der);
  EXPECT_EQ(verify(signature.get(), data), 1);
  data[0] ^= 0x80;
  EXPECT_EQ(verify(signature.get(), data), 0);
  Bundle parsed(parseSignature(signature.get()));
  EXPECT_EQ(subjectOf(parsed.get()), "/CN=Leaf/O=Org");
}

TEST(Certificate, UndecodableSignatures) {
  std::vector<uint8_t> data = patternBytes(100, 1);
  Bundle id = identity("identity.p12");
  Buffer good = sign(id.get(), data);
  ASSERT_NE(good, nullptr);
  std::vector<uint8_t> der(good->bytes(), good->bytes() + good->length);
  // Dropping the last 10 bytes leaves the outer DER length promising more than is there. Such
  // input must give -1, not the 0 of a mismatch.
  std::vector<uint8_t> truncated(der.begin(), der.begin() + long(der.size() - 10));
  for (const auto& bytes : {truncated, patternBytes(500, 2), std::vector<uint8_t>{}}) {
    Buffer b = bufferOf(bytes);
    EXPECT_EQ(verify(b.get(), data), -1);
    EXPECT_EQ(Bundle(parseSignature(b.get())), nullptr);
  }
  // A digest algorithm nobody knows (the SHA-256 identifier with its last
  // arc changed, in the digest set and the signer's entry): no match, and
  // nothing of the check left behind.
  const std::vector<uint8_t> sha256 = {0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
  std::vector<uint8_t> unknown = der;
  int32_t replaced = 0;
  // Each search resumes behind the last match. A match at offset 40 covers bytes 40 to 50, so at
  // moves to 51 and at[-1] is byte 50, the last of the identifier.
  for (auto at = unknown.begin(); (at = std::search(at, unknown.end(), sha256.begin(), sha256.end())) != unknown.end();
       ++replaced) {
    at += long(sha256.size());
    // Only a value changes and no length does, so the DER structure still decodes and the expected
    // result is 0 rather than -1.
    at[-1] = 0x7F;
  }
  // With fewer than two replacements one of the two places would still name the known digest, and
  // the check below would test something else.
  ASSERT_GE(replaced, 2);
  Buffer strange = bufferOf(unknown);
  EXPECT_EQ(verify(strange.get(), data), 0);
  // A recipient envelope is PKCS#7 too, but holds no signer.
  Buffer envelope = bufferOf(fixture("envelope-aes256.der"));
  // The envelope decodes, so verifying gives 0, but there is no signer to build a bundle from.
  EXPECT_EQ(Bundle(parseSignature(envelope.get())), nullptr);
  EXPECT_EQ(verify(envelope.get(), data), 0);
  EXPECT_EQ(verifyDetached(nullptr, nullptr), -1);
  EXPECT_EQ(signDetached(nullptr, nullptr), nullptr);
  Bundle parsed(parseSignature(good.get()));
  MemoryBio* bio = newMemoryBio();
  memoryBioWrite(bio, data.data(), int32_t(data.size()));
  EXPECT_EQ(signDetached(parsed.get(), bio), nullptr);  // a signature bundle has no key
  memoryBioFree(bio);
}

TEST(Certificate, OpensRecipientEnvelopes) {
  const std::vector<uint8_t> seed = fixture("seed.bin");
  // The decrypt calls below write into 24-byte arrays and are expected to return 24, so the
  // fixture must have just this size.
  ASSERT_EQ(seed.size(), 24u);
  Bundle id = identity("identity.p12");
  Bundle legacy = identity("identity-legacy.p12");
  Bundle other = identity("other.p12");
  ASSERT_TRUE(id && legacy && other);
  // forOther tells whether other.p12 is among the recipients too. Where it is not, decrypting with
  // it must return 0.
  struct Case {
    const char* envelope;
    bool forOther;
  } cases[] = {{"envelope-aes256.der", false},
               {"envelope-des3.der", false},
               {"envelope-rc2-40.der", false},
               {"envelope-cms-aes128.der", false},
               {"envelope-two.der", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.envelope);
    std::vector<uint8_t> env = fixture(c.envelope);
    uint8_t out[24];
    for (const CertBundle* holder : {id.get(), legacy.get()}) {
      // Clearing out keeps the seed found for the previous holder from passing as a result of this
      // one.
      std::memset(out, 0, sizeof out);
      ASSERT_EQ(decryptPubSecSeed(holder, out, env.data(), int32_t(env.size())), 24);
      EXPECT_EQ(toHex(out, 24), toHex(seed));
    }
    EXPECT_EQ(decryptPubSecSeed(other.get(), out, env.data(), int32_t(env.size())), c.forOther ? 24 : 0);
    // An envelope that lacks its last 20 bytes must yield 0, even for a rightful recipient.
    std::vector<uint8_t> cut(env.begin(), env.begin() + long(env.size() - 20));
    EXPECT_EQ(decryptPubSecSeed(id.get(), out, cut.data(), int32_t(cut.size())), 0);
  }
  uint8_t out[24];
  std::vector<uint8_t> junk = patternBytes(400, 8);
  // Junk, empty input and a missing bundle all answer 0, so a caller can compare against the
  // expected length alone.
  EXPECT_EQ(decryptPubSecSeed(id.get(), out, junk.data(), int32_t(junk.size())), 0);
  EXPECT_EQ(decryptPubSecSeed(id.get(), out, nullptr, 0), 0);
  EXPECT_EQ(decryptPubSecSeed(nullptr, out, junk.data(), int32_t(junk.size())), 0);
  // A signature is no envelope.
  Buffer signature = sign(id.get(), junk);
  EXPECT_EQ(decryptPubSecSeed(id.get(), out, signature->bytes(), signature->length), 0);
}

// The key digests against `openssl dgst` over the concatenated input.
TEST(Certificate, PubSecKeyDigests) {
  if (!testsupport::haveTool("openssl")) GTEST_SKIP() << "openssl not installed";
  // The digest functions get only a pointer to the seed and no length. The expected input holds
  // all 20 bytes, so they must read exactly 20.
  const std::vector<uint8_t> seed = patternBytes(20, 1);
  const std::vector<uint8_t> r1 = patternBytes(300, 2), r2 = patternBytes(77, 3);
  // The spans only point into r1 and r2, which must stay unchanged while the cases run.
  const ByteSpan recipients[] = {{r1.data(), int32_t(r1.size())}, {r2.data(), int32_t(r2.size())}};
  struct Case {
    int32_t count, flag;
  } cases[] = {{1, 0}, {1, 1}, {2, 0}, {2, 0x7F01}, {2, 0x100}, {0, 0}};
  const std::string dir = testsupport::scratchDir();
  for (const Case& c : cases) {
    std::string input(seed.begin(), seed.end());
    for (int32_t k = 0; k < c.count; k++)
      input.append(reinterpret_cast<const char*>(recipients[k].bytes), size_t(recipients[k].length));
    // Only the low byte of the flag counts: 0x7F01 adds the four bytes, while 0x100 has a low byte
    // of zero and adds none. In the case with count 0 the seed alone is hashed.
    if (c.flag & 0xFF) input.append(4, '\xFF');
    ASSERT_TRUE(testsupport::writeFile(dir + "/keyinput", input));
    std::string sha1, sha256;
    // With -r the tool prints the hex digest first and the file name after it, so the checks below
    // take 40 characters for 20 bytes and 64 for 32.
    testsupport::runCommand("openssl dgst -sha1 -r " + testsupport::shellQuote(dir + "/keyinput"), &sha1);
    testsupport::runCommand("openssl dgst -sha256 -r " + testsupport::shellQuote(dir + "/keyinput"), &sha256);
    uint8_t out1[20], out256[32];
    ASSERT_TRUE(pubSecKeySha1(out1, seed.data(), recipients, c.count, c.flag));
    ASSERT_TRUE(pubSecKeySha256(out256, seed.data(), recipients, c.count, c.flag));
    EXPECT_EQ(toHex(out1, 20), sha1.substr(0, 40)) << c.count << " " << c.flag;
    EXPECT_EQ(toHex(out256, 32), sha256.substr(0, 64)) << c.count << " " << c.flag;
  }
  // A recipient without bytes but with a length of 5 must be refused, not read.
  const ByteSpan bad[] = {{nullptr, 5}};
  uint8_t out[32];
  EXPECT_FALSE(pubSecKeySha1(out, seed.data(), bad, 1, 0));
}
