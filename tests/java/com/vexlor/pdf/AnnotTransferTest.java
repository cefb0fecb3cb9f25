package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.HashMap;
import java.util.Map;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Page.exportAnnot, importAnnot, addAnnot and addAnnot2 on tests/fixtures/annots/props.pdf: exported data
 * imported on another page and into another document, saved, checked by qpdf and read back by pikepdf (the same
 * entries, a new Rect and P); insertion by reference at the end and first.
 */
class AnnotTransferTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static File copy(String name) throws IOException {
        return AnnotPropertiesTest.copy(name);
    }

    static long byName(long page, String nm) {
        return AnnotPropertiesTest.byName(page, nm);
    }

    static String hex(String s) {
        return AnnotPropertiesTest.hex(s);
    }

    /** Entries by annotation index, then key. */
    static Map<Integer, Map<String, String>> entries(File f, int pageIndex, String[] pageRef) {
        String script = new File(System.getProperty("vexdoc.source"), "tests/java/oracles/annot_entries.py").getPath();
        Oracles.Run r = Oracles.run(Oracles.PYTHON, script, f.getPath(), Integer.toString(pageIndex));
        assertTrue(r != null && r.status == 0, "annot_entries.py");
        Map<Integer, Map<String, String>> out = new HashMap<>();
        for (String line : r.text().split("\n")) {
            String[] p = line.split("\t");
            if (p[0].equals("page")) pageRef[0] = p[1];
            else if (p.length == 4) out.computeIfAbsent(Integer.parseInt(p[0]), k -> new HashMap<>()).put(p[2], p[3]);
        }
        return out;
    }

    static Map<String, String> byNm(Map<Integer, Map<String, String>> e, String nm) {
        for (Map<String, String> m : e.values())
            if (hex(nm).equals(m.get("NM"))) return m;
        return null;
    }

    /** What the import must keep: every entry but Rect, P and F. */
    static void assertSameEntries(Map<String, String> from, Map<String, String> to, String what) {
        for (Map.Entry<String, String> en : from.entrySet()) {
            String k = en.getKey();
            if (k.equals("Rect") || k.equals("P") || k.equals("F") || k.equals("AP") || k.equals("Popup")
                    || k.equals("AS")) continue;
            // The points of a Line, Polygon, PolyLine or Ink move and scale with the Rect.
            if (k.equals("L") || k.equals("Vertices") || k.equals("InkList") || k.equals("Path")) continue;
            assertEquals(en.getValue(), to.get(k), what + " " + k);
        }
    }

    static float[] nums(String array) {
        String[] p = array.substring(1, array.length() - 1).trim().split(" ");
        float[] v = new float[p.length];
        for (int i = 0; i < p.length; i++) v[i] = Float.parseFloat(p[i]);
        return v;
    }

    @Test
    void exportImportAcrossPagesAndDocuments() throws Exception {
        File src = copy("transfer-src.pdf");
        File dst = copy("transfer-dst.pdf");
        long doc = Document.open(src.getPath(), null);
        long doc2 = Document.open(dst.getPath(), null);
        long page0 = Document.getPage(doc, 0);
        long page1 = Document.getPage(doc, 1);
        long other1 = Document.getPage(doc2, 1);
        long other2 = Document.getPage(doc2, 2);
        // Each kind exported; imported on page 2 of the same document and on page 2 and 3 (rotated) of another.
        String[] kinds = {"square", "line", "ink", "text", "stamp", "freetext", "highlight"};
        float[] rect = {50, 60, 150, 120};
        for (String nm : kinds) {
            byte[] data = Page.exportAnnot(page0, byName(page0, nm));
            assertNotNull(data, nm);
            assertEquals('<', data[0]);
            assertEquals('<', data[1]);
            assertTrue(Page.importAnnot(page1, rect, data), nm);
            assertTrue(Page.importAnnot(other1, rect, data), nm);
            assertTrue(Page.importAnnot(other2, rect, data), nm);
        }
        // Kinds that do not export give null.
        assertNull(Page.exportAnnot(page0, byName(page0, "field")));
        assertNull(Page.exportAnnot(page0, byName(page0, "caret")));
        assertNull(Page.exportAnnot(page0, 0));
        assertEquals(kinds.length, Page.getAnnotCount(page1));
        assertEquals("square", Page.getAnnotName(page1, Page.getAnnot(page1, 0)));
        assertEquals(Page.getAnnotType(page0, byName(page0, "square")), Page.getAnnotType(page1, Page.getAnnot(page1, 0)));
        float[] got = new float[4];
        Page.getAnnotRect(page1, Page.getAnnot(page1, 4), got);
        assertEquals(50, got[0], 0.01f);
        assertEquals(120, got[3], 0.01f);
        assertEquals(0, Page.getAnnotIcon(page1, Page.getAnnot(page1, 4)));
        assertTrue(Document.save(doc));
        assertTrue(Document.save(doc2));
        for (long p : new long[] {page0, page1}) Page.close(p);
        for (long p : new long[] {other1, other2}) Page.close(p);
        Document.close(doc);
        Document.close(doc2);
        if (Oracles.haveQpdf()) {
            assertTrue(Oracles.qpdfClean(src, null));
            assertTrue(Oracles.qpdfClean(dst, null));
        }
        assumeTrue(Oracles.havePikepdf());
        String[] ref = new String[1];
        Map<Integer, Map<String, String>> original = entries(src, 0, ref);
        String[][] targets = {{src.getPath(), "1"}, {dst.getPath(), "1"}, {dst.getPath(), "2"}};
        for (String[] t : targets) {
            Map<Integer, Map<String, String>> made = entries(new File(t[0]), Integer.parseInt(t[1]), ref);
            assertEquals(kinds.length, made.size(), t[0] + " page " + t[1]);
            for (int i = 0; i < kinds.length; i++) {
                String what = kinds[i] + " on " + t[0] + " page " + t[1];
                Map<String, String> from = byNm(original, kinds[i]);
                Map<String, String> to = made.get(i);
                assertSameEntries(from, to, what);
                assertEquals(ref[0] + " R", to.get("P"), what);
                assertNotEquals(from.get("Rect"), to.get("Rect"), what);
                boolean upright = kinds[i].equals("text") || kinds[i].equals("stamp");
                boolean rotated = t[1].equals("2");
                assertEquals(upright && rotated ? 20 : 4, Integer.parseInt(to.get("F")), what);
                // Square, Stamp, Line and Ink keep the Rect given (the points of the last two
                // move with it; others grow theirs to what they draw).
                if (!kinds[i].equals("square") && !kinds[i].equals("stamp") && !kinds[i].equals("line")
                        && !kinds[i].equals("ink")) continue;
                float[] r = nums(to.get("Rect"));
                float w = Math.abs(r[2] - r[0]), h = Math.abs(r[3] - r[1]);
                if (!rotated) {
                    assertEquals(50, Math.min(r[0], r[2]), 0.01f, what);
                    assertEquals(60, Math.min(r[1], r[3]), 0.01f, what);
                    assertEquals(100, w, 0.01f, what);
                    assertEquals(60, h, 0.01f, what);
                } else if (upright) {
                    // The caller's size, anchored at its mapped upper-left corner.
                    assertEquals(100, w, 0.01f, what);
                    assertEquals(60, h, 0.01f, what);
                } else {
                    // Turned with the page.
                    assertEquals(60, w, 0.01f, what);
                    assertEquals(100, h, 0.01f, what);
                }
            }
        }
    }

    @Test
    void importRefusesWhatIsNoExportData() throws Exception {
        File f = copy("transfer-refuse.pdf");
        long doc = Document.open(f.getPath(), null);
        long page = Document.getPage(doc, 1);
        float[] rect = {10, 10, 50, 50};
        // {data, imported}
        Object[][] rows = {
            {"", false},
            {"<", false},
            {"<<", false},
            {" <</Subtype/Square/Rect[0 0 1 1]>>", false},
            {"[/Subtype/Square]", false},
            {"xx/Subtype/Square>>", false},
            {"<</Type/Annot/Rect[0 0 1 1]>>", false},
            {"<</Subtype(Square)/Rect[0 0 1 1]>>", false},
            {"<</Subtype/Square/Rect[0 0 1 1]/C[1 0 0]>>", true},
            // Cut short, or more than white space after it: no whole dictionary.
            {"<</Subtype/Circle/C[0 0 1]", false},
            {"<</Subtype/Square/Rect[0 0 10", false},
            {"<</Subtype/Square/Rect[0 0 1 1]>> 4 0 R", false},
            {"<</Subtype/Circle/C[0 0 1]>>\r\n", true},
        };
        int made = 0;
        for (Object[] row : rows) {
            byte[] data = ((String) row[0]).getBytes(StandardCharsets.ISO_8859_1);
            assertEquals(row[1], Page.importAnnot(page, rect, data), "data \"" + row[0] + "\"");
            if ((Boolean) row[1]) made++;
        }
        assertEquals(made, Page.getAnnotCount(page));
        assertFalse(Page.importAnnot(page, null, "<</Subtype/Square>>".getBytes(StandardCharsets.ISO_8859_1)));
        assertFalse(Page.importAnnot(page, rect, null));
        assertFalse(Page.importAnnot(0, rect, "<</Subtype/Square>>".getBytes(StandardCharsets.ISO_8859_1)));
        Page.close(page);
        Document.close(doc);

        // A read-only document refuses the import before any work.
        long ro = Document.openMem(Files.readAllBytes(TestLib.fixture("annots/props.pdf").toPath()), null);
        long roPage = Document.getPage(ro, 1);
        assertFalse(Page.importAnnot(roPage, rect, "<</Subtype/Square/Rect[0 0 1 1]>>".getBytes(StandardCharsets.ISO_8859_1)));
        assertEquals(0, Page.getAnnotCount(roPage));
        Page.close(roPage);
        Document.close(ro);
    }

    /** The object number of the annotation with NM nm on page 0, as pikepdf reads it. */
    static long refOf(File f, String nm) {
        String script = new File(System.getProperty("vexdoc.source"), "tests/java/oracles/annot_entries.py").getPath();
        Oracles.Run r = Oracles.run(Oracles.PYTHON, script, f.getPath(), "0");
        for (String line : r.text().split("\n")) {
            String[] p = line.split("\t");
            if (p.length == 4 && p[2].equals("NM") && p[3].equals(hex(nm))) {
                String[] og = p[1].split(" ");
                return (Long.parseLong(og[1]) << 32) | Long.parseLong(og[0]);
            }
        }
        throw new AssertionError("no " + nm);
    }

    @Test
    void insertionByReference() throws Exception {
        assumeTrue(Oracles.havePikepdf());
        File f = copy("transfer-insert.pdf");
        long caret = refOf(f, "caret"), square = refOf(f, "square"), text = refOf(f, "text");
        long doc = Document.open(f.getPath(), null);
        long page = Document.getPage(doc, 1);
        // {ref, index (-1: addAnnot), inserted, name now first}
        assertTrue(Page.addAnnot(page, square));
        assertTrue(Page.addAnnot(page, text));
        assertTrue(Page.addAnnot2(page, caret, 0));
        assertEquals(3, Page.getAnnotCount(page));
        assertEquals("caret", Page.getAnnotName(page, Page.getAnnot(page, 0)));
        assertEquals("square", Page.getAnnotName(page, Page.getAnnot(page, 1)));
        assertEquals("text", Page.getAnnotName(page, Page.getAnnot(page, 2)));
        // Refused: past the end, before the start, not an annotation (the catalog, the page), ref 0.
        assertFalse(Page.addAnnot2(page, square, 4));
        assertFalse(Page.addAnnot2(page, square, -1));
        assertFalse(Page.addAnnot(page, 1));
        assertFalse(Page.addAnnot(page, 0));
        assertFalse(Page.addAnnot(page, 999999));
        assertFalse(Page.addAnnot(0, square));
        assertEquals(3, Page.getAnnotCount(page));
        assertTrue(Document.save(doc));
        Page.close(page);
        Document.close(doc);
        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(f, null));
        String[] ref = new String[1];
        Map<Integer, Map<String, String>> e = entries(f, 1, ref);
        assertEquals(hex("caret"), e.get(0).get("NM"));
        assertEquals(hex("square"), e.get(1).get("NM"));
        assertEquals(hex("text"), e.get(2).get("NM"));

        // A read-only document takes the insertion in memory.
        long ro = Document.openMem(Files.readAllBytes(TestLib.fixture("annots/props.pdf").toPath()), null);
        long roPage = Document.getPage(ro, 1);
        assertTrue(Page.addAnnot2(roPage, caret, 0));
        assertTrue(Page.addAnnot(roPage, square));
        assertEquals(2, Page.getAnnotCount(roPage));
        assertEquals("caret", Page.getAnnotName(roPage, Page.getAnnot(roPage, 0)));
        Page.close(roPage);
        Document.close(ro);
    }
}
