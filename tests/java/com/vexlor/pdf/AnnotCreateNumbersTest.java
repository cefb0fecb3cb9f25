package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Every Page call that makes an annotation from the caller's numbers refuses NaN, the infinities and magnitudes
 * past 1e7 (in a rectangle, a point, a width, a text size, an offset, a matrix, an ink or a path) with false and
 * makes nothing: the pages keep their annotations, and the saved file (read back by pikepdf and qpdf) holds no
 * annotation and no number past the limit.
 */
class AnnotCreateNumbersTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    /** One creation with the bad number v at one place. */
    interface Call {
        boolean run(long page, float v) throws Exception;
    }

    record Row(String name, Call call) {}

    static float[] rect(float v, int at) {
        float[] r = {140, 300, 240, 380};
        r[at] = v;
        return r;
    }

    static float[] point(float v, int at) {
        float[] p = {150, 320};
        p[at] = v;
        return p;
    }

    static long identity() {
        return Matrix.create(1, 0, 0, 1, 0, 0);
    }

    /** A three-point path (closed when asked) with v at node at, coordinate xy. */
    static long path(float v, int at, int xy, boolean close) {
        float[] c = {100, 100, 200, 120, 150, 200};
        if (at >= 0) c[2 * at + xy] = v;
        long p = Path.create();
        Path.moveTo(p, c[0], c[1]);
        Path.lineTo(p, c[2], c[3]);
        Path.lineTo(p, c[4], c[5]);
        if (close) Path.closePath(p);
        return p;
    }

    /** An ink of width w through three points, v at point at (at < 0: none). */
    static long ink(float w, float v, int at) {
        float[] c = {100, 100, 200, 120, 150, 200};
        if (at >= 0) c[at] = v;
        long k = Ink.create(w, 0xFF0000FF, 0);
        Ink.onDown(k, c[0], c[1]);
        Ink.onMove(k, c[2], c[3]);
        Ink.onUp(k, c[4], c[5]);
        return k;
    }

    static boolean withMatrix(long m, java.util.function.LongPredicate call) {
        try {
            return call.test(m);
        } finally {
            Matrix.destroy(m);
        }
    }

    static boolean withPath(long p, java.util.function.LongPredicate call) {
        try {
            return call.test(p);
        } finally {
            Path.destroy(p);
        }
    }

    static boolean withInk(long k, java.util.function.LongPredicate call) {
        try {
            return call.test(k);
        } finally {
            Ink.destroy(k);
        }
    }

    static boolean handwriting(long page, long m, float orgx, float orgy) {
        long hw = HWriting.create(120, 80, 2, 2, 0, 0, 255);
        HWriting.onDown(hw, 10, 10);
        HWriting.onMove(hw, 30, 40);
        HWriting.onUp(hw, 80, 20);
        try {
            return Page.addAnnotHWriting(page, m, hw, orgx, orgy);
        } finally {
            HWriting.destroy(hw);
            Matrix.destroy(m);
        }
    }

    /** The rows: each creation call once for every number it takes. */
    static List<Row> rows(long doc, long other, File attached, File media) {
        final int c = 0xFF0000FF;
        List<Row> rows = new ArrayList<>();
        for (int i = 0; i < 4; i++) {
            final int at = i;
            rows.add(new Row("addAnnotGoto rect " + at, (p, v) -> Page.addAnnotGoto(p, rect(v, at), 0, 700)));
            rows.add(new Row("addAnnotURI rect " + at, (p, v) -> Page.addAnnotURI(p, rect(v, at), "https://a.b/")));
            rows.add(new Row("addAnnotStamp rect " + at, (p, v) -> Page.addAnnotStamp(p, rect(v, at), 3)));
            rows.add(new Row("addAnnotAttachment rect " + at,
                    (p, v) -> Page.addAnnotAttachment(p, attached.getPath(), 2, rect(v, at))));
            rows.add(new Row("addAnnotBitmap rect " + at, (p, v) -> Page.addAnnotBitmap(p,
                    Document.newImageJPEG(doc, TestLib.fixture("editing/stamp.jpg").getPath()), rect(v, at))));
            rows.add(new Row("addAnnotRichMedia rect " + at, (p, v) -> Page.addAnnotRichMedia(p, null,
                    media.getPath(), 0, Document.newImageJPEG(doc, TestLib.fixture("editing/stamp.jpg").getPath()),
                    rect(v, at))));
            rows.add(new Row("addAnnotPopup rect " + at,
                    (p, v) -> Page.addAnnotPopup(p, Page.getAnnot(p, 0), rect(v, at), true)));
            rows.add(new Row("addAnnotMarkup rect " + at, (p, v) -> withMatrix(identity(), m -> {
                float[] two = {100, 100, 200, 120, 0, 0, 0, 0};
                System.arraycopy(rect(v, at), 0, two, 4, 4);
                return Page.addAnnotMarkup(p, m, two, c, 0);
            })));
            rows.add(new Row("addAnnotEditbox rect " + at,
                    (p, v) -> withMatrix(identity(), m -> Page.addAnnotEditbox(p, m, rect(v, at), c, 1, 0, 12, c))));
            rows.add(new Row("addAnnotEditbox2 rect " + at,
                    (p, v) -> Page.addAnnotEditbox2(p, rect(v, at), c, 1, 0, 12, c)));
            rows.add(new Row("addAnnotEllipse rect " + at,
                    (p, v) -> withMatrix(identity(), m -> Page.addAnnotEllipse(p, m, rect(v, at), 2, c, 0))));
            rows.add(new Row("addAnnotEllipse2 rect " + at, (p, v) -> Page.addAnnotEllipse2(p, rect(v, at), 2, c, 0)));
            rows.add(new Row("addAnnotRect rect " + at,
                    (p, v) -> withMatrix(identity(), m -> Page.addAnnotRect(p, m, rect(v, at), 2, c, 0))));
            rows.add(new Row("addAnnotRect2 rect " + at, (p, v) -> Page.addAnnotRect2(p, rect(v, at), 2, c, 0)));
            rows.add(new Row("importAnnot rect " + at,
                    (p, v) -> Page.importAnnot(p, rect(v, at), Page.exportAnnot(p, Page.getAnnot(p, 0)))));
            rows.add(new Row("copyAnnot rect " + at, (p, v) -> Page.copyAnnot(p, Page.getAnnot(p, 0), rect(v, at))));
            rows.add(new Row("moveAnnot rect " + at,
                    (p, v) -> Page.moveAnnot(p, other, Page.getAnnot(p, 0), rect(v, at))));
        }
        for (int i = 0; i < 2; i++) {
            final int at = i;
            rows.add(new Row("addAnnotText point " + at, (p, v) -> Page.addAnnotText(p, point(v, at))));
            rows.add(new Row("addAnnotLine pt1 " + at, (p, v) -> withMatrix(identity(),
                    m -> Page.addAnnotLine(p, m, point(v, at), point(300, 0), 0, 0, 2, c, 0))));
            rows.add(new Row("addAnnotLine pt2 " + at, (p, v) -> withMatrix(identity(),
                    m -> Page.addAnnotLine(p, m, point(300, 0), point(v, at), 0, 0, 2, c, 0))));
            rows.add(new Row("addAnnotLine2 pt1 " + at,
                    (p, v) -> Page.addAnnotLine2(p, point(v, at), point(300, 0), 0, 0, 2, c, 0)));
            rows.add(new Row("addAnnotLine2 pt2 " + at,
                    (p, v) -> Page.addAnnotLine2(p, point(300, 0), point(v, at), 0, 0, 2, c, 0)));
            for (int n = 0; n < 3; n++) {
                final int node = n;
                String where = " node " + node + "." + at;
                rows.add(new Row("addAnnotGlyph path" + where, (p, v) -> withPath(path(v, node, at, true),
                        q -> withMatrix(identity(), m -> Page.addAnnotGlyph(p, m, q, c, true)))));
                rows.add(new Row("addAnnotPolygon path" + where,
                        (p, v) -> withPath(path(v, node, at, true), q -> Page.addAnnotPolygon(p, q, c, 0, 2))));
                rows.add(new Row("addAnnotPolyline path" + where,
                        (p, v) -> withPath(path(v, node, at, false), q -> Page.addAnnotPolyline(p, q, 0, 0, c, 0, 2))));
                rows.add(new Row("addAnnotInk ink" + where, (p, v) -> withInk(ink(2, v, 2 * node + at),
                        k -> withMatrix(identity(), m -> Page.addAnnotInk(p, m, k, 0, 0)))));
                rows.add(new Row("addAnnotInk2 ink" + where,
                        (p, v) -> withInk(ink(2, v, 2 * node + at), k -> Page.addAnnotInk2(p, k))));
            }
        }
        rows.add(new Row("addAnnotGoto top", (p, v) -> Page.addAnnotGoto(p, rect(0, 0), 0, v)));
        rows.add(new Row("addAnnotHWriting orgx", (p, v) -> handwriting(p, identity(), v, 100)));
        rows.add(new Row("addAnnotHWriting orgy", (p, v) -> handwriting(p, identity(), 100, v)));
        rows.add(new Row("addAnnotHWriting matrix", (p, v) -> handwriting(p, Matrix.create(1, 0, 0, 1, v, 0), 0, 0)));
        rows.add(new Row("addAnnotInk orgx",
                (p, v) -> withInk(ink(2, 0, -1), k -> withMatrix(identity(), m -> Page.addAnnotInk(p, m, k, v, 0)))));
        rows.add(new Row("addAnnotInk orgy",
                (p, v) -> withInk(ink(2, 0, -1), k -> withMatrix(identity(), m -> Page.addAnnotInk(p, m, k, 0, v)))));
        rows.add(new Row("addAnnotInk width", (p, v) -> withInk(ink(v, 0, -1),
                k -> withMatrix(identity(), m -> Page.addAnnotInk(p, m, k, 0, 0)))));
        rows.add(new Row("addAnnotInk matrix", (p, v) -> withInk(ink(2, 0, -1),
                k -> withMatrix(Matrix.create(v, 0, 0, 1, 0, 0), m -> Page.addAnnotInk(p, m, k, 0, 0)))));
        rows.add(new Row("addAnnotInk2 width", (p, v) -> withInk(ink(v, 0, -1), k -> Page.addAnnotInk2(p, k))));
        rows.add(new Row("addAnnotMarkup matrix", (p, v) -> withMatrix(Matrix.create(1, 0, 0, v, 0, 0),
                m -> Page.addAnnotMarkup(p, m, rect(0, 0), c, 0))));
        rows.add(new Row("addAnnotEditbox lineWidth",
                (p, v) -> withMatrix(identity(), m -> Page.addAnnotEditbox(p, m, rect(140, 0), c, v, 0, 12, c))));
        rows.add(new Row("addAnnotEditbox textSize",
                (p, v) -> withMatrix(identity(), m -> Page.addAnnotEditbox(p, m, rect(140, 0), c, 1, 0, v, c))));
        rows.add(new Row("addAnnotEditbox matrix", (p, v) -> withMatrix(Matrix.create(1, v, 0, 1, 0, 0),
                m -> Page.addAnnotEditbox(p, m, rect(140, 0), c, 1, 0, 12, c))));
        rows.add(new Row("addAnnotEditbox2 lineWidth", (p, v) -> Page.addAnnotEditbox2(p, rect(140, 0), c, v, 0, 12, c)));
        rows.add(new Row("addAnnotEditbox2 textSize", (p, v) -> Page.addAnnotEditbox2(p, rect(140, 0), c, 1, 0, v, c)));
        rows.add(new Row("addAnnotEllipse width",
                (p, v) -> withMatrix(identity(), m -> Page.addAnnotEllipse(p, m, rect(140, 0), v, c, 0))));
        rows.add(new Row("addAnnotEllipse matrix", (p, v) -> withMatrix(Matrix.create(1, 0, 0, 1, 0, v),
                m -> Page.addAnnotEllipse(p, m, rect(140, 0), 2, c, 0))));
        rows.add(new Row("addAnnotEllipse2 width", (p, v) -> Page.addAnnotEllipse2(p, rect(140, 0), v, c, 0)));
        rows.add(new Row("addAnnotRect width",
                (p, v) -> withMatrix(identity(), m -> Page.addAnnotRect(p, m, rect(140, 0), v, c, 0))));
        rows.add(new Row("addAnnotRect matrix", (p, v) -> withMatrix(Matrix.create(1, 0, v, 1, 0, 0),
                m -> Page.addAnnotRect(p, m, rect(140, 0), 2, c, 0))));
        rows.add(new Row("addAnnotRect2 width", (p, v) -> Page.addAnnotRect2(p, rect(140, 0), v, c, 0)));
        rows.add(new Row("addAnnotGlyph matrix", (p, v) -> withPath(path(0, -1, 0, true),
                q -> withMatrix(Matrix.create(v, 0, 0, 1, 0, 0), m -> Page.addAnnotGlyph(p, m, q, c, true)))));
        rows.add(new Row("addAnnotLine width", (p, v) -> withMatrix(identity(),
                m -> Page.addAnnotLine(p, m, point(150, 0), point(300, 0), 0, 0, v, c, 0))));
        rows.add(new Row("addAnnotLine matrix", (p, v) -> withMatrix(Matrix.create(1, 0, 0, 1, v, 0),
                m -> Page.addAnnotLine(p, m, point(150, 0), point(300, 0), 0, 0, 2, c, 0))));
        rows.add(new Row("addAnnotLine2 width",
                (p, v) -> Page.addAnnotLine2(p, point(150, 0), point(300, 0), 0, 0, v, c, 0)));
        rows.add(new Row("addAnnotPolygon width",
                (p, v) -> withPath(path(0, -1, 0, true), q -> Page.addAnnotPolygon(p, q, c, 0, v))));
        rows.add(new Row("addAnnotPolyline width",
                (p, v) -> withPath(path(0, -1, 0, false), q -> Page.addAnnotPolyline(p, q, 0, 0, c, 0, v))));
        return rows;
    }

    @Test
    void unrepresentableNumbersCreateNothing() throws Exception {
        File pdf = TestLib.copyOfFixture("editing/annot_pages.pdf", "create-numbers.pdf");
        File attached = new File(TestLib.tmpDir(), "create-numbers.dat");
        Files.write(attached.toPath(), new byte[] {1, 2, 3, 4});
        long doc = Document.open(pdf.getPath(), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 1), other = Document.getPage(doc, 0);
        assertEquals(1, Page.getAnnotCount(page));
        assertEquals(0, Page.getAnnotCount(other));
        List<Row> rows = rows(doc, other, attached, attached);
        List<String> made = new ArrayList<>();
        for (Row row : rows) {
            List<String> values = new ArrayList<>();
            for (float v : new float[] {Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, 2e7f, -1e12f}) {
                boolean answer = row.call().run(page, v);
                if (answer || Page.getAnnotCount(page) != 1 || Page.getAnnotCount(other) != 0) {
                    values.add(v + (answer ? "" : " (false)"));
                    // Later rows start from the page as it was.
                    while (Page.getAnnotCount(page) > 1) Page.removeAnnot(page, Page.getAnnot(page, 1));
                    while (Page.getAnnotCount(other) > 0) {
                        long a = Page.getAnnot(other, 0);
                        if (Page.getAnnotCount(page) == 0) assertTrue(Page.moveAnnot(other, page, a, rect(0, 0)));
                        else Page.removeAnnot(other, a);
                    }
                }
            }
            if (!values.isEmpty()) made.add(row.name() + " " + values);
        }
        assertEquals(List.of(), made, made.size() + " of " + rows.size() + " rows made an annotation");
        // The same calls with numbers that fit still make annotations.
        assertTrue(Page.addAnnotRect2(page, rect(400, 2), 2, 0xFF0000FF, 0));
        assertTrue(Page.addAnnotText(page, point(50, 1)));
        Page.close(other);
        Page.close(page);
        assertTrue(Document.save(doc));
        Document.close(doc);

        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(pdf, null));
        if (!Oracles.havePikepdf()) return;
        // Annotations per page, and every number of every object within the limit.
        Oracles.Run r = Oracles.run(Oracles.PYTHON, "-c", String.join("\n",
                "import math, pikepdf, sys",
                "p = pikepdf.open(sys.argv[1])",
                "print(' '.join(str(len(pg.obj.get('/Annots', []))) for pg in p.pages))",
                "bad = []",
                "def walk(o, depth):",
                "    if depth > 20: return",
                "    if isinstance(o, (pikepdf.Dictionary, pikepdf.Stream)):",
                "        for k in o.keys():",
                "            v = o.get(k)",
                "            if not (isinstance(v, pikepdf.Object) and v.is_indirect): walk(v, depth + 1)",
                "    elif isinstance(o, pikepdf.Array):",
                "        for v in o:",
                "            if not (isinstance(v, pikepdf.Object) and v.is_indirect): walk(v, depth + 1)",
                "    else:",
                "        try: f = float(o)",
                "        except Exception: return",
                "        if not math.isfinite(f) or abs(f) > 1e7: bad.append(f)",
                "for o in p.objects: walk(o, 0)",
                "print(bad)"), pdf.getPath());
        assertNotNull(r);
        assertEquals(0, r.status, r.text());
        String[] lines = r.text().trim().split("\n");
        assertEquals("0 3 1 0 1 0", lines[0], "annotations per page");
        assertEquals("[]", lines[1], "numbers past the limit");
    }
}
