// The XMP packet and the save-time updates: date conversions, the packet
// parsed as XML with the Info values in it, ModDate and ID, the PDF/A output
// intent, and the embedded ICC profile loaded by lcms2 (through PIL).
#include "writer/xmp_packet.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "base/mem.h"
#include "base/pdf_dates.h"
#include "document/create/new_objects.h"
#include "document/file/pdf_document.h"
#include "test_support.h"
#include "security/encryptor.h"
#include "writer/doc_updates.h"
#include "writer/incremental_save.h"
#include "writer/output_intent_profile.h"
#include "writer_test_support.h"

using namespace vex;

using namespace testsupport;
using namespace writertest;

namespace {

// The tests check results from outside the code that made them: dates compare as text, the packet
// goes through Python's XML parser, and saved files are read back by qpdf and pdfinfo. The save
// tests follow one path: change the document in memory, save, then flush the stream so that the
// tools see the new bytes. Checks that need a missing tool are skipped. Here the buffer is filled
// with 'x' first, so a result without its terminating zero cannot pass by luck.
std::string xmpDate(const char* in) {
  char out[32];
  memset(out, 'x', sizeof out);
  pdfDateToXmpDate(out, in);
  return out;
}

TEST(PdfDates, XmpConversion) {
  EXPECT_EQ(xmpDate("D:2021"), "2021-01-01T00:00:00");
  EXPECT_EQ(xmpDate("D:20210102030405Z"), "2021-01-02T03:04:05+00:00");
  EXPECT_EQ(xmpDate("D:20210102030405+05&apos;30&apos;"), "2021-01-02T03:04:05+05:30");
  EXPECT_EQ(xmpDate("D:20210102030405-08&apos;00"), "2021-01-02T03:04:05-08:00");
  EXPECT_EQ(xmpDate("no digits"), "1900-01-01T00:00:00");
  // Digits alone are not enough: with 'x' where the colon belongs, 2021 is not read and the
  // default date comes out.
  EXPECT_EQ(xmpDate("Dx2021"), "1900-01-01T00:00:00");
  // Short fields stop at the end of the text instead of reading past it.
  EXPECT_EQ(xmpDate("D:202"), "0202-01-01T00:00:00");
  // After 2021 and month 01 one digit is left for the day, so "3" reads as day 03.
  EXPECT_EQ(xmpDate("D:2021013"), "2021-01-03T00:00:00");
  // A sign with no digits after it counts as a zero offset.
  EXPECT_EQ(xmpDate("D:20210102030405+"), "2021-01-02T03:04:05+00:00");
  EXPECT_EQ(xmpDate(""), "1900-01-01T00:00:00");
}

TEST(PdfDates, ModDateAndLocalOffset) {
  char out[32];
  formatUtcPdfDate(out, 1709622489);  // 2024-03-05 07:08:09 UTC
  EXPECT_STREQ(out, "D:20240305070809Z");
  // West of UTC and half-hour zones get their real sign and minutes.
  struct Zone {
    // POSIX zone strings count westward, the reverse of the PDF sign: "EST5" is five hours behind
    // UTC and gives -05'00', while "IST-5:30" gives +05'30'.
    const char* tz;
    const char* suffix;
  } zones[] = {{"UTC0", "+00'00'"}, {"EST5", "-05'00'"}, {"IST-5:30", "+05'30'"}, {"NST3:30", "-03'30'"}};
  // setenv may invalidate the pointer from getenv, so the text is copied before the loop;
  // afterwards old only tells whether TZ was set at all.
  const char* old = getenv("TZ");
  std::string saved = old ? old : "";
  for (const Zone& z : zones) {
    setenv("TZ", z.tz, 1);
    // The C library may keep the zone it read earlier, so it is told to read TZ again after each
    // change.
    tzset();
    formatLocalPdfDate(out, 1709622489);
    std::string s = out;
    // The suffix has seven characters: sign, two digits, apostrophe, two digits, apostrophe.
    EXPECT_EQ(s.substr(s.size() - 7), z.suffix) << z.tz << " " << s;
  }
  // TZ belongs to the whole process, so later tests would inherit the last zone. An unset TZ is
  // unset again, since an empty one can mean something else.
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(XmpPacket, ParsesAsXmlWithTheInfoValues) {
  NewDoc d;
  ASSERT_TRUE(startNewDocument(&d, "xmp.pdf"));
  PdfDocument* doc = d.doc;
  PdfObject info;
  PdfDict* i = setDictValue(&info);
  const char title[] = "\xFE\xFF\x00T\x00i\x00<\x00&\x00\xE9";  // "Ti<&é" in UTF-16BE
  // The UTF-16 text holds zero bytes, so its length comes from sizeof less the terminator: 2 bytes
  // of mark and 5 characters of 2 bytes make 12. strlen would stop at 2.
  dictSetString(i, "Title", title, sizeof title - 1);
  dictSetString(i, "Author", "A \"quoted\" author", 17);
  dictSetString(i, "Producer", "VexDoc", 6);
  dictSetString(i, "CreationDate", "D:20210102030405+05'30'", 23);
  ObjectRef ref = addNewObject(doc, &info);
  // The document gets a reference, not the dictionary itself, so building the packet has to
  // resolve it to reach the values.
  setRefValue(&doc->info, ref.objNum, ref.gen);
  int32_t length = 0;
  uint8_t* packet = buildXmpPacket(doc, &doc->info, &length);
  ASSERT_NE(packet, nullptr);
  // The packet is taken by its reported length and copied before its memory is released with
  // memFree.
  std::string xml(reinterpret_cast<char*>(packet), static_cast<size_t>(length));
  memFree(packet);
  EXPECT_EQ(xml.back(), '\n');
  EXPECT_NE(xml.find("<pdfaid:part>1</pdfaid:part>"), std::string::npos);
  EXPECT_NE(xml.find("<xmp:CreateDate>2021-01-02T03:04:05+05:30</xmp:CreateDate>"), std::string::npos) << xml;
  // Info has no ModDate here, and the packet must leave the element out instead of writing an
  // empty or default one.
  EXPECT_EQ(xml.find("xmp:ModifyDate"), std::string::npos);
  EXPECT_NE(xml.find("<pdf:Producer>VexDoc</pdf:Producer>"), std::string::npos);
  if (!haveTool("python3")) GTEST_SKIP() << "python3 missing";
  const std::string path = scratchDir() + "/packet.xml";
  writeFile(path, xml);
  std::string out;
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "t = E.parse(sys.argv[1]).getroot()\n"
      "ns = {'rdf': 'http://www.w3.org/1999/02/22-rdf-syntax-ns#', 'dc': 'http://purl.org/dc/elements/1.1/',\n"
      "      'pdfaid': 'http://www.aiim.org/pdfa/ns/id/', 'pdf': 'http://ns.adobe.com/pdf/1.3/'}\n"
      "print(t.find('.//dc:title/rdf:Alt/rdf:li', ns).text)\n"
      "print(t.find('.//dc:creator/rdf:Seq/rdf:li', ns).text)\n"
      "print(t.find('.//pdfaid:conformance', ns).text)\n"
      "print(len(t.findall('.//{http://www.aiim.org/pdfa/ns/schema#}prefix')))\n";
  writeFile(scratchDir() + "/parse.py", script);
  ASSERT_EQ(runCommand("python3 " + shellQuote(scratchDir() + "/parse.py") + " " + shellQuote(path), &out), 0);
  // The title returns as UTF-8, with 00E9 as C3 A9. The parse succeeds only if '<' and '&' were
  // escaped in the packet.
  EXPECT_EQ(out, "Ti<&\xC3\xA9\nA \"quoted\" author\nB\n3\n");
}

TEST(SaveUpdates, ModDateIdAndOutputIntentTwice) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  WritableDoc w;
  openWritableCopy("writer/text-classic.pdf", "pdfa.pdf", &w);
  ASSERT_EQ(w.code, 0);
  PdfDocument* doc = w.doc();
  doc->loadAllPending();
  // The fixture has an ID: kept byte for byte.
  PdfObject idBefore;
  // A separate copy is kept because updateDocumentId works on doc->id itself, and the old bytes
  // are needed for the comparison.
  copyValue(&idBefore, &doc->id);
  updateDocumentId(doc);
  ASSERT_EQ(doc->id.kind, KIND_ARRAY);
  EXPECT_EQ(memcmp(doc->id.array->items[0].bytes, idBefore.array->items[0].bytes, 16), 0);
  clearValue(&idBefore);
  // Without an ID: two equal 16-byte strings.
  clearValue(&doc->id);
  updateDocumentId(doc);
  ASSERT_EQ(doc->id.kind, KIND_ARRAY);
  ASSERT_EQ(doc->id.array->count, 2);
  EXPECT_EQ(doc->id.array->items[0].length, 16);
  EXPECT_EQ(memcmp(doc->id.array->items[0].bytes, doc->id.array->items[1].bytes, 16), 0);

  // The second round runs on a document that already has the intent and metadata of the first, so
  // it shows that a repeated save does not add a second intent.
  for (int round = 0; round < 2; round++) {
    EXPECT_TRUE(setModDateNow(doc));
    addPdfAOutputIntent(doc);
    ASSERT_EQ(saveIncremental(doc, nullptr, nullptr), SAVE_DONE);
  }
  w.stream.flush();
  EXPECT_TRUE(qpdfCheck(w.path));
  std::string json;
  runCommand("qpdf --json=2 --json-key=qpdf " + shellQuote(w.path) + " 2>/dev/null", &json);
  // One output intent, two Metadata streams (the second referenced).
  size_t intents = 0, metadata = 0;
  for (size_t at = json.find("/GTS_PDFA1"); at != std::string::npos; at = json.find("/GTS_PDFA1", at + 1)) intents++;
  // The quotes are part of the search, so longer names that begin with /XML are not counted.
  for (size_t at = json.find("\"/XML\""); at != std::string::npos; at = json.find("\"/XML\"", at + 1)) metadata++;
  EXPECT_EQ(intents, 1u);
  // An incremental save appends, so the first round's stream remains in the file beside the one
  // that replaced it.
  EXPECT_EQ(metadata, 2u);
  std::string info;
  runCommand("pdfinfo " + shellQuote(w.path) + " 2>&1", &info);
  EXPECT_NE(info.find("ModDate"), std::string::npos);
}

// A Metadata stream made at save time follows the file's EncryptMetadata:
// in the clear (and readable as such) when it is false, encrypted when true;
// qpdf reads the packet back either way.
TEST(SaveUpdates, NewMetadataFollowsEncryptMetadata) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  for (bool clear : {true, false}) {
    SCOPED_TRACE(clear ? "EncryptMetadata false" : "EncryptMetadata true");
    WritableDoc w;
    openWritableCopy(clear ? "security/password/r4-aes-128-cleartext-metadata.pdf" : "security/password/r4-aes-128.pdf",
                     clear ? "clear-metadata.pdf" : "encrypted-metadata.pdf", &w, "user");
    ASSERT_EQ(w.code, 0);
    PdfDocument* doc = w.doc();
    ASSERT_NE(doc->security, nullptr);
    // Neither input shows a packet in its raw bytes, so one found after the save must come from
    // the new stream.
    ASSERT_EQ(fileText(w.path).find("<?xpacket"), std::string::npos);
    addPdfAOutputIntent(doc);
    // The encryptor comes from the document's own security settings, so new objects use the key of
    // the existing file. It must outlive the save, which gets only the raw pointer.
    std::unique_ptr<EncryptorBase> enc(doc->security->createEncryptor());
    ASSERT_EQ(saveIncremental(doc, enc.get(), nullptr), SAVE_DONE);
    w.stream.flush();
    EXPECT_TRUE(qpdfCheck(w.path, "user"));
    PdfObject catalog;
    doc->getIndirectObject(&catalog, &doc->root);
    const PdfObject* metadata = catalog.kind == KIND_DICT ? dictFind(catalog.dict, "Metadata") : nullptr;
    ASSERT_TRUE(metadata != nullptr && metadata->kind == KIND_REF);
    std::string xml;
    runCommand("qpdf --password=user --show-object=" + std::to_string(metadata->objNum) +
                   " --filtered-stream-data " + shellQuote(w.path) + " 2>/dev/null",
               &xml);
    // metadata points into the catalog, so the catalog is released only after the object number
    // has gone into the command.
    clearValue(&catalog);
    EXPECT_EQ(xml.rfind("<?xpacket", 0), 0u);
    // The raw file is searched without decoding, so the clear case also requires the packet to be
    // stored uncompressed.
    EXPECT_EQ(fileText(w.path).find("<?xpacket") != std::string::npos, clear);
  }
}

TEST(SaveUpdates, InfoIsCreatedWhenMissing) {
  NewDoc d;
  ASSERT_TRUE(startNewDocument(&d, "noinfo.pdf"));
  ASSERT_EQ(d.doc->info.kind, KIND_NULL);
  EXPECT_TRUE(setModDateNow(d.doc));
  ASSERT_EQ(d.doc->info.kind, KIND_REF);
  PdfObject info;
  d.doc->getIndirectObject(&info, d.doc->info.objNum, 0);
  ASSERT_EQ(info.kind, KIND_DICT);
  // A count of one shows that only ModDate was added to the new dictionary.
  EXPECT_EQ(info.dict->count, 1);
  EXPECT_NE(dictFind(info.dict, "ModDate"), nullptr);
  clearValue(&info);
}

// The embedded profile inflates to an ICC v2 RGB display profile that lcms2
// opens and converts with (through PIL's ImageCms).
TEST(OutputIntentProfile, LoadsInLcms2) {
  // The buffer has exactly the declared length: a longer profile makes uncompress fail, and a
  // shorter one is caught by comparing n.
  std::vector<uint8_t> raw(static_cast<size_t>(kOutputIntentProfileRawLength));
  uLongf n = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(raw.data(), &n, kOutputIntentProfile, static_cast<uLong>(kOutputIntentProfileLength)), Z_OK);
  ASSERT_EQ(n, raw.size());
  EXPECT_EQ(memcmp(&raw[12], "mntrRGB XYZ ", 12), 0);
  EXPECT_EQ(raw[8], 2);
  // The minor version sits in the high half of this byte, so 2 and 0x10 together read as version
  // 2.1.
  EXPECT_EQ(raw[9], 0x10);
  const std::string path = scratchDir() + "/profile.icc";
  writeFile(path, raw.data(), raw.size());
  // The probe uses the same interpreter path as the real run below, since another python3 on the
  // PATH might have different modules.
  if (runCommand("/usr/bin/python3 -c 'from PIL import ImageCms' 2>/dev/null") != 0) GTEST_SKIP() << "PIL missing";
  const std::string script =
      "import sys\nfrom PIL import Image, ImageCms\n"
      "p = ImageCms.getOpenProfile(sys.argv[1])\n"
      "print(ImageCms.getProfileDescription(p).strip())\n"
      "r = p.profile.red_colorant[0]\n"
      "print('%.4f %.4f %.4f' % r)\n"
      "t = ImageCms.buildTransform(p, ImageCms.createProfile('sRGB'), 'RGB', 'RGB')\n"
      "im = Image.new('RGB', (1, 1), (0, 255, 0))\n"
      "print(ImageCms.applyTransform(im, t).getpixel((0, 0)))\n";
  writeFile(scratchDir() + "/icc.py", script);
  std::string out;
  ASSERT_EQ(runCommand("/usr/bin/python3 " + shellQuote(scratchDir() + "/icc.py") + " " + shellQuote(path), &out), 0);
  // Adobe RGB's D50-adapted red colorant, and its green lies outside sRGB.
  EXPECT_EQ(out.substr(0, out.find('\n')), "Adobe RGB (1998)");
  EXPECT_NE(out.find("0.6097 0.3111 0.0195"), std::string::npos) << out;
  // Red and blue fall below zero in sRGB and are clipped, so the pixel comes out with the numbers
  // it went in with.
  EXPECT_NE(out.find("(0, 255, 0)"), std::string::npos) << out;
}

}  // namespace
