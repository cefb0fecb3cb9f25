#include "security/certificate.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstring>

#include "base/mem.h"

namespace vex {

struct CertBundle {
  PKCS7* pkcs7;             // signature bundle: the parsed signature, owning cert
  X509* cert;               // signer or identity certificate
  EVP_PKEY* key;            // identity only
  STACK_OF(X509) * chain;   // identity only: further certificates
};

namespace {

// PKCS#12 files and envelopes made by older tools use RC2 and 3DES, which
// OpenSSL 3 keeps in its legacy provider. Loading any provider explicitly
// stops the default one from loading implicitly, so both are loaded, once.
// They are unloaded at exit, before libcrypto's own clean-up runs (this
// object is constructed after libcrypto registered it).
struct Providers {
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
  ~Providers() {
    if (legacy) OSSL_PROVIDER_unload(legacy);
    if (base) OSSL_PROVIDER_unload(base);
  }
};

void loadProviders() { static Providers providers; }

// Certificate errors that a signature check tolerates: expired (10),
// self-signed leaf (18), self-signed certificate in the chain (19), issuer
// not found (20), leaf signature not verifiable (21). With the empty trust
// store every chain ends in one of them, so a passing check says the
// signature matches its bytes and carried certificate, not that the signer is
// trusted.
int acceptVerifyError(int ok, X509_STORE_CTX* context) {
  switch (X509_STORE_CTX_get_error(context)) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return 1;
    default:
      return ok;
  }
}

PKCS7* decodePkcs7(const uint8_t* bytes, int32_t length) {
  if (!bytes || length <= 0) return nullptr;
  const unsigned char* p = bytes;
  return d2i_PKCS7(nullptr, &p, length);
}

CertBundle* newBundle() {
  CertBundle* b = static_cast<CertBundle*>(memCalloc(1, sizeof(CertBundle)));
  return b;
}

const char* nameText(X509_NAME* name, char* text, int32_t size) {
  if (!text || size <= 0) return nullptr;
  text[0] = 0;
  if (!name) return nullptr;
  return X509_NAME_oneline(name, text, size);
}

bool keyDigest(const EVP_MD* md, uint8_t* out, const uint8_t seed[20], const ByteSpan* recipients, int32_t count,
               int32_t flag) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (!ctx) return false;
  bool ok = EVP_DigestInit_ex(ctx, md, nullptr) == 1 && EVP_DigestUpdate(ctx, seed, 20) == 1;
  for (int32_t r = 0; ok && r < count; r++) {
    if (recipients[r].length < 0 || (recipients[r].length > 0 && !recipients[r].bytes)) {
      ok = false;
    } else if (recipients[r].length > 0) {
      ok = EVP_DigestUpdate(ctx, recipients[r].bytes, size_t(recipients[r].length)) == 1;
    }
  }
  if (ok && (flag & 0xFF) != 0) {
    static const uint8_t kNoMetadata[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    ok = EVP_DigestUpdate(ctx, kNoMetadata, 4) == 1;
  }
  if (ok) ok = EVP_DigestFinal_ex(ctx, out, nullptr) == 1;
  EVP_MD_CTX_free(ctx);  // cleanses the digest state
  return ok;
}

}  // namespace

SizedBuffer* newSizedBuffer(int32_t length) {
  if (length < 0) return nullptr;
  SizedBuffer* b = static_cast<SizedBuffer*>(memAlloc(size_t(length) + 8));
  if (b) b->length = length;
  return b;
}

void freeSizedBuffer(SizedBuffer* buffer) {
  if (!buffer) return;
  OPENSSL_cleanse(buffer->bytes(), size_t(buffer->length));
  memFree(buffer);
}

CertBundle* loadPkcs12(const SizedBuffer* image, const char* password) {
  if (!image || image->length <= 0) return nullptr;
  loadProviders();
  const unsigned char* p = image->bytes();
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, image->length);
  if (!p12) return nullptr;
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* chain = nullptr;
  int ok = PKCS12_parse(p12, password ? password : "", &key, &cert, &chain);
  PKCS12_free(p12);
  CertBundle* bundle = ok == 1 && cert ? newBundle() : nullptr;
  if (!bundle) {
    EVP_PKEY_free(key);
    X509_free(cert);
    sk_X509_pop_free(chain, X509_free);
    return nullptr;
  }
  bundle->cert = cert;
  bundle->key = key;
  bundle->chain = chain;
  return bundle;
}

void freeCertBundle(CertBundle* bundle) {
  if (!bundle) return;
  if (bundle->pkcs7) {
    PKCS7_free(bundle->pkcs7);  // also releases the signer certificate
  } else {
    X509_free(bundle->cert);
    sk_X509_pop_free(bundle->chain, X509_free);
    EVP_PKEY_free(bundle->key);
  }
  memFree(bundle);
}

MemoryBio* newMemoryBio() { return BIO_new(BIO_s_mem()); }

int32_t memoryBioWrite(MemoryBio* bio, const void* bytes, int32_t count) {
  if (!bio || count < 0 || (count > 0 && !bytes)) return -1;
  if (count == 0) return 0;
  return BIO_write(bio, bytes, count);
}

void memoryBioFree(MemoryBio* bio) { BIO_free(bio); }

SizedBuffer* signDetached(const CertBundle* identity, MemoryBio* content) {
  if (!identity || !identity->cert || !identity->key || !content) return nullptr;
  loadProviders();
  PKCS7* p7 = PKCS7_sign(identity->cert, identity->key, identity->chain, content, PKCS7_DETACHED | PKCS7_BINARY);
  if (!p7) return nullptr;
  unsigned char* der = nullptr;
  int length = i2d_PKCS7(p7, &der);
  PKCS7_free(p7);
  SizedBuffer* out = length > 0 ? newSizedBuffer(length) : nullptr;
  if (out) std::memcpy(out->bytes(), der, size_t(length));
  OPENSSL_free(der);
  return out;
}

namespace {

// Whether the signature is signed data with a signer whose certificate it
// does not carry: there is no key to check the bytes with, which is no
// verdict on them. (Anything else PKCS7_verify judges as before.)
bool signerCertificateMissing(PKCS7* p7) {
  STACK_OF(PKCS7_SIGNER_INFO)* infos = PKCS7_type_is_signed(p7) ? PKCS7_get_signer_info(p7) : nullptr;
  const int n = infos ? sk_PKCS7_SIGNER_INFO_num(infos) : 0;
  for (int i = 0; i < n; ++i)
    if (!PKCS7_cert_from_signer_info(p7, sk_PKCS7_SIGNER_INFO_value(infos, i))) return true;
  return false;
}

}  // namespace

int32_t verifyDetached(const SizedBuffer* signature, MemoryBio* content) {
  if (!signature || !content) return -1;
  loadProviders();
  PKCS7* p7 = decodePkcs7(signature->bytes(), signature->length);
  if (!p7) return -1;
  if (signerCertificateMissing(p7)) {
    PKCS7_free(p7);
    return -1;
  }
  int32_t result = 0;
  STACK_OF(X509)* certs = sk_X509_new_null();
  X509_STORE* store = X509_STORE_new();
  if (certs && store) {
    X509_VERIFY_PARAM_set_flags(X509_STORE_get0_param(store), 0);
    X509_STORE_set_verify_cb(store, acceptVerifyError);
    // The signature is judged against the bytes and the certificate it
    // carries, never its chain: a certificate's purpose, anchor or dates
    // are no reason to call matching bytes a mismatch (NOVERIFY, as `openssl
    // cms -verify -noverify` does).
    // PKCS7_verify reads a memory BIO through a copy of its own, which it
    // leaks when the signature names a digest it does not know; the bytes
    // reach it through a pass-through filter, which it reads directly.
    BIO* front = BIO_new(BIO_f_null());
    if (front != nullptr) {
      BIO_push(front, content);
      result = PKCS7_verify(p7, certs, store, front, nullptr, PKCS7_DETACHED | PKCS7_BINARY | PKCS7_NOVERIFY) == 1
                   ? 1
                   : 0;
      BIO_pop(front);
      BIO_free(front);
    }
  }
  X509_STORE_free(store);
  sk_X509_free(certs);
  PKCS7_free(p7);
  return result;
}

CertBundle* parseSignature(const SizedBuffer* signature) {
  if (!signature) return nullptr;
  PKCS7* p7 = decodePkcs7(signature->bytes(), signature->length);
  if (!p7) return nullptr;
  // The signer infos of anything but signed data are absent.
  STACK_OF(PKCS7_SIGNER_INFO)* infos = PKCS7_type_is_signed(p7) ? PKCS7_get_signer_info(p7) : nullptr;
  PKCS7_SIGNER_INFO* info = infos && sk_PKCS7_SIGNER_INFO_num(infos) > 0 ? sk_PKCS7_SIGNER_INFO_value(infos, 0)
                                                                         : nullptr;
  X509* cert = info ? PKCS7_cert_from_signer_info(p7, info) : nullptr;
  CertBundle* bundle = cert ? newBundle() : nullptr;
  if (!bundle) {
    PKCS7_free(p7);
    return nullptr;
  }
  bundle->pkcs7 = p7;
  bundle->cert = cert;
  return bundle;
}

const char* certIssuerText(const CertBundle* bundle, char* text, int32_t size) {
  return nameText(bundle && bundle->cert ? X509_get_issuer_name(bundle->cert) : nullptr, text, size);
}

const char* certSubjectText(const CertBundle* bundle, char* text, int32_t size) {
  return nameText(bundle && bundle->cert ? X509_get_subject_name(bundle->cert) : nullptr, text, size);
}

int64_t certVersion(const CertBundle* bundle) {
  if (!bundle || !bundle->cert) return -1;
  return int64_t(X509_get_version(bundle->cert));
}

int32_t decryptPubSecSeed(const CertBundle* identity, uint8_t out[24], const uint8_t* envelope, int32_t length) {
  if (!identity || !identity->cert || !identity->key || !out) return 0;
  loadProviders();
  PKCS7* p7 = decodePkcs7(envelope, length);
  if (!p7) return 0;
  int32_t count = 0;
  BIO* bio = BIO_new(BIO_s_mem());
  if (bio && PKCS7_type_is_enveloped(p7) &&
      PKCS7_decrypt(p7, identity->key, identity->cert, bio, PKCS7_BINARY) > 0) {
    while (count < 24) {
      int n = BIO_read(bio, out + count, 24 - count);
      if (n <= 0) break;
      count += n;
    }
  }
  BIO_free(bio);  // a memory BIO wipes its buffer when freed
  PKCS7_free(p7);
  return count;
}

bool pubSecKeySha1(uint8_t out[20], const uint8_t seed[20], const ByteSpan* recipients, int32_t count,
                   int32_t flag) {
  return keyDigest(EVP_sha1(), out, seed, recipients, count, flag);
}

bool pubSecKeySha256(uint8_t out[32], const uint8_t seed[20], const ByteSpan* recipients, int32_t count,
                     int32_t flag) {
  return keyDigest(EVP_sha256(), out, seed, recipients, count, flag);
}

}  // namespace vex
