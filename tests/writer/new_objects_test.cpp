// New objects: numbering, a new document, the creators' dictionaries, the
// graphics-state setters, filespecs checked with pdfdetach, and
// deflateBuffer checked with Python's zlib.
#include "document/create/new_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/mem.h"
#include "base/object_writer.h"
#include "document/create/deflate_buffer.h"
#include "document/create/embedded_file.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "security/md5.h"
#include "test_support.h"
#include "writer/incremental_save.h"
#include "writer_test_support.h"

using namespace vex;

using namespace testsupport;
using namespace writertest;

namespace {

std::string written(PdfDocument* doc, ObjectRef ref) { return writtenObject(doc, ref.objNum, ref.gen); }

// Starting a document puts just the 16 header bytes in the file. The page tree root (object 1) and
// the catalog (object 2) wait in memory until the first save appends them.
TEST(NewDocument, HeaderOnlyThenPagesAndCatalogOnFirstSave) {
  NewDoc d;
  ASSERT_TRUE(startNewDocument(&d, "new.pdf"));
  // fileText reads the file by its path, so bytes still held in the stream's buffer would be
  // missed without this flush.
  d.stream.flush();
  EXPECT_EQ(fileText(d.path), std::string(reinterpret_cast<const char*>(kNewFileHeader), 16));
  EXPECT_EQ(d.doc->fileLength, 16);
  ASSERT_EQ(saveIncrementalXrefStream(d.doc, nullptr, nullptr), SAVE_DONE);
  d.stream.flush();
  const std::string body = fileText(d.path);
  // The match must lie at 16, the old file length: the save begins with a line feed right after
  // the header, so "1 0 obj" itself starts at byte 17.
  EXPECT_EQ(body.find("\n1 0 obj\n<</Count 0/Kids[]/Type/Pages>>\nendobj\n"), 16u) << body;
  EXPECT_NE(body.find("2 0 obj\n<</Pages 1 0 R/Type/Catalog>>"), std::string::npos);
  if (haveTool("qpdf")) {
    EXPECT_TRUE(qpdfCheck(d.path));
  }
}

TEST(NewObjects, ConsecutiveNumbersAndCreatorKeys) {
  NewDoc d;
  ASSERT_TRUE(startNewDocument(&d, "creators.pdf"));
  PdfDocument* doc = d.doc;
  // The page tree and the catalog already hold 1 and 2, so the first created object gets 3 and the
  // next two follow without a gap.
  ObjectRef g = newGState(doc);
  ObjectRef raw = newRawStream(doc, reinterpret_cast<const uint8_t*>("abc"), 3);
  ObjectRef flate = newFlateStream(doc, reinterpret_cast<const uint8_t*>("abc"), 3);
  EXPECT_EQ(g.objNum, 3);
  EXPECT_EQ(raw.objNum, 4);
  EXPECT_EQ(flate.objNum, 5);
  EXPECT_EQ(written(doc, g), "<</Type/ExtGState>>");
  EXPECT_EQ(written(doc, raw), "<</Length 3>>");
  EXPECT_NE(written(doc, flate).find("/Filter/FlateDecode"), std::string::npos);
  const uint16_t title[] = {'T', 0xE9, 0};
  // The title ends at its zero unit and is written as UTF-16BE behind the mark FEFF: T becomes
  // 0054 and 0xE9 becomes 00E9. The references 9, 11 and 7 become Parent, Next and the page in
  // Dest, while {0, 0} stands for no item and leaves its key out.
  ObjectRef item = newOutlineItem(doc, title, {9, 0}, {0, 0}, {11, 0}, {7, 0}, 700 * FIXED26_ONE);
  EXPECT_EQ(written(doc, item), "<</Dest[7 0 R /FitH 700]/Next 11 0 R/Parent 9 0 R/Title<FEFF005400E9>>>");
  FixedRect box = {0, 0, 10 * FIXED26_ONE, 20 * FIXED26_ONE};
  // Object number 0 again stands for none: the form gets no Resources key rather than a reference
  // to 0 0 R.
  ObjectRef form = newFormXObject(doc, box, reinterpret_cast<const uint8_t*>("0 0 m"), 5, {0, 0});
  std::string f = written(doc, form);
  EXPECT_NE(f.find("/BBox[0 0 10 20]"), std::string::npos) << f;
  EXPECT_EQ(f.find("/Resources"), std::string::npos);
}

// With a cache file open, new stream bytes go to its end instead of memory,
// and a save copies them from there.
TEST(NewObjects, StreamDataInTheCacheFileAndEmptyForm) {
  NewDoc d;
  ASSERT_TRUE(startNewDocument(&d, "cached.pdf"));
  PdfDocument* doc = d.doc;
  const std::string cache = scratchDir() + "/cache.bin";
  ASSERT_TRUE(doc->openCacheFile(cache.c_str()));
  ObjectRef raw = newRawStream(doc, reinterpret_cast<const uint8_t*>("cached bytes"), 12);
  ObjectRef more = newRawStream(doc, reinterpret_cast<const uint8_t*>("more"), 4);
  EXPECT_EQ(doc->newStreams.size(), 0);
  PdfObject v;
  doc->getIndirectObject(&v, more.objNum, 0);
  ASSERT_EQ(v.kind, KIND_STREAM);
  EXPECT_EQ(v.stream->source, &doc->cacheFile);
  // The first stream took bytes 0 to 11 of the cache file, so the second starts at 12.
  EXPECT_EQ(v.stream->dataOffset, 12);
  clearValue(&v);
  // One call creates two objects: with the raw streams at 3 and 4, the form is 5 and its empty
  // resource dictionary 6. The caller owns the returned FormXObject, and deleting it leaves both
  // objects in the document.
  FormXObject* form = newEmptyForm(doc);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->value.kind, KIND_STREAM);
  delete form;
  EXPECT_NE(writtenObject(doc, more.objNum + 1, 0).find("/Resources " + std::to_string(more.objNum + 2) + " 0 R"),
            std::string::npos);
  EXPECT_EQ(writtenObject(doc, more.objNum + 2, 0), "<<>>");
  ASSERT_EQ(saveIncrementalXrefStream(doc, nullptr, nullptr), SAVE_DONE);
  d.stream.flush();
  const std::string body = fileText(d.path);
  EXPECT_NE(body.find(std::to_string(raw.objNum) + " 0 obj\n<</Length 12>>\nstream\ncached bytes\nendstream"),
            std::string::npos);
}

TEST(NewObjects, GStateSetters) {
  NewDoc d;
  ASSERT_TRUE(startNewDocument(&d, "gstate.pdf"));
  PdfDocument* doc = d.doc;
  ObjectRef g = newGState(doc);
  setGStateFillAlpha(doc, g, 128);
  setGStateStrokeAlpha(doc, g, 255);
  const float dash[] = {3.0f, 1.5f};
  setGStateDash(doc, g, dash, 2, 0.5f);
  setGStateBlendMode(doc, g, 17);
  PdfObject v;
  doc->getIndirectObject(&v, g.objNum, 0);
  ASSERT_EQ(v.kind, KIND_DICT);
  // Alpha 0 to 255 becomes a fixed-point fraction of FIXED26_ONE: 128 / 255 of 67108864 is
  // 33686018.008, kept as 33686018 and written below as 0.5020, while 255 gives exactly one.
  EXPECT_EQ(dictFind(v.dict, "ca")->real, 33686018);
  EXPECT_EQ(dictFind(v.dict, "CA")->real, FIXED26_ONE);
  clearValue(&v);
  // Keys come out in byte order, not in the order of the setter calls, so capitals precede ca. The
  // whole number 3 is written without decimals, and mode 17 is written as Normal.
  EXPECT_EQ(written(doc, g), "<</BM/Normal/CA 1/D[[3 1.500] 0.5000]/Type/ExtGState/ca 0.5020>>");
  setGStateBlendMode(doc, g, 2);
  EXPECT_NE(written(doc, g).find("/BM/Multiply"), std::string::npos);
  // A null array with count 0 replaces the earlier pattern with an empty one, which PDF draws as a
  // solid line.
  setGStateDash(doc, g, nullptr, 0, 0.0f);
  EXPECT_NE(written(doc, g).find("/D[[] 0]"), std::string::npos);
  // Not a dictionary: nothing changes.
  ObjectRef raw = newRawStream(doc, reinterpret_cast<const uint8_t*>("x"), 1);
  setGStateFillAlpha(doc, raw, 10);
  EXPECT_EQ(written(doc, raw), "<</Length 1>>");
  // No object has number 999. There is no result to compare here; the call just has to return.
  setGStateFillAlpha(doc, {999, 0}, 10);
}

TEST(FileSpec, BaseNamesAndEmbeddedBytesThroughPdfdetach) {
  // Both slash and backslash end a directory part, and a path ending in one has an empty base
  // name.
  EXPECT_STREQ(fileBaseName("/sdcard/docs/report.pdf"), "report.pdf");
  EXPECT_STREQ(fileBaseName("C:\\x\\y.txt"), "y.txt");
  EXPECT_STREQ(fileBaseName("dir/"), "");

  // Bytes with every value, larger than one read block.
  std::vector<uint8_t> payload(200000);
  for (size_t i = 0; i < payload.size(); i++) payload[i] = static_cast<uint8_t>((i * 7919) >> 3);
  // The name holds e acute as the UTF-8 bytes C3 A9, so the UF check below proves a real
  // conversion to 00E9 and not a byte-by-byte widening.
  const std::string src = scratchDir() + "/attach-\xC3\xA9.bin";
  ASSERT_TRUE(writeFile(src, payload.data(), payload.size()));

  NewDoc d;
  ASSERT_TRUE(startNewDocument(&d, "filespec.pdf"));
  PdfDocument* doc = d.doc;
  // A file that cannot be opened gives object number 0 and must not use up a number, or the
  // specification below would not be 4.
  EXPECT_EQ(newFileSpec(doc, (scratchDir() + "/missing").c_str()).objNum, 0);
  ByteString name;
  ObjectRef spec = newFileSpecWithName(doc, src.c_str(), &name);
  ASSERT_EQ(spec.objNum, 4);  // the stream is 3
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name.bytes), name.length), "attach-\xC3\xA9.bin");
  clearByteString(&name);
  EXPECT_NE(written(doc, spec).find("/UF<FEFF006100740074006100630068002D00E9002E00620069006E>"), std::string::npos);
  PdfObject stream;
  doc->getIndirectObject(&stream, 3, 0);
  ASSERT_EQ(stream.kind, KIND_STREAM);
  const PdfObject* params = dictFind(&stream.stream->dict, "Params");
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(dictFind(params->dict, "Size")->intValue, 200000);
  uint8_t digest[16];
  // The checksum covers the file's own bytes, before any stream filter is applied to them.
  md5Digest(payload.data(), static_cast<uint32_t>(payload.size()), digest);
  const PdfObject* sum = dictFind(params->dict, "CheckSum");
  // CheckSum is a string of 16 raw bytes. They may include zeros, so it is compared by length and
  // memcmp, not as text.
  ASSERT_EQ(sum->length, 16);
  EXPECT_EQ(std::memcmp(sum->bytes, digest, 16), 0);
  // params and sum point into this value, so it is cleared after their last use.
  clearValue(&stream);

  // A catalog entry so pdfdetach finds it.
  PdfObject catalog;
  doc->getIndirectObject(&catalog, 2, 0);
  // The tree is built from the inside out and gives the catalog
  // /Names<</EmbeddedFiles<</Names[(attach.bin) 4 0 R]>>>>. Storing it under number 2 makes the
  // next save write the changed catalog.
  PdfArray names;
  arrayAppendString(&names, "attach.bin", 10);
  arrayAppendRef(&names, spec.objNum, spec.gen);
  PdfDict tree, nameDict;
  dictSetArray(&tree, "Names", &names);
  dictSetDict(&nameDict, "EmbeddedFiles", &tree);
  dictSetDict(catalog.dict, "Names", &nameDict);
  ASSERT_TRUE(storeNewObject(doc, {2, 0}, &catalog));
  ASSERT_EQ(saveIncrementalXrefStream(doc, nullptr, nullptr), SAVE_DONE);
  d.stream.flush();
  if (!haveTool("pdfdetach")) GTEST_SKIP() << "pdfdetach missing";
  const std::string out = scratchDir() + "/detached.bin";
  ASSERT_EQ(runCommand("pdfdetach -save 1 -o " + shellQuote(out) + " " + shellQuote(d.path) + " >/dev/null 2>&1"), 0);
  std::vector<uint8_t> back;
  ASSERT_TRUE(readFile(out, back));
  EXPECT_EQ(back, payload);
}

// Sizes 0 to 10 MB decompress to the same bytes in Python's zlib.
TEST(DeflateBuffer, RoundTripsThroughPythonZlib) {
  if (!haveTool("python3")) GTEST_SKIP() << "python3 missing";
  // The sizes cover empty input, a single byte, one byte less than a 4096-byte block, one byte
  // more than 64 KiB, and a large buffer.
  for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(65537), size_t(10 << 20)}) {
    // Text-like runs with noise: one 4 KiB block of varied bytes repeated
    // with a changing byte, so every size mixes matches and literals.
    std::vector<uint8_t> in(size);
    uint8_t block[4096];
    uint32_t x = 12345;
    // A fixed seed makes the same bytes on each run. The top five bits of x give 0 to 31, so the
    // block holds values from 97 to 128.
    for (uint8_t& b : block) {
      x = x * 1103515245u + 12345u;
      b = static_cast<uint8_t>(x >> 27) + 'a';
    }
    for (size_t i = 0; i < size; i += sizeof block) {
      // The last block is cut to what remains: 65537 bytes are 16 full blocks and 1 byte. Size 0
      // never enters the loop, so in[0] is not touched.
      size_t n = size - i < sizeof block ? size - i : sizeof block;
      std::memcpy(&in[i], block, n);
      in[i] = static_cast<uint8_t>(i >> 12);
    }
    int64_t n = 0;
    // For size 0 in.data() may be null, and a buffer must still come back. The caller frees it
    // with memFree.
    uint8_t* packed = deflateBuffer(in.data(), static_cast<int64_t>(size), &n);
    ASSERT_NE(packed, nullptr);
    const std::string dir = scratchDir();
    writeFile(dir + "/in.bin", in.data(), in.size());
    writeFile(dir + "/packed.z", packed, static_cast<size_t>(n));
    memFree(packed);
    std::string out;
    // The script prints True when the decompressed bytes equal the input. Data that zlib rejects
    // raises an exception, which shows up as a non-zero exit code.
    int rc = runCommand("python3 -c 'import sys,zlib; a=open(sys.argv[1],\"rb\").read(); "
                        "b=open(sys.argv[2],\"rb\").read(); print(zlib.decompress(b)==a)' " +
                            shellQuote(dir + "/in.bin") + " " + shellQuote(dir + "/packed.z"),
                        &out);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "True\n") << size;
  }
}

}  // namespace
