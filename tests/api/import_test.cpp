// Page import: pages of the reportlab fixture (a shared font and image,
// links between pages, a field) imported into another document, saved and
// checked with qpdf, pdftotext, pdfimages and pdffonts; an encrypted source;
// the field merge with a stand-in form; corpus documents; and the faults of
// failed copies and unmapped references on built files.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "api/doc_handle.h"
#include "api/document_file.h"
#include "base/mem.h"
#include "document/copy/import_context.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/pages/pdf_page.h"
#include "handle_test_support.h"
#include "nav_test_support.h"
#include "pdf_builder.h"
#include "security/standard_security_handler.h"
#include "test_forms.h"
#include "test_support.h"
#include "writer/incremental_save.h"

using namespace vex;

using testsupport::fixturePath;
using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::shellQuote;

namespace {

const char* kSource = "navigation/import_source.pdf";

int lines(const std::string& text, const std::string& needle) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.find(needle) != std::string::npos ? 1 : 0;
  return n;
}

// Object numbers in the image column of pdfimages -list.
std::set<std::string> imageObjects(const std::string& path) {
  std::set<std::string> out;
  std::string text;
  if (runCommand("pdfimages -list " + shellQuote(path) + " 2>/dev/null", &text) != 0) return out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::vector<std::string> cols;
    std::string c;
    while (row >> c) cols.push_back(c);
    if (cols.size() > 11 && cols[2] == "image") out.insert(cols[10]);
  }
  return out;
}

bool qpdfClean(const std::string& path) {
  std::string out;
  const int rc = runCommand("qpdf --check " + shellQuote(path) + " 2>&1", &out);
  return rc == 0 && out.find("WARNING") == std::string::npos;
}

TEST(PageImport, PagesShareCopiesKeepTextAndLinks) {
  DocumentFile source;
  ASSERT_EQ(source.open(fixturePath(kSource).c_str()), OPEN_CODE_OK);
  navtest::EditableCopy dest(fixturePath("navigation/import_dest.pdf"), "imported.pdf");
  ASSERT_TRUE(dest.ok());
  ImportContext* ctx = dest.handle->importStart(source.handle);
  ASSERT_NE(ctx, nullptr);
  // Source pages 1, 3 and 2 after the destination's page; the link of
  // source page 1 points at page 3, that of page 2 at page 4, which is not
  // imported.
  EXPECT_EQ(dest.handle->importPage(ctx, 0, 1), 1);
  EXPECT_EQ(dest.handle->importPage(ctx, 2, 2), 1);
  EXPECT_EQ(dest.handle->importPage(ctx, 1, 99), 1);  // past the end: appended
  EXPECT_EQ(dest.handle->importPage(ctx, 7, 0), 0);
  dest.handle->importEnd(ctx);
  EXPECT_EQ(dest.handle->getPageCount(), 4);
  ASSERT_TRUE(dest.saveAndClose());
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  EXPECT_TRUE(qpdfClean(dest.path));
  const std::string src = fixturePath(kSource);
  const int order[3] = {1, 3, 2};
  for (int i = 0; i < 3; ++i) {
    const std::string text = navtest::pageText(dest.path, i + 2);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, navtest::pageText(src, order[i])) << i;
  }
  // One image object and one copy of the source font for the three pages.
  if (haveTool("pdfimages")) {
    EXPECT_EQ(imageObjects(dest.path).size(), 1u);
  }
  std::string fonts;
  if (haveTool("pdffonts") && runCommand("pdffonts " + shellQuote(dest.path), &fonts) == 0) {
    EXPECT_EQ(lines(fonts, "DejaVuSans"), 2) << fonts;  // the destination's own and one copy
  }
  // The imported link lands on the imported page 3; the link to the page
  // never imported refers to a null object.
  std::string links;
  ASSERT_EQ(runCommand("/usr/bin/python3 -c " +
                           shellQuote("import pikepdf,sys\n"
                                      "pdf=pikepdf.open(sys.argv[1])\np=pdf.pages\n"
                                      "print(p[1].Annots[0].Dest[0].objgen==p[2].obj.objgen)\n"
                                      "print(repr(p[3].Annots[0].Dest[0]))\n") +
                           " " + shellQuote(dest.path),
                       &links),
            0);
  EXPECT_EQ(links, "True\nNone\n");
}

TEST(PageImport, EncryptedSourceArrivesDecrypted) {
  const std::string pw = "user";
  StandardSecurityHandler handler(reinterpret_cast<const uint8_t*>(pw.data()), static_cast<int32_t>(pw.size()));
  DocumentFile source;
  ASSERT_EQ(source.open(fixturePath("navigation/import_source_aes.pdf").c_str(), &handler), OPEN_CODE_OK);
  navtest::EditableCopy dest(fixturePath("navigation/import_dest.pdf"), "from_aes.pdf");
  ASSERT_TRUE(dest.ok());
  ImportContext* ctx = dest.handle->importStart(source.handle);
  EXPECT_EQ(dest.handle->importPage(ctx, 3, 1), 1);
  dest.handle->importEnd(ctx);
  ASSERT_TRUE(dest.saveAndClose());
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  EXPECT_TRUE(qpdfClean(dest.path));
  EXPECT_EQ(navtest::pageText(dest.path, 2), navtest::pageText(fixturePath("navigation/import_source.pdf"), 4));
}

TEST(PageImport, MergedFieldGetsAFreeName) {
  TestFormsEngine forms;
  DocumentFile source;
  ASSERT_EQ(source.open(fixturePath(kSource).c_str(), nullptr, forms.engine()), OPEN_CODE_OK);
  navtest::EditableCopy dest(fixturePath("navigation/import_dest.pdf"), "merged.pdf", nullptr, forms.engine());
  ASSERT_TRUE(dest.ok());
  ASSERT_NE(dest.handle->form, nullptr);  // made when the catalog was read
  ImportContext* ctx = dest.handle->importStart(source.handle);
  EXPECT_EQ(dest.handle->importPage(ctx, 2, 1), 1);
  EXPECT_EQ(ctx->fieldsMerged, 1);
  // The same page again: no second merge, and a page object of its own
  // (one object listed twice in Kids would break the page tree).
  EXPECT_EQ(dest.handle->importPage(ctx, 2, 2), 1);
  dest.handle->importEnd(ctx);
  ASSERT_TRUE(dest.saveAndClose());
  std::string json;
  if (!haveTool("qpdf") || runCommand("qpdf --json --json-key=acroform " + shellQuote(dest.path), &json) != 0) {
    GTEST_SKIP() << "qpdf missing";
  }
  std::vector<std::string> names;
  std::istringstream in(json);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find("\"partialname\": \"");
    if (at != std::string::npos) names.push_back(line.substr(at + 16, line.rfind('"') - at - 16));
  }
  std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique, (std::set<std::string>{"Name", "Name0", "Name1"})) << json;
}

TEST(PageImport, CorpusPagesKeepTheirText) {
  // Three pages sharing one font, from a corpus document into another.
  const std::string dir = testsupport::corpusDir();
  if (dir.empty() || !haveTool("qpdf")) GTEST_SKIP() << "no corpus or qpdf";
  const std::vector<std::string> picked = {dir + "/pdfjs/calrgb.pdf", dir + "/pdfjs/doc_2_3_pages.pdf"};
  std::vector<uint8_t> probe;
  if (!testsupport::readFile(picked[0], probe) || !testsupport::readFile(picked[1], probe)) {
    GTEST_SKIP() << "corpus files missing";
  }
  DocumentFile source;
  ASSERT_EQ(source.open(picked[0].c_str()), OPEN_CODE_OK);
  navtest::EditableCopy dest(picked[1], "corpus_dest.pdf");
  ASSERT_TRUE(dest.ok());
  DocHandle* h = dest.handle;
  const int32_t before = h->getPageCount();
  ImportContext* ctx = h->importStart(source.handle);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(h->importPage(ctx, i, before + i), 1) << picked[0];
  h->importEnd(ctx);
  ASSERT_TRUE(dest.saveAndClose());
  const std::string destPath = dest.path;
  EXPECT_TRUE(qpdfClean(destPath)) << picked[0] << " into " << picked[1];
  std::string before1, after1;
  if (haveTool("pdffonts") && runCommand("pdffonts " + shellQuote(picked[1]), &before1) == 0 &&
      runCommand("pdffonts " + shellQuote(destPath), &after1) == 0) {
    EXPECT_EQ(lines(after1, "Times-Roman"), lines(before1, "Times-Roman") + 1);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(navtest::pageText(destPath, before + i + 1), navtest::pageText(picked[0], i + 1))
        << picked[0] << " " << i;
  }
}

// Every reference held by a changed object of doc names an object the
// document has; none is at or beyond limit.
void expectReferencesResolve(PdfDocument* doc, int32_t limit) {
  std::vector<const PdfObject*> stack;
  for (int32_t i = 0; i < doc->changed.size(); ++i) stack.push_back(&doc->changed[i].value);
  while (!stack.empty()) {
    const PdfObject* v = stack.back();
    stack.pop_back();
    if (v->kind == KIND_REF) {
      EXPECT_GT(v->objNum, 0);
      EXPECT_LT(v->objNum, limit);
      if (v->objNum > 0 && v->objNum < doc->xrefCount) {
        EXPECT_NE(doc->xref[v->objNum].type, XREF_UNKNOWN) << v->objNum;
      }
    } else if (v->kind == KIND_ARRAY) {
      for (int32_t i = 0; i < v->array->count; ++i) stack.push_back(&v->array->items[i]);
    } else if (v->kind == KIND_DICT || v->kind == KIND_STREAM) {
      const PdfDict* d = v->kind == KIND_DICT ? v->dict : &v->stream->dict;
      for (int32_t i = 0; i < d->count; ++i) stack.push_back(&d->entries[i]->value);
    }
  }
}

TEST(PageImport, FailedCopiesLeaveNullsAndNoSourceNumbers) {
  // Source objects numbered from 500, so that a number left unmapped would
  // point past the destination's objects.
  std::map<int, std::string> s;
  s[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  s[2] = "<< /Type /Pages /Kids [510 0 R 511 0 R 512 0 R] /Count 3 /MediaBox [0 0 300 400] /Rotate 90 >>";
  s[510] =
      "<< /Type /Page /Parent 2 0 R /Contents 520 0 R /Annots [506 0 R] /Group << /S /Transparency >> "
      "/StructParents 3 /Resources << /Font << /F1 500 0 R /F2 503 0 R >> /ProcSet 504 0 R "
      "/XObject << /Bad 0 0 R /Im 505 0 R >> >> >>";
  s[511] = "<< /Type /Page /Parent 2 0 R >>";
  s[512] = "<< /Type /Page /Parent 2 0 R /Bad 0 0 R >>";
  s[500] = "<< /Type /Font /Subtype /TrueType /BaseFont /X /FontDescriptor 501 0 R >>";
  s[501] = "<< /Type /FontDescriptor /FontName /X /FontFile2 502 0 R >>";
  s[502] = "<< /Length 507 0 R >>\nstream\nFONTDATA\nendstream";
  s[507] = "8";
  s[503] = "<< /Type /Font /Subtype /Type1 /BaseFont /Y /Widths [1 2 0 0 R] >>";
  s[504] = "[/PDF /Text 508 0 R]";
  s[508] = "/ImageB";
  s[505] =
      "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
      "/Length 1 >>\nstream\nA\nendstream";
  s[506] = "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /P 510 0 R /Dest [511 0 R /Fit] >>";
  s[520] = "<< /Length 4 >>\nstream\nq Q \nendstream";
  const std::string sourceData = navtest::buildFile(s);
  OpenedHandle source(sourceData);
  std::map<int, std::string> d;
  d[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  navtest::addPages(&d, 2, 3, 1);
  const std::string destData = navtest::buildFile(d);
  OpenedHandle dest(destData);
  DocHandle* h = dest.handle.get();
  ImportContext* ctx = h->importStart(source.handle.get());
  ASSERT_EQ(h->importPage(ctx, 0, 1), 1);
  EXPECT_EQ(h->importPage(ctx, 2, 2), 0);  // its dictionary holds 0 0 R
  const int32_t failedFont = ctx->map.lookup(503);
  const int32_t failedPage = ctx->map.lookup(512);
  const int32_t reservedPage = ctx->map.lookup(511);
  ASSERT_GT(failedFont, 0);
  ASSERT_GT(failedPage, 0);
  ASSERT_GT(reservedPage, 0);
  h->importEnd(ctx);
  PdfDocument* doc = &h->core;
  expectReferencesResolve(doc, 100);
  for (int32_t num : {failedFont, failedPage, reservedPage}) {
    ASSERT_LT(num, doc->xrefCount);
    EXPECT_EQ(doc->xref[num].type, XREF_CHANGED) << num;
    PdfObject v;
    doc->getIndirectObject(&v, num, 0);
    EXPECT_EQ(v.kind, KIND_NULL) << num;
  }
  // The page copy: inherited box and Rotate made explicit, page-bound keys
  // gone, resources of its own with the bad entry nulled and the others
  // mapped, the font program copied with its referenced Length.
  PdfPage* page = h->getPage(1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->rotate, 90);
  EXPECT_EQ(page->cropBox.x1, fixedFromInt(300));
  EXPECT_EQ(dictFind(&page->dict, "Parent")->objNum, h->pageTree.objNum);
  EXPECT_EQ(dictFind(&page->dict, "Group"), nullptr);
  EXPECT_EQ(dictFind(&page->dict, "StructParents"), nullptr);
  PdfObject res;
  doc->getIndirectObject(&res, dictFind(&page->dict, "Resources"));
  ASSERT_EQ(res.kind, KIND_DICT);
  const PdfDict* xobjects = dictFind(res.dict, "XObject")->dict;
  EXPECT_EQ(dictFind(xobjects, "Bad")->kind, KIND_NULL);
  EXPECT_EQ(dictFind(xobjects, "Im")->kind, KIND_REF);
  const PdfObject* font = dictFind(dictFind(res.dict, "Font")->dict, "F1");
  PdfObject f1, fd, program;
  doc->getIndirectObject(&f1, font);
  doc->getIndirectObject(&fd, dictFind(f1.dict, "FontDescriptor"));
  doc->getIndirectObject(&program, dictFind(fd.dict, "FontFile2"));
  ASSERT_EQ(program.kind, KIND_STREAM);
  int32_t length = 0;
  uint8_t* data = doc->readRawStream(program.stream, &length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), "FONTDATA");
  memFree(data);
  clearValue(&program);
  clearValue(&fd);
  clearValue(&f1);
  clearValue(&res);
  h->releasePage(page);
}

}  // namespace

namespace {

TEST(PageImport, PagesReachedThroughFieldsAreTakenOverByTheirImport) {
  // A field with widgets on both pages: copying the AcroForm copies page 2
  // as a plain object (the second widget's P); importing page 2 afterwards
  // must put the page under that number, so the widget lands on it. The
  // same page imported twice gets a second object.
  std::map<int, std::string> s;
  s[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 20 0 R >>";
  s[20] = "<< /Fields [21 0 R] >>";
  s[21] = "<< /FT /Tx /T (f) /Kids [22 0 R 23 0 R] >>";
  s[22] = "<< /Type /Annot /Subtype /Widget /Parent 21 0 R /P 10 0 R /Rect [0 0 1 1] >>";
  s[23] = "<< /Type /Annot /Subtype /Widget /Parent 21 0 R /P 11 0 R /Rect [0 0 1 1] >>";
  navtest::BuiltDoc source(s);
  // Both pages list their widget.
  PdfObject p;
  for (int n : {10, 11}) {
    source.doc->getIndirectObject(&p, n, 0);
    PdfObject annots;
    PdfArray* a = setArrayValue(&annots);
    arrayAppendRef(a, n == 10 ? 22 : 23, 0);
    dictSet(p.dict, "Annots", &annots);
    clearValue(&annots);
    storeObjectMove(source.doc, n, 0, &p);
  }
  source.h->reload();
  navtest::BuiltDoc dest({}, 1);
  ImportContext* ctx = dest.h->importStart(source.h);
  ASSERT_EQ(dest.h->importPage(ctx, 0, 1), 1);
  ASSERT_EQ(dest.h->importPage(ctx, 1, 2), 1);
  ASSERT_EQ(dest.h->importPage(ctx, 1, 3), 1);
  const int32_t widget2 = ctx->map.lookup(23);
  dest.h->importEnd(ctx);
  int32_t n2 = 0, g2 = 0, n3 = 0, g3 = 0;
  ASSERT_EQ(dest.h->getPageRef(2, &n2, &g2), 1);
  ASSERT_EQ(dest.h->getPageRef(3, &n3, &g3), 1);
  EXPECT_NE(n2, n3);
  PdfObject w;
  dest.doc->getIndirectObject(&w, widget2, 0);
  ASSERT_EQ(w.kind, KIND_DICT);
  EXPECT_EQ(dictFind(w.dict, "P")->objNum, n2);
  clearValue(&w);
  dest.doc->getIndirectObject(&p, n2, 0);
  EXPECT_EQ(dictFind(p.dict, "Parent")->objNum, 2);  // the destination's Pages node
  clearValue(&p);
}

}  // namespace
