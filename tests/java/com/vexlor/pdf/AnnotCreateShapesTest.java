package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Locale;
import java.util.Set;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The edit-box, shape and line creators of Page on the rotated pages of annot_pages.pdf, each through an identity
 * matrix, a matrix scaling by 2 and in page coordinates, saved and read back by qpdf, mutool (subtype and the
 * rectangle on the displayed page) and pikepdf.
 */
class AnnotCreateShapesTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static File copy(String name) throws Exception {
        File f = new File(TestLib.tmpDir(), name);
        Files.copy(TestLib.fixture("editing/annot_pages.pdf").toPath(), f.toPath(),
                StandardCopyOption.REPLACE_EXISTING);
        return f;
    }

    static String rect(float[] r) {
        return String.format(Locale.ROOT, "%.1f,%.1f,%.1f,%.1f", r[0], r[1], r[2], r[3]);
    }

    /** One creation: its subtype, the rectangle mutool must report (page coordinates) and the call. */
    interface Add {
        boolean run(long page, long matrix, float k);
    }

    record Kind(String subtype, float[] want, Add add) {}

    static float[] times(float k, float... v) {
        float[] out = v.clone();
        for (int i = 0; i < out.length; i++) out[i] *= k;
        return out;
    }

    static long path(float k, boolean close, float... xy) {
        long p = Path.create();
        Path.moveTo(p, xy[0] * k, xy[1] * k);
        for (int i = 2; i < xy.length; i += 2) Path.lineTo(p, xy[i] * k, xy[i + 1] * k);
        if (close) Path.closePath(p);
        return p;
    }

    /** The kinds; k is the factor from page to the matrix's bitmap (0: the page-coordinate forms). */
    static List<Kind> kinds() {
        List<Kind> out = new ArrayList<>();
        out.add(new Kind("FreeText", new float[] {20, 30, 120, 80}, (page, m, k) -> k == 0
                ? Page.addAnnotEditbox2(page, new float[] {20, 30, 120, 80}, 0xFF0000FF, 1, 0xFFFFFF00, 12, 0xFF102030)
                : Page.addAnnotEditbox(page, m, times(k, 20, 30, 120, 80), 0xFF0000FF, 1, 0xFFFFFF00, 12,
                        0xFF102030)));
        out.add(new Kind("Square", new float[] {140, 30, 240, 80}, (page, m, k) -> k == 0
                ? Page.addAnnotRect2(page, new float[] {140, 30, 240, 80}, 2, 0xFF0000FF, 0)
                : Page.addAnnotRect(page, m, times(k, 140, 30, 240, 80), 2 * k, 0xFF0000FF, 0)));
        out.add(new Kind("Circle", new float[] {19, 99, 121, 151}, (page, m, k) -> k == 0
                ? Page.addAnnotEllipse2(page, new float[] {20, 100, 120, 150}, 2, 0xFFFF0000, 0x80FFFF00)
                : Page.addAnnotEllipse(page, m, times(k, 20, 100, 120, 150), 2 * k, 0xFFFF0000, 0x80FFFF00)));
        out.add(new Kind("Line", new float[] {138, 98, 242, 152}, (page, m, k) -> k == 0
                ? Page.addAnnotLine2(page, new float[] {140, 100}, new float[] {240, 150}, 0, 0, 2, 0xFF000000, 0)
                : Page.addAnnotLine(page, m, times(k, 140, 100), times(k, 240, 150), 0, 0, 2 * k, 0xFF000000, 0)));
        out.add(new Kind("Polygon", new float[] {19, 169, 101, 251}, (page, m, k) -> {
            long p = path(1, true, 20, 170, 100, 170, 60, 250);
            boolean ok = Page.addAnnotPolygon(page, p, 0xFF000000, 0xFF00FF00, 2);
            Path.destroy(p);
            return ok;
        }));
        out.add(new Kind("PolyLine", new float[] {139, 169, 221, 251}, (page, m, k) -> {
            long p = path(1, false, 140, 170, 220, 170, 180, 250);
            boolean ok = Page.addAnnotPolyline(page, p, 0, 0, 0xFF000000, 0, 2);
            Path.destroy(p);
            return ok;
        }));
        out.add(new Kind("Square", new float[] {240, 170, 280, 250}, (page, m, k) -> {
            if (k == 0) return true;  // the glyph comes with a matrix only
            long p = path(k, true, 240, 170, 280, 170, 260, 250);
            boolean ok = Page.addAnnotGlyph(page, m, p, 0xFF0000FF, true);
            Path.destroy(p);
            return ok;
        }));
        return out;
    }

    /** mutool's listing: "page subtype x0,y0,x1,y1", y up from the displayed page's bottom edge. */
    static Set<String> mutoolListing(File pdf) throws Exception {
        File script = new File(TestLib.tmpDir(), "annot-rects.js");
        Files.writeString(script.toPath(), "var doc = new Document(scriptArgs[0]);\n"
                + "for (var i = 0; i < doc.countPages(); ++i) {\n"
                + "  var page = doc.loadPage(i); var h = page.bound()[3]; var list = page.getAnnotations();\n"
                + "  for (var k = 0; k < list.length; ++k) { var b = list[k].bound();\n"
                + "    print(i + ' ' + list[k].getType() + ' ' + [b[0], h - b[3], b[2], h - b[1]]\n"
                + "      .map(function (v) { return v.toFixed(1); }).join(',')); } }\n");
        Oracles.Run r = Oracles.run("mutool", "run", script.getPath(), pdf.getPath());
        assertTrue(r != null && r.status == 0);
        return new HashSet<>(List.of(new String(r.out, StandardCharsets.UTF_8).split("\n")));
    }

    static boolean listed(Set<String> got, int page, String subtype, float[] want, float tol) {
        for (String line : got) {
            String[] f = line.trim().split(" ");
            if (f.length != 3 || !f[0].equals(Integer.toString(page)) || !f[1].equals(subtype)) continue;
            String[] v = f[2].split(",");
            boolean near = v.length == 4;
            for (int i = 0; near && i < 4; i++) near = Math.abs(Float.parseFloat(v[i]) - want[i]) <= tol;
            if (near) return true;
        }
        return false;
    }

    @Test
    void everyAddThroughMatricesAndPageCoordinates() throws Exception {
        float[] factors = {1, 2, 0};
        for (float k : factors) {
            File file = copy("shapes-" + (int) k + ".pdf");
            long doc = Document.open(file.getPath(), null);
            assertTrue(doc > 0);
            int pages = Document.getPageCount(doc);
            List<Object[]> want = new ArrayList<>();
            for (int i = 0; i < pages; i++) {
                long page = Document.getPage(doc, i);
                long m = Matrix.createScale(k == 0 ? 1 : k, k == 0 ? 1 : k, 0, 0);
                for (Kind kind : kinds()) {
                    if (k == 0 && kind.subtype.equals("Square") && kind.want[0] == 240) continue;
                    assertTrue(kind.add.run(page, m, k), kind.subtype + " page " + i + " k " + k);
                    want.add(new Object[] {i, kind.subtype, kind.want});
                }
                Matrix.destroy(m);
                Page.close(page);
            }
            assertTrue(Document.save(doc));
            Document.close(doc);
            if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(file, null), file.getName());
            if (Oracles.have("mutool", "-v")) {
                Set<String> got = mutoolListing(file);
                for (Object[] w : want) {
                    // The Polygon and PolyLine classes grow their Rect to take in the mitred corners they draw.
                    String subtype = (String) w[1];
                    float tol = subtype.startsWith("Poly") ? 2.5f : 0.15f;
                    assertTrue(listed(got, (int) w[0], subtype, (float[]) w[2], tol),
                            w[0] + " " + subtype + " " + rect((float[]) w[2]) + " in " + got);
                }
            }
        }
    }

    @Test
    void editboxThroughAScalingMatrixHalvesTheTextSize() throws Exception {
        assumeTrue(Oracles.havePikepdf());
        File file = copy("editbox-scaled.pdf");
        long doc = Document.open(file.getPath(), null);
        long page = Document.getPage(doc, 0);
        long m = Matrix.createScale(2, 2, 0, 0);
        assertTrue(Page.addAnnotEditbox(page, m, new float[] {40, 60, 240, 160}, 0xFF0000FF, 3, 0, 12, 0xFF000000));
        Matrix.destroy(m);
        Page.close(page);
        assertTrue(Document.save(doc));
        Document.close(doc);
        String script = new File(System.getProperty("vexdoc.source"), "tests/editing/annot_shapes_oracle.py").getPath();
        Oracles.Run r = Oracles.run(Oracles.PYTHON, script, "dump", file.getPath());
        assertTrue(r != null && r.status == 0);
        String line = null;
        for (String l : new String(r.out, StandardCharsets.UTF_8).split("\n"))
            if (l.startsWith("0 ") && l.contains(" /FreeText ")) line = l;
        assertTrue(line != null);
        assertTrue(line.contains("DA=(0.000000 0.000000 1.000000 rg /VXF001 6.000000 Tf)"), line);
        assertTrue(line.contains("BS=<<W=3>>"), line);
        assertTrue(line.contains("Rect=[20 30 120 80]"), line);
    }

    @Test
    void polygonAndPolylinePathChecks() throws Exception {
        File file = copy("poly-checks.pdf");
        long doc = Document.open(file.getPath(), null);
        long page = Document.getPage(doc, 0);
        long moveSecond = Path.create();
        Path.moveTo(moveSecond, 10, 10);
        Path.moveTo(moveSecond, 20, 10);
        Path.lineTo(moveSecond, 20, 20);
        long closedTriangle = path(1, true, 10, 10, 50, 10, 30, 40);
        long single = Path.create();
        Path.moveTo(single, 10, 10);
        assertFalse(Page.addAnnotPolygon(page, moveSecond, 0xFF000000, 0, 1));
        assertFalse(Page.addAnnotPolyline(page, moveSecond, 0, 0, 0xFF000000, 0, 1));
        assertFalse(Page.addAnnotPolygon(page, single, 0xFF000000, 0, 1));
        assertFalse(Page.addAnnotPolyline(page, closedTriangle, 0, 0, 0xFF000000, 0, 1));
        assertTrue(Page.addAnnotPolygon(page, closedTriangle, 0xFF000000, 0, 1));
        Path.destroy(moveSecond);
        Path.destroy(closedTriangle);
        Path.destroy(single);
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void missingHandlesAndReadOnlyDocumentsGiveFalse() {
        long doc = Document.openMem(TestPdf.page(200, 200, ""), null);
        long page = Document.getPage(doc, 0);
        long m = Matrix.createScale(1, 1, 0, 0);
        long p = path(1, true, 10, 10, 50, 10, 30, 40);
        float[] r = {10, 10, 50, 50};
        float[] a = {10, 10};
        float[] b = {50, 50};
        // Read-only: every row refuses.
        assertFalse(Page.addAnnotEditbox(page, m, r, -1, 1, 0, 12, -1));
        assertFalse(Page.addAnnotEditbox2(page, r, -1, 1, 0, 12, -1));
        assertFalse(Page.addAnnotEllipse(page, m, r, 1, -1, 0));
        assertFalse(Page.addAnnotEllipse2(page, r, 1, -1, 0));
        assertFalse(Page.addAnnotRect(page, m, r, 1, -1, 0));
        assertFalse(Page.addAnnotRect2(page, r, 1, -1, 0));
        assertFalse(Page.addAnnotGlyph(page, m, p, -1, true));
        assertFalse(Page.addAnnotLine(page, m, a, b, 0, 0, 1, -1, 0));
        assertFalse(Page.addAnnotLine2(page, a, b, 0, 0, 1, -1, 0));
        assertFalse(Page.addAnnotPolygon(page, p, -1, 0, 1));
        assertFalse(Page.addAnnotPolyline(page, p, 0, 0, -1, 0, 1));
        // Zero handles, null and short arrays.
        assertFalse(Page.addAnnotRect2(0, r, 1, -1, 0));
        assertFalse(Page.addAnnotRect(page, 0, r, 1, -1, 0));
        assertFalse(Page.addAnnotRect2(page, null, 1, -1, 0));
        assertFalse(Page.addAnnotRect2(page, new float[3], 1, -1, 0));
        assertFalse(Page.addAnnotLine2(page, a, new float[1], 0, 0, 1, -1, 0));
        assertFalse(Page.addAnnotGlyph(page, m, 0, -1, true));
        assertFalse(Page.addAnnotPolygon(page, 0, -1, 0, 1));
        Path.destroy(p);
        Matrix.destroy(m);
        Page.close(page);
        Document.close(doc);
    }
}
