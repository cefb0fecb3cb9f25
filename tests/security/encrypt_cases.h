// The qpdf-made password fixtures (tests/fixtures/security/password) and
// their recorded Encrypt values, shared by the password-algorithm, handler
// and encryptor tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/pdf_object.h"
#include "security/password_algorithms.h"

namespace vex {

// The Encrypt dictionary values of one file, as dump_encrypt.py prints them:
// R V Length P EncryptMetadata method ID0 U O UE OE.
struct EncryptValues {
  int32_t r = 0, v = 0, length = 0, p = 0, encryptMetadata = 1, method = 0;
  bool hasLength = false;
  std::vector<uint8_t> id, u, o, ue, oe;

  bool parse(const std::vector<std::string>& f, size_t at);
  StandardKeyParams params() const;
  // The Encrypt dictionary these values came from: Filter /Standard, V, R,
  // Length, P, U, O (UE, OE when present), EncryptMetadata when false, and
  // for V 4 and 5 a StdCF crypt filter of the method named by StmF and StrF.
  void toDict(PdfDict* dict) const;
};

struct FixtureCase {
  std::string name;
  EncryptValues values;
  std::string user, owner, key;  // key: hex, as qpdf reports it
};

std::vector<FixtureCase> loadFixtureCases();
const FixtureCase* findFixtureCase(const std::vector<FixtureCase>& cases, const std::string& name);

std::string asText(const std::vector<uint8_t>& v);

}  // namespace vex
