// MD5 and SHA-2 against the published vectors and against `openssl dgst` for
// every input length 0..300 and 1 MB.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "security/md5.h"
#include "security/sha2.h"
#include "security_test_util.h"
#include "test_support.h"

using namespace vex;

using sectest::patternBytes;
using sectest::toHex;

namespace {

enum Algo { MD5, SHA256, SHA384, SHA512 };

// Hashes the whole input in one call. The buffer fits the longest digest, 64 bytes for SHA-512,
// and each case turns just the bytes its algorithm produces into hex. The length is narrowed to 32
// bits, so an input must stay below 4 GiB.
std::string digestHex(Algo algo, const uint8_t* data, size_t length) {
  uint8_t out[64];
  switch (algo) {
    case MD5:
      md5Digest(data, uint32_t(length), out);
      return toHex(out, 16);
    case SHA256:
      sha256Digest(data, uint32_t(length), out);
      return toHex(out, 32);
    case SHA384:
      sha384Digest(data, uint32_t(length), out);
      return toHex(out, 48);
    case SHA512:
      sha512Digest(data, uint32_t(length), out);
      return toHex(out, 64);
  }
  return "";
}

// The length comes from size(), not from a terminator, so an empty string or one with zero bytes
// inside is hashed in full.
std::string digestHex(Algo algo, const std::string& s) {
  return digestHex(algo, reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Digest fed in pieces of the given sizes (cycled), to exercise the buffering.
std::string chunkedHex(Algo algo, const std::vector<uint8_t>& data, const std::vector<uint32_t>& pieces) {
  uint8_t out[64];
  Md5Context md5;
  Sha256Context s256;
  Sha384Context s384;
  Sha512Context s512;
  // SHA-384 and SHA-512 share this base pointer, so the update and final calls below serve both
  // without a branch for each.
  Sha512Context* wide = algo == SHA384 ? static_cast<Sha512Context*>(&s384) : &s512;
  md5.init();
  s256.init();
  wide->init();  // the variant's own initial state
  size_t pos = 0;
  // Needs a non-empty piece list with at least one non-zero size: an empty list divides by zero
  // and all-zero sizes never advance pos. Empty data skips the loop, so final then runs with no
  // update before it.
  for (size_t k = 0; pos < data.size(); k++) {
    // The last piece is cut to what is left. With 1000 bytes and sizes 3 and 61, fifteen rounds
    // take 960 bytes, then come 3 and a 61 cut to 37.
    uint32_t n = std::min<uint32_t>(pieces[k % pieces.size()], uint32_t(data.size() - pos));
    if (algo == MD5) md5.update(data.data() + pos, n);
    if (algo == SHA256) s256.update(data.data() + pos, n);
    if (algo == SHA384 || algo == SHA512) wide->update(data.data() + pos, n);
    pos += n;
  }
  switch (algo) {
    case MD5:
      md5.final(out);
      return toHex(out, 16);
    case SHA256:
      s256.final(out);
      return toHex(out, 32);
    case SHA384:
      wide->final(out);
      return toHex(out, 48);
    case SHA512:
      wide->final(out);
      return toHex(out, 64);
  }
  return "";
}

}  // namespace

TEST(Digest, PublishedVectors) {
  const std::string two256 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  const std::string two512 =
      "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopq"
      "rstu";
  struct Case {
    Algo algo;
    std::string input, hex;
  } cases[] = {
      {MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {MD5, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {SHA256, two256, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {SHA384, "abc",
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
      {SHA384, two512,
       "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
      {SHA512, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e"
       "2a9ac94fa54ca49f"},
      {SHA512, two512,
       "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd2654"
       "5e96e55b874be909"},
  };
  // The expected strings are lowercase hex and compared as text, so toHex has to produce lowercase
  // as well.
  for (const Case& c : cases) EXPECT_EQ(digestHex(c.algo, c.input), c.hex) << c.input;
}

// The reference here is the one-call digest of the same code, so this test proves only that
// splitting the input changes nothing. That the digests are right is left to the published vectors
// and the openssl comparison.
TEST(Digest, PieceSizesDoNotChangeTheDigest) {
  // Lengths around the padding limits: 55/56 (64-byte blocks), 111/112 (128).
  const std::vector<std::vector<uint32_t>> pieceSets = {{1}, {3, 61}, {63, 64, 65}, {127, 128, 129}, {1000}};
  // With 64-byte blocks, 55 bytes plus the 0x80 byte and the 8-byte length fill one block exactly,
  // while 56 need a second. With 128-byte blocks the length takes 16 bytes, so the step lies
  // between 111 and 112.
  for (size_t length : {55u, 56u, 63u, 64u, 111u, 112u, 127u, 128u, 1000u, 70000u}) {
    std::vector<uint8_t> data = patternBytes(length, uint32_t(length));
    for (Algo algo : {MD5, SHA256, SHA384, SHA512}) {
      std::string whole = digestHex(algo, data.data(), data.size());
      for (const auto& pieces : pieceSets) EXPECT_EQ(chunkedHex(algo, data, pieces), whole) << length;
    }
  }
}

// Every length 0..300 and 1 MB, each algorithm checked by one batched
// `openssl dgst` run over all the files.
TEST(Digest, MatchesOpensslDgst) {
  if (!testsupport::haveTool("openssl")) GTEST_SKIP() << "openssl not installed";
  const std::string dir = testsupport::scratchDir() + "/dgst";
  ASSERT_EQ(testsupport::runCommand("mkdir -p " + testsupport::shellQuote(dir)), 0);
  std::map<std::string, std::vector<uint8_t>> inputs;
  std::string fileList;
  // The map key doubles as the file name, so a name printed by openssl leads straight back to the
  // bytes that were hashed.
  for (size_t length = 0; length <= 300; length++) inputs["len" + std::to_string(length)] = patternBytes(length, 7);
  inputs["mega"] = patternBytes(1 << 20, 11);
  for (auto& [name, data] : inputs) {
    ASSERT_TRUE(testsupport::writeFile(dir + "/" + name, std::string(data.begin(), data.end())));
    // Names are added bare, without directory or quotes. That works because the command first
    // changes into dir and the names contain no spaces, which also lets the output be split on
    // whitespace.
    fileList += " " + name;
  }
  const std::pair<Algo, const char*> algos[] = {{MD5, "md5"}, {SHA256, "sha256"}, {SHA384, "sha384"},
                                                {SHA512, "sha512"}};
  for (auto [algo, name] : algos) {
    std::string output;
    // With -r each line is the hex digest followed by the file name, the order in which the loop
    // below reads them.
    ASSERT_EQ(testsupport::runCommand("cd " + testsupport::shellQuote(dir) + " && openssl dgst -" + name + " -r" +
                                          fileList,
                                      &output),
              0);
    std::istringstream lines(output);
    std::string hex, file;
    size_t checked = 0;
    while (lines >> hex >> file) {
      // The -r format puts an asterisk before the name to mark binary mode; it has to go before
      // the map lookup.
      if (!file.empty() && file[0] == '*') file.erase(0, 1);
      auto it = inputs.find(file);
      // A fatal check, because the next line dereferences the iterator.
      ASSERT_NE(it, inputs.end()) << file;
      EXPECT_EQ(digestHex(algo, it->second.data(), it->second.size()), hex) << name << " " << file;
      checked++;
    }
    // Without this count, empty or truncated output would pass, since the loop checks only the
    // lines it gets. All 302 inputs, 301 short ones and the large one, must have been seen.
    EXPECT_EQ(checked, inputs.size()) << name;
  }
}
