// Password algorithms of the standard security handler: the file key of
// every qpdf-made fixture and of every encrypted corpus file with a known
// password must equal what `qpdf --show-encryption-key` reports.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "security/password_algorithms.h"
#include "security/saslprep.h"
#include "security/secret_bytes.h"
#include "encrypt_cases.h"
#include "security_test_util.h"
#include "test_support.h"

using namespace vex;

using sectest::fromHex;
using sectest::splitTabs;
using sectest::toHex;

namespace {

// Runs the password test; returns "user:<key hex>", "owner:<key hex>" or "none".
std::string tryPassword(const StandardKeyParams& params, const std::string& password) {
  // Sized for the longest key of any revision, since the length is known only after the match.
  uint8_t key[kMaxFileKeyLength];
  int32_t keyLength = 0;
  PasswordMatch m = testStandardPassword(params, reinterpret_cast<const uint8_t*>(password.data()),
                                         int32_t(password.size()), key, &keyLength);
  if (m == PASSWORD_NONE) return "none";
  // The prefix tells which side matched, so a test notices when an owner password is taken for a
  // user password even though both give the same key.
  return std::string(m == PASSWORD_USER ? "user:" : "owner:") + toHex(key, size_t(keyLength));
}

// "Encryption key = <hex>" of qpdf for each (file, password), in one shell run.
std::vector<std::string> qpdfKeys(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string script;
  for (const auto& [path, password] : files) {
    // Each file must give exactly one output line, because callers pair keys[k] with files[k].
    // When qpdf prints no key, grep finds nothing and fails, and the echo puts "-" in that place.
    script += "qpdf --show-encryption-key --show-encryption --password=" + testsupport::shellQuote(password) + " " +
              testsupport::shellQuote(path) + " 2>/dev/null | sed -n 's/^Encryption key = //p' | grep . || echo -\n";
  }
  std::string output;
  // The commands go through a script file, so one shell run serves a long list without a huge
  // command line. Each call overwrites the script of the one before.
  const std::string scriptPath = testsupport::scratchDir() + "/qpdf_keys.sh";
  testsupport::writeFile(scriptPath, script);
  testsupport::runCommand("sh " + testsupport::shellQuote(scriptPath), &output);
  std::vector<std::string> keys;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) keys.push_back(line);
  return keys;
}

}  // namespace

TEST(PasswordAlgorithms, QpdfFixtureKeys) {
  std::vector<FixtureCase> cases = loadFixtureCases();
  ASSERT_EQ(cases.size(), 12u);
  // The recorded keys came from qpdf; ask it again when it is installed.
  if (testsupport::haveTool("qpdf")) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const FixtureCase& c : cases)
      files.push_back({testsupport::fixturePath("security/password/" + c.name + ".pdf"), c.user});
    std::vector<std::string> keys = qpdfKeys(files);
    // Stops here on a mismatch, as the loop below indexes keys by the position of the case.
    ASSERT_EQ(keys.size(), cases.size());
    for (size_t k = 0; k < cases.size(); k++) EXPECT_EQ(keys[k], cases[k].key) << cases[k].name;
  }
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.name);
    StandardKeyParams params = c.values.params();
    EXPECT_EQ(tryPassword(params, c.user), "user:" + c.key);
    EXPECT_EQ(tryPassword(params, c.owner), "owner:" + c.key);
    EXPECT_EQ(tryPassword(params, "wrong"), "none");
    // At exactly 127 bytes the limit can be seen from both sides: 73 more bytes make 200 and
    // change nothing, while dropping one byte to 126 must fail.
    if (c.user.size() == 127) {
      // Revisions 5 and 6 read only the first 127 bytes.
      EXPECT_EQ(tryPassword(params, c.user + std::string(73, 'z')), "user:" + c.key);
      EXPECT_EQ(tryPassword(params, c.user.substr(0, 126)), "none");
    }
  }
}

// The stringprep profile for passwords: the RFC's examples, NFKC
// compositions, reordering and Hangul (expected values from Python's Unicode
// 3.2 normaliser), and the refusals.
TEST(PasswordAlgorithms, SaslPrep) {
  // Some rows traced: the soft hyphen in the first is dropped, giving IX. For a, U+0302, U+0323
  // the dot below sorts before the circumflex, and the three then compose to U+1EAD. U+0627
  // followed by the digit 1 is refused because right-to-left text must also end in a right-to-left
  // character.
  struct Case {
    const char* in;
    const char* out;  // null: refused
  } cases[] = {
      {"I\u00ADX", "IX"},           {"user", "user"},           {"USER", "USER"},
      {"\u00AA", "a"},              {"\u2168", "IX"},          {"\u0007", nullptr},
      {"\u0627\u0031", nullptr},   {"\u05D0\u05D1", "\u05D0\u05D1"}, {"a\u0302\u0323", "\u1EAD"},
      {"e\u0301", "\u00E9"},       {"\u1100\u1161\u11A8", "\uAC01"}, {"\uFB01", "fi"},
      {"A\u030A\u0301", "\u01FA"}, {"\u00A0x\u2003y", " x y"},  {"", ""},
      {"S\u00AASL\u00ADprep", "SaSLprep"},
  };
  for (const Case& c : cases) {
    ByteString out;
    bool ok = saslPrep(reinterpret_cast<const uint8_t*>(c.in), int32_t(std::strlen(c.in)), &out);
    // The null expectation stands for a refusal, so the text is compared only when both sides
    // agree that there is one.
    EXPECT_EQ(ok, c.out != nullptr) << c.in;
    if (ok && c.out) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.bytes), size_t(out.length)), c.out);
    }
    wipeByteString(&out);
  }
  // Not UTF-8: overlong, surrogate, cut short, stray continuation, too long.
  for (std::string bad : {std::string("\xC0\xAF"), std::string("\xED\xA0\x80"), std::string("ab\xE2\x82"),
                          std::string("\x80"), std::string(size_t(kMaxSaslPrepInput + 1), 'a')}) {
    ByteString out;
    EXPECT_FALSE(saslPrep(reinterpret_cast<const uint8_t*>(bad.data()), int32_t(bad.size()), &out));
    // A refusal must leave no partly prepared bytes behind, even when valid letters came first, as
    // in the "ab" sample.
    EXPECT_EQ(out.length, 0);
  }
}

// A revision 6 file whose user password was prepared before hashing opens
// with the prepared spelling and with the one a person types.
TEST(PasswordAlgorithms, UnpreparedPasswordOfRevision6) {
  std::vector<FixtureCase> cases = loadFixtureCases();
  const FixtureCase* c = findFixtureCase(cases, "r6-aes-256-saslprep");
  ASSERT_NE(c, nullptr);
  StandardKeyParams params = c->values.params();
  EXPECT_EQ(tryPassword(params, "SaSLprep"), "user:" + c->key);
  EXPECT_EQ(tryPassword(params, "S\u00AASL\u00ADprep"), "user:" + c->key);
  // U+0007 is a prohibited control character, so this spelling cannot be prepared, and its raw
  // bytes must not open the file either.
  EXPECT_EQ(tryPassword(params, "S\u00AASLprep\u0007"), "none");
}

// Every encrypted corpus file with a listed password: our key from the
// Encrypt values (read by pikepdf) against qpdf's.
TEST(PasswordAlgorithms, CorpusKeysMatchQpdf) {
  const std::string corpus = testsupport::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  if (!testsupport::haveTool("qpdf") ||
      testsupport::runCommand("/usr/bin/python3 -c 'import pikepdf' 2>/dev/null") != 0)
    GTEST_SKIP() << "qpdf or pikepdf missing";
  std::ifstream list(corpus + "/passwords.tsv");
  std::vector<std::pair<std::string, std::string>> files;
  std::string line, request;
  while (std::getline(list, line)) {
    std::vector<std::string> f = splitTabs(line);
    // Skips the heading row and rows without a password column. An empty password still counts,
    // because splitTabs keeps empty fields.
    if (f.size() < 2 || f[0] == "file") continue;
    files.push_back({corpus + "/" + f[0], f[1]});
    // The password travels as hex so that no byte of it can be taken for a tab or a line end in
    // the request.
    request += corpus + "/" + f[0] + "\t" +
               toHex(reinterpret_cast<const uint8_t*>(f[1].data()), f[1].size()) + "\n";
  }
  ASSERT_FALSE(files.empty());
  const std::string requestPath = testsupport::scratchDir() + "/corpus_request.tsv";
  ASSERT_TRUE(testsupport::writeFile(requestPath, request));
  std::string dump;
  ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " +
                                        testsupport::shellQuote(testsupport::fixturePath("security/dump_encrypt.py")) +
                                        " < " + testsupport::shellQuote(requestPath),
                                    &dump),
            0);
  std::map<std::string, EncryptValues> values;
  std::istringstream lines(dump);
  while (std::getline(lines, line)) {
    std::vector<std::string> f = splitTabs(line);
    EncryptValues v;
    // Column 0 is the path and the values start at column 1. A row that does not parse is left out
    // here and shows up as a failed lookup in the comparison below.
    if (v.parse(f, 1)) values[f[0]] = v;
  }
  std::vector<std::string> keys = qpdfKeys(files);
  ASSERT_EQ(keys.size(), files.size());
  int compared = 0;
  for (size_t k = 0; k < files.size(); k++) {
    const auto& [path, password] = files[k];
    if (keys[k] == "-") continue;  // qpdf cannot open it either
    SCOPED_TRACE(path);
    auto it = values.find(path);
    ASSERT_NE(it, values.end());
    std::string result = tryPassword(it->second.params(), password);
    ASSERT_NE(result, "none");
    // Cuts off "user:" or "owner:", since the list does not say which kind of password it holds
    // and qpdf reports the key alone.
    EXPECT_EQ(result.substr(result.find(':') + 1), keys[k]);
    compared++;
  }
  // Without this, a run in which qpdf opened no file at all would pass without comparing anything.
  EXPECT_GT(compared, 0);
}

// Covers no password (all 32 bytes are padding), one too long (40 bytes cut to 32) and a short
// one: "ab" is followed by the first 30 padding bytes, not by the last 30.
TEST(PasswordAlgorithms, Padding) {
  uint8_t out[32];
  padPassword(nullptr, 0, out);
  EXPECT_EQ(toHex(out, 32), toHex(kPasswordPadding, 32));
  const std::string forty(40, 'x');
  padPassword(reinterpret_cast<const uint8_t*>(forty.data()), 40, out);
  EXPECT_EQ(asText(std::vector<uint8_t>(out, out + 32)), std::string(32, 'x'));
  padPassword(reinterpret_cast<const uint8_t*>("ab"), 2, out);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 'b');
  EXPECT_EQ(toHex(out + 2, 30), toHex(kPasswordPadding, 30));
}

// The input length is in bits and the result in bytes, with 0 for a refusal. Revision 2 gives 5
// whatever Length says. Revision 3 divides by 8 and clamps to 5 to 16, so 88 gives 11, 4096 gives
// 16 and -8 gives 5. Revision 4 gives 16 but refuses method 3, and revisions 5 and 6 give 32.
TEST(PasswordAlgorithms, KeyLengthRules) {
  struct Case {
    int32_t r, method;
    bool hasLength;
    int32_t bits, expected;
  } cases[] = {
      {2, 1, true, 128, 5},   {2, 1, false, 0, 5},    {3, 1, true, 128, 16},  {3, 1, true, 40, 5},
      {3, 1, false, 0, 5},    {3, 1, true, 4096, 16}, {3, 1, true, -8, 5},    {3, 1, true, 88, 11},
      {4, 2, true, 40, 16},   {4, 2, false, 0, 16},   {4, 3, true, 256, 0},   {4, 0, true, 128, 16},
      {5, 3, false, 0, 32},   {6, 3, true, 4096, 32}, {6, 3, true, -8, 32},   {1, 1, true, 40, 0},
      {7, 3, true, 256, 0},   {99, 1, true, 40, 0},   {0, 0, false, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(standardFileKeyLength(c.r, c.method, c.hasLength, c.bits), c.expected)
        << c.r << " " << c.method << " " << c.bits;
}

// Hashes the same four password bytes each time, changing only the revision and the flag, so any
// difference in the key comes from those two. The user password must have at least four bytes.
TEST(PasswordAlgorithms, MetadataFlagCountsFromRevision4) {
  std::vector<FixtureCase> cases = loadFixtureCases();
  const FixtureCase* r3 = nullptr;
  for (const FixtureCase& c : cases)
    if (c.name == "r3-rc4-128") r3 = &c;
  ASSERT_NE(r3, nullptr);
  StandardKeyParams p = r3->values.params();
  const uint8_t* pw = reinterpret_cast<const uint8_t*>(r3->user.data());
  uint8_t plain[16], noMeta[16];
  ASSERT_TRUE(computeFileKey(p, pw, 4, plain));
  p.encryptMetadata = 0;
  ASSERT_TRUE(computeFileKey(p, pw, 4, noMeta));
  EXPECT_EQ(toHex(plain, 16), toHex(noMeta, 16));  // revision 3 ignores the flag
  p.revision = 4;
  ASSERT_TRUE(computeFileKey(p, pw, 4, noMeta));
  EXPECT_NE(toHex(plain, 16), toHex(noMeta, 16));
  p.encryptMetadata = 1;
  // With the flag set, revision 4 adds nothing to the hash, so the key equals that of revision 3
  // again.
  ASSERT_TRUE(computeFileKey(p, pw, 4, noMeta));
  EXPECT_EQ(toHex(plain, 16), toHex(noMeta, 16));
}

TEST(PasswordAlgorithms, OnlyTheFirst16BytesOfARevision4UAreCompared) {
  for (const FixtureCase& c : loadFixtureCases()) {
    if (c.values.r != 3 && c.values.r != 4) continue;
    EncryptValues v = c.values;
    // Changes every byte after the first 16, which must go unnoticed.
    for (size_t k = 16; k < v.u.size(); k++) v.u[k] ^= 0x5A;
    EXPECT_EQ(tryPassword(v.params(), c.user), "user:" + c.key) << c.name;
    v.u.resize(16);  // a U of 16 bytes is enough for these revisions
    EXPECT_EQ(tryPassword(v.params(), c.user), "user:" + c.key) << c.name;
    // Byte 15 is the last one compared, so a single flipped bit there must be enough to refuse the
    // password.
    v.u[15] ^= 1;
    EXPECT_EQ(tryPassword(v.params(), c.user), "none") << c.name;
  }
}

// Values too short for what a revision reads, odd key lengths and unknown
// revisions are refused without reading past any buffer (checked by ASan on
// exact-size copies).
TEST(PasswordAlgorithms, HostileValuesAreRefused) {
  for (const FixtureCase& c : loadFixtureCases()) {
    SCOPED_TRACE(c.name);
    const bool modern = c.values.r >= 5;
    // Each nonzero keep is one byte less than the revision reads: 47 of 48, 31 of 32 or 15 of 16.
    // The closing rows empty U and O altogether.
    struct Cut {
      std::vector<uint8_t> EncryptValues::*field;
      size_t keep;
    } cuts[] = {
        {&EncryptValues::u, modern ? 47u : c.values.r == 2 ? 31u : 15u},
        {&EncryptValues::o, modern ? 47u : 31u},
        {&EncryptValues::ue, modern ? 31u : 0u},
        {&EncryptValues::oe, modern ? 31u : 0u},
        {&EncryptValues::u, 0},
        {&EncryptValues::o, 0},
    };
    for (const Cut& cut : cuts) {
      EncryptValues v = c.values;
      // A field that is already this short is skipped, because resize would then lengthen it with
      // zeros or leave it as it was. This also passes over empty UE and OE values in the older
      // revisions.
      if ((v.*cut.field).size() <= cut.keep) continue;
      (v.*cut.field).resize(cut.keep);
      (v.*cut.field).shrink_to_fit();
      StandardKeyParams p = v.params();
      // Only the side that reads the shortened value must fail; the other may
      // still pass. Neither may return a key from the short value.
      std::string user = tryPassword(p, c.user), owner = tryPassword(p, c.owner);
      // Both sides depend on U. Before revision 5 both depend on O as well, since O is hashed into
      // the file key; from revision 5 on, the user side never reads it.
      if (cut.field == &EncryptValues::u || (cut.field == &EncryptValues::o && !modern)) {
        EXPECT_EQ(user, "none");
        EXPECT_EQ(owner, "none");
      } else if (cut.field == &EncryptValues::ue) {
        EXPECT_EQ(user, "none");
      } else {
        EXPECT_EQ(owner, "none");
      }
    }
    // Up to revision 4 a key has 5 to 16 bytes, so 4 and 17 lie just outside the range. Revisions
    // 5 and 6 leave the loop at once.
    for (int32_t keyLength : {0, 4, 17, -8, 4096}) {
      if (modern) break;
      StandardKeyParams p = c.values.params();
      p.keyLength = keyLength;
      EXPECT_EQ(tryPassword(p, c.user), "none") << keyLength;
      uint8_t key[32];
      EXPECT_FALSE(computeFileKey(p, reinterpret_cast<const uint8_t*>("user"), 4, key));
    }
    // Revisions 2 to 6 are the known ones; 1 and 7 are their nearest neighbours.
    for (int32_t revision : {0, 1, 7, 99, -4}) {
      StandardKeyParams p = c.values.params();
      p.revision = revision;
      EXPECT_EQ(tryPassword(p, c.user), "none") << revision;
      EXPECT_EQ(tryPassword(p, c.owner), "none") << revision;
    }
  }
}
