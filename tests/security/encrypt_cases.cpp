/*
 * Turns tab-separated fixture lines into Encrypt values and hands them out in two forms.
 * loadFixtureCases splits each line and lets parse fill the values; params then gives them as
 * input for the password algorithms, and toDict as a dictionary a handler can open. Both read the
 * same stored fields, so parse has to succeed first.
 */
#include "encrypt_cases.h"

#include <fstream>

#include "security_test_util.h"
#include "test_support.h"

namespace vex {

using sectest::fromHex;
using sectest::splitTabs;

// Reads eleven fields starting at index at and returns false, changing nothing, when there are
// fewer. A number field that isn't numeric makes std::stoi throw instead.
bool EncryptValues::parse(const std::vector<std::string>& f, size_t at) {
  if (f.size() < at + 11) return false;
  r = std::stoi(f[at]);
  v = std::stoi(f[at + 1]);
  hasLength = f[at + 2] != "-";
  length = hasLength ? std::stoi(f[at + 2]) : 0;
  // Read as 64 bits and then narrowed, so P may be written signed or unsigned: 4294967292 and -4
  // both give -4.
  p = int32_t(std::stoll(f[at + 3]));
  encryptMetadata = std::stoi(f[at + 4]);
  method = std::stoi(f[at + 5]);
  id = fromHex(f[at + 6]);
  u = fromHex(f[at + 7]);
  o = fromHex(f[at + 8]);
  ue = fromHex(f[at + 9]);
  oe = fromHex(f[at + 10]);
  return true;
}

// The result points into this object's vectors, so it is valid only while the object lives and
// those vectors stay unchanged.
StandardKeyParams EncryptValues::params() const {
  StandardKeyParams k;
  k.revision = r;
  k.keyLength = standardFileKeyLength(r, method, hasLength, length);
  k.encryptMetadata = encryptMetadata;
  k.permissions = p;
  k.id = id.data();
  k.idLength = int32_t(id.size());
  k.u = u.data();
  k.uLength = int32_t(u.size());
  k.o = o.data();
  k.oLength = int32_t(o.size());
  k.ue = ue.empty() ? nullptr : ue.data();
  k.ueLength = int32_t(ue.size());
  k.oe = oe.empty() ? nullptr : oe.data();
  k.oeLength = int32_t(oe.size());
  return k;
}

void EncryptValues::toDict(PdfDict* d) const {
  clearDict(d);
  dictSetName(d, "Filter", "Standard");
  dictSetInt(d, "V", v);
  dictSetInt(d, "R", r);
  if (hasLength) dictSetInt(d, "Length", length);
  dictSetInt(d, "P", p);
  dictSetString(d, "U", u.data(), int32_t(u.size()));
  dictSetString(d, "O", o.data(), int32_t(o.size()));
  if (!ue.empty()) dictSetString(d, "UE", ue.data(), int32_t(ue.size()));
  if (!oe.empty()) dictSetString(d, "OE", oe.data(), int32_t(oe.size()));
  if (!encryptMetadata) dictSetBool(d, "EncryptMetadata", 0);
  if (v >= 4) {
    static const char* const kCfm[] = {"None", "V2", "AESV2", "AESV3"};
    PdfDict stdCf, cf;
    // A method outside 0 to 3 falls back to None, which keeps the index inside the table.
    dictSetName(&stdCf, "CFM", kCfm[method >= 0 && method <= 3 ? method : 0]);
    dictSetDict(&cf, "StdCF", &stdCf);
    dictSetDict(d, "CF", &cf);
    dictSetName(d, "StmF", "StdCF");
    dictSetName(d, "StrF", "StdCF");
  }
}

std::string asText(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::vector<FixtureCase> loadFixtureCases() {
  std::vector<FixtureCase> cases;
  std::ifstream in(testsupport::fixturePath("security/password/cases.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = splitTabs(line);
    FixtureCase c;
    c.name = f[0];
    // Field 0 is the name, 1 to 11 are the values and 12 to 14 the passwords and key, hence at
    // least 15. Shorter lines are dropped silently.
    if (f.size() < 15 || !c.values.parse(f, 1)) continue;
    c.user = asText(fromHex(f[12]));
    c.owner = asText(fromHex(f[13]));
    c.key = f[14];
    cases.push_back(c);
  }
  return cases;
}

// Returns the first match or null. The pointer refers into the caller's vector, so it must not
// outlive it.
const FixtureCase* findFixtureCase(const std::vector<FixtureCase>& cases, const std::string& name) {
  for (const FixtureCase& c : cases)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace vex
