package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import android.graphics.Bitmap;
import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Annotation access, geometry, popups and actions read through the Page exports and compared with what pikepdf
 * reads of the same dictionaries (tests/java/oracles/annot_facts.py maps them to page coordinates on its own) and
 * with mupdf's link listing; edits saved and read back; flattening compared with poppler's rendering of the
 * original.
 */
class AnnotAccessTest {
    static final String FIXTURE = "annots/annot_access.pdf";
    static final float TOL = 0.05f;

    @BeforeAll
    static void load() {
        TestLib.load();
    }

    // ---- Oracle facts ----

    /** One annotation as annot_facts.py reads it. */
    static final class Fact {
        boolean none;
        int kind;
        float[] rect;
        int flags;
        String name;
        int popup = -1;
        boolean open;
        String text, subject, label;
        float[] quads;
        float[] line;
        int lineStyle;
        float[] points;
        boolean hasAction;
        int dest = -1;
        String uri, js, file, remote;
    }

    static float[] floats(String[] f, int from) {
        float[] v = new float[f.length - from];
        for (int i = from; i < f.length; i++) v[i - from] = Float.parseFloat(f[i]);
        return v;
    }

    /** Page index -> the facts of its annotations in list order. */
    static List<List<Fact>> facts(File pdf) {
        return facts(List.of(pdf)).get(pdf.getPath());
    }

    /** The facts of several files from one run of the script, by path. */
    static Map<String, List<List<Fact>>> facts(List<File> pdfs) {
        String script = new File(System.getProperty("vexdoc.source"), "tests/java/oracles/annot_facts.py").getPath();
        List<String> command = new ArrayList<>(List.of(Oracles.PYTHON, script));
        for (File f : pdfs) command.add(f.getPath());
        Oracles.Run r = Oracles.run(command.toArray(new String[0]));
        if (r == null || r.status != 0) throw new AssertionError("annot_facts.py " + pdfs + " failed");
        Map<String, List<List<Fact>>> files = new HashMap<>();
        List<List<Fact>> pages = null;
        for (String line : r.text().split("\n")) {
            if (line.isEmpty()) continue;
            String[] f = line.split("\t", -1);
            if (f[0].equals("file")) {
                pages = new ArrayList<>();
                files.put(f[1], pages);
                continue;
            }
            if (f[0].equals("page")) {
                List<Fact> list = new ArrayList<>();
                for (int i = Integer.parseInt(f[2]); i > 0; i--) list.add(new Fact());
                pages.add(list);
                continue;
            }
            Fact a = pages.get(Integer.parseInt(f[1])).get(Integer.parseInt(f[2]));
            switch (f[0]) {
                case "none":
                    a.none = true;
                    break;
                case "annot":
                    a.kind = Integer.parseInt(f[3]);
                    a.rect = floats(new String[] {f[4], f[5], f[6], f[7]}, 0);
                    a.flags = Integer.parseInt(f[8]);
                    a.name = Oracles.unhexText(f[9]);
                    break;
                case "popup":
                    a.popup = Integer.parseInt(f[3]);
                    a.open = f[4].equals("1");
                    a.text = Oracles.unhexText(f[5]);
                    a.subject = Oracles.unhexText(f[6]);
                    a.label = Oracles.unhexText(f[7]);
                    break;
                case "quads":
                    a.quads = floats(f, 3);
                    break;
                case "line":
                    a.line = floats(new String[] {f[3], f[4], f[5], f[6]}, 0);
                    a.lineStyle = Integer.parseInt(f[7]);
                    break;
                case "points":
                    a.points = floats(f, 4);
                    break;
                case "action":
                    a.hasAction = true;
                    a.dest = Integer.parseInt(f[3]);
                    a.uri = Oracles.unhexText(f[4]);
                    a.js = Oracles.unhexText(f[5]);
                    a.file = Oracles.unhexText(f[6]);
                    a.remote = Oracles.unhexText(f[7]);
                    break;
                default:
                    break;
            }
        }
        return files;
    }

    static boolean havePikepdf() {
        return Oracles.havePikepdf();
    }

    // ---- Helpers ----

    static File copy(File from, String name) throws IOException {
        File to = new File(TestLib.tmpDir(), name);
        Files.copy(from.toPath(), to.toPath(), StandardCopyOption.REPLACE_EXISTING);
        return to;
    }

    static long openWritable(File from, String name) throws IOException {
        long doc = Document.open(copy(from, name).getPath(), null);
        assertTrue(doc > 0, "open " + from);
        return doc;
    }

    static long openReadOnly(File from) throws IOException {
        long doc = Document.openMem(Files.readAllBytes(from.toPath()), null);
        assertTrue(doc > 0, "openMem " + from);
        return doc;
    }

    static void assertNear(float[] want, float[] got, String what) {
        assertNotNull(got, what);
        assertEquals(want.length, got.length, what + " length");
        for (int i = 0; i < want.length; i++) {
            assertEquals(want[i], got[i], TOL, what + " [" + i + "]");
        }
    }

    /** The points of the path's move and line nodes (curve ends too), close nodes skipped. */
    static float[] pathPoints(long path) {
        List<Float> out = new ArrayList<>();
        float[] pt = new float[2];
        int n = Path.getNodeCount(path);
        for (int i = 0; i < n; i++) {
            int type = Path.getNode(path, i, pt);
            if (type == 4 || type == 2) continue;
            if (type == 3) {
                // A cubic is three nodes: only the end point lies on the stroke.
                i += 2;
                Path.getNode(path, i, pt);
            }
            out.add(pt[0]);
            out.add(pt[1]);
        }
        float[] v = new float[out.size()];
        for (int i = 0; i < v.length; i++) v[i] = out.get(i);
        return v;
    }

    static boolean inside(float[] r, float x, float y) {
        return x >= r[0] - TOL && x <= r[2] + TOL && y >= r[1] - TOL && y <= r[3] + TOL;
    }

    /** Handle -> list index of the page's annotations. */
    static Map<Long, Integer> indexOf(long page) {
        Map<Long, Integer> map = new HashMap<>();
        int n = Page.getAnnotCount(page);
        for (int i = 0; i < n; i++) map.put(Page.getAnnot(page, i), i);
        return map;
    }

    // ---- Reads against pikepdf ----

    /** Every read export on every annotation of the file agrees with the oracle. */
    static void checkReads(File pdf) throws IOException {
        checkReads(pdf, facts(pdf));
    }

    static void checkReads(File pdf, List<List<Fact>> pages) throws IOException {
        long doc = openReadOnly(pdf);
        try {
            for (int p = 0; p < pages.size(); p++) {
                checkPage(pdf.getName() + " page " + p, Document.getPage(doc, p), pages.get(p));
            }
        } finally {
            Document.close(doc);
        }
    }

    static void checkPage(String where, long page, List<Fact> facts) {
        try {
            assertEquals(facts.size(), Page.getAnnotCount(page), where + " count");
            Map<Long, Integer> index = indexOf(page);
            Map<String, Integer> firstByName = new HashMap<>();
            for (int i = 0; i < facts.size(); i++) {
                if (!facts.get(i).none && facts.get(i).name != null) firstByName.putIfAbsent(facts.get(i).name, i);
            }
            for (int i = 0; i < facts.size(); i++) {
                Fact f = facts.get(i);
                String at = where + " annot " + i;
                long a = Page.getAnnot(page, i);
                if (f.none) {
                    assertEquals(0L, a, at + " is no annotation");
                    continue;
                }
                assertNotEquals(0L, a, at);
                assertEquals(f.kind, Page.getAnnotType(page, a), at + " kind");
                checkHit(at, page, a, f, facts, index);
                if (f.name != null) {
                    assertEquals(Page.getAnnot(page, firstByName.get(f.name)), Page.getAnnotByName(page, f.name),
                            at + " by name");
                }
                long popup = Page.getAnnotPopup(page, a);
                assertEquals(f.popup, popup == 0 ? -1 : index.getOrDefault(popup, -2), at + " popup");
                assertEquals(f.open, Page.getAnnotPopupOpen(page, a), at + " open");
                assertEquals(f.text, Page.getAnnotPopupText(page, a), at + " popup text");
                assertEquals(f.subject, Page.getAnnotPopupSubject(page, a), at + " popup subject");
                assertEquals(f.label, Page.getAnnotPopupLabel(page, a), at + " popup label");
                if (f.quads != null) assertNear(f.quads, Page.getAnnotMarkupRects(page, a), at + " markup rects");
                else assertNull(Page.getAnnotMarkupRects(page, a), at + " markup rects");
                if (f.line != null) {
                    assertNear(new float[] {f.line[0], f.line[1]}, Page.getAnnotLinePoint(page, a, 0), at + " start");
                    assertNear(new float[] {f.line[2], f.line[3]}, Page.getAnnotLinePoint(page, a, 5), at + " end");
                    assertEquals(f.lineStyle, Page.getAnnotLineStyle(page, a), at + " line style");
                } else {
                    assertNull(Page.getAnnotLinePoint(page, a, 0), at + " line point");
                }
                checkPath(at, page, a, f);
                if (f.hasAction) {
                    assertEquals(f.dest, Page.getAnnotDest(page, a), at + " dest");
                    assertEquals(f.uri, Page.getAnnotURI(page, a), at + " URI");
                    assertEquals(f.js, Page.getAnnotJS(page, a), at + " JS");
                    assertEquals(f.file, Page.getAnnotFileLink(page, a), at + " file link");
                    assertEquals(f.remote, Page.getAnnotRemoteDest(page, a), at + " remote dest");
                } else {
                    assertEquals(-1, Page.getAnnotDest(page, a), at + " dest");
                    assertNull(Page.getAnnotURI(page, a), at + " URI");
                    assertNull(Page.getAnnotJS(page, a), at + " JS");
                }
            }
        } finally {
            Page.close(page);
        }
    }

    /** The hit test at the centre of a visible annotation finds an annotation whose rectangle holds the point. */
    static void checkHit(String at, long page, long a, Fact f, List<Fact> facts, Map<Long, Integer> index) {
        boolean hidden = (f.flags & 0x22) != 0 || f.kind == 16;
        float w = f.rect[2] - f.rect[0], h = f.rect[3] - f.rect[1];
        if (hidden || w < 1 || h < 1) return;
        float x = (f.rect[0] + f.rect[2]) / 2, y = (f.rect[1] + f.rect[3]) / 2;
        long hit = Page.getAnnotFromPoint(page, x, y);
        assertNotEquals(0L, hit, at + " hit at " + x + "," + y);
        Integer j = index.get(hit);
        assertNotNull(j, at + " hit handle");
        assertTrue(!facts.get(j).none && inside(facts.get(j).rect, x, y), at + " hit " + j + " holds the point");
    }

    static void checkPath(String at, long page, long a, Fact f) {
        long[] paths = {Page.getAnnotInkPath(page, a), Page.getAnnotPolygonPath(page, a),
                Page.getAnnotPolylinePath(page, a)};
        int[] kinds = {15, 7, 8};
        for (int k = 0; k < 3; k++) {
            if (f.kind == kinds[k] && f.points != null) {
                assertNotEquals(0L, paths[k], at + " path");
                assertNear(f.points, pathPoints(paths[k]), at + " path points");
            } else if (f.kind != kinds[k]) {
                assertEquals(0L, paths[k], at + " path of another kind");
            }
            if (paths[k] != 0) Path.destroy(paths[k]);
        }
    }

    @Test
    void readsOfTheFixtureAgreeWithPikepdf() throws IOException {
        assumeTrue(havePikepdf(), "pikepdf");
        checkReads(TestLib.fixture(FIXTURE));
    }

    @Test
    void readsOfCorpusFilesAgreeWithPikepdf() throws IOException {
        assumeTrue(havePikepdf(), "pikepdf");
        // A sample of the pdfjs annotation files (a null Annots item, markups, lines, paths, a widget) and the
        // named files whole.
        String[] sample = {"pdfjs/annotation-link-text-popup.pdf", "pdfjs/annotation-squiggly.pdf",
                "pdfjs/annotation-line-without-appearance.pdf",
                "pdfjs/annotation-polyline-polygon-without-appearance.pdf",
                "pdfjs/annotation-text-without-popup.pdf", "pdfjs/annotation-button-widget.pdf", "pdfjs/stamps.pdf",
                "pdfjs/inks.pdf", "pdfjs/freetexts.pdf", "qpdf/annotations-rotated-90.pdf",
                "qpdf/annotations-rotated-180.pdf", "qpdf/annotations-rotated-270.pdf"};
        List<File> files = new ArrayList<>();
        for (String name : sample) {
            File f = TestLib.corpus(name);
            if (f != null) files.add(f);
        }
        assumeTrue(!files.isEmpty(), "the shared corpus is absent");
        Map<String, List<List<Fact>>> all = facts(files);
        for (File f : files) checkReads(f, all.get(f.getPath()));
    }

    // ---- Actions against mupdf's link listing ----

    static void checkMutoolLinks(File pdf) throws IOException {
        String script = new File(System.getProperty("vexdoc.source"), "tests/java/oracles/annot_links.js").getPath();
        Oracles.Run r = Oracles.run("mutool", "run", script, pdf.getPath());
        assertTrue(r != null && r.status == 0, "mutool run " + pdf);
        List<List<Fact>> pages = facts(pdf);
        long doc = openReadOnly(pdf);
        int checked = 0;
        try {
            for (String line : r.text().split("\n")) {
                if (line.isEmpty()) continue;
                String[] f = line.split("\t", -1);
                int p = Integer.parseInt(f[0]);
                String[] b = f[1].split(",");
                String uri = f[2];
                long page = Document.getPage(doc, p);
                try {
                    float height = Page.getCropBox(page)[3];
                    float x = (Float.parseFloat(b[0]) + Float.parseFloat(b[2])) / 2;
                    float y = height - (Float.parseFloat(b[1]) + Float.parseFloat(b[3])) / 2;
                    long a = Page.getAnnotFromPoint(page, x, y);
                    String at = pdf.getName() + " page " + p + " link " + uri;
                    assertNotEquals(0L, a, at);
                    int i = indexOf(page).get(a);
                    if (uri.startsWith("#page=")) {
                        int target = Integer.parseInt(uri.substring(6).split("&")[0]) - 1;
                        // mupdf keeps NextPage and PrevPage inside the document; the engine answers -1 there,
                        // which the pikepdf facts check.
                        if (pages.get(p).get(i).dest >= 0) assertEquals(target, Page.getAnnotDest(page, a), at);
                    } else if (uri.startsWith("file://") && uri.contains("#page=")) {
                        String[] parts = uri.substring(7).split("#page=");
                        assertEquals(parts[0] + "/" + (Integer.parseInt(parts[1]) - 1),
                                Page.getAnnotRemoteDest(page, a), at);
                    } else if (uri.startsWith("file://")) {
                        assertEquals(uri.substring(7), Page.getAnnotFileLink(page, a), at);
                    } else {
                        assertEquals(uri, Page.getAnnotURI(page, a), at);
                    }
                    checked++;
                } finally {
                    Page.close(page);
                }
            }
        } finally {
            Document.close(doc);
        }
        assertTrue(checked > 0, "links listed by mutool in " + pdf);
    }

    @Test
    void actionsAgreeWithMupdfLinks() throws IOException {
        assumeTrue(havePikepdf() && Oracles.have("mutool", "-v"), "pikepdf and mutool");
        checkMutoolLinks(TestLib.fixture(FIXTURE));
        File corpus = TestLib.corpus("pdfjs/annotation-link-text-popup.pdf");
        if (corpus != null) checkMutoolLinks(corpus);
    }

    // ---- Mended faults and refusals ----

    @Test
    void mendedFaults() throws IOException {
        long doc = openWritable(TestLib.fixture(FIXTURE), "annot-faults.pdf");
        long p0 = Document.getPage(doc, 0), p1 = Document.getPage(doc, 1), p3 = Document.getPage(doc, 3);
        try {
            float[] rect = {10, 10, 50, 50};
            int c0 = Page.getAnnotCount(p0), c1 = Page.getAnnotCount(p1);
            // moveAnnot gives the operation's result: a Widget, an annotation not on pageFrom.
            long widget = Page.getAnnot(p0, 18);
            assertEquals(20, Page.getAnnotType(p0, widget));
            assertFalse(Page.moveAnnot(p0, p1, widget, rect), "a widget stays");
            long onP1 = Page.getAnnot(p1, 0);
            assertFalse(Page.moveAnnot(p0, p3, onP1, rect), "not on pageFrom");
            assertEquals(c0, Page.getAnnotCount(p0));
            assertEquals(c1, Page.getAnnotCount(p1));
            // NextPage on the last page goes nowhere; FirstPage from there is page 0.
            assertEquals(-1, Page.getAnnotDest(p3, Page.getAnnot(p3, 0)));
            assertEquals(0, Page.getAnnotDest(p3, Page.getAnnot(p3, 1)));
            // Line ending words: {word, style after} from OpenArrow/Circle (0x40001).
            long line = Page.getAnnot(p0, 11);
            int[][] styles = {
                    {(2 << 16) | 10, 0x20001},          // start 10 is no style: only the end changes
                    {0x80000003, 0x20003},              // bit 31: the end half is no style, the start is
                    {0xFFFFFFFF, 0x20003},              // neither half is a style
                    {(9 << 16) | 0, 0x90000},           // both
            };
            for (int[] s : styles) {
                assertTrue(Page.setAnnotLineStyle(p0, line, s[0]));
                assertEquals(s[1], Page.getAnnotLineStyle(p0, line), Integer.toHexString(s[0]));
            }
            assertFalse(Page.setAnnotLineStyle(p0, Page.getAnnot(p0, 13), 1), "a Square has no endings");
        } finally {
            Page.close(p0);
            Page.close(p1);
            Page.close(p3);
            Document.close(doc);
        }
    }

    @Test
    void moveBetweenDocumentsIsRefused() throws IOException {
        long docA = openWritable(TestLib.fixture(FIXTURE), "annot-move-a.pdf");
        long docB = openWritable(TestLib.fixture(FIXTURE), "annot-move-b.pdf");
        long a = Document.getPage(docA, 0), b = Document.getPage(docB, 0);
        try {
            int ca = Page.getAnnotCount(a), cb = Page.getAnnotCount(b);
            long square = Page.getAnnot(a, 13);
            assertFalse(Page.moveAnnot(a, b, square, new float[] {0, 0, 20, 20}));
            assertFalse(Page.copyAnnot(b, square, new float[] {0, 0, 20, 20}), "copy from another document");
            assertEquals(ca, Page.getAnnotCount(a));
            assertEquals(cb, Page.getAnnotCount(b));
            assertEquals(square, Page.getAnnot(a, 13), "still listed, same handle");
            assertEquals(5, Page.getAnnotType(a, square));
        } finally {
            Page.close(a);
            Page.close(b);
            Document.close(docA);
            Document.close(docB);
        }
    }

    @Test
    void readOnlyDocumentsRefuseEveryWritableRow() throws IOException {
        long doc = openReadOnly(TestLib.fixture(FIXTURE));
        long p0 = Document.getPage(doc, 0), p1 = Document.getPage(doc, 1);
        try {
            int count = Page.getAnnotCount(p0);
            long note = Page.getAnnot(p0, 9), line = Page.getAnnot(p0, 11), ink = Page.getAnnot(p0, 14);
            float[] r = {1, 1, 30, 30};
            long path = Page.getAnnotInkPath(p0, ink);
            assertNotEquals(0L, path, "getters still read");
            assertEquals(0L, Page.getAnnotRef(p0, note));
            assertFalse(Page.removeAnnot(p0, note));
            assertFalse(Page.moveAnnot(p0, p1, note, r));
            assertFalse(Page.copyAnnot(p0, note, r));
            assertFalse(Page.flateAnnot(p0, note));
            assertFalse(Page.flate(p0));
            assertFalse(Page.setAnnotInkPath(p0, ink, path));
            assertFalse(Page.setAnnotLineStyle(p0, line, 0x10001));
            assertFalse(Page.setAnnotPopupOpen(p0, Page.getAnnot(p0, 10), false));
            assertFalse(Page.setAnnotPopupText(p0, note, "x"));
            assertFalse(Page.setAnnotPopupSubject(p0, note, "x"));
            assertFalse(Page.setAnnotPopupLabel(p0, note, "x"));
            Path.destroy(path);
            assertEquals(count, Page.getAnnotCount(p0));
            assertEquals(0x40001, Page.getAnnotLineStyle(p0, line));
            assertTrue(Page.getAnnotPopupOpen(p0, Page.getAnnot(p0, 10)));
            assertEquals("Note text", Page.getAnnotPopupText(p0, note));
        } finally {
            Page.close(p0);
            Page.close(p1);
            Document.close(doc);
        }
    }

    @Test
    void zeroAndStaleHandlesGiveFailureValues() throws IOException {
        long doc = openWritable(TestLib.fixture(FIXTURE), "annot-zero.pdf");
        long page = Document.getPage(doc, 0);
        try {
            int count = Page.getAnnotCount(page);
            long[] annots = {0, Page.getAnnot(page, 9) ^ 0x10};
            for (long a : annots) {
                assertEquals(0, Page.getAnnotRef(page, a));
                assertFalse(Page.removeAnnot(page, a));
                assertFalse(Page.flateAnnot(page, a));
                assertEquals(0L, Page.getAnnotPopup(page, a));
                assertNull(Page.getAnnotPopupText(page, a));
                assertEquals(-1, Page.getAnnotDest(page, a));
                assertNull(Page.getAnnotMarkupRects(page, a));
                assertEquals(0L, Page.getAnnotInkPath(page, a));
                assertFalse(Page.renderAnnotToBmp(page, a, Bitmap.createBitmap(4, 4, Bitmap.Config.ARGB_8888)));
            }
            long note = Page.getAnnot(page, 9);
            assertEquals(0L, Page.getAnnotFromPoint(0, 30, 310));
            assertEquals(0L, Page.getAnnotByName(0, "note-1"));
            assertEquals(0L, Page.getAnnotByName(page, null));
            assertEquals(0L, Page.getAnnotByName(page, "no such name"));
            assertEquals(0L, Page.getAnnotRef(0, note));
            assertFalse(Page.moveAnnot(page, 0, note, new float[] {0, 0, 1, 1}));
            assertFalse(Page.moveAnnot(page, page, note, null));
            assertFalse(Page.copyAnnot(page, note, null));
            assertFalse(Page.flate(0));
            assertFalse(Page.renderAnnotToBmp(page, note, null));
            assertEquals(-1, Page.getAnnotDest(0, note));
            assertEquals(count, Page.getAnnotCount(page), "nothing changed");
        } finally {
            Page.close(page);
            Document.close(doc);
        }
    }

    // ---- Edits, saved and read back ----

    @Test
    void editsPersistThroughSave() throws IOException {
        assumeTrue(havePikepdf(), "pikepdf");
        File file = copy(TestLib.fixture(FIXTURE), "annot-edits.pdf");
        long doc = Document.open(file.getPath(), null);
        assertTrue(doc > 0);
        long p0 = Document.getPage(doc, 0), p1 = Document.getPage(doc, 1), p2 = Document.getPage(doc, 2);
        long note = Page.getAnnot(p0, 9), popup = Page.getAnnot(p0, 10), ink = Page.getAnnot(p0, 14);
        long polygon = Page.getAnnot(p0, 16);
        long ref = Page.getAnnotRef(p0, note);
        assertTrue(ref > 0 && (ref >>> 32) == 0, "generation 0");
        // Popup texts go to the owner, whichever of the pair is asked.
        assertTrue(Page.setAnnotPopupText(p0, popup, "New text \u00e9\u4e2d"));
        assertTrue(Page.setAnnotPopupSubject(p0, note, "New subject"));
        assertTrue(Page.setAnnotPopupLabel(p0, popup, "New author"));
        assertTrue(Page.setAnnotPopupOpen(p0, popup, false));
        assertFalse(Page.getAnnotPopupOpen(p0, popup));
        // Paths handed back unchanged keep their points.
        long path = Page.getAnnotInkPath(p0, ink);
        float[] inkBefore = pathPoints(path);
        assertTrue(Page.setAnnotInkPath(p0, ink, path));
        Path.destroy(path);
        long shape = Path.create();
        Path.moveTo(shape, 140, 150);
        Path.lineTo(shape, 180, 150);
        Path.lineTo(shape, 160, 190);
        assertTrue(Page.setAnnotPolygonPath(p0, polygon, shape));
        assertFalse(Page.setAnnotPolylinePath(p0, polygon, shape), "a Polygon is no PolyLine");
        Path.destroy(shape);
        // Copy the Square onto page 2, move the Highlight of page 1 to page 2, remove the Line of page 0.
        long square = Page.getAnnot(p0, 13);
        int c0 = Page.getAnnotCount(p0), c1 = Page.getAnnotCount(p1), c2 = Page.getAnnotCount(p2);
        assertTrue(Page.copyAnnot(p2, square, new float[] {10, 10, 60, 40}));
        long highlight = Page.getAnnot(p1, 0);
        assertTrue(Page.moveAnnot(p1, p2, highlight, new float[] {100, 100, 200, 120}));
        long line = Page.getAnnot(p0, 11);
        assertTrue(Page.removeAnnot(p0, line));
        assertEquals(c0 - 1, Page.getAnnotCount(p0));
        assertEquals(c1 - 1, Page.getAnnotCount(p1));
        assertEquals(c2 + 2, Page.getAnnotCount(p2));
        // The handles of annotations that left their page are dead.
        assertEquals(0, Page.getAnnotType(p0, line));
        assertEquals(0, Page.getAnnotType(p1, highlight));
        assertFalse(Page.removeAnnot(p0, line));
        assertEquals(9, Page.getAnnotType(p2, Page.getAnnot(p2, c2 + 1)), "moved last onto page 2");
        assertTrue(Document.save(doc));
        Page.close(p0);
        Page.close(p1);
        Page.close(p2);
        Document.close(doc);
        assertTrue(Oracles.qpdfClean(file, null));

        List<List<Fact>> pages = facts(file);
        assertEquals(c0 - 1, pages.get(0).size());
        assertEquals(c2 + 2, pages.get(2).size());
        Fact n = pages.get(0).get(9), pp = pages.get(0).get(10);
        assertEquals("New text \u00e9\u4e2d", n.text);
        assertEquals("New subject", n.subject);
        assertEquals("New author", n.label);
        assertFalse(pp.open);
        assertNear(inkBefore, pages.get(0).get(13).points, "ink after save");
        assertNear(new float[] {140, 150, 180, 150, 160, 190}, pages.get(0).get(15).points, "polygon after save");
        assertNear(new float[] {10, 10, 60, 40}, pages.get(2).get(c2).rect, "copy's rect");
        assertEquals(5, pages.get(2).get(c2).kind);
        // The moved rectangle is given in the coordinates of the page it leaves (page 1: Rotate 90, CropBox
        // [10 20 310 420]): user space [190 120 210 220], which page 2 (Rotate 180, 300 x 200) shows here.
        assertNear(new float[] {90, -20, 110, 80}, pages.get(2).get(c2 + 1).rect, "moved rect");
        // The file reopened gives the same through the exports.
        checkReads(file, pages);
    }

    // ---- Rendering one annotation ----

    static int[] rgbaAt(Bitmap b, int x, int y) {
        ByteBuffer px = b.pixels().order(ByteOrder.LITTLE_ENDIAN);
        int off = y * b.getRowBytes();
        switch (b.getConfig()) {
            case ARGB_8888: {
                int o = off + 4 * x;
                return new int[] {px.get(o) & 255, px.get(o + 1) & 255, px.get(o + 2) & 255, px.get(o + 3) & 255};
            }
            case RGB_565: {
                int v = px.getShort(off + 2 * x) & 0xFFFF;
                return new int[] {((v >> 11) & 31) * 255 / 31, ((v >> 5) & 63) * 255 / 63, (v & 31) * 255 / 31, 255};
            }
            default: {
                int v = px.getShort(off + 2 * x) & 0xFFFF;
                return new int[] {((v >> 12) & 15) * 17, ((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17};
            }
        }
    }

    static void fill(Bitmap b, int r, int g, int bl) {
        ByteBuffer px = b.pixels().order(ByteOrder.LITTLE_ENDIAN);
        for (int y = 0; y < b.getHeight(); y++) {
            for (int x = 0; x < b.getWidth(); x++) {
                int off = y * b.getRowBytes();
                switch (b.getConfig()) {
                    case ARGB_8888:
                        px.putInt(off + 4 * x, r | (g << 8) | (bl << 16) | 0xFF000000);
                        break;
                    case RGB_565:
                        px.putShort(off + 2 * x, (short) (((r >> 3) << 11) | ((g >> 2) << 5) | (bl >> 3)));
                        break;
                    default:
                        px.putShort(off + 2 * x, (short) (((r >> 4) << 12) | ((g >> 4) << 8) | (bl & 0xF0) | 0xF));
                        break;
                }
            }
        }
    }

    @Test
    void renderAnnotToBmpDrawsOverTheBitmap() throws IOException {
        long doc = openReadOnly(TestLib.fixture(FIXTURE));
        long page = Document.getPage(doc, 0);
        try {
            // The Line's appearance: a red stroke from the lower left to the upper right of its box, nothing else.
            long line = Page.getAnnot(page, 11);
            for (Bitmap.Config config : new Bitmap.Config[] {Bitmap.Config.ARGB_8888, Bitmap.Config.RGB_565,
                    Bitmap.Config.ARGB_4444}) {
                Bitmap b = Bitmap.createBitmap(120, 70, config);
                fill(b, 0, 255, 0);
                assertTrue(Page.renderAnnotToBmp(page, line, b), config.name());
                int[] corner = rgbaAt(b, 5, 5);
                assertTrue(corner[0] < 40 && corner[1] > 200 && corner[2] < 40, config + " keeps the green");
                // The stroke runs from (10, 10) to (110, 60) of the 120 x 70 box, y up: at x 60 it is at y 35,
                // row 70 - 35.
                int[] on = rgbaAt(b, 60, 35);
                assertTrue(on[0] > 200 && on[1] < 80 && on[2] < 80,
                        config + " draws the red stroke: " + on[0] + "," + on[1] + "," + on[2]);
            }
            Bitmap gray = Bitmap.createBitmap(20, 20, Bitmap.Config.ALPHA_8);
            assertFalse(Page.renderAnnotToBmp(page, line, gray), "A_8");
        } finally {
            Page.close(page);
            Document.close(doc);
        }
    }

    // ---- Flattening ----

    /** The pixels of page p rendered by pdftoppm at 50 dpi (P6). */
    static byte[] ppm(File pdf, int p) {
        Oracles.Run r = Oracles.run("pdftoppm", "-r", "50", "-f", "" + (p + 1), "-l", "" + (p + 1), pdf.getPath());
        assertTrue(r != null && r.status == 0, "pdftoppm " + pdf);
        return r.out;
    }

    static double meanDifference(byte[] a, byte[] b) {
        assertEquals(a.length, b.length, "same size");
        long sum = 0;
        for (int i = 0; i < a.length; i++) sum += Math.abs((a[i] & 255) - (b[i] & 255));
        return (double) sum / a.length;
    }

    static void flattenAndCompare(File original, String name, boolean oneByOne) throws IOException {
        File file = copy(original, name);
        long doc = Document.open(file.getPath(), null);
        assertTrue(doc > 0);
        int pages = Document.getPageCount(doc);
        for (int p = 0; p < pages; p++) {
            long page = Document.getPage(doc, p);
            List<Long> before = new ArrayList<>();
            for (int i = 0; i < Page.getAnnotCount(page); i++) before.add(Page.getAnnot(page, i));
            if (oneByOne) {
                // Widgets are form fields: leave them where they are, flatten every other one.
                for (long a : before) {
                    if (Page.getAnnotType(page, a) != 0 && Page.getAnnotType(page, a) != 20
                            && Page.getAnnotType(page, a) != 16) {
                        assertTrue(Page.flateAnnot(page, a), name + " page " + p);
                    }
                }
            } else {
                assertTrue(Page.flate(page), name + " page " + p);
                assertEquals(0, Page.getAnnotCount(page));
            }
            for (long a : before) {
                if (Page.getAnnotType(page, a) != 0) continue;
                assertFalse(Page.flateAnnot(page, a), "a flattened annotation's handle is dead");
            }
            Page.close(page);
        }
        assertTrue(Document.save(doc));
        Document.close(doc);
        assertTrue(Oracles.qpdfClean(file, null), name);
        for (int p = 0; p < pages; p++) {
            double diff = meanDifference(ppm(original, p), ppm(file, p));
            assertTrue(diff <= 2, name + " page " + p + " mean difference " + diff);
        }
    }

    @Test
    void flattenedPagesLookLikeTheOriginal() throws IOException {
        assumeTrue(Oracles.havePoppler() && Oracles.haveQpdf(), "poppler and qpdf");
        flattenAndCompare(TestLib.fixture(FIXTURE), "annot-flate.pdf", false);
        flattenAndCompare(TestLib.fixture(FIXTURE), "annot-flate-each.pdf", true);
        for (String name : new String[] {"qpdf/annotations-rotated-90.pdf", "pdfjs/stamps.pdf"}) {
            File f = TestLib.corpus(name);
            if (f != null) flattenAndCompare(f, "flate-" + new File(name).getName(), false);
        }
    }
}
