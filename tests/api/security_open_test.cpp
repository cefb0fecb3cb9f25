// Encrypted documents through the open sequence: the standard handler on
// qpdf-made fixtures and on every encrypted corpus file, whose strings and
// stream data must decrypt to what qpdf decrypts; the public-key handler on
// the generated PubSec fixtures; the open codes of refused handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "api/document_file.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "base/object_parser.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "security/pubkey_security_handler.h"
#include "security/standard_security_handler.h"
#include "test_support.h"

using namespace vex;

namespace {

std::unique_ptr<SecurityHandler> password(const std::string& pw) {
  return std::make_unique<StandardSecurityHandler>(reinterpret_cast<const uint8_t*>(pw.data()), int32_t(pw.size()));
}

std::unique_ptr<SecurityHandler> certificate(const std::string& p12) {
  FileStream in(testsupport::fixturePath("security/cert/" + p12).c_str(), 1);
  return std::make_unique<PubKeySecurityHandler>(&in, "secret");
}

std::string hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; i++) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

// Every string of a value, in a stable order (dictionary keys sorted).
void collectStrings(const PdfObject* v, const std::string& path, std::vector<std::string>* out) {
  switch (v->kind) {
    case KIND_STRING:
      out->push_back(path + "=" + hex(v->bytes, v->bytes ? size_t(v->length) : 0));
      break;
    case KIND_ARRAY:
      for (int32_t i = 0; v->array && i < v->array->count; i++)
        collectStrings(&v->array->items[i], path + "[" + std::to_string(i) + "]", out);
      break;
    case KIND_DICT:
    case KIND_STREAM: {
      const PdfDict* d = v->kind == KIND_DICT ? v->dict : &v->stream->dict;
      // A signature dictionary without Type (a merged field): its Contents
      // is stored plain and read so, where qpdf, which looks for Type /Sig
      // only, decrypts it into noise. It is left out of the comparison.
      const bool untypedSignature = d && isSignatureDictionary(d) && !dictFind(d, "Type");
      for (int32_t i = 0; d && i < d->count; i++) {
        if (untypedSignature && std::strcmp(d->entries[i]->key(), "Contents") == 0) continue;
        collectStrings(&d->entries[i]->value, path + "/" + d->entries[i]->key(), out);
      }
      break;
    }
    default:
      break;
  }
}

// A stream's raw data after decryption, as the stream reader decrypts it
// before the decode filters.
std::string decryptedRaw(PdfDocument* doc, const PdfStream* s) {
  int32_t n = 0;
  uint8_t* raw = doc->readRawStream(s, &n);
  if (!raw) return "";
  std::string out;
  if (doc->security && doc->securityFilter[0] && !s->plainData) {
    std::vector<uint8_t> plain(size_t(doc->security->outputLength(n)) + 1);
    int32_t m = 0;
    doc->security->decryptStream(s->objNum, s->gen, &s->dict, raw, n, plain.data(), &m);
    out.assign(reinterpret_cast<char*>(plain.data()), size_t(m));
  } else {
    out.assign(reinterpret_cast<char*>(raw), size_t(n));
  }
  memFree(raw);
  return out;
}

// The decoded data as the document's stream reader gives it.
std::string readerData(PdfDocument* doc, const PdfStream* s) {
  int32_t n = 0;
  uint8_t* data = decodeStreamData(doc, s, 0x4000000, &n);
  std::string out(data ? reinterpret_cast<char*>(data) : "", data ? size_t(n) : 0);
  memFree(data);
  return out;
}

struct ObjectText {
  std::vector<std::string> strings;
  bool isStream = false;
  std::string data;     // decrypted, still encoded
  std::string decoded;  // what the stream reader delivers
};

ObjectText objectText(PdfDocument* doc, int32_t num) {
  ObjectText t;
  PdfObject v;
  doc->getIndirectObject(&v, num, 0);
  collectStrings(&v, "", &t.strings);
  if (v.kind == KIND_STREAM && v.stream) {
    t.isStream = true;
    t.data = decryptedRaw(doc, v.stream);
    t.decoded = readerData(doc, v.stream);
    // Without filters the reader's output is the decrypted data itself.
    if (!dictFind(&v.stream->dict, "Filter")) EXPECT_EQ(t.decoded, t.data) << "object " << num;
  }
  clearValue(&v);
  return t;
}

// "%% Original object ID: N G" before each object of a QDF file: original
// number -> number in the QDF file.
std::map<int32_t, int32_t> qdfObjectMap(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  std::map<int32_t, int32_t> map;
  static const std::regex re("%% Original object ID: (\\d+) \\d+\\n(\\d+) 0 obj");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    map[std::stoi((*it)[1])] = std::stoi((*it)[2]);
  return map;
}

struct Comparison {
  int objects = 0, strings = 0, streams = 0;
  std::vector<std::string> differences;
};

// Our decryption of every object of path against qpdf's decrypted QDF copy
// of it (stream data kept as stored, so both sides hold the raw data).
// qpdf's decrypted QDF copy of path (stream data kept as stored, so both
// sides hold the raw data), or "" when qpdf cannot open it; *refused tells
// a refused password from other failures.
std::string qpdfDecrypted(const std::string& path, const std::string& pw, bool* refused) {
  const std::string qdf = testsupport::scratchDir() + "/decrypted.pdf";
  std::remove(qdf.c_str());
  std::string messages;
  // qpdf exits with 3 when it wrote the file with warnings.
  const int status = testsupport::runCommand(
      "qpdf --qdf --object-streams=disable --stream-data=preserve --normalize-content=n --decrypt --password=" +
          testsupport::shellQuote(pw) + " " + testsupport::shellQuote(path) + " " + qdf + " 2>&1",
      &messages);
  *refused = messages.find("invalid password") != std::string::npos;
  return (status == 0 || status == 3) && !*refused ? qdf : "";
}

// Whether an opened standard handler holds no key because only embedded
// files are encrypted.
bool embeddedFilesOnly(SecurityHandler* h) {
  auto* standard = static_cast<StandardSecurityHandler*>(h);
  return standard->methods.strings == 0 && standard->methods.streams == 0 && standard->fileKey.length == 0;
}

// Our decryption of every object against qpdf's decrypted copy.
Comparison compareWithQpdf(const std::string& qdf, PdfDocument* ours) {
  Comparison c;
  std::map<int32_t, int32_t> map = qdfObjectMap(qdf);
  if (map.empty()) {
    c.differences.push_back("qpdf wrote no QDF file");
    return c;
  }
  DocumentFile theirs;
  if (theirs.open(qdf.c_str()) != 0) {
    c.differences.push_back("cannot open qpdf's output");
    return c;
  }
  for (const auto& [orig, mapped] : map) {
    ObjectText a = objectText(ours, orig);
    ObjectText b = objectText(theirs.doc(), mapped);
    c.objects++;
    c.strings += int(a.strings.size());
    // qpdf may drop or add dictionary entries (Length), so compare the
    // strings as sets of path=value lines.
    for (const std::string& s : a.strings) {
      if (std::find(b.strings.begin(), b.strings.end(), s) == b.strings.end())
        c.differences.push_back("object " + std::to_string(orig) + " string " + s.substr(0, 80));
    }
    if (a.isStream && b.isStream) {
      c.streams++;
      // qpdf writes some streams (metadata) decoded: then the decoded data
      // must agree.
      if (a.data != b.data && a.decoded != b.decoded)
        c.differences.push_back("object " + std::to_string(orig) + " stream data (" + std::to_string(a.data.size()) +
                                " vs " + std::to_string(b.data.size()) + " bytes)");
    }
  }
  return c;
}

std::map<std::string, std::string> corpusPasswords(const std::string& corpus) {
  std::map<std::string, std::string> pw;
  std::ifstream in(corpus + "/passwords.tsv");
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos || line.compare(0, tab, "file") == 0) continue;
    pw[corpus + "/" + line.substr(0, tab)] = line.substr(tab + 1);
  }
  return pw;
}

bool mentionsEncrypt(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!testsupport::readFile(path, bytes)) return false;
  static const std::string key = "/Encrypt";
  return std::search(bytes.begin(), bytes.end(), key.begin(), key.end()) != bytes.end();
}

// The O value cases.tsv records for a password fixture (its tenth column).
std::string recordedO(const std::string& name) {
  std::ifstream in(testsupport::fixturePath("security/password/cases.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    if (f.size() > 9 && f[0] == name) return f[9];
  }
  return "";
}

}  // namespace

TEST(SecurityOpen, QpdfFixturesWithBothPasswords) {
  // r4-aes-128-indirect-entries gives U, O, CF and its crypt filter by
  // reference.
  for (const char* name : {"r2-rc4-40", "r3-rc4-128", "r4-rc4-128", "r4-aes-128", "r4-aes-128-cleartext-metadata",
                           "r4-aes-128-indirect-entries", "r5-aes-256", "r6-aes-256", "r6-aes-256-utf8"}) {
    SCOPED_TRACE(name);
    const std::string path = testsupport::fixturePath(std::string("security/password/") + name + ".pdf");
    const bool utf8 = std::string(name).find("utf8") != std::string::npos;
    for (const std::string pw : {utf8 ? std::string("p\xC3\xA4ssw\xC3\xB6rd") : std::string("user"),
                                 utf8 ? std::string("\xC3\xB3wner") : std::string("owner")}) {
      auto h = password(pw);
      DocumentFile f;
      ASSERT_EQ(f.open(path.c_str(), h.get()), 0) << pw;
      EXPECT_EQ(h->permissions, pw.find("wner") != std::string::npos ? -1 : -4);
      PdfObject info;
      resolveInto(f.doc(), &info, &f.doc()->info);
      ASSERT_EQ(info.kind, KIND_DICT);
      const PdfObject* title = dictFind(info.dict, "Title");
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(title->bytes), size_t(title->length)), "password fixture");
      clearValue(&info);
      // The Encrypt dictionary's own strings are stored plain and read so.
      PdfObject encrypt;
      resolveInto(f.doc(), &encrypt, &f.doc()->encrypt);
      ASSERT_EQ(encrypt.kind, KIND_DICT);
      const PdfObject* p = dictFind(encrypt.dict, "P");
      const PdfObject* o = dictFind(encrypt.dict, "O");
      ASSERT_TRUE(p && o);
      if (o->kind == KIND_STRING) EXPECT_EQ(hex(o->bytes, size_t(o->length)), recordedO(name));
      clearValue(&encrypt);
    }
    auto wrong = password("wrong");
    DocumentFile f;
    EXPECT_EQ(f.open(path.c_str(), wrong.get()), -1);
    EXPECT_STREQ(f.securityFilter, "Standard");
    // A certificate handler for a password document: another kind of
    // handler, -2.
    auto cert = certificate("identity.p12");
    DocumentFile g;
    EXPECT_EQ(g.open(path.c_str(), cert.get()), -2);
  }
}

// Every encrypted file of the corpus opens with its listed password (or the
// empty one) exactly when qpdf opens it, and then every string and stream
// decrypts to qpdf's bytes.
TEST(SecurityOpen, CorpusDecryptsLikeQpdf) {
  const std::string corpus = testsupport::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  if (!testsupport::haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  std::map<std::string, std::string> passwords = corpusPasswords(corpus);
  std::vector<std::string> files;
  for (const std::string& sub : {"pdfjs", "qpdf"})
    for (const std::string& path : testsupport::corpusFiles(sub, ".pdf"))
      if (mentionsEncrypt(path)) files.push_back(path);
  ASSERT_GT(files.size(), 40u);
  int compared = 0, refusedByBoth = 0, embeddedOnly = 0, objects = 0, strings = 0, streams = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const std::string pw = passwords.count(path) ? passwords[path] : "";
    auto h = password(pw);
    DocumentFile f;
    const int code = f.open(path.c_str(), h.get());
    if (!f.securityFilter[0]) continue;  // "/Encrypt" only in the text
    bool refused = false;
    const std::string qdf = qpdfDecrypted(path, pw, &refused);
    if (refused) {
      // A document that encrypts only its embedded files opens here without
      // the password (qpdf asks for it).
      if (code == 0 && embeddedFilesOnly(h.get())) {
        embeddedOnly++;
        continue;
      }
      EXPECT_EQ(code, -1);
      refusedByBoth += code == -1;
      continue;
    }
    if (qdf.empty()) continue;  // qpdf cannot read it for another reason
    EXPECT_EQ(code, 0);
    if (code != 0) continue;
    Comparison c = compareWithQpdf(qdf, f.doc());
    for (const std::string& d : c.differences) ADD_FAILURE() << d;
    compared++;
    objects += c.objects;
    strings += c.strings;
    streams += c.streams;
    if (pw.size() > 0) {
      // A wrong password is refused, unless only the embedded files are
      // encrypted: the document then opens without their key.
      auto* opened = static_cast<StandardSecurityHandler*>(h.get());
      const bool onlyFiles = opened->methods.strings == 0 && opened->methods.streams == 0;
      auto wrong = password("x" + pw);
      DocumentFile w;
      EXPECT_EQ(w.open(path.c_str(), wrong.get()), onlyFiles ? 0 : -1);
      if (onlyFiles) EXPECT_TRUE(embeddedFilesOnly(wrong.get()));
    }
  }
  std::printf("encrypted corpus files opened and compared with qpdf: %d (%d objects, %d strings, %d streams); "
              "refused by both for their password: %d; opened without the password of their embedded files: %d\n",
              compared, objects, strings, streams, refusedByBoth, embeddedOnly);
  EXPECT_GT(compared, 30);
}

// A document whose strings and streams are plain and whose embedded file is
// encrypted (EFF, EFOpen) opens with any password: the page reads, the
// embedded file reads as qpdf decrypts it with a right password and fails to
// read without one.
TEST(SecurityOpen, EmbeddedFilesOnlyOpenWithoutPassword) {
  const std::string path = testsupport::fixturePath("security/password/r6-efopen.pdf");
  const std::string attached = "the attached text, readable only with a password\n";
  if (testsupport::haveTool("qpdf")) {
    std::string shown;
    testsupport::runCommand("qpdf --password=user --show-object=7 --filtered-stream-data " +
                                testsupport::shellQuote(path) + " 2>/dev/null",
                            &shown);
    EXPECT_EQ(shown, attached);
  }
  struct Case {
    const char* password;
    int32_t permissions;
    bool embeddedReadable;
  } cases[] = {{"", -4, false}, {"wrong", -4, false}, {"user", -4, true}, {"owner", -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    auto h = password(c.password);
    DocumentFile f;
    ASSERT_EQ(f.open(path.c_str(), h.get()), 0);
    EXPECT_EQ(h->permissions, c.permissions);
    EXPECT_EQ(embeddedFilesOnly(h.get()), !c.embeddedReadable);
    EXPECT_EQ(objectText(f.doc(), 4).decoded, "BT /F1 18 Tf 20 50 Td (Embedded files only) Tj ET");
    EXPECT_EQ(objectText(f.doc(), 7).decoded, c.embeddedReadable ? attached : "");
    // Without the key the stream reader fails: the data is unreadable, not
    // an empty file.
    PdfValue ef;
    f.doc()->getIndirectObject(ef.get(), 7, 0);
    ASSERT_EQ(ef->kind, KIND_STREAM);
    int32_t n = -1;
    uint8_t* data = decodeStreamData(f.doc(), ef->stream, 0x4000000, &n);
    EXPECT_EQ(data != nullptr, c.embeddedReadable);
    memFree(data);
  }
}

// The generated public-key documents open with a certificate among their
// recipients and give the plain strings and streams the generator recorded;
// any other certificate, or a password, is refused.
TEST(SecurityOpen, PubSecFixtures) {
  std::ifstream in(testsupport::fixturePath("security/pubsec/expected.tsv"));
  std::map<std::string, std::vector<std::vector<std::string>>> expected;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    ASSERT_EQ(f.size(), 4u);
    expected[f[0]].push_back(f);
  }
  ASSERT_EQ(expected.size(), 5u);
  for (const auto& [name, rows] : expected) {
    SCOPED_TRACE(name);
    const std::string path = testsupport::fixturePath("security/pubsec/" + name + ".pdf");
    const bool otherIsRecipient = name.find("aesv3") != std::string::npos;
    for (const char* p12 : {"identity.p12", "other.p12", "chain.p12"}) {
      const bool matches = std::string(p12) == "identity.p12" || (otherIsRecipient && std::string(p12) == "other.p12");
      auto h = certificate(p12);
      DocumentFile f;
      const int code = f.open(path.c_str(), h.get());
      EXPECT_EQ(code, matches ? 0 : -1) << p12;
      if (code != 0) continue;
      EXPECT_EQ(h->permissions, -3904);  // from the recipient message, not P
      for (const std::vector<std::string>& row : rows) {
        const int32_t num = std::stoi(row[1]);
        PdfObject v;
        f.doc()->getIndirectObject(&v, num, 0);
        if (row[2] == "stream") {
          ASSERT_EQ(v.kind, KIND_STREAM) << num;
          const std::string data = readerData(f.doc(), v.stream);
          EXPECT_EQ(hex(reinterpret_cast<const uint8_t*>(data.data()), data.size()), row[3]) << num;
        } else {
          ASSERT_EQ(v.kind, KIND_DICT) << num;
          const PdfObject* title = dictFind(v.dict, "Title");
          ASSERT_NE(title, nullptr);
          EXPECT_EQ(hex(title->bytes, size_t(title->length)), row[3]);
        }
        clearValue(&v);
      }
    }
    auto pw = password("");
    DocumentFile f;
    EXPECT_EQ(f.open(path.c_str(), pw.get()), -2);
    EXPECT_STREQ(f.securityFilter, "Adobe.PubSec");
  }
}
