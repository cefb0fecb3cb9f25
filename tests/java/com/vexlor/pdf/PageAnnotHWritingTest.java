package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import android.graphics.Bitmap;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Page.addAnnotHWriting: a pen of one width becomes an Ink annotation whose InkList is the canvas points through
 * the inverse view matrix (pikepdf); any other pen an image stamp whose pdftoppm rendering matches the canvas's own
 * onDraw. Saved files pass qpdf --check; a read-only document answers false.
 */
class PageAnnotHWritingTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static File copyOf(String name) throws Exception {
        File copy = new File(TestLib.tmpDir(), name);
        Files.copy(TestLib.fixture("editing/annot_pages.pdf").toPath(), copy.toPath(),
                StandardCopyOption.REPLACE_EXISTING);
        return copy;
    }

    static String script(String name) {
        return new File(System.getProperty("vexdoc.source"), "tests/editing/" + name).getPath();
    }

    /** A pen event: 0 down, 1 move, 2 up. */
    record Event(int kind, float x, float y) {}

    static void feed(long hw, Event[] events) {
        for (Event e : events) {
            if (e.kind == 0) HWriting.onDown(hw, e.x, e.y);
            else if (e.kind == 1) HWriting.onMove(hw, e.x, e.y);
            else HWriting.onUp(hw, e.x, e.y);
        }
    }

    /** The annotation entries of a page by pikepdf: index -> (key -> value). */
    static List<java.util.Map<String, String>> entries(File pdf, int page) {
        Oracles.Run r = Oracles.run(Oracles.PYTHON, script("annot_media_oracle.py"), "annots", pdf.getPath(),
                String.valueOf(page));
        assertTrue(r != null && r.status == 0);
        List<java.util.Map<String, String>> out = new ArrayList<>();
        for (String line : r.text().split("\n")) {
            if (line.isEmpty()) continue;
            int space = line.indexOf(' '), eq = line.indexOf('=');
            int index = Integer.parseInt(line.substring(0, space));
            while (out.size() <= index) out.add(new java.util.HashMap<>());
            out.get(index).put(line.substring(space + 1, eq), line.substring(eq + 1));
        }
        return out;
    }

    static float[] numbers(String text) {
        String[] words = text.replace("[", " ").replace("]", " ").trim().split("\\s+");
        float[] v = new float[words.length];
        for (int i = 0; i < words.length; i++) v[i] = Float.parseFloat(words[i]);
        return v;
    }

    @Test
    void aPenOfOneWidthBecomesInkThroughTheMatrix() throws Exception {
        File pdf = copyOf("hwriting-ink.pdf");
        long doc = Document.open(pdf.getPath(), null);
        long page = Document.getPage(doc, 0);
        long hw = HWriting.create(200, 150, 4, 4, 10, 120, 230);
        // A stroke of three places (the up repeats the last) and a tap.
        Event[] events = {new Event(0, 20.5f, 30.25f), new Event(1, 60, 40), new Event(1, 100.75f, 90),
                          new Event(2, 100.75f, 90), new Event(0, 150, 20), new Event(2, 150, 20)};
        feed(hw, events);
        // The view shows the page at twice its size, y down; the canvas lies at (30, 40) in it.
        long m = Matrix.create(2, 0, 0, -2, 0, 2 * 792);
        assertTrue(Page.addAnnotHWriting(page, m, hw, 30, 40));
        Matrix.destroy(m);
        HWriting.destroy(hw);
        Page.close(page);
        assertTrue(Document.save(doc));
        Document.close(doc);

        assumeTrue(Oracles.haveQpdf() && Oracles.havePikepdf());
        assertTrue(Oracles.qpdfClean(pdf, null));
        List<java.util.Map<String, String>> annots = entries(pdf, 0);
        java.util.Map<String, String> ink = annots.get(annots.size() - 1);
        assertEquals("/Ink", ink.get("Subtype"));
        // Page point of bitmap point (x + 30, y + 40): ((x + 30) / 2, 792 - (y + 40) / 2).
        float[][] strokes = {{20.5f, 30.25f, 60, 40, 100.75f, 90, 100.75f, 90}, {150, 20, 150, 20}};
        StringBuilder expected = new StringBuilder("[");
        for (float[] s : strokes) {
            expected.append(expected.length() > 1 ? " [" : "[");
            for (int i = 0; i < s.length; i += 2) {
                if (i > 0) expected.append(' ');
                expected.append(fmt((s[i] + 30) / 2)).append(' ').append(fmt(792 - (s[i + 1] + 40) / 2));
            }
            expected.append(']');
        }
        expected.append(']');
        String inkList = ink.get("InkList");
        float[] want = numbers(expected.toString()), got = numbers(inkList);
        assertEquals(want.length, got.length, inkList + " vs " + expected);
        for (int i = 0; i < want.length; i++) assertEquals(want[i], got[i], 0.01, inkList + " vs " + expected);
        assertEquals(expected.toString().chars().filter(c -> c == '[').count(),
                inkList.chars().filter(c -> c == '[').count(), inkList);
        // The pen's 4 pixels are 2 points; the colour is c1, c2, c3 as red, green, blue.
        assertTrue(ink.get("BS").contains("W=2"), ink.get("BS"));
        float[] c = numbers(ink.get("C"));
        assertEquals(10 / 255f, c[0], 0.002);
        assertEquals(120 / 255f, c[1], 0.002);
        assertEquals(230 / 255f, c[2], 0.002);
    }

    static String fmt(float v) {
        return String.format(java.util.Locale.ROOT, "%.4f", v);
    }

    /** Pixels of a P6 file as RGB bytes, with its width first. */
    static int[] readPpm(File f, int[] size) throws Exception {
        byte[] b = Files.readAllBytes(f.toPath());
        int pos = 0, field = 0;
        int[] header = new int[3];
        pos = 2;
        while (field < 3) {
            while (Character.isWhitespace(b[pos])) pos++;
            int v = 0;
            while (!Character.isWhitespace(b[pos])) v = v * 10 + (b[pos++] - '0');
            header[field++] = v;
        }
        pos++;
        size[0] = header[0];
        size[1] = header[1];
        int[] rgb = new int[header[0] * header[1] * 3];
        for (int i = 0; i < rgb.length; i++) rgb[i] = b[pos + i] & 255;
        return rgb;
    }

    @Test
    void aVaryingPenBecomesAnImageThatRendersAsTheCanvasDraws() throws Exception {
        assumeTrue(Oracles.havePoppler());
        // Page 0 (612 x 792) and page 1 (Rotate 90: 792 x 612 displayed), each viewed at 72 dpi, y down.
        int[][] pages = {{0, 792}, {1, 612}};
        for (int[] pg : pages) {
            File pdf = copyOf("hwriting-image-" + pg[0] + ".pdf");
            long doc = Document.open(pdf.getPath(), null);
            long page = Document.getPage(doc, pg[0]);
            int w = 200, h = 150, orgx = 100, orgy = 200;
            long hw = HWriting.create(w, h, 2, 12, 200, 30, 60);
            // Slow and fast moves, so that the width varies; one stroke runs off the canvas.
            Event[] events = {new Event(0, 20, 20), new Event(1, 25, 24), new Event(1, 60, 50), new Event(1, 64, 52),
                              new Event(1, 140, 120), new Event(2, 142, 121), new Event(0, 170, 30),
                              new Event(1, 190, 60), new Event(1, 230, 90), new Event(2, 232, 91)};
            feed(hw, events);
            long m = Matrix.create(1, 0, 0, -1, 0, pg[1]);
            assertTrue(Page.addAnnotHWriting(page, m, hw, orgx, orgy));
            Matrix.destroy(m);

            Bitmap bitmap = Bitmap.createBitmap(w, h, Bitmap.Config.ARGB_8888);
            long bmp = BMP.get(bitmap);
            BMP.drawRect(bmp, 0xFFFFFFFF, 0, 0, w, h, 1);
            HWriting.onDraw(hw, bmp);
            BMP.free(bitmap, bmp);
            HWriting.destroy(hw);
            Page.close(page);
            assertTrue(Document.save(doc));
            Document.close(doc);
            assumeTrue(Oracles.haveQpdf());
            assertTrue(Oracles.qpdfClean(pdf, null));

            File prefix = new File(TestLib.tmpDir(), "hwriting-render-" + pg[0]);
            Oracles.Run r = Oracles.run("pdftoppm", "-r", "72", "-f", String.valueOf(pg[0] + 1), "-l",
                    String.valueOf(pg[0] + 1), "-singlefile", pdf.getPath(), prefix.getPath());
            assertTrue(r != null && r.status == 0);
            int[] size = new int[2];
            int[] rgb = readPpm(new File(prefix.getPath() + ".ppm"), size);
            ByteBuffer px = bitmap.pixels();
            double sum = 0;
            long inked = 0;
            for (int y = 0; y < h; y++) {
                for (int x = 0; x < w; x++) {
                    int at = ((y + orgy) * size[0] + x + orgx) * 3;
                    int mine = 4 * (y * w + x);
                    boolean ink = false;
                    for (int k = 0; k < 3; k++) {
                        int drawn = px.get(mine + k) & 255;
                        sum += Math.abs(rgb[at + k] - drawn);
                        ink |= drawn != 255;
                    }
                    if (ink) inked++;
                }
            }
            double mean = sum / (w * h * 3.0);
            assertTrue(inked > 1000, "the canvas drew " + inked + " pixels");
            assertTrue(mean < 3, "page " + pg[0] + ": mean difference " + mean);
        }
    }

    @Test
    void refusals() throws Exception {
        long hw = HWriting.create(50, 50, 2, 2, 0, 0, 0);
        HWriting.onDown(hw, 10, 10);
        HWriting.onUp(hw, 20, 20);
        long empty = HWriting.create(50, 50, 2, 6, 0, 0, 0);
        long m = Matrix.create(1, 0, 0, 1, 0, 0);
        // Read-only: false before any work.
        long ro = Document.openMem(TestPdf.page(200, 200, ""), null);
        long roPage = Document.getPage(ro, 0);
        assertFalse(Page.addAnnotHWriting(roPage, m, hw, 0, 0));
        Page.close(roPage);
        Document.close(ro);

        File pdf = copyOf("hwriting-refused.pdf");
        long doc = Document.open(pdf.getPath(), null);
        long page = Document.getPage(doc, 0);
        assertFalse(Page.addAnnotHWriting(0, m, hw, 0, 0));
        assertFalse(Page.addAnnotHWriting(page, 0, hw, 0, 0));
        assertFalse(Page.addAnnotHWriting(page, m, 0, 0, 0));
        assertFalse(Page.addAnnotHWriting(page, hw, m, 0, 0));  // handles of the wrong kinds
        // An image pen without points, and one whose ink lies wholly off the canvas.
        assertFalse(Page.addAnnotHWriting(page, m, empty, 0, 0));
        HWriting.onDown(empty, -500, -500);
        HWriting.onUp(empty, -480, -480);
        assertFalse(Page.addAnnotHWriting(page, m, empty, 0, 0));
        // An ink pen without points.
        long none = HWriting.create(50, 50, 3, 3, 0, 0, 0);
        assertFalse(Page.addAnnotHWriting(page, m, none, 0, 0));
        assertTrue(Page.addAnnotHWriting(page, m, hw, 0, 0));
        HWriting.destroy(none);
        HWriting.destroy(empty);
        HWriting.destroy(hw);
        Matrix.destroy(m);
        Page.close(page);
        Document.close(doc);
    }
}
