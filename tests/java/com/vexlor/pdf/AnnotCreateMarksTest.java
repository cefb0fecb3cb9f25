package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;

/**
 * The ink, note, popup and markup creators of Page through the real library:
 * made on the rotated pages of annot_pages.pdf through an identity and a
 * scaling Matrix and in page coordinates, saved, and read back by qpdf and
 * pikepdf (annot_marks_oracle.py); markups over extracted characters against
 * the glyph boxes of mutool's structured text.
 */
class AnnotCreateMarksTest {
    private static final String ORACLE = "tests/editing/annot_marks_oracle.py";

    private static File copyOf(String fixture, String name) throws Exception {
        File copy = new File(TestLib.tmpDir(), name);
        Files.copy(TestLib.fixture(fixture).toPath(), copy.toPath(), StandardCopyOption.REPLACE_EXISTING);
        return copy;
    }

    /** pikepdf's reading of every annotation: object number -> its JSON line. */
    private static Map<Integer, String> dump(File pdf) {
        String script = new File(System.getProperty("vexdoc.source"), ORACLE).getPath();
        Oracles.Run r = Oracles.run(Oracles.PYTHON, script, "dump", pdf.getPath());
        assertTrue(r != null && r.status == 0, "oracle dump");
        Map<Integer, String> out = new HashMap<>();
        Matcher num = Pattern.compile("\"num\": (\\d+),").matcher("");
        for (String line : r.text().split("\n")) {
            if (num.reset(line).find()) out.put(Integer.parseInt(num.group(1)), line);
        }
        return out;
    }

    /** The JSON value of key in a dump line ("" when absent): up to the next comma or closing bracket outside brackets. */
    private static String field(String line, String key) {
        String tag = "\"" + key + "\": ";
        int at = line.indexOf(tag);
        if (at < 0) return "";
        at += tag.length();
        int depth = 0;
        boolean quoted = false;
        for (int i = at; i < line.length(); i++) {
            char c = line.charAt(i);
            if (quoted) {
                if (c == '\\') i++;
                else if (c == '"') quoted = false;
            } else if (c == '"') {
                quoted = true;
            } else if (c == '[' || c == '{') {
                depth++;
            } else if (c == ']' || c == '}') {
                if (depth == 0) return line.substring(at, i);
                depth--;
            } else if (c == ',' && depth == 0) {
                return line.substring(at, i);
            }
        }
        return line.substring(at);
    }

    /** The lines of annotations added on a page after `before`, in order. */
    private static List<String> added(Map<Integer, String> all, int page, int before) {
        List<String> out = new ArrayList<>();
        for (int k = before; ; k++) {
            String found = null;
            for (String l : all.values()) {
                if (l.contains("\"index\": " + k + ",") && l.contains("\"page\": " + page + ",")) found = l;
            }
            if (found == null) return out;
            out.add(found);
        }
    }

    private static long ink(float width, int color, float[][] points) {
        long ink = Ink.create(width, color, 0);
        Ink.onDown(ink, points[0][0], points[0][1]);
        for (int i = 1; i < points.length - 1; i++) Ink.onMove(ink, points[i][0], points[i][1]);
        Ink.onUp(ink, points[points.length - 1][0], points[points.length - 1][1]);
        return ink;
    }

    @Test
    void everyCreatorOnTheRotatedPages() throws Exception {
        TestLib.load();
        File copy = copyOf("editing/annot_pages.pdf", "marks_pages.pdf");
        long doc = Document.open(copy.getPath(), null);
        assertTrue(doc > 0);
        float[][] pts = {{60, 100}, {110, 130}, {160, 100}};
        // The same stroke in bitmap coordinates of a view at scale 2, y down,
        // the view 800 high: page (x, y) is bitmap (2x, 800 - 2y).
        float[][] bitmapPts = new float[pts.length][];
        for (int i = 0; i < pts.length; i++) bitmapPts[i] = new float[] {2 * pts[i][0], 800 - 2 * pts[i][1]};
        int[] before = new int[4];
        Map<Integer, String> original = dump(TestLib.fixture("editing/annot_pages.pdf"));
        for (int i = 0; i < 4; i++) {
            before[i] = added(original, i, 0).size();
            long page = Document.getPage(doc, i);
            long identity = Matrix.create(1, 0, 0, 1, 0, 0);
            long scaled = Matrix.create(2, 0, 0, -2, 0, 800);
            long pageInk = ink(2, 0xFF0000FF, pts);
            long viewInk = ink(4, 0xFF0000FF, bitmapPts);
            // Identity matrix, no offset: the same annotation as addAnnotInk2.
            assertTrue(Page.addAnnotInk(page, identity, pageInk, 0, 0));
            assertTrue(Page.addAnnotInk2(page, pageInk));
            // Through the scaling matrix: page geometry, the width halved.
            assertTrue(Page.addAnnotInk(page, scaled, viewInk, 0, 0));
            assertTrue(Page.addAnnotText(page, new float[] {100, 300}));
            long note = Page.getAnnot(page, Page.getAnnotCount(page) - 1);
            assertEquals(1, Page.getAnnotType(page, note));
            assertTrue(Page.addAnnotPopup(page, note, new float[] {120, 200, 270, 290}, true));
            // Seven floats: one rectangle from the first four, through the matrix.
            assertTrue(Page.addAnnotMarkup(page, scaled, new float[] {120, 360, 320, 336, 1, 2, 3}, 0xFFFFFF00, 3));
            Ink.destroy(pageInk);
            Ink.destroy(viewInk);
            Matrix.destroy(identity);
            Matrix.destroy(scaled);
            Page.close(page);
        }
        assertTrue(Document.save(doc));
        Document.close(doc);
        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(copy, null));
        assumeTrue(Oracles.havePikepdf(), "pikepdf missing");
        Map<Integer, String> all = dump(copy);
        for (int i = 0; i < 4; i++) {
            List<String> mine = added(all, i, before[i]);
            assertEquals(6, mine.size(), "page " + i);
            String a = mine.get(0), b = mine.get(1), c = mine.get(2);
            for (String key : new String[] {"Rect", "InkList", "BS", "C", "F"}) {
                assertEquals(field(a, key), field(b, key), "page " + i + " Ink = Ink2: " + key);
            }
            assertEquals("[[60.0, 100.0, 110.0, 130.0, 160.0, 100.0]]", field(c, "InkPage"), "page " + i);
            assertTrue(field(c, "BS").contains("\"W\": 2.0"), c);
            String note = mine.get(3), popup = mine.get(4), markup = mine.get(5);
            assertEquals("\"Text\"", field(note, "subtype"), note);
            assertEquals(i == 0 ? "4.0" : "20.0", field(note, "F"), note);
            assertEquals(i == 0 ? "4.0" : "20.0", field(popup, "F"), popup);
            assertEquals(field(popup, "Parent"), field(note, "num"));
            assertEquals(field(note, "Popup"), field(popup, "num"));
            assertEquals("true", field(popup, "Open"));
            assertEquals("\"Highlight\"", field(markup, "subtype"));
            assertEquals("[60.0, 232.0, 160.0, 232.0, 60.0, 220.0, 160.0, 220.0]", field(markup, "QuadPage"));
        }
    }

    @Test
    void creationCases() throws Exception {
        TestLib.load();
        File copy = copyOf("editing/annot_pages.pdf", "marks_cases.pdf");
        long doc = Document.open(copy.getPath(), null);
        long page = Document.getPage(doc, 0);
        long linkPage = Document.getPage(doc, 4);
        long link = Page.getAnnot(linkPage, 0);
        assertEquals(2, Page.getAnnotType(linkPage, link));
        assertTrue(Page.addAnnotText(page, new float[] {100, 700}));
        long note = Page.getAnnot(page, Page.getAnnotCount(page) - 1);
        long m = Matrix.create(1, 0, 0, 1, 0, 0);
        long empty = Ink.create(1, 0xFF000000, 0);
        int count = Page.getAnnotCount(page);
        Object[][] cases = {
            {"popup on a Link", Page.addAnnotPopup(linkPage, link, new float[] {0, 0, 10, 10}, true), false},
            {"popup for another page's note", Page.addAnnotPopup(linkPage, note, new float[] {0, 0, 10, 10}, true),
             false},
            {"popup without parent", Page.addAnnotPopup(page, 0, new float[] {0, 0, 10, 10}, true), false},
            {"popup, short rect", Page.addAnnotPopup(page, note, new float[] {0, 0, 10}, true), false},
            {"popup, a page handle as parent", Page.addAnnotPopup(page, page, new float[] {0, 0, 10, 10}, true), false},
            {"note, null point", Page.addAnnotText(page, null), false},
            {"note, short point", Page.addAnnotText(page, new float[] {1}), false},
            {"ink, empty", Page.addAnnotInk2(page, empty), false},
            {"ink, no ink", Page.addAnnotInk2(page, 0), false},
            {"ink, no matrix", Page.addAnnotInk(page, 0, empty, 0, 0), false},
            {"markup, three floats", Page.addAnnotMarkup(page, m, new float[] {1, 2, 3}, 0xFF000000, 1), false},
            {"markup, no floats", Page.addAnnotMarkup(page, m, new float[0], 0xFF000000, 1), false},
            {"markup, null", Page.addAnnotMarkup(page, m, null, 0xFF000000, 1), false},
            {"markup, no matrix", Page.addAnnotMarkup(page, 0, new float[] {1, 2, 3, 4}, 0xFF000000, 1), false},
            {"markup2 before objsStart", Page.addAnnotMarkup2(page, 0, 3, 0xFF000000, 1), false},
            {"page 0", Page.addAnnotText(0, new float[] {1, 1}), false},
        };
        for (Object[] c : cases) assertEquals(c[2], c[1], (String) c[0]);
        assertEquals(count, Page.getAnnotCount(page));
        assertTrue(Page.addAnnotPopup(page, note, new float[] {0, 0, 10, 10}, false));
        assertEquals(count + 1, Page.getAnnotCount(page));
        assertEquals(16, Page.getAnnotType(page, Page.getAnnot(page, count)));
        Ink.destroy(empty);
        Matrix.destroy(m);
        Page.close(page);
        Page.close(linkPage);
        Document.close(doc);
    }

    /** mutool's glyph boxes of the first page, {x0, y0, x1, y1} in page coordinates (y up), by character. */
    private static List<float[]> stextBoxes(File pdf, float height) {
        Oracles.Run r = Oracles.run("mutool", "draw", "-q", "-F", "stext", "-o", "-", pdf.getPath(), "1");
        List<float[]> out = new ArrayList<>();
        if (r == null || r.status != 0) return out;
        Matcher m = Pattern.compile("<char quad=\"([^\"]*)\"").matcher(r.text());
        while (m.find()) {
            String[] q = m.group(1).trim().split("\\s+");
            float x0 = Float.MAX_VALUE, y0 = Float.MAX_VALUE, x1 = -Float.MAX_VALUE, y1 = -Float.MAX_VALUE;
            for (int k = 0; k < 8; k += 2) {
                float x = Float.parseFloat(q[k]), y = height - Float.parseFloat(q[k + 1]);
                x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
            }
            out.add(new float[] {x0, y0, x1, y1});
        }
        return out;
    }

    private static float[] numbers(String json) {
        String[] parts = json.replaceAll("[\\[\\]]", "").split(",\\s*");
        float[] out = new float[parts.length];
        for (int i = 0; i < parts.length; i++) out[i] = Float.parseFloat(parts[i]);
        return out;
    }

    @Test
    void markupOverExtractedCharacters() throws Exception {
        TestLib.load();
        File file = copyOf("editing/marks_text.pdf", "marks_text.pdf");
        long doc = Document.open(file.getPath(), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        Page.objsStart(page, false);
        int n = Page.objsGetCharCount(page);
        assertTrue(n >= 22, "characters: " + n);
        assertEquals("Hello", Page.objsGetString(page, 0, 5));
        assertEquals(" ", Page.objsGetString(page, 5, 6));
        int second = -1;
        for (int i = 0; i + 6 <= n; i++) {
            if ("Second".equals(Page.objsGetString(page, i, i + 6))) second = i;
        }
        assertTrue(second > 0);
        // Each case: the indexes given, and the quadrilaterals it must equal (as another case's) or count.
        int[][] ranges = {
            {0, 4},            // 0 a word: one quadrilateral
            {4, 0},            // 1 swapped: as case 0
            {0, 5},            // 2 ending on a space: as case 0
            {0, second + 5},   // 3 over two lines: two
            {second, 100000},  // 4 past the end: to the last character
            {second, n - 1},   // 5 as case 4
        };
        int before = 0;
        for (int[] r : ranges) assertTrue(Page.addAnnotMarkup2(page, r[0], r[1], 0xFFFFFF00, 3), r[0] + "," + r[1]);
        assertFalse(Page.addAnnotMarkup2(page, -1, 3, 0xFFFFFF00, 3));
        assertTrue(Document.save(doc));
        Page.close(page);
        Document.close(doc);
        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(file, null));
        assumeTrue(Oracles.havePikepdf() && Oracles.have("mutool", "-v"), "pikepdf or mutool missing");
        List<String> lines = added(dump(file), 0, before);
        assertEquals(ranges.length, lines.size());
        String[] quads = new String[lines.size()];
        for (int i = 0; i < quads.length; i++) quads[i] = field(lines.get(i), "QuadPage");
        assertEquals(8, numbers(quads[0]).length);
        assertEquals(quads[0], quads[1]);
        assertEquals(quads[0], quads[2]);
        assertEquals(16, numbers(quads[3]).length);
        assertEquals(quads[4], quads[5]);
        // The quadrilaterals cover mutool's glyph boxes of the marked characters
        // ("Hello" and "Second"): across in full, up and down the baseline and
        // most of the box (mutool's boxes reach from the font's descender to
        // its ascender, ours are the extractor's em squares).
        List<float[]> glyphs = stextBoxes(file, 300);
        assertTrue(glyphs.size() >= 22, "mutool glyphs: " + glyphs.size());
        float[] word = numbers(quads[0]);
        float[] both = numbers(quads[3]);
        for (int g = 0; g < 5; g++) assertCovered(glyphs.get(g), word, 0, "Hello " + g);
        for (int g = 11; g < 17; g++) assertCovered(glyphs.get(g), both, 8, "Second " + g);
    }

    private static void assertCovered(float[] glyph, float[] quads, int at, String what) {
        float x0 = Math.min(quads[at], quads[at + 4]), x1 = Math.max(quads[at + 2], quads[at + 6]);
        float y0 = Math.min(quads[at + 5], quads[at + 7]), y1 = Math.max(quads[at + 1], quads[at + 3]);
        float tol = 0.1f;
        float h = glyph[3] - glyph[1];
        float baseline = glyph[1] + h * 299 / 1374;  // Helvetica: descender 299 of 1374 units
        float overlap = Math.min(glyph[3], y1) - Math.max(glyph[1], y0);
        assertTrue(glyph[0] >= x0 - tol && glyph[2] <= x1 + tol && overlap >= 0.7f * h && y0 <= baseline
                   && y1 > baseline,
                   what + ": glyph " + java.util.Arrays.toString(glyph) + " quad " + x0 + "," + y0 + "," + x1 + ","
                   + y1);
    }

    @Test
    void readOnlyDocuments() throws Exception {
        TestLib.load();
        byte[] bytes = Files.readAllBytes(TestLib.fixture("editing/marks_text.pdf").toPath());
        long doc = Document.openMem(bytes, null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        long m = Matrix.create(1, 0, 0, 1, 0, 0);
        long ink = ink(1, 0xFF000000, new float[][] {{10, 10}, {20, 20}});
        // The writable rows fail before any work.
        assertFalse(Page.addAnnotInk(page, m, ink, 0, 0));
        assertFalse(Page.addAnnotInk2(page, ink));
        assertFalse(Page.addAnnotText(page, new float[] {50, 50}));
        assertFalse(Page.addAnnotMarkup(page, m, new float[] {10, 10, 50, 20}, 0xFF000000, 1));
        // Markup2 changes memory only, which a new file then holds.
        Page.objsStart(page, false);
        int before = Page.getAnnotCount(page);
        assertTrue(Page.addAnnotMarkup2(page, 0, 4, 0xFFFFFF00, 0));
        assertEquals(before + 1, Page.getAnnotCount(page));
        assertEquals(9, Page.getAnnotType(page, Page.getAnnot(page, before)));
        assertFalse(Document.save(doc));
        File out = new File(TestLib.tmpDir(), "marks_readonly.pdf");
        assertTrue(Document.saveAs(doc, out.getPath(), false));
        Ink.destroy(ink);
        Matrix.destroy(m);
        Page.close(page);
        Document.close(doc);
        assumeTrue(Oracles.havePikepdf(), "pikepdf missing");
        List<String> lines = added(dump(out), 0, 0);
        assertEquals(1, lines.size());
        assertEquals("\"Highlight\"", field(lines.get(0), "subtype"));
    }
}
