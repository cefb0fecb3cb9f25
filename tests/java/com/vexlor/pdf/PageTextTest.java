package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** A page's characters and the two searches over them, on a page written here and on corpus pages. */
class PageTextTest {
    static final String TEXT = "BT /F1 12 Tf 72 700 Td (The cat sat, the Cat ran to the caat) Tj"
            + " 0 -20 Td (aaa r\\351sum\\351 \\311COLE) Tj ET";
    static final String RES = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
            + " /Encoding /WinAnsiEncoding >> >>";

    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static long open(byte[] pdf) {
        long doc = Document.openMem(pdf, null);
        assertTrue(doc > 0);
        return doc;
    }

    /** [first, end) of every match, closing the handle. */
    static List<int[]> matches(long find) {
        List<int[]> out = new ArrayList<>();
        int n = Page.findGetCount(find);
        for (int i = 0; i < n; i++) out.add(new int[] {Page.findGetFirstChar(find, i), Page.findGetEndChar(find, i)});
        Page.findClose(find);
        return out;
    }

    @Test
    void charactersAndTheirReaders() {
        long doc = open(TestPdf.page(612, 792, TEXT, RES));
        long page = Document.getPage(doc, 0);
        // Nothing extracted yet: no characters, a search finds nothing.
        assertEquals(0, Page.objsGetCharCount(page));
        assertEquals(0, matches(Page.findOpen(page, "cat", false, false)).size());
        Page.objsStart(page, false);
        Page.objsStart(page, false);  // once only
        int n = Page.objsGetCharCount(page);
        String all = Page.objsGetString(page, 0, n);
        assertTrue(all.startsWith("The cat sat, the Cat"), all);
        assertTrue(all.contains("r\u00e9sum\u00e9"), all);
        assertEquals(n, all.length());
        assertNull(Page.objsGetString(page, 5, 3));
        assertEquals("Th", Page.objsGetString(page, -4, 2));
        assertEquals("Helvetica", Page.objsGetCharFontName(page, 0));
        assertNull(Page.objsGetCharFontName(page, n));
        // The character at the centre of a box is that character.
        float[] box = new float[4];
        Page.objsGetCharRect(page, 4, box);
        assertTrue(box[2] > box[0] && box[3] > box[1]);
        assertEquals(4, Page.objsGetCharIndex(page, new float[] {(box[0] + box[2]) / 2, (box[1] + box[3]) / 2}));
        Page.objsGetCharRect(page, n, box);
        assertArrayEquals(new float[4], box);
        assertEquals(-1, Page.objsGetCharIndex(page, null));
        assertEquals(-1, Page.objsGetCharIndex(page, new float[1]));
        // Word alignment: "cat" is 4..6.
        assertEquals(6, Page.objsAlignWord(page, 5, 1));
        assertEquals(4, Page.objsAlignWord(page, 5, -1));
        assertEquals(0, Page.objsAlignWord(page, 0, 1));
        assertEquals(3, Page.objsAlignWord(page, 3, 1));  // a blank stays
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void searchCases() {
        long doc = open(TestPdf.page(612, 792, TEXT, RES));
        long page = Document.getPage(doc, 0);
        Page.objsStart(page, false);
        String all = Page.objsGetString(page, 0, Page.objsGetCharCount(page));
        Object[][] cases = {
            // key, match case, whole word, blank-aware, skip blanks, expected count
            {"cat", false, false, false, false, 2},
            {"cat", true, false, false, false, 1},
            {"cat", true, true, false, false, 1},
            {"sat", false, true, false, false, 0},  // followed by a comma
            {"aa", true, false, false, false, 3},   // overlapping in aaa, and in caat
            {"aa", true, false, true, false, 2},
            {"resume", false, false, false, false, 1},
            {"\u00e9cole", false, false, false, false, 1},
            {"tocaat", false, false, true, true, 0},  // "to the caat": the blank skip passes blanks only
            {"ranto", false, false, true, true, 1},
            {"", false, false, true, false, 0},
        };
        for (Object[] c : cases) {
            String key = (String) c[0];
            long find = (Boolean) c[3]
                    ? Page.findOpen2(page, key, (Boolean) c[1], (Boolean) c[2], (Boolean) c[4])
                    : Page.findOpen(page, key, (Boolean) c[1], (Boolean) c[2]);
            assertEquals(c[5], matches(find).size(), key + " in " + all);
        }
        assertEquals(0, Page.findOpen(page, null, false, false));
        assertEquals(0, Page.findOpen2(page, null, false, false, false));
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void zeroHandles() {
        Page.objsStart(0, false);
        assertEquals(0, Page.objsGetCharCount(0));
        assertEquals(-1, Page.objsGetCharIndex(0, new float[2]));
        assertNull(Page.objsGetString(0, 0, 10));
        assertEquals(7, Page.objsAlignWord(0, 7, 1));
        Page.objsGetCharRect(0, 0, new float[4]);
        assertNull(Page.objsGetCharFontName(0, 0));
        assertEquals(0, Page.findOpen(0, "a", false, false));
        assertEquals(-1, Page.findGetCount(0));
        assertEquals(-1, Page.findGetFirstChar(0, 0));
        assertEquals(-1, Page.findGetEndChar(0, 0));
        Page.findClose(0);
    }

    /** Occurrences of key in text at every start position (overlapping). */
    static int occurrences(String text, String key) {
        int count = 0;
        for (int i = text.indexOf(key); i >= 0; i = text.indexOf(key, i + 1)) count++;
        return count;
    }

    @Test
    void corpusPagesMatchCaseKeysFromTheirText() throws Exception {
        String[] files = {"pdfjs/ArabicCIDTrueType.pdf", "pdfjs/tracemonkey.pdf", "qpdf/11-pages.pdf"};
        int checked = 0;
        for (String name : files) {
            File f = TestLib.corpus(name);
            if (f == null) continue;
            long doc = Document.open(f.getPath(), null);
            if (doc <= 0) continue;
            long page = Document.getPage(doc, 0);
            Page.objsStart(page, false);
            int n = Page.objsGetCharCount(page);
            String text = n > 0 ? Page.objsGetString(page, 0, n) : "";
            Set<String> keys = new LinkedHashSet<>();
            for (String w : text.split("\\s+"))
                if (w.length() >= 2 && keys.size() < 25) keys.add(w);
            for (String key : keys) {
                List<int[]> found = matches(Page.findOpen(page, key, true, false));
                assertEquals(occurrences(text, key), found.size(), key + " in " + name);
                for (int[] m : found) assertEquals(key, Page.objsGetString(page, m[0], m[1]));
                checked++;
            }
            // The page's text equals the command-line tool's (line ends aside).
            String tool = System.getProperty("vexdoc.tool");
            if (tool != null && new File(tool).canExecute()) {
                Process p = new ProcessBuilder(tool, "text", f.getPath(), "--page", "1").start();
                String out = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
                assertEquals(0, p.waitFor());
                String mine = text.replace("\r\n", "\n").replace('\r', '\n').replaceAll("[\\x00-\\x08\\x0b-\\x1f]", "");
                assertEquals(out.replaceAll("\n\f$", ""), mine, name);
            }
            Page.close(page);
            Document.close(doc);
        }
        if (TestLib.corpus("pdfjs/tracemonkey.pdf") != null) assertTrue(checked > 10);
    }
}
