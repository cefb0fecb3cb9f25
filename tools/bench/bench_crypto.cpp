// Throughput of the engine's own AES and RC4 against libcrypto's EVP on a
// 64 MB buffer, and the cost of one revision 6 password hash.
//   bench_crypto --benchmark_filter=...
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <vector>

#include "security/aes.h"
#include "security/password_algorithms.h"
#include "security/rc4.h"

using namespace vex;

namespace {

// Each cipher benchmark makes one in-place pass per iteration over the same shared buffer, so the
// engine and libcrypto handle equal amounts of data under the same key. The buffer is filled on
// first use and not restored between passes: each pass works on what the last one left, which does
// not matter because only time is measured. Throughput is counted from kSize, while the hash
// benchmark reports time alone.
constexpr size_t kSize = size_t(64) << 20;

std::vector<uint8_t>& buffer() {
  static std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(kSize + 16);
    // Since 131 * 256 is a multiple of 256, the product alone would repeat every 256 bytes. The
    // shifted term adds one for every 512 bytes: byte 0 is 0, byte 512 is 1.
    for (size_t i = 0; i < d.size(); i++) d[i] = uint8_t(i * 131 + (i >> 9));
    return d;
  }();
  return data;
}

// AES-256 uses all 32 bytes; AES-128 and RC4 take the first 16.
const uint8_t kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

void ourAesDecrypt(benchmark::State& state) {
  const int bits = int(state.range(0));
  AesContext aes;
  // The key schedule is built once, outside the timed loop.
  aes.setDecryptKey(kKey, bits);
  uint8_t* data = buffer().data();
  for (auto _ : state) {
    uint8_t iv[16] = {};
    aesCbcDecrypt(aes, int32_t(kSize), iv, data, data);
    benchmark::DoNotOptimize(data[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void ourAesEncrypt(benchmark::State& state) {
  const int bits = int(state.range(0));
  AesContext aes;
  aes.setEncryptKey(kKey, bits);
  uint8_t* data = buffer().data();
  for (auto _ : state) {
    uint8_t iv[16] = {};
    aesCbcEncrypt(aes, int32_t(kSize), iv, data, data);
    benchmark::DoNotOptimize(data[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void evpCipher(benchmark::State& state, const EVP_CIPHER* cipher, int encrypt) {
  uint8_t* data = buffer().data();
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const uint8_t iv[16] = {};
  for (auto _ : state) {
    int n = 0;
    // Setting key and IV again starts every pass afresh, so one key setup per pass is part of the
    // measured time.
    EVP_CipherInit_ex(ctx, cipher, nullptr, kKey, iv, encrypt);
    // kSize is a multiple of 16, so no padding is needed. With padding on, decryption would hold
    // back the last block for a final call.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, data, &n, data, int(kSize));
    benchmark::DoNotOptimize(data[0]);
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void evpAesDecrypt(benchmark::State& state) {
  evpCipher(state, state.range(0) == 128 ? EVP_aes_128_cbc() : EVP_aes_256_cbc(), 0);
}

void evpAesEncrypt(benchmark::State& state) {
  evpCipher(state, state.range(0) == 128 ? EVP_aes_128_cbc() : EVP_aes_256_cbc(), 1);
}

void ourRc4(benchmark::State& state) {
  uint8_t* data = buffer().data();
  for (auto _ : state) {
    // The state advances as it produces the keystream, so each pass needs a new one. As the same
    // keystream is XORed in, every second pass restores the buffer.
    Rc4State rc4;
    rc4.setKey(kKey, 16);
    rc4.crypt(data, data, int32_t(kSize));
    benchmark::DoNotOptimize(data[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void evpRc4(benchmark::State& state) {
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  // Loading a provider explicitly stops libcrypto from loading the default one by itself, so it is
  // loaded here too.
  OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
  EVP_CIPHER* rc4 = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
  if (!rc4) {
    state.SkipWithError("no RC4 in libcrypto");
  } else {
    evpCipher(state, rc4, 1);
  }
  // The cipher comes from a provider, so it is released before the providers are unloaded; a null
  // cipher is accepted.
  EVP_CIPHER_free(rc4);
  if (legacy) OSSL_PROVIDER_unload(legacy);
  if (base) OSSL_PROVIDER_unload(base);
}

// One revision 6 hash with U data (the owner test's first step); opening a
// file costs two to four of these.
void hardenedHash(benchmark::State& state) {
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t u[48] = {}, out[32];
  const char* password = "a password of moderate length";
  for (auto _ : state) {
    // The number of rounds in this hash depends on the data, so fixed inputs keep the work equal
    // in every iteration.
    computeHardenedHash(reinterpret_cast<const uint8_t*>(password), int32_t(std::strlen(password)), salt, u, out);
    benchmark::DoNotOptimize(out[0]);
  }
}

}  // namespace

BENCHMARK(ourAesDecrypt)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(evpAesDecrypt)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(ourAesEncrypt)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(evpAesEncrypt)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(ourRc4)->Unit(benchmark::kMillisecond);
BENCHMARK(evpRc4)->Unit(benchmark::kMillisecond);
BENCHMARK(hardenedHash)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
