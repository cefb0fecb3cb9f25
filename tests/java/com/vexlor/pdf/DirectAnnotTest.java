package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Setters on annotations stored directly in a page's Annots (tests/fixtures/annots/direct.pdf, made by
 * make_real_files.py: page 1 holds them as direct dictionaries, page 2 the same as objects). A setter gives such an
 * annotation an object of its own and then works as on its indirect twin: the same results, the same values read
 * back at once and after save and reopen, and in the saved file the same entries (check_direct_change.py with pikepdf
 * and pdftoppm) with the page's other annotations and entries untouched.
 */
class DirectAnnotTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static final int RED = 0xFFFF0000, GREEN = 0xFF00FF00;
    static final float[] SQUARE_BOX = {250, 50, 370, 150};

    /** The annotation of page whose NM is nm. */
    static long byName(long page, String nm) {
        return TestLib.annotByName(page, nm);
    }

    /** The same changes on one page; each setter's result must be true. */
    static void change(long page) {
        long square = byName(page, "square");
        assertTrue(Page.setAnnotStrokeColor(page, square, RED), "square stroke");
        Page.setAnnotRect(page, square, SQUARE_BOX);
        long line = byName(page, "line");
        assertTrue(Page.setAnnotStrokeWidth(page, line, 3f), "line width");
        assertTrue(Page.setAnnotStrokeColor(page, line, GREEN), "line stroke");
    }

    /** What the changes read back on one page. */
    static String readBack(long page) {
        float[] box = new float[4];
        long square = byName(page, "square");
        Page.getAnnotRect(page, square, box);
        return Integer.toHexString(Page.getAnnotStrokeColor(page, square)) + " " + java.util.Arrays.toString(box) + " "
                + Page.getAnnotStrokeWidth(page, byName(page, "line")) + " "
                + Integer.toHexString(Page.getAnnotStrokeColor(page, byName(page, "line")));
    }

    @Test
    void settersGiveDirectAnnotationsTheirObjects() throws Exception {
        File f = TestLib.copyOfFixture("annots/direct.pdf", "direct-set.pdf");
        long doc = Document.open(f.getPath(), null);
        assertTrue(doc > 0);
        long direct = Document.getPage(doc, 0), twin = Document.getPage(doc, 1);
        change(direct);
        change(twin);
        String expected = "ffff0000 " + java.util.Arrays.toString(SQUARE_BOX) + " 3.0 ff00ff00";
        assertEquals(expected, readBack(twin));
        assertEquals(expected, readBack(direct));
        assertTrue(Document.save(doc));
        Page.close(direct);
        Page.close(twin);
        Document.close(doc);

        doc = Document.open(f.getPath(), null);
        direct = Document.getPage(doc, 0);
        twin = Document.getPage(doc, 1);
        assertEquals(expected, readBack(twin), "after reopen");
        assertEquals(expected, readBack(direct), "after reopen");
        Page.close(direct);
        Page.close(twin);
        Document.close(doc);

        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(f, null));
        if (!Oracles.havePikepdf() || !Oracles.havePoppler()) return;
        String source = System.getProperty("vexdoc.source");
        Oracles.Run r = Oracles.run(Oracles.PYTHON, new File(source, "tests/annots/check_direct_change.py").getPath(),
                TestLib.fixture("annots/direct.pdf").getPath(), f.getPath(), f.getPath(), "1,3");
        assertTrue(r != null && r.status == 0, "check_direct_change.py ran");
        assertArrayEquals(new String[] {"ok"}, r.text().trim().split("\n"), r.text());
    }

    /** Rect, width and exported dictionary of an annotation: what a refused call must leave. */
    static String state(long page, long a) {
        float[] box = new float[4];
        Page.getAnnotRect(page, a, box);
        byte[] exported = Page.exportAnnot(page, a);
        return java.util.Arrays.toString(box) + " " + Page.getAnnotStrokeWidth(page, a) + " "
                + (exported == null ? "-" : new String(exported, java.nio.charset.StandardCharsets.ISO_8859_1));
    }

    /**
     * Numbers a PDF cannot hold (NaN, the infinities, 1e12) are refused before anything changes: no Rect of
     * -137438953472 from an infinite width, no Rect of 0 from NaN, no Polygon vertices collapsed to x = 0 by an
     * infinite x1, and a direct annotation stays direct (the file saved without it gets no object for it).
     */
    @Test
    void unrepresentableNumbersChangeNothing() throws Exception {
        final float inf = Float.POSITIVE_INFINITY, nan = Float.NaN;
        float[][] rects = {
            {nan, 200, 360, 260}, {40, 200, inf, 260}, {40, 200, 1e12f, 260}, {-inf, 200, 360, 260},
            {40, 200, 360, -1e12f},
        };
        File f = TestLib.copyOfFixture("annots/direct.pdf", "direct-unrepresentable.pdf");
        long doc = Document.open(f.getPath(), null);
        assertTrue(doc > 0);
        for (int p = 0; p < 2; p++) {
            long page = Document.getPage(doc, p);
            for (String nm : new String[] {"line", "square"}) {
                long a = byName(page, nm);
                String before = state(page, a);
                for (float w : new float[] {inf, nan, 1e12f, -inf})
                    assertFalse(Page.setAnnotStrokeWidth(page, a, w), nm + " width " + w);
                for (float[] r : rects) Page.setAnnotRect(page, a, r);
                assertFalse(Page.setAnnotStrokeDash(page, a, new float[] {3, nan}), nm + " dash NaN");
                assertFalse(Page.setAnnotStrokeDash(page, a, new float[] {inf}), nm + " dash inf");
                assertEquals(before, state(page, a), nm + " on page " + (p + 1));
            }
            Page.close(page);
        }
        assertTrue(Document.save(doc));
        Document.close(doc);

        // Polygon, PolyLine and Line of paths.pdf page 3: the points stay where they were.
        File g = TestLib.copyOfFixture("annots/paths.pdf", "paths-unrepresentable.pdf");
        doc = Document.open(g.getPath(), null);
        long page = Document.getPage(doc, 2);
        for (String nm : new String[] {"polygon", "polyline", "line"}) {
            long a = byName(page, nm);
            String before = state(page, a);
            for (float x1 : new float[] {inf, 1e12f, nan}) Page.setAnnotRect(page, a, new float[] {40, 150, x1, 270});
            assertFalse(Page.setAnnotStrokeWidth(page, a, inf), nm);
            assertEquals(before, state(page, a), nm);
        }
        Page.close(page);
        Document.close(doc);

        if (!Oracles.havePikepdf()) return;
        Oracles.Run r = Oracles.run(Oracles.PYTHON, "-c",
                "import pikepdf,sys\np=pikepdf.open(sys.argv[1])\n"
                        + "print(' '.join(str(a.is_indirect) for a in p.pages[0].obj.Annots))",
                f.getPath());
        assertTrue(r != null && r.status == 0, "pikepdf ran");
        assertEquals("False False False False False", r.text().trim(), "page 1 keeps its direct annotations");
    }
}
