package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vexlor.pdf.adv.Obj;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.HexFormat;
import java.util.List;
import java.util.function.LongConsumer;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Low-level objects at their limits: references whose generation is not the object's, handles kept across saves,
 * values and annotations of another document or page, strings and names with U+0000 and lone surrogates, references
 * and numbers that cannot be written. Saved files are checked by qpdf.
 */
class AdvObjLimitsTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static long open(String name) throws Exception {
        File f = AdvObjTest.copy(TestLib.fixture("sample.pdf"), name);
        long doc = Document.open(f.getPath(), null);
        assertTrue(doc > 0);
        return doc;
    }

    static File file(String name) throws Exception {
        return new File(TestLib.tmpDir(), name);
    }

    static String show(File f, int number) {
        return Oracles.run("qpdf", "--show-object=" + number, f.getPath()).text();
    }

    @Test
    void aReferenceOfAnotherGenerationFindsNothing() throws Exception {
        long doc = open("adv-gen.pdf");
        long root = Document.advGetRef(doc);
        int num = AdvObjTest.num(root);
        assertEquals(0, Document.advGetObj(doc, (5L << 32) | num));
        long catalog = Document.advGetObj(doc, root);
        assertEquals(7, Obj.getType(catalog));
        // Once the catalog is a changed object, too.
        assertEquals(0, Document.advGetObj(doc, (5L << 32) | num));
        assertEquals(0, Document.advGetObj(doc, (65536L << 32) | num));
        Obj.dictSetItem(catalog, "VxMark");
        Obj.setInt(Obj.dictGetItemByName(catalog, "VxMark"), 3);
        assertTrue(Document.save(doc));
        Document.close(doc);
        File f = file("adv-gen.pdf");
        String saved = new String(Files.readAllBytes(f.toPath()), StandardCharsets.ISO_8859_1);
        assertTrue(saved.contains("\n" + num + " 0 obj"));
        assertFalse(saved.contains("\n" + num + " 5 obj"));
        if (!Oracles.haveQpdf()) return;
        assertTrue(Oracles.qpdfClean(f, null));
        assertTrue(show(f, num).contains("/VxMark 3"), show(f, num));
    }

    @Test
    void handlesTakenBeforeASaveWriteIntoTheNextOne() throws Exception {
        long doc = open("adv-kept.pdf");
        long root = Document.advGetRef(doc);
        long catalog = Document.advGetObj(doc, root);
        Obj.dictSetItem(catalog, "VxFirst");
        long first = Obj.dictGetItemByName(catalog, "VxFirst");
        Obj.setInt(first, 1);
        assertTrue(Document.save(doc));
        // Through the handles taken before the save: a fresh handle sees it, the next save writes it.
        Obj.setInt(first, 2);
        Obj.dictSetItem(catalog, "VxSecond");
        Obj.setName(Obj.dictGetItemByName(catalog, "VxSecond"), "After");
        long fresh = Document.advGetObj(doc, root);
        assertEquals(2, Obj.getInt(Obj.dictGetItemByName(fresh, "VxFirst")));
        assertEquals("After", Obj.getName(Obj.dictGetItemByName(fresh, "VxSecond")));
        assertTrue(Document.save(doc));
        Obj.setInt(first, 3);
        assertTrue(Document.save(doc));
        Document.close(doc);
        File f = file("adv-kept.pdf");
        if (Oracles.haveQpdf()) {
            assertTrue(Oracles.qpdfClean(f, null));
            String text = show(f, AdvObjTest.num(root));
            assertTrue(text.contains("/VxFirst 3") && text.contains("/VxSecond /After"), text);
        }
        long back = Document.open(f.getPath(), null);
        long c = Document.advGetObj(back, root);
        assertEquals(3, Obj.getInt(Obj.dictGetItemByName(c, "VxFirst")));
        Document.close(back);
    }

    @Test
    void valuesAndAnnotationsOfAnotherDocumentOrPageAreRefused() throws Exception {
        long a = open("adv-foreign-a.pdf");
        long b = open("adv-foreign-b.pdf");
        long objB = Document.advGetObj(b, Document.advNewIndirectObj(b));
        Obj.dictSetItem(objB, "R");
        Obj.setReference(Obj.dictGetItemByName(objB, "R"), Document.advGetRef(b));
        assertEquals(0, Document.advNewIndirectObjWithData(a, objB));
        assertEquals(0, Document.advNewIndirectObjWithData(a, Obj.dictGetItemByName(objB, "R")));
        assertNotEquals(0, Document.advNewIndirectObjWithData(b, objB));
        Document.close(b);
        // Two pages of one document: an annotation answers only to its own page.
        long page0 = Document.getPage(a, 0);
        long page1 = Document.newPage(a, 1, 200, 200);
        assertTrue(Page.addAnnotRect2(page0, new float[] {10, 10, 50, 50}, 1, 0xFF0000FF, 0));
        long annot = Page.getAnnot(page0, Page.getAnnotCount(page0) - 1);
        assertNotEquals(0, Page.advGetAnnotRef(page0, annot));
        assertEquals(0, Page.advGetAnnotRef(page1, annot));
        Page.close(page1);
        Page.close(page0);
        Document.close(a);
    }

    static String hex(byte[] b) {
        return b == null ? null : HexFormat.of().formatHex(b);
    }

    /** Each row: a setter over a value first set to the integer 7, then the bytes the value holds (null: still 7). */
    @Test
    void stringsAndNamesKeepWhatWasGiven() throws Exception {
        long doc = open("adv-strings.pdf");
        record Case(String name, LongConsumer set, int type, String bytes, String text) {}
        List<Case> cases = List.of(
                new Case("ascii with U+0000", h -> Obj.setAsciiString(h, "a\u0000b"), 4, "610062", "a\u0000b"),
                new Case("text with U+0000", h -> Obj.setTextString(h, "a\u0000b"), 4, "feff006100000062",
                        "a\u0000b"),
                new Case("text with a lone surrogate", h -> Obj.setTextString(h, "\ud800lone"), 4,
                        "feffd800006c006f006e0065", "\ud800lone"),
                new Case("text with a pair", h -> Obj.setTextString(h, "\ud83d\ude00!"), 4, "feffd83dde000021",
                        "\ud83d\ude00!"),
                new Case("ascii with a lone surrogate", h -> Obj.setAsciiString(h, "\ud800lone"), 2, null, null),
                new Case("ascii with a lone low surrogate", h -> Obj.setAsciiString(h, "x\udc00"), 2, null, null),
                new Case("name with U+0000", h -> Obj.setName(h, "a\u0000b"), 2, null, null),
                new Case("name with a lone surrogate", h -> Obj.setName(h, "\ud800lone"), 2, null, null));
        for (Case c : cases) {
            long h = Document.advGetObj(doc, Document.advNewIndirectObj(doc));
            Obj.setInt(h, 7);
            c.set.accept(h);
            assertEquals(c.type, Obj.getType(h), c.name);
            if (c.type == 2) {
                assertEquals(7, Obj.getInt(h), c.name);
                continue;
            }
            assertEquals(c.bytes, hex(Obj.getHexString(h)), c.name);
            assertEquals(c.text, Obj.getTextString(h), c.name);
        }
        Document.close(doc);
    }

    /** Each row: a setter over an array item first set to the integer 7; refused rows leave the 7. */
    @Test
    void referencesAndNumbersThatCannotBeWrittenAreRefused() throws Exception {
        long doc = open("adv-numbers.pdf");
        record Case(String name, LongConsumer set, int type, long ref, float real, int getInt) {}
        List<Case> cases = List.of(
                new Case("reference 0", h -> Obj.setReference(h, 0), 2, 0, 7, 7),
                new Case("reference -1", h -> Obj.setReference(h, -1), 2, 0, 7, 7),
                new Case("negative number", h -> Obj.setReference(h, 0x80000001L), 2, 0, 7, 7),
                new Case("generation 70000", h -> Obj.setReference(h, (70000L << 32) | 5), 2, 0, 7, 7),
                new Case("generation 65535", h -> Obj.setReference(h, (65535L << 32) | 5), 8, (65535L << 32) | 5, 0,
                        0),
                new Case("reference 5", h -> Obj.setReference(h, 5), 8, 5, 0, 0),
                new Case("NaN", h -> Obj.setReal(h, Float.NaN), 2, 0, 7, 7),
                new Case("infinity", h -> Obj.setReal(h, Float.NEGATIVE_INFINITY), 2, 0, 7, 7),
                new Case("1e12", h -> Obj.setReal(h, 1e12f), 2, 0, 7, 7),
                new Case("1e10", h -> Obj.setReal(h, 1e10f), 3, 0, 1e10f, Integer.MAX_VALUE),
                new Case("-1e10", h -> Obj.setReal(h, -1e10f), 3, 0, -1e10f, Integer.MIN_VALUE),
                new Case("1.5", h -> Obj.setReal(h, 1.5f), 3, 0, 1.5f, 2));
        for (Case c : cases) {
            long array = Document.advGetObj(doc, Document.advNewIndirectObj(doc));
            Obj.arrayAppendItem(array);
            long h = Obj.arrayGetItem(array, 0);
            Obj.setInt(h, 7);
            c.set.accept(h);
            assertEquals(c.type, Obj.getType(h), c.name);
            assertEquals(c.ref, Obj.getReference(h), c.name);
            assertEquals(c.real, Obj.getReal(h), Math.abs(c.real) * 1e-6, c.name);
            assertEquals(c.getInt, Obj.getInt(h), c.name);
        }
        assertTrue(Document.save(doc));
        Document.close(doc);
        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(file("adv-numbers.pdf"), null));
    }
}
