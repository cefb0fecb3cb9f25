package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** The bookmark database through its Java class: the file's bytes, lists, names and refusals. */
class BMDatabaseTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static File fresh(String name) throws Exception {
        File f = new File(TestLib.tmpDir(), name);
        Files.deleteIfExists(f.toPath());
        return f;
    }

    @Test
    void theExampleFileByteForByte() throws Exception {
        File f = fresh("bm-example.db");
        long db = BMDatabase.openAndCreate(f.getPath());
        assertNotEquals(0, db);
        assertArrayEquals(new byte[] {'V', 'X', 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Files.readAllBytes(f.toPath()));
        long rec = BMDatabase.recOpen(db, "a.pdf");
        assertNotEquals(0, rec);
        assertEquals(0, BMDatabase.recGetCount(rec));
        assertTrue(BMDatabase.recItemInsert(rec, "Chapter 1", 3));
        byte[] bytes = Files.readAllBytes(f.toPath());
        assertEquals(41, bytes.length);
        byte[] record = new byte[25];
        System.arraycopy(bytes, 16, record, 0, 25);
        assertArrayEquals(new byte[] {0x15, 0, 0, 0, 3, 0, 0, 0, 0, 'a', '.', 'p', 'd', 'f', 0,
                'C', 'h', 'a', 'p', 't', 'e', 'r', ' ', '1', 0}, record);
        assertEquals("Chapter 1", BMDatabase.recItemGetName(rec, 0));
        assertEquals(3, BMDatabase.recItemGetPage(rec, 0));
        assertEquals(-1, BMDatabase.recItemGetPage(rec, -1));
        assertEquals(-1, BMDatabase.recItemGetPage(rec, 1));
        assertNull(BMDatabase.recItemGetName(rec, 1));
        assertTrue(BMDatabase.recItemRemove(rec, 0));
        assertFalse(BMDatabase.recItemRemove(rec, 0));
        assertEquals(1, Files.readAllBytes(f.toPath())[24]);
        BMDatabase.recClose(rec);
        long again = BMDatabase.recOpen(db, "a.pdf");
        assertEquals(0, BMDatabase.recGetCount(again));
        BMDatabase.recClose(again);
        BMDatabase.close(db);
        assertEquals(41, f.length());
    }

    @Test
    void namesOfEveryScriptComeBackAndKeysAreSeparate() throws Exception {
        File f = fresh("bm-names.db");
        long db = BMDatabase.openAndCreate(f.getPath());
        long a = BMDatabase.recOpen(db, "d\u00e9j\u00e0.pdf"), b = BMDatabase.recOpen(db, "other");
        String[] names = {"Kapitel \u00fc", "\u7b2c\u4e00\u7ae0", "emoji \ud83d\ude00", "", "nul\u0000inside"};
        for (int i = 0; i < names.length; i++) assertTrue(BMDatabase.recItemInsert(a, names[i], i * 10));
        assertTrue(BMDatabase.recItemInsert(b, "x", 1));
        BMDatabase.recClose(a);
        BMDatabase.recClose(b);
        BMDatabase.close(db);

        db = BMDatabase.openAndCreate(f.getPath());
        a = BMDatabase.recOpen(db, "d\u00e9j\u00e0.pdf");
        assertEquals(names.length, BMDatabase.recGetCount(a));
        for (int i = 0; i < names.length; i++) {
            assertEquals(names[i], BMDatabase.recItemGetName(a, i));
            assertEquals(i * 10, BMDatabase.recItemGetPage(a, i));
        }
        b = BMDatabase.recOpen(db, "other");
        assertEquals(1, BMDatabase.recGetCount(b));
        BMDatabase.recClose(a);
        BMDatabase.recClose(b);
        BMDatabase.close(db);
    }

    @Test
    void namesOfAnyBytesInTheFileReachJavaSafely() throws Exception {
        // Records written by another writer: a standard 4-byte UTF-8 sequence
        // and bytes that are no UTF-8 at all (under -Xcheck:jni a string
        // made from them unchecked would be refused).
        File f = fresh("bm-foreign.db");
        byte[] header = {'V', 'X', 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        byte[][] names = {{(byte) 0xF0, (byte) 0x9F, (byte) 0x98, (byte) 0x80}, {'a', (byte) 0xFF, (byte) 0xC3}};
        java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream();
        out.write(header);
        for (byte[] name : names) {
            int length = 4 + 1 + 2 + name.length + 1; // page, flag, "k" NUL, name NUL
            out.write(new byte[] {(byte) length, 0, 0, 0, 7, 0, 0, 0, 0, 'k', 0});
            out.write(name);
            out.write(0);
        }
        Files.write(f.toPath(), out.toByteArray());
        long db = BMDatabase.openAndCreate(f.getPath());
        long rec = BMDatabase.recOpen(db, "k");
        assertEquals(2, BMDatabase.recGetCount(rec));
        assertEquals("\ud83d\ude00", BMDatabase.recItemGetName(rec, 0));
        String odd = BMDatabase.recItemGetName(rec, 1);
        assertEquals('a', odd.charAt(0));
        assertEquals(7, BMDatabase.recItemGetPage(rec, 1));
        BMDatabase.recClose(rec);
        BMDatabase.close(db);
    }

    @Test
    void aDocumentPassedByMistakeIsLeftAlone() throws Exception {
        File f = fresh("bm-not-a-db.pdf");
        byte[] pdf = "%PDF-1.4\n%%EOF\n".getBytes(StandardCharsets.US_ASCII);
        Files.write(f.toPath(), pdf);
        assertEquals(0, BMDatabase.openAndCreate(f.getPath()));
        assertArrayEquals(pdf, Files.readAllBytes(f.toPath()));
    }

    @Test
    void absentHandlesAndNullStringsGiveTheFailureValues() throws Exception {
        assertEquals(0, BMDatabase.openAndCreate(null));
        assertEquals(0, BMDatabase.recOpen(0, "k"));
        assertEquals(0, BMDatabase.recGetCount(0));
        assertNull(BMDatabase.recItemGetName(0, 0));
        assertEquals(-1, BMDatabase.recItemGetPage(0, 0));
        assertFalse(BMDatabase.recItemRemove(0, 0));
        assertFalse(BMDatabase.recItemInsert(0, "n", 1));
        BMDatabase.recClose(0);
        BMDatabase.close(0);
        File f = fresh("bm-null.db");
        long db = BMDatabase.openAndCreate(f.getPath());
        assertEquals(0, BMDatabase.recOpen(db, null));
        long rec = BMDatabase.recOpen(db, "k");
        assertFalse(BMDatabase.recItemInsert(rec, null, 1));
        // A record the reader would refuse is not written.
        assertFalse(BMDatabase.recItemInsert(rec, "n".repeat(4085), 1));
        assertEquals(16, f.length());
        BMDatabase.recClose(rec);
        BMDatabase.close(db);
    }
}
