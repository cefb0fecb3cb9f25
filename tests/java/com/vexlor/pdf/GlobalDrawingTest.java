package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import android.graphics.Bitmap;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.Callable;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The standard-font outline slots and the other files of fonts and maps named from Java, and the annotation icons
 * drawn into bitmaps.
 */
class GlobalDrawingTest {
    static final int HELVETICA = 4;

    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static byte[] bytes(Bitmap b) {
        ByteBuffer p = b.pixels();
        byte[] out = new byte[p.capacity()];
        p.get(0, out);
        return out;
    }

    static Bitmap filled(int w, int h, Bitmap.Config config, int value) {
        Bitmap b = Bitmap.createBitmap(w, h, config);
        ByteBuffer p = b.pixels().order(ByteOrder.nativeOrder());
        if (config == Bitmap.Config.ARGB_8888) {
            for (int i = 0; i < w * h; i++) p.putInt(4 * i, value);
        } else {
            for (int i = 0; i < w * h; i++) p.putShort(2 * i, (short) value);
        }
        return b;
    }

    @Test
    void annotationIcons() {
        // type, icon, expected result
        int[][] cases = {{1, 0, 1}, {1, 15, 1}, {1, 16, 0}, {1, -1, 0}, {17, 0, 1}, {17, 4, 1}, {17, 5, 0}, {2, 0, 0}};
        for (int[] c : cases) {
            Bitmap b = filled(48, 48, Bitmap.Config.ARGB_8888, 0x11223344);
            byte[] before = bytes(b);
            assertEquals(c[2] == 1, Global.drawAnnotIcon(c[0], c[1], b), c[0] + "/" + c[1]);
            if (c[2] == 0) assertArrayEquals(before, bytes(b), c[0] + "/" + c[1] + " changed the bitmap");
            else assertFalse(java.util.Arrays.equals(before, bytes(b)), c[0] + "/" + c[1] + " drew nothing");
        }
        // Attachment icon 4 is icon 0's picture.
        Bitmap a0 = filled(48, 48, Bitmap.Config.ARGB_8888, 0), a4 = filled(48, 48, Bitmap.Config.ARGB_8888, 0);
        assertTrue(Global.drawAnnotIcon(17, 0, a0));
        assertTrue(Global.drawAnnotIcon(17, 4, a4));
        assertArrayEquals(bytes(a0), bytes(a4));
        // A larger bitmap gets the icon at the same place and size.
        Bitmap small = filled(48, 48, Bitmap.Config.ARGB_8888, 0), big = filled(96, 96, Bitmap.Config.ARGB_8888, 0);
        assertTrue(Global.drawAnnotIcon(1, 3, small));
        assertTrue(Global.drawAnnotIcon(1, 3, big));
        ByteBuffer s = small.pixels(), g = big.pixels();
        for (int y = 0; y < 96; y++)
            for (int x = 0; x < 96; x++)
                for (int k = 0; k < 4; k++) {
                    int inBig = g.get(4 * (y * 96 + x) + k) & 255;
                    int expected = x < 48 && y < 48 ? s.get(4 * (y * 48 + x) + k) & 255 : 0;
                    assertEquals(expected, inBig, "pixel " + x + "," + y);
                }
        // RGB_565 pixels the icon does not touch keep their value exactly.
        Bitmap b565 = filled(96, 96, Bitmap.Config.RGB_565, 0x7BEF);
        assertTrue(Global.drawAnnotIcon(1, 0, b565));
        ByteBuffer p = b565.pixels().order(ByteOrder.nativeOrder());
        assertEquals((short) 0x7BEF, p.getShort(2 * (95 * 96 + 95)));
        assertNotEquals((short) 0x7BEF, p.getShort(2 * (24 * 96 + 24)));
        Bitmap b4444 = filled(48, 48, Bitmap.Config.ARGB_4444, 0x1234);
        assertTrue(Global.drawAnnotIcon(17, 1, b4444));
        assertEquals((short) 0x1234, b4444.pixels().order(ByteOrder.nativeOrder()).getShort(2 * (47 * 48 + 47)));
        // A_8 and null bitmaps are refused.
        assertFalse(Global.drawAnnotIcon(1, 0, Bitmap.createBitmap(48, 48, Bitmap.Config.ALPHA_8)));
        assertFalse(Global.drawAnnotIcon(1, 0, null));
    }

    /** Dark pixels of page 1 of a document opened now. */
    static int inkOfNewDocument(byte[] pdf) {
        long doc = Document.openMem(pdf, null);
        long page = Document.getPage(doc, 0);
        int[] px = new int[120 * 40];
        java.util.Arrays.fill(px, -1);  // drawn over white
        long m = Matrix.createScale(1, -1, 0, 40);
        Page.renderPrepare(page, 0);
        assertTrue(Page.renderToBuf(page, px, 120, 40, m, 1));
        Matrix.destroy(m);
        Page.close(page);
        Document.close(doc);
        int ink = 0;
        for (int v : px) if ((v & 0xFF) < 128) ink++;
        return ink;
    }

    @Test
    void standardFontSlots() {
        String dir = System.getProperty("vexdoc.stdfonts");
        assumeTrue(dir != null && new File(dir, "Helvetica.stdfont").isFile(), "no standard-font outline files");
        String helvetica = new File(dir, "Helvetica.stdfont").getPath();
        // No face registered: a standard font draws only from its outline slot.
        Global.fontfileListStart();
        Global.fontfileListEnd();
        Global.unloadStdFont(HELVETICA);
        byte[] pdf = TestPdf.page(120, 40, "BT /F1 24 Tf 5 10 Td (Hello) Tj ET",
                "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>");
        assertEquals(0, inkOfNewDocument(pdf));
        // Indices outside 0-13 and null paths change nothing.
        Global.loadStdFont(-1, helvetica);
        Global.loadStdFont(14, helvetica);
        Global.loadStdFont(HELVETICA, null);
        Global.unloadStdFont(99);
        assertEquals(0, inkOfNewDocument(pdf));
        Global.loadStdFont(HELVETICA, helvetica);
        Global.loadStdFont(HELVETICA, "/nonexistent/file");  // the slot is loaded: nothing read
        int inked = inkOfNewDocument(pdf);
        assertTrue(inked > 50, "ink " + inked);
        Global.unloadStdFont(HELVETICA);
        assertEquals(0, inkOfNewDocument(pdf));
        Global.loadStdFont(HELVETICA, helvetica);
        assertEquals(inked, inkOfNewDocument(pdf));
    }

    /** What returnsPromptly answers for a call that did not return. */
    static final Object HUNG = new Object();

    /**
     * The call's answer, when it returns within 20 seconds; otherwise HUNG, after letting the open that waits on the
     * pipe go (a writer comes and leaves) so the rest of the class can run.
     */
    static Object returnsPromptly(String what, File fifo, Callable<Object> call) throws Exception {
        Object[] got = new Object[1];
        Throwable[] thrown = new Throwable[1];
        Thread t = new Thread(() -> {
            try {
                got[0] = call.call();
            } catch (Throwable e) {
                thrown[0] = e;
            }
        });
        t.setDaemon(true);  // a call stuck in the open must not keep the JVM
        t.start();
        t.join(20_000);
        if (t.isAlive()) {
            Thread writer = new Thread(() -> {
                try (FileOutputStream w = new FileOutputStream(fifo)) {
                    // opened and closed: the reader sees the end of the file
                } catch (IOException e) {
                    // nothing more to do
                }
            });
            writer.setDaemon(true);
            writer.start();
            t.join(20_000);
            return HUNG;
        }
        if (thrown[0] != null) throw new AssertionError(what, thrown[0]);
        return got[0];
    }

    /**
     * A pipe named as a standard-font outline file, a CMap or Unicode-map resource, the CMYK table, or put where a
     * listed font file was is never opened (the open waited for a writer forever): each call answers as for a file
     * it cannot read, and a later call with a regular file still loads the slot.
     */
    @Test
    void pipesNamedAsFontOrMapFilesAreNotOpened() throws Exception {
        String dir = System.getProperty("vexdoc.stdfonts");
        assumeTrue(dir != null && new File(dir, "Helvetica.stdfont").isFile(), "no standard-font outline files");
        File sans = new File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        assumeTrue(sans.exists(), "DejaVu Sans missing");
        File fifo = new File(TestLib.tmpDir(), "global-paths.fifo");
        Files.deleteIfExists(fifo.toPath());
        assertEquals(0, new ProcessBuilder("mkfifo", fifo.getPath()).start().waitFor());
        // A listed font file replaced by a pipe after the list was made.
        File listed = new File(TestLib.tmpDir(), "global-paths-face.ttf");
        Files.copy(sans.toPath(), listed.toPath(), java.nio.file.StandardCopyOption.REPLACE_EXISTING);
        Global.fontfileListStart();
        Global.fontfileListAdd(listed.getPath());
        Global.fontfileListEnd();
        Files.delete(listed.toPath());
        assertEquals(0, new ProcessBuilder("mkfifo", listed.getPath()).start().waitFor());
        File pdf = TestLib.copyOfFixture("editing/bare_page.pdf", "global-paths.pdf");
        long doc = Document.open(pdf.getPath(), null);
        assertTrue(doc > 0);

        Global.unloadStdFont(HELVETICA);
        String p = fifo.getPath();
        Map<String, Callable<Object>> calls = new LinkedHashMap<>();
        calls.put("loadStdFont", () -> {
            Global.loadStdFont(HELVETICA, p);
            return null;
        });
        calls.put("setCMapsPath cmaps", () -> {
            Global.setCMapsPath(p, null);
            return null;
        });
        calls.put("setCMapsPath umaps", () -> {
            Global.setCMapsPath(null, p);
            return null;
        });
        calls.put("setCMYKICCPath", () -> Global.setCMYKICCPath(p));
        calls.put("newFontCID of a listed face", () -> Document.newFontCID(doc, "DejaVu Sans", 8));
        Map<String, Object> answers = new LinkedHashMap<>();
        List<String> hung = new ArrayList<>();
        for (Map.Entry<String, Callable<Object>> c : calls.entrySet()) {
            Object got = returnsPromptly(c.getKey(), c.getKey().startsWith("newFontCID") ? listed : fifo, c.getValue());
            if (got == HUNG) hung.add(c.getKey());
            answers.put(c.getKey(), got);
        }
        assertEquals(List.of(), hung, "calls that never returned");
        assertEquals(false, answers.get("setCMYKICCPath"));
        assertEquals(0L, answers.get("newFontCID of a listed face"));
        Document.close(doc);

        // The slot stayed empty; a regular file loads it.
        byte[] page = TestPdf.page(120, 40, "BT /F1 24 Tf 5 10 Td (Hello) Tj ET",
                "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>");
        Global.fontfileListStart();
        Global.fontfileListEnd();
        assertEquals(0, inkOfNewDocument(page));
        Global.loadStdFont(HELVETICA, new File(dir, "Helvetica.stdfont").getPath());
        assertTrue(inkOfNewDocument(page) > 50);
        Global.setCMapsPath(null, null);
        Files.deleteIfExists(fifo.toPath());
        Files.deleteIfExists(listed.toPath());
    }
}
