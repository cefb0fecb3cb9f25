package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.vexlor.pdf.adv.Obj;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HexFormat;
import java.util.List;
import java.util.Map;
import java.util.function.Consumer;
import java.util.function.LongConsumer;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Low-level objects through adv.Obj and the Document and Page adv exports: kind coercion and number conversion
 * as a table, new objects and streams, edits of copies of corpus files saved and read back by qpdf and pikepdf
 * (tests/java/oracles/media_facts.py prints an object in a canonical text), names and strings that need escapes,
 * handles that outlive growth of the document's tables, stale and foreign handles, handles into values that
 * annotation, field, page and document edits replace, read-only documents.
 */
class AdvObjTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static File copy(File original, String name) throws Exception {
        File f = new File(TestLib.tmpDir(), name);
        Files.copy(original.toPath(), f.toPath(), StandardCopyOption.REPLACE_EXISTING);
        return f;
    }

    static long open(String name) throws Exception {
        File f = copy(TestLib.fixture("sample.pdf"), name);
        long doc = Document.open(f.getPath(), null);
        assertTrue(doc > 0);
        return doc;
    }

    static int num(long ref) {
        return (int) (ref & 0xFFFFFFFFL);
    }

    static String canon(File pdf, int number) {
        String script = new File(System.getProperty("vexdoc.source"), "tests/java/oracles/media_facts.py").getPath();
        Oracles.Run r = Oracles.run(Oracles.PYTHON, script, "value", pdf.getPath(), Integer.toString(number));
        if (r == null || r.status != 0) throw new AssertionError("media_facts.py value failed");
        return r.text().trim();
    }

    static String hex(String s) {
        return HexFormat.of().formatHex(s.getBytes(StandardCharsets.UTF_8));
    }

    static String hex(byte[] b) {
        return HexFormat.of().formatHex(b);
    }

    /** Each row: a setter run on a fresh null object, then what the getters answer. */
    @Test
    void coercionAndConversionCases() throws Exception {
        long doc = open("adv-cases.pdf");
        record Case(String name, LongConsumer set, int type, int getInt, float getReal, boolean getBoolean) {}
        List<Case> cases = List.of(
                new Case("null", h -> {}, 0, 0, 0f, false),
                new Case("int 7", h -> Obj.setInt(h, 7), 2, 7, 7f, true),
                new Case("int -3", h -> Obj.setInt(h, -3), 2, -3, -3f, true),
                new Case("real 2.5", h -> Obj.setReal(h, 2.5f), 3, 3, 2.5f, false),
                new Case("real 2.4", h -> Obj.setReal(h, 2.4f), 3, 2, 2.4f, false),
                new Case("real -2.5", h -> Obj.setReal(h, -2.5f), 3, -2, -2.5f, false),
                new Case("real -2.6", h -> Obj.setReal(h, -2.6f), 3, -3, -2.6f, false),
                new Case("true", h -> Obj.setBoolean(h, true), 1, 1, 0f, true),
                new Case("false", h -> Obj.setBoolean(h, false), 1, 0, 0f, false),
                new Case("name", h -> Obj.setName(h, "N"), 5, 0, 0f, false),
                new Case("string", h -> Obj.setAsciiString(h, "s"), 4, 0, 0f, false),
                new Case("reference", h -> Obj.setReference(h, (2L << 32) | 9), 8, 0, 0f, false),
                new Case("array from int", h -> { Obj.setInt(h, 5); Obj.arrayGetItemCount(h); }, 6, 0, 0f, false),
                new Case("dict from int", h -> { Obj.setInt(h, 5); Obj.dictGetItemCount(h); }, 7, 0, 0f, false),
                new Case("array from dict", h -> { Obj.dictSetItem(h, "K"); Obj.arrayAppendItem(h); }, 6, 0, 0f,
                        false),
                new Case("int over array", h -> { Obj.arrayAppendItem(h); Obj.setInt(h, 4); }, 2, 4, 4f, true));
        for (Case c : cases) {
            long h = Document.advGetObj(doc, Document.advNewIndirectObj(doc));
            assertNotEquals(0, h, c.name);
            c.set.accept(h);
            assertEquals(c.type, Obj.getType(h), c.name + ": type");
            assertEquals(c.getInt, Obj.getInt(h), c.name + ": getInt");
            assertEquals(c.getReal, Obj.getReal(h), 1e-6, c.name + ": getReal");
            if (c.type == 1 || c.type == 2) assertEquals(c.getBoolean, Obj.getBoolean(h), c.name + ": getBoolean");
            if (c.type == 6) assertEquals(c.name.equals("array from dict") ? 1 : 0, Obj.arrayGetItemCount(h));
        }
        // Getters of other kinds answer their failure value and change nothing.
        long h = Document.advGetObj(doc, Document.advNewIndirectObj(doc));
        Obj.setInt(h, 5);
        assertNull(Obj.getName(h));
        assertNull(Obj.getAsciiString(h));
        assertNull(Obj.getTextString(h));
        assertNull(Obj.getHexString(h));
        assertEquals(0, Obj.getReference(h));
        assertEquals(2, Obj.getType(h));
        // Text strings: FE FF and UTF-16BE; an empty or null text gives FE FF alone.
        Obj.setTextString(h, "");
        assertArrayEquals(new byte[] {(byte) 0xFE, (byte) 0xFF}, Obj.getHexString(h));
        Obj.setTextString(h, null);
        assertArrayEquals(new byte[] {(byte) 0xFE, (byte) 0xFF}, Obj.getHexString(h));
        Obj.setTextString(h, "Aé");
        assertArrayEquals(new byte[] {(byte) 0xFE, (byte) 0xFF, 0, 'A', 0, (byte) 0xE9}, Obj.getHexString(h));
        assertEquals("Aé", Obj.getTextString(h));
        Obj.setAsciiString(h, null);
        assertArrayEquals(new byte[0], Obj.getHexString(h));
        Obj.setName(h, null);
        assertEquals("", Obj.getName(h));
        Obj.setHexString(h, null);
        assertArrayEquals(new byte[0], Obj.getHexString(h));
        // A stream's dictionary is searched as it is; the stream stays a stream.
        long stream = Document.advGetObj(doc, Document.advNewRawStream(doc, "abc".getBytes(StandardCharsets.US_ASCII)));
        long length = Obj.dictGetItemByName(stream, "Length");
        assertEquals(3, Obj.getInt(length));
        assertEquals(9, Obj.getType(stream));
        // Index checks.
        long arr = Document.advGetObj(doc, Document.advNewIndirectObj(doc));
        Obj.arrayAppendItem(arr);
        assertEquals(0, Obj.arrayGetItem(arr, 1));
        assertEquals(0, Obj.arrayGetItem(arr, -1));
        Obj.arrayInsertItem(arr, 1);
        Obj.arrayRemoveItem(arr, 5);
        assertEquals(1, Obj.arrayGetItemCount(arr));
        long dict = Document.advGetObj(doc, Document.advNewIndirectObj(doc));
        Obj.dictSetItem(dict, "");
        assertEquals(0, Obj.dictGetItemCount(dict));
        assertNull(Obj.dictGetItemName(dict, 0));
        assertEquals(0, Obj.dictGetItemByIndex(dict, 0));
        assertEquals(0, Obj.dictGetItemByName(dict, "None"));
        Document.close(doc);
        // Zero handles.
        assertEquals(0, Obj.getType(0));
        assertEquals(0, Obj.dictGetItemCount(0));
        assertNull(Obj.getName(0));
        Obj.setInt(0, 1);
    }

    @Test
    void newObjectsAreConsecutiveAndSaved() throws Exception {
        assumeTrue(Oracles.havePikepdf() && Oracles.haveQpdf(), "pikepdf and qpdf");
        File f = copy(TestLib.fixture("sample.pdf"), "adv-new.pdf");
        long doc = Document.open(f.getPath(), null);
        long a = Document.advNewIndirectObj(doc), b = Document.advNewIndirectObj(doc);
        assertEquals(num(a) + 1, num(b));
        assertEquals(0, a >>> 32);
        assertEquals(0, b >>> 32);
        long src = Document.advGetObj(doc, a);
        Obj.setInt(src, 42);
        long c = Document.advNewIndirectObjWithData(doc, src);
        assertEquals(num(b) + 1, num(c));
        Obj.setInt(src, 43);  // the copy is deep
        long flate = Document.advNewFlateStream(doc, "flate data".getBytes(StandardCharsets.US_ASCII));
        long raw = Document.advNewRawStream(doc, new byte[] {0, 1, 2, (byte) 0xFF});
        assertTrue(Document.save(doc));
        Document.close(doc);
        assertTrue(Oracles.qpdfClean(f, null));
        assertEquals("i:43", canon(f, num(a)));
        assertEquals("null", canon(f, num(b)));
        assertEquals("i:42", canon(f, num(c)));
        assertTrue(canon(f, num(flate)).contains(hex("Filter") + "=n:" + hex("FlateDecode")));
        Oracles.Run data = Oracles.run("qpdf", "--show-object=" + num(flate), "--filtered-stream-data", f.getPath());
        assertEquals("flate data", data.text());
        Oracles.Run rawData = Oracles.run("qpdf", "--show-object=" + num(raw), "--raw-stream-data", f.getPath());
        assertArrayEquals(new byte[] {0, 1, 2, (byte) 0xFF}, rawData.out);
    }

    static final String[] NAMES = {"With Blank", "a/b", "x#y", "café", "日本", "(p)"};
    static final byte[][] STRINGS = {
        "a(b)c".getBytes(StandardCharsets.US_ASCII),
        "un(balanced".getBytes(StandardCharsets.US_ASCII),
        "back\\slash\\".getBytes(StandardCharsets.US_ASCII),
        {0, 1, 2, 10, 13, 9, (byte) 0x80, (byte) 0xFF, '(', ')', '\\', 0},
        {},
    };

    /** Edits a page dictionary and the catalog of a corpus copy, saves, and reads the values back three ways. */
    void editAndCheck(String corpusName, String copyName) throws Exception {
        File original = TestLib.corpus(corpusName);
        assumeTrue(original != null, "no corpus");
        assumeTrue(Oracles.havePikepdf() && Oracles.haveQpdf(), "pikepdf and qpdf");
        File f = copy(original, copyName);
        long doc = Document.open(f.getPath(), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        long pageRef = Page.advGetRef(page);
        assertNotEquals(0, pageRef);
        long pageObj = Document.advGetObj(doc, pageRef);
        assertEquals(7, Obj.getType(pageObj));
        // A dictionary of every name as key and value, and an array of the strings.
        long extra = Document.advGetObj(doc, Document.advNewIndirectObj(doc));
        for (String n : NAMES) {
            Obj.dictSetItem(extra, n);
            Obj.setName(Obj.dictGetItemByName(extra, n), n);
        }
        Obj.dictSetItem(extra, "Strings");
        long strings = Obj.dictGetItemByName(extra, "Strings");
        for (int i = 0; i < STRINGS.length; i++) {
            Obj.arrayAppendItem(strings);
            Obj.setHexString(Obj.arrayGetItem(strings, i), STRINGS[i]);
        }
        Obj.dictSetItem(extra, "Text");
        Obj.setAsciiString(Obj.dictGetItemByName(extra, "Text"), "(x) \\ y");
        Obj.dictSetItem(extra, "Real");
        Obj.setReal(Obj.dictGetItemByName(extra, "Real"), 1.5f);
        long extraRef = ((long) 0 << 32) | num(Document.advNewIndirectObjWithData(doc, extra));
        Obj.dictSetItem(pageObj, "VxExtra");
        Obj.setReference(Obj.dictGetItemByName(pageObj, "VxExtra"), extraRef);
        Obj.dictSetItem(pageObj, "VxFlag");
        Obj.setBoolean(Obj.dictGetItemByName(pageObj, "VxFlag"), true);
        Page.advReload(page);
        Page.close(page);
        assertTrue(Document.save(doc));
        Document.close(doc);
        assertTrue(Oracles.qpdfClean(f, null), "qpdf --check " + copyName);

        StringBuilder want = new StringBuilder("{");
        List<String> entries = new ArrayList<>();
        for (String n : NAMES) entries.add(hex(n) + "=n:" + hex(n));
        entries.add(hex("Real") + "=r:1.5");
        StringBuilder arr = new StringBuilder("[");
        for (int i = 0; i < STRINGS.length; i++) arr.append(i > 0 ? " " : "").append("s:").append(hex(STRINGS[i]));
        entries.add(hex("Strings") + "=" + arr + "]");
        entries.add(hex("Text") + "=s:" + hex("(x) \\ y"));
        entries.sort(null);
        want.append(String.join(" ", entries)).append("}");
        assertEquals(want.toString(), canon(f, num(extraRef)));
        String pageText = canon(f, num(pageRef));
        assertTrue(pageText.contains(hex("VxExtra") + "=R:" + num(extraRef) + ".0"), pageText);
        assertTrue(pageText.contains(hex("VxFlag") + "=true"), pageText);

        // Our own reading of the saved file gives the same values back.
        doc = Document.open(f.getPath(), null);
        long back = Document.advGetObj(doc, extraRef);
        List<String> keys = new ArrayList<>();
        for (int i = 0; i < Obj.dictGetItemCount(back); i++) keys.add(Obj.dictGetItemName(back, i));
        for (String n : NAMES) {
            assertTrue(keys.contains(n), n + " in " + keys);
            assertEquals(n, Obj.getName(Obj.dictGetItemByName(back, n)));
        }
        long s = Obj.dictGetItemByName(back, "Strings");
        for (int i = 0; i < STRINGS.length; i++) assertArrayEquals(STRINGS[i], Obj.getHexString(Obj.arrayGetItem(s, i)));
        assertEquals("(x) \\ y", Obj.getAsciiString(Obj.dictGetItemByName(back, "Text")));
        Document.close(doc);
    }

    @Test
    void corpusEditsSaveCleanAndReadBack() throws Exception {
        editAndCheck("qpdf/11-pages.pdf", "adv-11-pages.pdf");
        editAndCheck("qpdf/annotations-rotated-90.pdf", "adv-rotated.pdf");
    }

    /** Earlier handles stay valid while thousands of objects are added (run under ASan). */
    @Test
    void handlesOutliveTableGrowth() throws Exception {
        long doc = open("adv-growth.pdf");
        long first = Document.advGetObj(doc, Document.advGetRef(doc));
        assertEquals(7, Obj.getType(first));
        long item = Obj.dictGetItemByName(first, "Pages");
        List<Long> taken = new ArrayList<>();
        for (int i = 0; i < 3000; i++) {
            long h = Document.advGetObj(doc, Document.advNewIndirectObj(doc));
            Obj.setInt(h, i);
            if (i % 300 == 0) taken.add(h);
        }
        assertEquals(7, Obj.getType(first));
        assertEquals(8, Obj.getType(item));
        Obj.dictSetItem(first, "VxLate");
        for (int k = 0; k < taken.size(); k++) assertEquals(k * 300, Obj.getInt(taken.get(k)));
        // An item handle ends when its array moves it: the stale handle is refused.
        long arr = Document.advGetObj(doc, Document.advNewIndirectObj(doc));
        Obj.arrayAppendItem(arr);
        long zero = Obj.arrayGetItem(arr, 0);
        Obj.setInt(zero, 5);
        for (int i = 0; i < 40; i++) Obj.arrayAppendItem(arr);
        assertEquals(0, Obj.getType(zero));
        Obj.setInt(zero, 9);  // refused, nothing happens
        assertEquals(5, Obj.getInt(Obj.arrayGetItem(arr, 0)));
        long inner = Obj.arrayGetItem(arr, 1);
        Obj.dictSetItem(inner, "K");
        long deep = Obj.dictGetItemByName(inner, "K");
        Obj.arrayRemoveItem(arr, 1);
        assertEquals(0, Obj.getType(deep));
        // A save keeps values readable through earlier handles.
        assertTrue(Document.save(doc));
        assertEquals(7, Obj.getType(first));
        Document.close(doc);
        // Closing the document ends its handles.
        assertEquals(0, Obj.getType(first));
        assertEquals(0, Obj.getInt(taken.get(1)));
    }

    /** Nested handles taken before each edit: root ("0".."4" the annotations of stale-values.pdf, "P" the page), keys and indices. */
    static final String[] NESTED = {
        "0/Rect", "0/Rect/0", "0/C", "0/C/1", "0/IC/2", "0/Contents", "0/Border/2",
        "1/Rect/1", "1/C", "1/C/0", "1/Contents",
        "2/V", "2/Rect/3",
        "3/V", "3/AS", "3/AP/N",
        "4/V", "4/Opt", "4/Opt/1",
        "P/Annots", "P/Annots/0", "P/MediaBox/2",
    };

    /** What a document, its first page and the annotations' handles are while one row runs. */
    static final class Ctx {
        long doc, page;
        long[] annots = new long[5];
        Map<String, Long> refs = new HashMap<>();
    }

    static long root(Ctx c, String name) {
        return Document.advGetObj(c.doc, c.refs.get(name));
    }

    /** The handle at path, following keys and indices from a freshly taken root; 0 when absent. */
    static long at(Ctx c, String path) {
        String[] parts = path.split("/");
        long h = root(c, parts[0]);
        for (int i = 1; i < parts.length && h != 0; i++) {
            String p = parts[i];
            if (Character.isDigit(p.charAt(0))) {
                if (Obj.getType(h) != 6) return 0;
                h = Obj.arrayGetItem(h, Integer.parseInt(p));
            } else {
                if (Obj.getType(h) != 7 && Obj.getType(h) != 9) return 0;
                h = Obj.dictGetItemByName(h, p);
            }
        }
        return h;
    }

    /** A value in one short text: its kind and contents. */
    static String print(long h) {
        int t = Obj.getType(h);
        switch (t) {
            case 1: return "b" + Obj.getBoolean(h);
            case 2: return "i" + Obj.getInt(h);
            case 3: return "r" + Obj.getReal(h);
            case 4: return "s" + Obj.getTextString(h);
            case 5: return "n" + Obj.getName(h);
            case 6: return "a" + Obj.arrayGetItemCount(h);
            case 7: return "d" + Obj.dictGetItemCount(h);
            case 8: return "R" + Obj.getReference(h);
            default: return "t" + t;
        }
    }

    /** Every getter of a refused handle answers its failure value, and a write through it does nothing. */
    static void assertRefused(long h, String what) {
        assertEquals(0, Obj.getType(h), what);
        assertNull(Obj.getName(h), what);
        assertNull(Obj.getHexString(h), what);
        assertNull(Obj.getTextString(h), what);
        assertEquals(0, Obj.getReference(h), what);
        assertEquals(0, Obj.getInt(h), what);
        assertEquals(0, Obj.arrayGetItemCount(h), what);
        assertEquals(0, Obj.dictGetItemCount(h), what);
        assertEquals(0, Obj.arrayGetItem(h, 0), what);
        assertEquals(0, Obj.dictGetItemByName(h, "Rect"), what);
        Obj.setInt(h, 99);
        Obj.dictSetItem(h, "VxStale");
        assertEquals(0, Obj.getType(h), what);
    }

    /**
     * Each row takes nested handles into annotation, field and page dictionaries, runs one edit of the engine, then:
     * every handle into a value the edit replaced answers its failure value (ASan: never a read of freed memory), every
     * handle into a value left alone reads what it read before, a fresh handle reads the new value, and a save of
     * marks written through fresh and surviving handles is qpdf-clean with the marks read back by pikepdf.
     */
    @Test
    void nestedHandlesEndWithTheirValues() throws Exception {
        FormFieldsTest.annotationFont();  // field appearances need a font
        boolean oracles = Oracles.havePikepdf() && Oracles.haveQpdf();
        record Case(String name, Consumer<Ctx> edit, List<String> stale, List<String> alive, String fresh,
                    String freshPrint, String markRoot, boolean survivorsSaved) {}
        List<String> none = List.of();
        List<String> first = List.of("0/Rect", "0/Rect/0", "0/C", "0/C/1", "0/IC/2", "0/Contents", "0/Border/2");
        List<String> second = List.of("1/Rect/1", "1/C", "1/C/0", "1/Contents");
        List<String> page = List.of("P/Annots", "P/Annots/0", "P/MediaBox/2");
        List<String> all = List.of(NESTED);
        List<String> others = new ArrayList<>(second);
        others.addAll(List.of("2/V", "3/AS", "4/Opt/1"));
        List<Case> cases = List.of(
                new Case("annotation rectangle", c -> Page.setAnnotRect(c.page, c.annots[0],
                        new float[] {60, 410, 170, 480}), first, others, "0/Rect/2", "r170.0", "0", true),
                new Case("stroke colour", c -> assertTrue(Page.setAnnotStrokeColor(c.page, c.annots[0], 0xFF00FF00)),
                        first, others, "0/C/1", "r1.0", "0", true),
                new Case("fill colour", c -> assertTrue(Page.setAnnotFillColor(c.page, c.annots[0], 0xFFFF0000)),
                        first, others, "0/IC/0", "r1.0", "0", true),
                new Case("contents", c -> assertTrue(Page.setAnnotPopupText(c.page, c.annots[0], "changed")),
                        first, others, "0/Contents", "schanged", "0", true),
                new Case("text field value", c -> assertTrue(Page.setAnnotEditText(c.page, c.annots[2], "typed")),
                        List.of("2/V", "2/Rect/3"), second, "2/V", "styped", "2", true),
                new Case("check box", c -> assertTrue(Page.setAnnotCheckValue(c.page, c.annots[3], true)),
                        List.of("3/V", "3/AS", "3/AP/N"), second, "3/AS", "nYes", "3", true),
                new Case("combo selection", c -> assertTrue(Page.setAnnotComboItem(c.page, c.annots[4], 2)),
                        List.of("4/V", "4/Opt", "4/Opt/1"), second, "4/V", "sc", "4", true),
                new Case("annotation removed", c -> assertTrue(Page.removeAnnot(c.page, c.annots[0])),
                        List.of("P/Annots", "P/Annots/0"), second, "P/Annots", "a4", "P", true),
                new Case("one annotation flattened", c -> assertTrue(Page.flateAnnot(c.page, c.annots[0])),
                        List.of("P/Annots", "P/Annots/0"), second, "P/Annots", "a4", "P", true),
                new Case("page flattened", c -> assertTrue(Page.flate(c.page)),
                        List.of("P/Annots", "P/Annots/0"), none, null, null, "P", true),
                new Case("annotation added", c -> assertTrue(Page.addAnnotRect2(c.page, new float[] {10, 10, 40, 40},
                        1, 0xFF0000FF, 0)), page, second, "P/MediaBox/2", "i400", "P", true),
                new Case("entry removed through adv", c -> Obj.dictRemoveItem(root(c, "0"), "C"),
                        List.of("0/C", "0/C/1"), List.of("0/Rect", "0/Rect/0", "0/Contents", "1/C/0"), "0/Rect/0",
                        "i50", "0", true),
                new Case("document reloaded", c -> Document.advReload(c.doc), none, all, "0/Rect/0", "i50", "0", true),
                new Case("page and annotation reloaded", c -> {
                    Page.advReload(c.page);
                    Page.advReloadAnnot(c.page, c.annots[0]);
                }, none, all, "0/Rect/0", "i50", "0", true),
                new Case("saved", c -> assertTrue(Document.save(c.doc)), none, all, "0/Rect/0", "i50", "0", false));
        for (int row = 0; row < cases.size(); row++) {
            Case k = cases.get(row);
            File f = copy(TestLib.fixture("annots/stale-values.pdf"), "adv-stale-" + row + ".pdf");
            Ctx c = new Ctx();
            c.doc = Document.open(f.getPath(), null);
            assertTrue(c.doc > 0, k.name);
            c.page = Document.getPage(c.doc, 0);
            assertEquals(5, Page.getAnnotCount(c.page), k.name);
            for (int i = 0; i < 5; i++) {
                c.annots[i] = Page.getAnnot(c.page, i);
                c.refs.put(Integer.toString(i), Page.advGetAnnotRef(c.page, c.annots[i]));
            }
            c.refs.put("P", Page.advGetRef(c.page));
            Map<String, Long> taken = new HashMap<>();
            Map<String, String> before = new HashMap<>();
            for (String path : NESTED) {
                long h = at(c, path);
                assertNotEquals(0, h, k.name + ": " + path);
                taken.put(path, h);
                before.put(path, print(h));
            }
            k.edit.accept(c);
            for (String path : NESTED) {
                long h = taken.get(path);
                String what = k.name + ": " + path;
                if (k.stale.contains(path)) {
                    assertRefused(h, what);
                } else if (k.alive.contains(path)) {
                    assertEquals(before.get(path), print(h), what);
                } else if (Obj.getType(h) != 0) {
                    // Neither promised: a handle either still reads its own value or is refused.
                    assertEquals(before.get(path), print(h), what);
                }
            }
            if (k.fresh != null) assertEquals(k.freshPrint, print(at(c, k.fresh)), k.name + ": fresh " + k.fresh);
            // Marks through a fresh handle and a survivor; the save writes both.
            long mark = root(c, k.markRoot);
            Obj.dictSetItem(mark, "VxMark");
            Obj.setInt(Obj.dictGetItemByName(mark, "VxMark"), row + 1);
            boolean survivor = k.survivorsSaved && k.alive.contains("1/C/0");
            if (survivor) Obj.setInt(taken.get("1/C/0"), 7);
            Page.close(c.page);
            assertTrue(Document.save(c.doc), k.name);
            Document.close(c.doc);
            for (long h : taken.values()) assertEquals(0, Obj.getType(h), k.name + ": closed");
            if (!oracles) continue;
            assertTrue(Oracles.qpdfClean(f, null), k.name + ": qpdf --check");
            String script = new File(System.getProperty("vexdoc.source"), "tests/java/oracles/media_facts.py").getPath();
            Oracles.Run r = Oracles.run(Oracles.PYTHON, script, "value", f.getPath(),
                    Integer.toString(num(c.refs.get(k.markRoot))), Integer.toString(num(c.refs.get("1"))));
            assertTrue(r != null && r.status == 0, k.name + ": pikepdf");
            String[] lines = r.text().trim().split("\n");
            assertTrue(lines[0].contains(hex("VxMark") + "=i:" + (row + 1)), k.name + ": " + lines[0]);
            // The engine may have stored the annotation with its colour as reals when it
            // loaded the page; the survivor wrote the first item.
            if (survivor) assertTrue(lines[1].contains(hex("C") + "=[i:7 "), k.name + ": " + lines[1]);
        }
    }

    @Test
    void readOnlyDocumentsRefuseEveryAdvExport() throws Exception {
        long doc = Document.openMem(TestPdf.page(100, 100, ""), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        assertEquals(0, Document.advGetObj(doc, 1));
        assertEquals(0, Document.advNewIndirectObj(doc));
        assertEquals(0, Document.advNewIndirectObjWithData(doc, 0));
        assertEquals(0, Document.advNewFlateStream(doc, new byte[] {1}));
        assertEquals(0, Document.advNewRawStream(doc, new byte[] {1}));
        assertEquals(0, Document.advGetRef(doc));
        Document.advReload(doc);
        assertEquals(0, Page.advGetRef(page));
        Page.advReload(page);
        assertEquals(0, Page.advGetAnnotRef(page, 0));
        Page.advReloadAnnot(page, 0);
        Page.close(page);
        Document.close(doc);
        // The writable twin answers.
        long w = open("adv-writable.pdf");
        long wp = Document.getPage(w, 0);
        assertEquals(1, num(Document.advGetRef(w)) > 0 ? 1 : 0);
        assertNotEquals(0, Page.advGetRef(wp));
        assertFalse(Document.advNewIndirectObj(w) == 0);
        Page.close(wp);
        Document.close(w);
        // A real annotation: read-only gives 0, writable its dictionary's reference.
        byte[] media = Files.readAllBytes(TestLib.fixture("annots/media.pdf").toPath());
        long ro = Document.openMem(media, null);
        long rp = Document.getPage(ro, 0);
        long annot = Page.getAnnot(rp, 0);
        assertNotEquals(0, annot);
        assertEquals(0, Page.advGetAnnotRef(rp, annot));
        Page.advReloadAnnot(rp, annot);
        Page.close(rp);
        Document.close(ro);
        File f = copy(TestLib.fixture("annots/media.pdf"), "adv-media.pdf");
        long wd = Document.open(f.getPath(), null);
        long wpg = Document.getPage(wd, 0);
        long wa = Page.getAnnot(wpg, 0);
        long ref = Page.advGetAnnotRef(wpg, wa);
        assertNotEquals(0, ref);
        long dict = Document.advGetObj(wd, ref);
        assertEquals("Sound", Obj.getName(Obj.dictGetItemByName(dict, "Subtype")));
        Obj.setReal(Obj.dictGetItemByName(dict, "F"), 0);
        Page.advReloadAnnot(wpg, wa);
        assertEquals(18, Page.getAnnotType(wpg, wa));
        // An annotation of another document's page is refused.
        assertEquals(0, Page.advGetAnnotRef(wpg, annot));
        Page.close(wpg);
        Document.close(wd);
    }
}
