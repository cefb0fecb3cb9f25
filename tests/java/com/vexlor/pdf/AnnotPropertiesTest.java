package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The annotation properties of Page on tests/fixtures/annots/props.pdf (make_props.py): one table of setter cases
 * over every kind the properties reach, each read back at once, again after save and reopen, in the saved
 * dictionaries as pikepdf reads them, and in the appearances pdftoppm draws from the saved file.
 */
class AnnotPropertiesTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static File copy(String name) throws IOException {
        File f = new File(TestLib.tmpDir(), name);
        Files.copy(TestLib.fixture("annots/props.pdf").toPath(), f.toPath(), StandardCopyOption.REPLACE_EXISTING);
        return f;
    }

    /** The annotation of page whose NM is nm. */
    static long byName(long page, String nm) {
        return TestLib.annotByName(page, nm);
    }

    /** One setter call: the annotation by NM, the property, the value, the result expected, the read-back. */
    record Case(String nm, String prop, Object value, boolean result, Object readBack) {}

    static final int RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF;

    static final Case[] CASES = {
        // Square: a stroke of alpha 0 is refused, the same word as fill reaches the class (no fill).
        new Case("square", "stroke", 0x00FF0000, false, 0xFF0000FF),
        new Case("square", "fill", 0x00FF0000, true, null),
        new Case("square", "stroke", RED, true, RED),
        new Case("square", "fill", GREEN, true, GREEN),
        new Case("square", "width", 0f, false, 3f),
        new Case("square", "width", -2f, false, 3f),
        new Case("square", "width", 6f, true, 6f),
        new Case("square", "dash", new float[] {4, 2}, true, new float[] {4, 2}),
        new Case("square", "dash", null, true, null),
        new Case("circle", "dash", new float[] {6, 3}, true, new float[] {6, 3}),
        new Case("circle", "fill", BLUE, true, BLUE),
        new Case("polygon", "fill", 0xFFFFFF00, true, 0xFFFFFF00),
        new Case("polyline", "width", 4f, true, 4f),
        new Case("line", "stroke", BLUE, true, BLUE),
        new Case("line", "fill", RED, true, RED),
        new Case("line", "width", 3f, true, 3f),
        new Case("line", "icon", 3, false, -1),
        new Case("ink", "stroke", RED, true, RED),
        new Case("ink", "width", 5f, true, 5f),
        new Case("ink", "fill", RED, false, 0),
        // Text: the fill is C; no stroke; icon 16 is Note, 13 Star.
        new Case("text", "stroke", RED, false, 0),
        new Case("text", "icon", 16, true, 0),
        new Case("text", "icon", 13, true, 13),
        new Case("text", "fill", GREEN, true, GREEN),
        new Case("highlight", "fill", 0xFF00FFFF, true, 0xFF00FFFF),
        new Case("highlight", "stroke", RED, false, 0),
        new Case("underline", "fill", RED, false, 0),
        new Case("underline", "stroke", RED, true, RED),
        // A FreeText without a font of its own, and no annotation font registered here: its appearance cannot be
        // drawn again, so border and fill changes are refused and the file keeps what it had.
        new Case("freetext", "width", 2f, false, 1f),
        new Case("freetext", "fill", 0xFFCCFFCC, false, null),
        new Case("stamp", "icon", 1, true, 1),
        new Case("stamp", "icon", 99, true, 0),
        new Case("stamp", "icon", 14, true, 14),
        new Case("stamp", "fill", RED, false, 0),
        new Case("attach", "icon", 2, true, 2),
        new Case("attach", "fill", RED, false, BLUE),
        new Case("link", "width", 2f, false, 0f),
        new Case("link", "dash", new float[] {1}, false, null),
        new Case("link", "icon", 0, false, -1),
        new Case("caret", "stroke", RED, false, 0),
        // A widget's width; its colours regenerate the text, which needs the annotation font (Global).
        new Case("field", "width", 2f, true, 2f),
        // Name: UTF-16BE with FE FF; an empty name is the mark alone.
        new Case("square", "name", "Sq\u00e9\u4e2d", true, "Sq\u00e9\u4e2d"),
        new Case("caret", "name", "", true, ""),
        new Case("polyline", "date", "D:20260102030405Z", true, "D:20260102030405Z"),
        new Case("locked", "date", "D:20260102030405Z", false, null),
        // setAnnotRect answers nothing: the refusal shows in the read-back.
        new Case("locked", "rect", new float[] {300, 100, 360, 140}, true, new float[] {300, 100, 340, 120}),
        new Case("stamp", "rect", new float[] {140, 40, 260, 110}, true, new float[] {140, 40, 260, 110}),
        new Case("link", "hide", true, true, true),
        new Case("circle", "lock", true, true, true),
        new Case("field", "readonly", true, true, true),
    };

    /** Applies the property's setter; setters without a result count as true. */
    static boolean set(long page, long a, String prop, Object v) {
        switch (prop) {
            case "stroke": return Page.setAnnotStrokeColor(page, a, (Integer) v);
            case "fill": return Page.setAnnotFillColor(page, a, (Integer) v);
            case "width": return Page.setAnnotStrokeWidth(page, a, (Float) v);
            case "dash": return Page.setAnnotStrokeDash(page, a, (float[]) v);
            case "icon": return Page.setAnnotIcon(page, a, (Integer) v);
            case "name": return Page.setAnnotName(page, a, (String) v);
            case "date": return Page.setAnnotModifyDate(page, a, (String) v);
            case "rect": Page.setAnnotRect(page, a, (float[]) v); return true;
            case "hide": Page.setAnnotHide(page, a, (Boolean) v); return true;
            case "lock": Page.setAnnotLock(page, a, (Boolean) v); return true;
            case "readonly": Page.setAnnotReadOnly(page, a, (Boolean) v); return true;
            default: throw new AssertionError(prop);
        }
    }

    static Object get(long page, long a, String prop) {
        switch (prop) {
            case "stroke": return Page.getAnnotStrokeColor(page, a);
            case "fill": return Page.getAnnotFillColor(page, a);
            case "width": return Page.getAnnotStrokeWidth(page, a);
            case "dash": return Page.getAnnotStrokeDash(page, a);
            case "icon": return Page.getAnnotIcon(page, a);
            case "name": return Page.getAnnotName(page, a);
            case "date": return Page.getAnnotModifyDate(page, a);
            case "rect": {
                float[] r = new float[4];
                Page.getAnnotRect(page, a, r);
                return r;
            }
            case "hide": return Page.isAnnotHide(page, a);
            case "lock": return Page.isAnnotLocked(page, a);
            case "readonly": return Page.isAnnotReadOnly(page, a);
            default: throw new AssertionError(prop);
        }
    }

    static void assertReadBack(Case c, Object got, String when) {
        String what = c.nm + " " + c.prop + " " + when;
        if (c.readBack instanceof float[] f) {
            assertTrue(got instanceof float[], what);
            float[] g = (float[]) got;
            assertEquals(f.length, g.length, what);
            for (int i = 0; i < f.length; i++) assertEquals(f[i], g[i], 0.01f, what);
        } else if (c.readBack instanceof Float f) {
            assertEquals(f, (Float) got, 0.01f, what);
        } else {
            assertEquals(c.readBack, got, what);
        }
    }

    /** The last case per annotation and property: what the file must hold after all cases ran. */
    static List<Case> finalCases() {
        Map<String, Case> last = new HashMap<>();
        for (Case c : CASES) last.put(c.nm + "/" + c.prop, c);
        List<Case> out = new ArrayList<>();
        for (Case c : CASES) {
            if (last.get(c.nm + "/" + c.prop) == c && (c.readBack != null || c.prop.equals("dash"))) out.add(c);
        }
        return out;
    }

    @Test
    void propertyCasesPersistThroughSave() throws Exception {
        File f = copy("annot-props.pdf");
        long doc = Document.open(f.getPath(), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        for (Case c : CASES) {
            long a = byName(page, c.nm);
            assertEquals(c.result, set(page, a, c.prop, c.value), c.nm + " " + c.prop + " result");
            if (c.readBack != null || c.prop.equals("dash")) assertReadBack(c, get(page, a, c.prop), "in memory");
        }
        // Renamed annotations are found by their new names from here on.
        assertTrue(Document.save(doc));
        Page.close(page);
        Document.close(doc);

        doc = Document.open(f.getPath(), null);
        page = Document.getPage(doc, 0);
        for (Case c : finalCases()) {
            String nm = renamed(c.nm);
            assertReadBack(c, get(page, byName(page, nm), c.prop), "after reopen");
        }
        Page.close(page);
        Document.close(doc);
        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(f, null));
        if (Oracles.havePikepdf()) checkSavedEntries(f);
        if (Oracles.havePoppler()) checkAppearances(f);
    }

    static String renamed(String nm) {
        return nm.equals("square") ? "Sq\u00e9\u4e2d" : nm.equals("caret") ? "" : nm;
    }

    /** page 0 entries by NM (hex of its bytes) then key. */
    static Map<String, Map<String, String>> entries(File f, int pageIndex) {
        String script = new File(System.getProperty("vexdoc.source"), "tests/java/oracles/annot_entries.py").getPath();
        Oracles.Run r = Oracles.run(Oracles.PYTHON, script, f.getPath(), Integer.toString(pageIndex));
        assertTrue(r != null && r.status == 0, "annot_entries.py");
        Map<String, Map<String, String>> byIndex = new HashMap<>();
        for (String line : r.text().split("\n")) {
            String[] p = line.split("\t");
            if (p.length == 4) byIndex.computeIfAbsent(p[0], k -> new HashMap<>()).put(p[2], p[3]);
        }
        Map<String, Map<String, String>> byName = new HashMap<>();
        for (Map<String, String> e : byIndex.values()) byName.put(e.getOrDefault("NM", "-"), e);
        return byName;
    }

    static String hex(String s) {
        return java.util.HexFormat.of().formatHex(s.getBytes(StandardCharsets.UTF_8));
    }

    static String hexUtf16(String s) {
        return "feff" + java.util.HexFormat.of().formatHex(s.getBytes(StandardCharsets.UTF_16BE));
    }

    void checkSavedEntries(File f) {
        Map<String, Map<String, String>> e = entries(f, 0);
        Map<String, String> sq = e.get(hexUtf16("Sq\u00e9\u4e2d"));
        assertTrue(sq != null, "square renamed in the file");
        assertEquals("[1 0 0]", sq.get("C"));
        assertEquals("[0 1 0]", sq.get("IC"));
        assertTrue(sq.get("BS").contains("W=6") && sq.get("BS").contains("S=/S"), sq.get("BS"));
        assertTrue(e.containsKey("feff"), "an empty name is FE FF");
        Map<String, String> circle = e.get(hex("circle"));
        assertTrue(circle.get("BS").contains("S=/D") && circle.get("BS").contains("D=[6 3]"), circle.get("BS"));
        assertEquals(0x80, Integer.parseInt(circle.get("F")) & 0x80);
        assertEquals("[0 0 1]", circle.get("IC"));
        assertEquals("/Star", e.get(hex("text")).get("Name"));
        assertEquals("[0 1 0]", e.get(hex("text")).get("C"));
        assertEquals("/Accepted", e.get(hex("stamp")).get("Name"));
        assertEquals("[140 40 260 110]", e.get(hex("stamp")).get("Rect"));
        assertEquals("/Paperclip", e.get(hex("attach")).get("Name"));
        assertEquals(3, Integer.parseInt(e.get(hex("link")).get("F")) & 3);
        assertEquals(hex("D:20260102030405Z"), e.get(hex("polyline")).get("M"));
        assertFalse(e.get(hex("locked")).containsKey("M"));
        assertEquals("[300 100 340 120]", e.get(hex("locked")).get("Rect"));
        Map<String, String> field = e.get(hex("field"));
        assertTrue(field.get("BS").contains("W=2"), field.get("BS"));
        assertEquals(0x40, Integer.parseInt(field.get("F")) & 0x40);
    }

    /** pdftoppm's drawing of page 1 at 72 dpi: RGB bytes, rows from the top. */
    static byte[] popplerPixels(File f, int[] size) throws IOException {
        File prefix = new File(TestLib.tmpDir(), f.getName() + "-pp");
        Oracles.Run r = Oracles.run("pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-singlefile", f.getPath(),
                prefix.getPath());
        assertTrue(r != null && r.status == 0, "pdftoppm");
        byte[] ppm = Files.readAllBytes(new File(prefix.getPath() + ".ppm").toPath());
        // P6 <w> <h> 255 then the bytes.
        int pos = 0, field = 0;
        int[] v = new int[3];
        pos = 2;
        while (field < 3) {
            while (Character.isWhitespace(ppm[pos])) pos++;
            int n = 0;
            while (!Character.isWhitespace(ppm[pos])) n = n * 10 + (ppm[pos++] - '0');
            v[field++] = n;
        }
        pos++;
        size[0] = v[0];
        size[1] = v[1];
        byte[] out = new byte[v[0] * v[1] * 3];
        System.arraycopy(ppm, pos, out, 0, out.length);
        return out;
    }

    static int[] rgb(byte[] px, int[] size, int x, int yUp) {
        int y = size[1] - 1 - yUp;
        int i = (y * size[0] + x) * 3;
        return new int[] {px[i] & 255, px[i + 1] & 255, px[i + 2] & 255};
    }

    static boolean near(int[] p, int r, int g, int b) {
        return Math.abs(p[0] - r) < 60 && Math.abs(p[1] - g) < 60 && Math.abs(p[2] - b) < 60;
    }

    /** Pixels of the colour in the box (page coordinates, y up). */
    static int count(byte[] px, int[] size, int x0, int y0, int x1, int y1, int r, int g, int b) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (near(rgb(px, size, x, y), r, g, b)) n++;
        return n;
    }

    void checkAppearances(File f) throws IOException {
        int[] size = new int[2];
        byte[] px = popplerPixels(f, size);
        assertEquals(400, size[0]);
        // The square (shape box 20,220 - 120,300; border 6 now): a red band about 6 wide along its left edge
        // on the middle row, green inside.
        int red = 0;
        for (int x = 14; x < 40; x++)
            if (near(rgb(px, size, x, 260), 255, 0, 0)) red++;
        assertTrue(red >= 5 && red <= 8, "square border width in pixels: " + red);
        assertTrue(near(rgb(px, size, 70, 260), 0, 255, 0), "square fill");
        // The circle's fill is blue at its centre.
        assertTrue(near(rgb(px, size, 190, 260), 0, 0, 255), "circle fill");
        // The note (Star icon) is drawn green; the ink stroke red.
        assertTrue(count(px, size, 20, 340, 40, 360, 0, 255, 0) > 20, "note icon in green");
        assertTrue(count(px, size, 20, 40, 120, 110, 255, 0, 0) > 50, "ink in red");
        // The stamp shows its new icon (Accepted: a green check mark) in its new box.
        int box = 120 * 70;
        assertTrue(box - count(px, size, 140, 40, 260, 110, 255, 255, 255) > 800, "stamp icon drawn");
        assertTrue(count(px, size, 140, 40, 260, 110, 255, 0, 0) == 0, "no red in the stamp box");
    }

    @Test
    void iconNumbersOfEveryKind() throws Exception {
        File f = copy("annot-icons.pdf");
        long doc = Document.open(f.getPath(), null);
        long page = Document.getPage(doc, 0);
        // {annotation, icon set, icon read}: past each table (Text 16, Stamp 23, FileAttachment 4) the first.
        Object[][] rows = {
            {"text", 15, 15}, {"text", 16, 0}, {"text", -1, 0}, {"text", 7, 7},
            {"stamp", 22, 22}, {"stamp", 23, 0}, {"stamp", -5, 0}, {"stamp", 9, 9},
            {"attach", 3, 3}, {"attach", 4, 0}, {"attach", 1, 1},
        };
        for (Object[] row : rows) {
            long a = byName(page, (String) row[0]);
            assertTrue(Page.setAnnotIcon(page, a, (Integer) row[1]), row[0] + " " + row[1]);
            assertEquals(row[2], Page.getAnnotIcon(page, a), row[0] + " " + row[1]);
        }
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void nullAndForeignHandles() throws Exception {
        File f = copy("annot-handles.pdf");
        long doc = Document.open(f.getPath(), null);
        long page = Document.getPage(doc, 0);
        long other = Document.open(copy("annot-handles2.pdf").getPath(), null);
        long otherPage = Document.getPage(other, 0);
        long a = byName(page, "square");
        // A 0 handle: the failure values of the rows.
        assertFalse(Page.isAnnotHide(page, 0));
        assertTrue(Page.isAnnotLocked(page, 0));
        assertTrue(Page.isAnnotLockedContent(page, 0));
        assertTrue(Page.isAnnotReadOnly(page, 0));
        assertEquals(-1, Page.getAnnotIcon(page, 0));
        assertNull(Page.getAnnotName(0, a));
        assertNull(Page.getAnnotStrokeDash(page, 0));
        assertFalse(Page.setAnnotFillColor(0, a, RED));
        // An annotation of another document is refused with that document's page.
        assertFalse(Page.setAnnotFillColor(otherPage, a, RED));
        assertNull(Page.getAnnotName(otherPage, a));
        // A made-up handle.
        assertFalse(Page.setAnnotStrokeColor(page, a + 8, RED));
        float[] untouched = {7, 7, 7, 7};
        Page.getAnnotRect(page, 0, untouched);
        assertArrayEquals(new float[] {7, 7, 7, 7}, untouched);
        Page.getAnnotRect(page, a, null);
        Page.setAnnotRect(page, a, new float[] {1, 2});
        assertEquals(0xFF0000FF, Page.getAnnotStrokeColor(page, a));
        assertFalse(Page.setAnnotIcon2(page, byName(page, "text"), "Mine", 0));
        assertFalse(Page.setAnnotIcon2(page, byName(page, "text"), null, 1));
        Page.close(otherPage);
        Document.close(other);
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void readOnlyDocumentRefusesWritableRows() throws Exception {
        long doc = Document.openMem(Files.readAllBytes(TestLib.fixture("annots/props.pdf").toPath()), null);
        assertTrue(doc > 0);
        assertFalse(Document.canSave(doc));
        long page = Document.getPage(doc, 0);
        long sq = byName(page, "square");
        assertFalse(Page.setAnnotStrokeColor(page, sq, RED));
        assertFalse(Page.setAnnotFillColor(page, sq, RED));
        assertFalse(Page.setAnnotStrokeWidth(page, sq, 2));
        assertFalse(Page.setAnnotStrokeDash(page, sq, new float[] {2}));
        assertFalse(Page.setAnnotName(page, sq, "x"));
        assertFalse(Page.setAnnotIcon(page, byName(page, "text"), 3));
        Page.setAnnotRect(page, sq, new float[] {0, 0, 10, 10});
        assertEquals(0xFF0000FF, Page.getAnnotStrokeColor(page, sq));
        assertEquals(3f, Page.getAnnotStrokeWidth(page, sq), 0.01f);
        assertEquals(0, Page.getAnnotIcon(page, byName(page, "text")));
        float[] r = new float[4];
        Page.getAnnotRect(page, sq, r);
        assertArrayEquals(new float[] {20, 220, 120, 300}, r, 0.01f);
        // The flags change memory.
        Page.setAnnotHide(page, sq, true);
        assertTrue(Page.isAnnotHide(page, sq));
        Page.setAnnotLock(page, sq, true);
        assertTrue(Page.isAnnotLocked(page, sq));
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void iconFromForm() throws Exception {
        File f = copy("annot-icon-form.pdf");
        long doc = Document.open(f.getPath(), null);
        long page = Document.getPage(doc, 0);
        long form = Document.newForm(doc);
        long content = PageContent.create();
        PageContent.gsSave(content);
        PageContent.gsRestore(content);
        Document.setFormContent(doc, form, 0, 0, 20, 20, content);
        PageContent.destroy(content);
        assertTrue(Page.setAnnotIcon2(page, byName(page, "text"), "Mine", form));
        assertTrue(Page.setAnnotIcon2(page, byName(page, "stamp"), "MyStamp", form));
        assertTrue(Page.setAnnotIcon2(page, byName(page, "attach"), "Tag", form));
        assertEquals(3, Page.getAnnotIcon(page, byName(page, "attach")));
        assertTrue(Page.setAnnotIcon2(page, byName(page, "sig"), "Sig", form));
        assertFalse(Page.setAnnotIcon2(page, byName(page, "field"), "Field", form));
        assertFalse(Page.setAnnotIcon2(page, byName(page, "square"), "Sq", form));
        // A form of another document names none of this one's objects.
        long other = Document.open(copy("annot-icon-form2.pdf").getPath(), null);
        long foreign = Document.newForm(other);
        assertFalse(Page.setAnnotIcon2(page, byName(page, "text"), "Other", foreign));
        assertTrue(Document.save(doc));
        Document.freeForm(other, foreign);
        Document.close(other);
        Document.freeForm(doc, form);
        Page.close(page);
        Document.close(doc);
        if (Oracles.havePikepdf()) {
            Map<String, Map<String, String>> e = entries(f, 0);
            assertEquals("/Mine", e.get(hex("text")).get("Name"));
            assertEquals("/MyStamp", e.get(hex("stamp")).get("Name"));
            String ap = e.get(hex("text")).get("AP");
            assertEquals(ap, e.get(hex("stamp")).get("AP"));
            assertEquals(ap, e.get(hex("sig")).get("AP"));
            assertNotEquals(ap, e.get(hex("field")).get("AP"));
        }
        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(f, null));
        assertTrue(Objects.nonNull(f));
    }
}
