package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HexFormat;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Edits through the Document exports (Info, XMP, pages, page import, outlines), saved incrementally and as new
 * files, encrypted copies, and the safety of the file writers; each result read back by qpdf, pikepdf and poppler.
 */
class DocumentEditTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    /** A PDF of the given objects (numbered from 1; object 1 the catalog) with a correct xref table. */
    static byte[] build(List<String> objects) {
        StringBuilder out = new StringBuilder("%PDF-1.4\n");
        List<Integer> offsets = new ArrayList<>();
        for (int i = 0; i < objects.size(); i++) {
            offsets.add(out.length());
            out.append(i + 1).append(" 0 obj\n").append(objects.get(i)).append("\nendobj\n");
        }
        int xref = out.length();
        out.append("xref\n0 ").append(objects.size() + 1).append("\n0000000000 65535 f \n");
        for (int off : offsets) out.append(String.format("%010d 00000 n \n", off));
        out.append("trailer\n<< /Size ").append(objects.size() + 1).append(" /Root 1 0 R >>\nstartxref\n")
                .append(xref).append("\n%%EOF\n");
        return out.toString().getBytes(StandardCharsets.ISO_8859_1);
    }

    static String stream(String content) {
        return "<< /Length " + content.length() + " >>\nstream\n" + content + "\nendstream";
    }

    /** Pages of the given sizes, each showing "Page N" in Helvetica (object 3 the font, pages from 4). */
    static byte[] pages(int... sizes) {
        List<String> objects = new ArrayList<>();
        int n = sizes.length / 2;
        StringBuilder kids = new StringBuilder();
        for (int i = 0; i < n; i++) kids.append(4 + 2 * i).append(" 0 R ");
        objects.add("<< /Type /Catalog /Pages 2 0 R >>");
        objects.add("<< /Type /Pages /Kids [" + kids + "] /Count " + n + " >>");
        objects.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        for (int i = 0; i < n; i++) {
            objects.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + sizes[2 * i] + " " + sizes[2 * i + 1]
                    + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " + (5 + 2 * i) + " 0 R >>");
            objects.add(stream("BT /F1 18 Tf 20 20 Td (Page " + (i + 1) + " of the test) Tj ET"));
        }
        return build(objects);
    }

    /** One 300 x 200 page with a text field widget in the AcroForm. */
    static byte[] pageWithField() {
        return build(List.of("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Annots [5 0 R] >>",
                stream("0 0 1 rg 10 10 50 50 re f"),
                "<< /Type /Annot /Subtype /Widget /FT /Tx /T (imported) /V (value) /Rect [10 100 200 130] /P 3 0 R >>"));
    }

    static File write(String name, byte[] data) throws Exception {
        File f = new File(TestLib.tmpDir(), name);
        Files.write(f.toPath(), data);
        return f;
    }

    static String sha256(byte[] b) throws Exception {
        return HexFormat.of().formatHex(MessageDigest.getInstance("SHA-256").digest(b));
    }

    static String fact(List<String[]> facts, String kind, String key) {
        for (String[] f : Oracles.only(facts, kind)) {
            if (f[0].equals(key)) return f[1];
        }
        return null;
    }

    /** What the edits below leave: Info, XMP, three pages of known sizes, one imported widget in the form. */
    static void checkEdited(File f, String xmp) throws Exception {
        assertTrue(Oracles.qpdfClean(f, null), "qpdf --check " + f);
        List<String[]> info = Oracles.facts("info", f);
        assertEquals("3", Oracles.only(info, "pages").get(0)[0]);
        assertEquals("Grüße – Été", Oracles.unhexText(fact(info, "meta", "Title")));
        assertEquals("A. N. Other", Oracles.unhexText(fact(info, "meta", "Author")));
        assertEquals(sha256(xmp.getBytes(StandardCharsets.UTF_8)), Oracles.only(info, "xmp").get(0)[0]);
        double[][] want = {{300, 200}, {792, 612}, {280, 380}};
        List<String[]> sizes = Oracles.only(info, "size");
        for (int i = 0; i < 3; i++) {
            assertEquals(want[i][0], Double.parseDouble(sizes.get(i)[1]), 0.01, "width " + i);
            assertEquals(want[i][1], Double.parseDouble(sizes.get(i)[2]), 0.01, "height " + i);
        }
        assertArrayEquals(new String[] {"1", "1"}, Oracles.only(Oracles.facts("widgets", f), "widgets").get(0),
                "the imported widget joined the AcroForm");
        if (Oracles.havePoppler()) {
            // pdfinfo gives the unrotated box and the rotation apart.
            String out = Oracles.run("pdfinfo", "-f", "1", "-l", "3", f.getPath()).text();
            for (int i = 0; i < 3; i++) {
                Matcher size = Pattern.compile("Page\\s+" + (i + 1) + " size:\\s+([\\d.]+) x ([\\d.]+) pts").matcher(out);
                Matcher rot = Pattern.compile("Page\\s+" + (i + 1) + " rot:\\s+(\\d+)").matcher(out);
                assertTrue(size.find() && rot.find(), out);
                boolean turned = Integer.parseInt(rot.group(1)) % 180 == 90;
                double w = Double.parseDouble(size.group(turned ? 2 : 1)), h = Double.parseDouble(size.group(turned ? 1 : 2));
                assertEquals(want[i][0], w, 0.01, "pdfinfo width " + i);
                assertEquals(want[i][1], h, 0.01, "pdfinfo height " + i);
            }
        }
    }

    @Test
    void infoXmpAndPageEditsSavedAndSavedAs() throws Exception {
        assumeTrue(Oracles.havePikepdf() && Oracles.haveQpdf(), "pikepdf or qpdf missing");
        File f = write("edits.pdf", pages(612, 792, 300, 400));
        File src = write("edits-source.pdf", pageWithField());
        String xmp = "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                + "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>"
                + "<?xpacket end=\"w\"?>";
        long doc = Document.open(f.getPath(), null);
        long source = Document.open(src.getPath(), null);
        assertTrue(doc > 0 && source > 0);
        try {
            assertTrue(Document.canSave(doc));
            assertTrue(Document.setMeta(doc, "Title", "Grüße – Été"));
            assertTrue(Document.setMeta(doc, "Author", "A. N. Other"));
            assertEquals("Grüße – Été", Document.getMeta(doc, "Title"));
            assertTrue(Document.setXMP(doc, xmp));
            assertEquals(xmp, Document.getXMP(doc));
            long page = Document.newPage(doc, 1, 200, 250);
            assertNotEquals(0, page);
            Page.close(page);
            assertEquals(200f, Document.getPageWidth(doc, 1));
            assertTrue(Document.setPageRotate(doc, 0, 90));
            assertEquals(792f, Document.getPageWidth(doc, 0));
            assertTrue(Document.changePageRect(doc, 2, 10, 10, -10, -10));
            assertEquals(280f, Document.getPageWidth(doc, 2));
            long ctx = Document.importStart(doc, source);
            assertNotEquals(0, ctx);
            assertTrue(Document.importPage(doc, ctx, 0, 3));
            assertFalse(Document.importPage(doc, ctx, 5, 3), "no such source page");
            assertFalse(Document.importPage(doc, ctx, -1, 3), "no negative source page");
            Document.importEnd(doc, ctx);
            assertTrue(Document.movePage(doc, 3, 0));
            assertTrue(Document.removePage(doc, 2));
            assertFalse(Document.removePage(doc, 3));
            assertEquals(3, Document.getPageCount(doc));
            assertArrayEquals(new float[] {792f, 612f}, Document.getPagesMaxSize(doc));
            assertTrue(Document.save(doc));
        } finally {
            Document.close(source);
            Document.close(doc);
        }
        checkEdited(f, xmp);
        File copy = new File(TestLib.tmpDir(), "edits-saved-as.pdf");
        Files.deleteIfExists(copy.toPath());
        doc = Document.open(f.getPath(), null);
        try {
            assertTrue(Document.saveAs(doc, copy.getPath(), false));
        } finally {
            Document.close(doc);
        }
        checkEdited(copy, xmp);
    }

    static List<String> outlineWalk(long doc) {
        return DocumentInfoTest.walk(doc);
    }

    static void checkLinks(File f) {
        assertTrue(Oracles.qpdfClean(f, null), "qpdf --check " + f);
        assertEquals("ok", Oracles.only(Oracles.facts("links", f), "links").get(0)[0], f.getPath());
    }

    @Test
    void outlineEditsKeepTheLinksConsistent() throws Exception {
        assumeTrue(Oracles.havePikepdf() && Oracles.haveQpdf(), "pikepdf or qpdf missing");
        File f = write("outline-new.pdf", pages(612, 792, 612, 792, 612, 792));
        long doc = Document.open(f.getPath(), null);
        assertTrue(doc > 0);
        List<String> walked;
        try {
            assertEquals(0, Document.getOutlineChild(doc, 0));
            assertTrue(Document.addOutlineNext(doc, 0, "First", 0, 700));
            long a = Document.getOutlineChild(doc, 0);
            assertNotEquals(0, a);
            assertEquals("First", Document.getOutlineTitle(doc, a));
            assertEquals(0, Document.getOutlineDest(doc, a));
            assertTrue(Document.addOutlineChild(doc, 0, "Zero", 1, 500));
            long z = Document.getOutlineChild(doc, 0);
            assertEquals("Zero", Document.getOutlineTitle(doc, z), "a new top-level item goes first");
            assertEquals(a, Document.getOutlineNext(doc, z));
            assertTrue(Document.addOutlineChild(doc, a, "A.1", 2, 100));
            assertTrue(Document.addOutlineChild(doc, a, "A.0", 1, 100));
            long a0 = Document.getOutlineChild(doc, a);
            long a1 = Document.getOutlineNext(doc, a0);
            assertEquals("A.0", Document.getOutlineTitle(doc, a0));
            assertEquals("A.1", Document.getOutlineTitle(doc, a1));
            assertTrue(Document.addOutlineNext(doc, a, "B", 2, 0));
            assertTrue(Document.addOutlineNext(doc, a1, "A.2 – ünï", 0, 10));
            assertTrue(Document.setOutlineTitle(doc, z, "Zed"));
            assertFalse(Document.addOutlineNext(doc, a, "no page", 7, 0));
            assertFalse(Document.addOutlineNext(doc, a, "no page", -1, 0));
            // A removed item and its children: refused from now on, and nothing else goes with them.
            assertTrue(Document.removeOutline(doc, a1));
            assertTrue(Document.removeOutline(doc, a));
            for (long gone : new long[] {a, a0, a1}) {
                assertNull(Document.getOutlineTitle(doc, gone));
                assertFalse(Document.setOutlineTitle(doc, gone, "x"));
                assertEquals(0, Document.getOutlineChild(doc, gone));
                assertEquals(0, Document.getOutlineNext(doc, gone));
                assertEquals(-1, Document.getOutlineDest(doc, gone));
                assertFalse(Document.addOutlineChild(doc, gone, "x", 0, 0));
                assertFalse(Document.addOutlineNext(doc, gone, "x", 0, 0));
                assertFalse(Document.removeOutline(doc, gone));
            }
            walked = outlineWalk(doc);
            assertEquals(List.of("0|Zed|1|-", "0|B|2|-"), walked);
            assertTrue(Document.save(doc));
        } finally {
            Document.close(doc);
        }
        checkLinks(f);
        assertEquals(walked, DocumentInfoTest.pikepdfOutline(f));
    }

    @Test
    void corpusOutlineEditsKeepTheLinksConsistent() throws Exception {
        File original = TestLib.corpus("pdfjs/outlines_for_editor.pdf");
        assumeTrue(original != null, "no corpus");
        assumeTrue(Oracles.havePikepdf() && Oracles.haveQpdf(), "pikepdf or qpdf missing");
        File f = new File(TestLib.tmpDir(), "outline-corpus.pdf");
        Files.copy(original.toPath(), f.toPath(), StandardCopyOption.REPLACE_EXISTING);
        f.setWritable(true);
        long doc = Document.open(f.getPath(), null);
        assertTrue(doc > 0);
        List<String> walked;
        try {
            long first = Document.getOutlineChild(doc, 0);
            assertTrue(Document.setOutlineTitle(doc, first, "Retitled"));
            long chapter = first;
            while (chapter != 0 && !"Chapter".equals(Document.getOutlineTitle(doc, chapter))) {
                chapter = Document.getOutlineNext(doc, chapter);
            }
            assertNotEquals(0, chapter);
            long section = Document.getOutlineChild(doc, chapter);
            assertTrue(Document.addOutlineChild(doc, section, "New child", 2, 300));
            // The subsection goes with its own child.
            long sub = Document.getOutlineNext(doc, Document.getOutlineNext(doc, section));
            assertEquals("Subsection", Document.getOutlineTitle(doc, sub));
            long deep = Document.getOutlineChild(doc, sub);
            assertNotEquals(0, deep);
            assertTrue(Document.removeOutline(doc, sub));
            assertNull(Document.getOutlineTitle(doc, sub));
            assertNull(Document.getOutlineTitle(doc, deep));
            assertTrue(Document.addOutlineNext(doc, chapter, "After chapter", 1, 0));
            walked = outlineWalk(doc);
            assertTrue(Document.save(doc));
        } finally {
            Document.close(doc);
        }
        checkLinks(f);
        assertEquals(walked, DocumentInfoTest.pikepdfOutline(f));
    }

    static byte[] id32(int seed) {
        byte[] id = new byte[32];
        for (int i = 0; i < 32; i++) id[i] = (byte) (seed * 31 + i * 7);
        return id;
    }

    /** R and P as qpdf --show-encryption gives them with the user password. */
    static int[] qpdfEncryption(File f, String password) {
        String out = Oracles.run("qpdf", "--show-encryption", "--password=" + password, f.getPath()).text();
        Matcher r = Pattern.compile("(?m)^R = (\\d+)$").matcher(out);
        Matcher p = Pattern.compile("(?m)^P = (-?\\d+)$").matcher(out);
        assertTrue(r.find() && p.find(), out);
        return new int[] {Integer.parseInt(r.group(1)), Integer.parseInt(p.group(1))};
    }

    @Test
    void encryptAsMethodsAndSaveAsOfEncrypted() throws Exception {
        assumeTrue(Oracles.havePikepdf() && Oracles.haveQpdf() && Oracles.havePoppler(), "oracles missing");
        File f = write("plain.pdf", pages(612, 792, 400, 300));
        String text = Oracles.text(f, null);
        assertTrue(text.contains("Page 2 of the test"), text);
        int[][] cases = {{1, 0, 4, 4, 128}, {2, 0x7FFFFFFF, 4, 4, 128}, {3, 0x4 | 0x10 | 0x800, 6, 5, 256}};
        long doc = Document.open(f.getPath(), null);
        assertTrue(doc > 0);
        try {
            assertFalse(Document.isEncrypted(doc));
            for (int[] c : cases) {
                File out = new File(TestLib.tmpDir(), "encrypted-" + c[0] + ".pdf");
                Files.deleteIfExists(out.toPath());
                byte[] id = id32(c[0]);
                assertTrue(Document.encryptAs(doc, out.getPath(), "user", "owner", c[1], c[0], id), "method " + c[0]);
                int p = (c[1] & 0xF3C) | 0xFFFFF0C0;
                assertArrayEquals(new int[] {c[2], p}, qpdfEncryption(out, "user"), "method " + c[0]);
                List<String[]> e = Oracles.facts("encrypt", out, "user");
                assertArrayEquals(new String[] {"" + c[2], "" + c[3], "" + c[4], "" + p}, Oracles.only(e, "encrypt").get(0));
                assertEquals(HexFormat.of().formatHex(id, 0, 16), fact(e, "id", "0"));
                assertEquals(HexFormat.of().formatHex(id, 16, 32), fact(e, "id", "1"));
                assertTrue(Oracles.qpdfClean(out, "user"));
                assertEquals(text, Oracles.text(out, "user"), "method " + c[0]);
            }
            assertEquals(-3904, (0 & 0xF3C) | 0xFFFFF0C0);
        } finally {
            Document.close(doc);
        }
        File enc = new File(TestLib.tmpDir(), "encrypted-3.pdf");
        long e = Document.open(enc.getPath(), "user");
        assertTrue(e > 0);
        try {
            assertTrue(Document.isEncrypted(e));
            assertEquals(0x4 | 0x10 | 0x800 | 0xFFFFF0C0, Document.getPermission(e));
            File kept = new File(TestLib.tmpDir(), "encrypted-kept.pdf");
            File plain = new File(TestLib.tmpDir(), "encrypted-removed.pdf");
            assertTrue(Document.saveAs(e, kept.getPath(), false));
            assertTrue(Document.saveAs(e, plain.getPath(), true));
            assertEquals(6, qpdfEncryption(kept, "user")[0]);
            assertEquals(text, Oracles.text(kept, "user"));
            assertEquals("none", Oracles.only(Oracles.facts("encrypt", plain), "encrypt").get(0)[0]);
            assertEquals(text, Oracles.text(plain, null));
        } finally {
            Document.close(e);
        }
    }

    static List<String> leftovers(File dir) {
        String[] names = dir.list((d, n) -> n.contains(".vxtmp-"));
        return names == null ? List.of() : Arrays.asList(names);
    }

    @Test
    void writersGiveFalseOrASoundFileNeverACutOne() throws Exception {
        File dir = new File(TestLib.tmpDir(), "writers");
        Files.createDirectories(dir.toPath());
        File f = new File(dir, "open.pdf");
        Files.write(f.toPath(), pages(612, 792));
        byte[] before = Files.readAllBytes(f.toPath());
        File missing = new File(dir, "no-such-folder/out.pdf");
        File underFile = new File(f, "out.pdf");
        File readOnly = new File(dir, "read-only.pdf");
        Files.write(readOnly.toPath(), "not a pdf yet".getBytes(StandardCharsets.US_ASCII));
        readOnly.setWritable(false, false);
        long doc = Document.open(f.getPath(), null);
        assertTrue(doc > 0);
        try {
            byte[] id = id32(9);
            // Onto the open file: refused, and the file as it was.
            assertFalse(Document.saveAs(doc, f.getPath(), false));
            assertFalse(Document.encryptAs(doc, f.getPath(), "u", "o", 0, 3, id));
            assertArrayEquals(before, Files.readAllBytes(f.toPath()));
            for (File bad : new File[] {missing, underFile, dir}) {
                assertFalse(Document.saveAs(doc, bad.getPath(), false), bad.getPath());
                assertFalse(Document.encryptAs(doc, bad.getPath(), "u", "o", 0, 3, id), bad.getPath());
            }
            assertFalse(missing.exists());
            assertFalse(Document.saveAs(doc, "", false));
            // A file we may not write: refused, or (run with the rights to) replaced by a sound file.
            boolean written = Document.saveAs(doc, readOnly.getPath(), false);
            if (written) {
                assumeTrue(Oracles.haveQpdf());
                assertTrue(Oracles.qpdfClean(readOnly, null));
            } else {
                assertEquals("not a pdf yet", Files.readString(readOnly.toPath()));
            }
            // An id of the wrong length: false, and no file made.
            File shortId = new File(dir, "short-id.pdf");
            assertFalse(Document.encryptAs(doc, shortId.getPath(), "u", "o", 0, 3, new byte[16]));
            assertFalse(Document.encryptAs(doc, shortId.getPath(), "u", "o", 0, 3, new byte[33]));
            assertFalse(Document.encryptAs(doc, shortId.getPath(), "u", "o", 0, 3, null));
            assertFalse(shortId.exists());
            // Overwriting an existing file of our own works and leaves a sound file.
            File again = new File(dir, "again.pdf");
            Files.write(again.toPath(), new byte[] {1, 2, 3});
            assertTrue(Document.saveAs(doc, again.getPath(), false));
            if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(again, null));
            assertTrue(Document.save(doc));
        } finally {
            Document.close(doc);
            readOnly.setWritable(true, false);
        }
        assertEquals(List.of(), leftovers(dir));
        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(f, null));
    }

    @Test
    void embeddedDataWriterRefusesBadTargets() throws Exception {
        File original = TestLib.corpus("qpdf/add-attachments-1.pdf");
        assumeTrue(original != null, "no corpus");
        File dir = new File(TestLib.tmpDir(), "ef-writers");
        Files.createDirectories(dir.toPath());
        long doc = Document.open(original.getPath(), null);
        assertTrue(doc > 0);
        try {
            assertFalse(Document.getEFData(doc, 0, new File(dir, "missing/x.txt").getPath()));
            assertFalse(Document.getEFData(doc, 0, dir.getPath()));
            assertFalse(Document.getEFData(doc, 0, null));
            assertFalse(Document.getEFData(doc, 99, new File(dir, "x.txt").getPath()));
            assertFalse(new File(dir, "x.txt").exists());
            assertTrue(Document.getEFData(doc, 0, new File(dir, "y.txt").getPath()));
        } finally {
            Document.close(doc);
        }
        assertEquals(List.of(), leftovers(dir));
    }

    @Test
    void failureValuesForZeroHandlesNullStringsAndReadOnlyDocuments() throws Exception {
        // 0 handles.
        assertEquals(0, Document.getPermission(0));
        assertEquals(0, Document.getPerm(0));
        assertFalse(Document.canSave(0));
        assertFalse(Document.setMeta(0, "Title", "x"));
        assertNull(Document.getMeta(0, "Title"));
        assertNull(Document.getXMP(0));
        assertFalse(Document.setXMP(0, "x"));
        assertNull(Document.getID(0, 0));
        assertNull(Document.getPagesMaxSize(0));
        assertNull(Document.getPageLabel(0, 0));
        assertEquals(0, Document.getPageCount(0));
        assertEquals(0, Document.getEFCount(0));
        assertNull(Document.getEFName(0, 0));
        assertNull(Document.getEFDesc(0, 0));
        assertFalse(Document.getEFData(0, 0, "x"));
        assertEquals(0, Document.getJSCount(0));
        assertNull(Document.getJSName(0, 0));
        assertNull(Document.getJS(0, 0));
        assertNull(Document.exportForm(0));
        assertEquals(0, Document.getOutlineChild(0, 0));
        assertEquals(0, Document.getOutlineNext(0, 0));
        assertNull(Document.getOutlineTitle(0, 0));
        assertFalse(Document.setOutlineTitle(0, 0, "x"));
        assertEquals(-1, Document.getOutlineDest(0, 0));
        assertNull(Document.getOutlineURI(0, 0));
        assertNull(Document.getOutlineFileLink(0, 0));
        assertFalse(Document.addOutlineNext(0, 0, "x", 0, 0));
        assertFalse(Document.addOutlineChild(0, 0, "x", 0, 0));
        assertFalse(Document.removeOutline(0, 0));
        assertEquals(0, Document.newPage(0, 0, 100, 100));
        assertEquals(0, Document.importStart(0, 0));
        assertFalse(Document.importPage(0, 0, 0, 0));
        Document.importEnd(0, 0);
        assertFalse(Document.movePage(0, 0, 1));
        assertFalse(Document.removePage(0, 0));
        assertFalse(Document.changePageRect(0, 0, 1, 1, 1, 1));
        assertFalse(Document.setPageRotate(0, 0, 90));
        assertFalse(Document.save(0));
        assertFalse(Document.saveAs(0, "x.pdf", false));
        assertFalse(Document.encryptAs(0, "x.pdf", "u", "o", 0, 3, new byte[32]));
        assertFalse(Document.isEncrypted(0));
        assertEquals(-1, Document.verifySign(0, 0));

        // A document that is not writable (from memory) refuses every edit but the three in-memory ones.
        long ro = Document.openMem(pages(612, 792, 612, 792), null);
        long other = Document.openMem(pages(612, 792), null);
        assertTrue(ro > 0 && other > 0);
        try {
            assertFalse(Document.canSave(ro));
            assertFalse(Document.setMeta(ro, "Title", "x"));
            assertFalse(Document.setXMP(ro, "x"));
            assertEquals(0, Document.newPage(ro, 0, 100, 100));
            assertEquals(0, Document.importStart(ro, other));
            assertFalse(Document.movePage(ro, 0, 2));
            assertFalse(Document.removePage(ro, 0));
            assertFalse(Document.addOutlineNext(ro, 0, "x", 0, 0));
            assertFalse(Document.save(ro));
            assertTrue(Document.setPageRotate(ro, 0, 90));
            assertTrue(Document.changePageRect(ro, 1, 1, 1, -1, -1));
            // Null strings.
            assertNull(Document.getMeta(ro, null));
            assertFalse(Document.saveAs(ro, null, false));
            assertFalse(Document.encryptAs(ro, null, "u", "o", 0, 3, new byte[32]));
            assertFalse(Document.getEFData(ro, 0, null));
        } finally {
            Document.close(other);
            Document.close(ro);
        }

        File f = write("failures.pdf", pages(612, 792, 612, 792));
        File g = write("failures-other.pdf", pages(612, 792));
        long doc = Document.open(f.getPath(), null);
        long second = Document.open(g.getPath(), null);
        assertTrue(doc > 0 && second > 0);
        try {
            assertFalse(Document.setMeta(doc, null, "x"));
            assertFalse(Document.setMeta(doc, "", "x"));
            assertTrue(Document.setMeta(doc, "Subject", null), "a null value sets an empty text");
            assertFalse(Document.setXMP(doc, null));
            // Sizes that are no page.
            for (float[] s : new float[][] {{0, 100}, {100, -1}, {Float.NaN, 100}, {100, Float.POSITIVE_INFINITY},
                    {Float.NEGATIVE_INFINITY, 100}}) {
                assertEquals(0, Document.newPage(doc, 0, s[0], s[1]), Arrays.toString(s));
            }
            assertEquals(2, Document.getPageCount(doc));
            long p = Document.newPage(doc, 100, 100, 100);
            assertNotEquals(0, p);
            Page.close(p);
            assertEquals(3, Document.getPageCount(doc));
            // An import context belongs to the document that made it.
            long ctx = Document.importStart(doc, second);
            assertNotEquals(0, ctx);
            assertFalse(Document.importPage(second, ctx, 0, 0));
            Document.importEnd(second, ctx);
            assertTrue(Document.importPage(doc, ctx, 0, 0));
            Document.importEnd(doc, ctx);
            // A document imports its own page (one mutex, taken once).
            long self = Document.importStart(doc, doc);
            assertTrue(Document.importPage(doc, self, 1, 0));
            Document.importEnd(doc, self);
            assertEquals(5, Document.getPageCount(doc));
            // Outline items of another document are refused.
            assertTrue(Document.addOutlineNext(second, 0, "theirs", 0, 0));
            long theirs = Document.getOutlineChild(second, 0);
            assertNull(Document.getOutlineTitle(doc, theirs));
            assertFalse(Document.removeOutline(doc, theirs));
            assertEquals("theirs", Document.getOutlineTitle(second, theirs));
            assertTrue(Document.save(doc));
        } finally {
            Document.close(second);
            Document.close(doc);
        }
        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(f, null));
    }
}
