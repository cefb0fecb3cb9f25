package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HexFormat;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Document information, embedded files, scripts and outlines of corpus files, each against what pikepdf (and qpdf
 * for permissions and attachment data) reads of the same file.
 */
class DocumentInfoTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    /** The files the issue names, and a sample of the rest of the corpus. */
    static List<String> corpusSample() {
        List<String> files = new ArrayList<>(List.of("qpdf/11-pages-with-labels.pdf", "pdfjs/labelled_pages.pdf",
                "qpdf/add-attachments-1.pdf", "qpdf/attachment-fields.pdf", "pdfjs/attachment.pdf",
                "pdfjs/js-buttons.pdf", "pdfjs/outlines_for_editor.pdf", "qpdf/direct-outlines.pdf",
                "qpdf/20-pages.pdf", "qpdf/c-r2.pdf", "qpdf/enc-XI-R6,V5,U=view,O=master.pdf"));
        for (String dir : List.of("qpdf", "pdfjs")) {
            File d = new File(System.getProperty("vexdoc.corpus"), dir);
            String[] names = d.list((f, n) -> n.endsWith(".pdf"));
            if (names == null) continue;
            Arrays.sort(names);
            for (int i = 0; i < names.length; i += 47) files.add(dir + "/" + names[i]);
        }
        return files;
    }

    static Map<String, String> passwords() throws Exception {
        Map<String, String> out = new HashMap<>();
        File f = new File(System.getProperty("vexdoc.corpus"), "passwords.tsv");
        if (!f.isFile()) return out;
        for (String line : Files.readAllLines(f.toPath(), StandardCharsets.UTF_8)) {
            String[] p = line.split("\t", 2);
            if (p.length == 2) out.put(p[0], p[1]);
        }
        return out;
    }

    static String sha256(byte[] b) throws Exception {
        return HexFormat.of().formatHex(MessageDigest.getInstance("SHA-256").digest(b));
    }

    /**
     * P as qpdf --show-encryption gives it, -1 for a file that is not encrypted, null when qpdf cannot tell.
     */
    static Integer qpdfPermission(File f, String password) {
        Oracles.Run r = Oracles.run("qpdf", "--show-encryption", "--password=" + (password == null ? "" : password),
                f.getPath());
        if (r == null) return null;
        String out = r.text();
        if (out.contains("File is not encrypted")) return -1;
        Matcher m = Pattern.compile("(?m)^P = (-?\\d+)$").matcher(out);
        return m.find() ? Integer.valueOf(m.group(1)) : null;
    }

    @Test
    void informationMatchesPikepdf() throws Exception {
        assumeTrue(TestLib.corpus("qpdf/11-pages-with-labels.pdf") != null, "no corpus");
        assumeTrue(Oracles.havePikepdf() && Oracles.haveQpdf(), "pikepdf or qpdf missing");
        Map<String, String> pw = passwords();
        int compared = 0;
        for (String name : corpusSample()) {
            File f = TestLib.corpus(name);
            if (f == null) continue;
            String password = pw.get(name);
            List<String[]> facts;
            try {
                facts = Oracles.facts("info", f, password);
            } catch (AssertionError e) {
                continue;  // pikepdf cannot read it: nothing to compare with
            }
            long doc = Document.open(f.getPath(), password);
            if (doc <= 0) continue;
            try {
                String where = name + ": ";
                int pages = Integer.parseInt(Oracles.only(facts, "pages").get(0)[0]);
                assertEquals(pages, Document.getPageCount(doc), where + "page count");
                for (String[] s : Oracles.only(facts, "size")) {
                    int i = Integer.parseInt(s[0]);
                    assertEquals(Double.parseDouble(s[1]), Document.getPageWidth(doc, i), 0.0101, where + "width " + i);
                    assertEquals(Double.parseDouble(s[2]), Document.getPageHeight(doc, i), 0.0101, where + "height " + i);
                }
                Map<Integer, String> labels = new TreeMap<>();
                for (String[] l : Oracles.only(facts, "label")) labels.put(Integer.parseInt(l[0]), Oracles.unhexText(l[1]));
                for (int i = 0; i < pages; i++) {
                    assertEquals(labels.get(i), Document.getPageLabel(doc, i), where + "label of page " + i);
                }
                for (String[] m : Oracles.only(facts, "meta")) {
                    assertEquals(Oracles.unhexText(m[1]), Document.getMeta(doc, m[0]), where + "Info " + m[0]);
                }
                for (String[] x : Oracles.only(facts, "xmp")) {
                    String xmp = Document.getXMP(doc);
                    assertNotNull(xmp, where + "XMP");
                    assertEquals(x[0], sha256(xmp.getBytes(StandardCharsets.UTF_8)), where + "XMP bytes");
                }
                Map<Integer, String> ids = new HashMap<>();
                for (String[] id : Oracles.only(facts, "id")) ids.put(Integer.parseInt(id[0]), id[1]);
                for (int i = 0; i < 2; i++) {
                    byte[] got = Document.getID(doc, i);
                    if (ids.containsKey(i)) {
                        assertArrayEquals(Oracles.unhex(ids.get(i)), got, where + "ID " + i);
                    } else {
                        assertNull(got, where + "ID " + i);
                    }
                }
                assertNull(Document.getID(doc, 2));
                assertEquals(Integer.parseInt(Oracles.only(facts, "docmdp").get(0)[0]), Document.getPerm(doc),
                        where + "DocMDP");
                Integer p = qpdfPermission(f, password);
                // The owner holds every right: opened with the owner password (which qpdf tries first, where
                // the two passwords are one) the document reports every bit.
                Oracles.Run shown = Oracles.run("qpdf", "--show-encryption",
                        "--password=" + (password == null ? "" : password), f.getPath());
                boolean owner = shown != null && shown.text().contains("Supplied password is owner password");
                int got = Document.getPermission(doc);
                if (p != null) assertTrue(got == p || (owner && got == -1), where + "P " + got + ", qpdf " + p);
                assertEquals(Document.getMeta(doc, "ver").substring(0, 4), "PDF-");
                float[] max = Document.getPagesMaxSize(doc);
                assertEquals(2, max.length);
                compared++;
            } finally {
                Document.close(doc);
            }
        }
        assertTrue(compared >= 10, "compared " + compared + " files");
    }

    @Test
    void embeddedFilesAndScriptsMatchPikepdfAndQpdf() throws Exception {
        assumeTrue(TestLib.corpus("qpdf/add-attachments-1.pdf") != null, "no corpus");
        assumeTrue(Oracles.havePikepdf() && Oracles.haveQpdf(), "pikepdf or qpdf missing");
        File out = new File(TestLib.tmpDir(), "ef-data.bin");
        for (String name : List.of("qpdf/add-attachments-1.pdf", "qpdf/attachment-fields.pdf", "pdfjs/attachment.pdf",
                "pdfjs/js-buttons.pdf")) {
            File f = TestLib.corpus(name);
            List<String[]> facts = Oracles.facts("files", f);
            List<String[]> efs = Oracles.only(facts, "ef");
            // A fresh document each round: the names come before any count call.
            for (String[] e : efs) {
                long doc = Document.open(f.getPath(), null);
                assertTrue(doc > 0, name);
                try {
                    int i = Integer.parseInt(e[0]);
                    String where = name + " file " + i + ": ";
                    assertEquals(Oracles.unhexText(e[2]), Document.getEFName(doc, i), where + "name");
                    String desc = Oracles.unhexText(e[3]);
                    assertEquals(desc.isEmpty() ? null : desc, Document.getEFDesc(doc, i), where + "description");
                    Files.deleteIfExists(out.toPath());
                    assertTrue(Document.getEFData(doc, i, out.getPath()), where + "data written");
                    Oracles.Run q = Oracles.run("qpdf", "--show-attachment=" + Oracles.unhexText(e[1]), f.getPath());
                    assertEquals(0, q.status, where + "qpdf --show-attachment");
                    assertArrayEquals(q.out, Files.readAllBytes(out.toPath()), where + "data");
                    assertEquals(efs.size(), Document.getEFCount(doc), name);
                } finally {
                    Document.close(doc);
                }
            }
            List<String[]> scripts = Oracles.only(facts, "js");
            long doc = Document.open(f.getPath(), null);
            try {
                for (String[] s : scripts) {
                    int i = Integer.parseInt(s[0]);
                    assertEquals(Oracles.unhexText(s[1]), Document.getJSName(doc, i), name + " script name " + i);
                    assertEquals(Oracles.unhexText(s[2]), Document.getJS(doc, i), name + " script " + i);
                }
                assertEquals(scripts.size(), Document.getJSCount(doc), name);
                assertNull(Document.getJS(doc, scripts.size()));
                assertNull(Document.getEFName(doc, -1));
                assertNull(Document.getEFName(doc, efs.size()));
                assertTrue(!Document.getEFData(doc, efs.size(), out.getPath()));
            } finally {
                Document.close(doc);
            }
        }
        long js = Document.open(TestLib.corpus("pdfjs/js-buttons.pdf").getPath(), null);
        try {
            assertTrue(Document.getJSCount(js) > 0, "js-buttons.pdf has document scripts");
        } finally {
            Document.close(js);
        }
    }

    /** Items depth first: depth, title, page, URI (as hex of its bytes, "-" for none). */
    static List<String> walk(long doc) {
        List<String> out = new ArrayList<>();
        walk(doc, Document.getOutlineChild(doc, 0), 0, out);
        return out;
    }

    private static void walk(long doc, long item, int depth, List<String> out) {
        for (; item != 0; item = Document.getOutlineNext(doc, item)) {
            String uri = Document.getOutlineURI(doc, item);
            out.add(depth + "|" + Document.getOutlineTitle(doc, item) + "|" + Document.getOutlineDest(doc, item) + "|"
                    + (uri == null ? "-" : HexFormat.of().formatHex(uri.getBytes(StandardCharsets.UTF_8))));
            walk(doc, Document.getOutlineChild(doc, item), depth + 1, out);
        }
    }

    static List<String> pikepdfOutline(File f) {
        List<String> out = new ArrayList<>();
        for (String[] i : Oracles.only(Oracles.facts("outline", f), "item")) {
            out.add(i[0] + "|" + Oracles.unhexText(i[1]) + "|" + i[2] + "|" + i[3]);
        }
        return out;
    }

    @Test
    void outlinesMatchPikepdf() {
        assumeTrue(TestLib.corpus("pdfjs/outlines_for_editor.pdf") != null, "no corpus");
        assumeTrue(Oracles.havePikepdf(), "pikepdf missing");
        for (String name : List.of("pdfjs/outlines_for_editor.pdf", "qpdf/direct-outlines.pdf")) {
            File f = TestLib.corpus(name);
            long doc = Document.open(f.getPath(), null);
            assertTrue(doc > 0, name);
            try {
                List<String> want = pikepdfOutline(f);
                assertTrue(want.size() > 3, name);
                assertEquals(want, walk(doc), name);
            } finally {
                Document.close(doc);
            }
        }
    }

    @Test
    void noOutlineAndNoTrees() throws Exception {
        File f = new File(TestLib.tmpDir(), "plain-info.pdf");
        Files.write(f.toPath(), TestPdf.page(200, 300, ""));
        long doc = Document.open(f.getPath(), null);
        assertTrue(doc > 0);
        try {
            assertEquals(0, Document.getOutlineChild(doc, 0));
            assertEquals(0, Document.getOutlineNext(doc, 0));
            assertEquals(0, Document.getEFCount(doc));
            assertEquals(0, Document.getJSCount(doc));
            assertNull(Document.getPageLabel(doc, 0));
            assertNull(Document.getXMP(doc));
            assertEquals("PDF-1.4", Document.getMeta(doc, "ver"));
            assertEquals(-1, Document.getPermission(doc));
            assertEquals(0, Document.getPerm(doc));
            assertEquals(0f, Document.getPageWidth(doc, -1));
            assertArrayEquals(new float[] {200f, 300f}, Document.getPagesMaxSize(doc));
            assertNotEquals(0, Document.getPageCount(doc));
        } finally {
            Document.close(doc);
        }
    }
}
