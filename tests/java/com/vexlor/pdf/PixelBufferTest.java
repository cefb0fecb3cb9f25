package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.graphics.Bitmap;
import java.io.File;
import java.io.FileOutputStream;
import java.io.RandomAccessFile;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** DIB and BMP handles: copies, fills, colour operations and raw dumps. */
class PixelBufferTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    /** A DIB's pixels read through a 1x1 RGBA bitmap copy of each pixel. */
    static int[] pixelOf(long dib, int x, int y) {
        Bitmap b = Bitmap.createBitmap(1, 1, Bitmap.Config.ARGB_8888);
        long bmp = BMP.get(b);
        DIB.drawToBmp(dib, bmp, -x, -y);
        BMP.free(b, bmp);
        ByteBuffer p = b.pixels();
        return new int[] {p.get(0) & 255, p.get(1) & 255, p.get(2) & 255, p.get(3) & 255};
    }

    @Test
    void getKeepsOrGrowsTheBlock() {
        long dib = DIB.get(0, 10, 10);
        assertNotEquals(0, dib);
        assertEquals(dib, DIB.get(dib, 5, 20)); // 400 bytes still suffice
        long grown = DIB.get(dib, 20, 20);
        assertNotEquals(0, grown);
        // Sizes whose byte count would overflow or is negative: no block.
        assertEquals(0, DIB.get(0, 65536, 65536));
        assertEquals(0, DIB.get(0, -1, 10));
        DIB.free(grown);
        DIB.free(0);
    }

    @Test
    void rectFillsBlendAndStore() {
        long dib = DIB.get(0, 4, 4);
        DIB.drawRect(dib, 0xFFFFFFFF, 0, 0, 4, 4, 0);
        DIB.drawRect(dib, 0x80FF0000, 0, 0, 1, 1, 0);
        assertArrayEquals(new int[] {255, 127, 127, 255}, pixelOf(dib, 0, 0));
        DIB.drawRect(dib, 0x02FF0000, 1, 0, 1, 1, 0);
        assertArrayEquals(new int[] {255, 255, 255, 255}, pixelOf(dib, 1, 0));
        DIB.drawRect(dib, 0x02FF0000, 1, 0, 1, 1, 1);
        assertArrayEquals(new int[] {255, 0, 0, 2}, pixelOf(dib, 1, 0));
        // Clipped at the edges; zero and negative sizes do nothing.
        DIB.drawRect(dib, 0xFF00FF00, -2, 3, 3, 9, 0);
        assertArrayEquals(new int[] {0, 255, 0, 255}, pixelOf(dib, 0, 3));
        DIB.drawRect(dib, 0xFF0000FF, 3, 3, 0, 5, 0);
        assertArrayEquals(new int[] {255, 255, 255, 255}, pixelOf(dib, 3, 3));
        DIB.drawRect(dib, 0xFFFF0000, 2, 2, 1, 1, 0);
        DIB.makeGray(dib);
        assertArrayEquals(new int[] {76, 76, 76, 255}, pixelOf(dib, 2, 2));
        DIB.free(dib);
    }

    @Test
    void copiesAreClipped() {
        long src = DIB.get(0, 10, 10);
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++) DIB.drawRect(src, 0xFF000000 | (x << 16) | (y << 8), x, y, 1, 1, 0);
        long dst = DIB.get(0, 10, 10);
        DIB.drawRect(dst, 0xFFFFFFFF, 0, 0, 10, 10, 0);
        DIB.drawToDIB(src, dst, -5, -5);
        assertArrayEquals(new int[] {5, 5, 0, 255}, pixelOf(dst, 0, 0));
        assertArrayEquals(new int[] {9, 9, 0, 255}, pixelOf(dst, 4, 4));
        assertArrayEquals(new int[] {255, 255, 255, 255}, pixelOf(dst, 5, 5));
        DIB.drawToDIB(src, dst, 100, 0);
        DIB.drawToDIB(src, dst, Integer.MIN_VALUE, Integer.MIN_VALUE);
        DIB.drawToDIB(src, dst, Integer.MAX_VALUE, 0);
        DIB.free(src);
        DIB.free(dst);
    }

    @Test
    void sixteenBitFormats() {
        Bitmap b4 = Bitmap.createBitmap(3, 1, Bitmap.Config.ARGB_4444);
        b4.pixels().putShort(0, (short) 0x1234).putShort(2, (short) 0xF8F7).putShort(4, (short) 0x1230);
        long h4 = BMP.get(b4);
        assertNotEquals(0, h4);
        assertTrue(b4.isLocked());
        BMP.invert(h4);
        assertEquals((short) 0xEDC4, b4.pixels().getShort(0));
        BMP.invert(h4);
        BMP.mulAlpha(h4);
        assertEquals((short) 0x7477, b4.pixels().getShort(2));
        assertEquals((short) 0, b4.pixels().getShort(4));
        BMP.drawRect(h4, 0xFFFFFFFF, 0, 0, 3, 1, 0);
        assertEquals((short) 0xFFFF, b4.pixels().getShort(0));
        BMP.free(b4, h4);
        assertFalse(b4.isLocked());

        Bitmap b5 = Bitmap.createBitmap(2, 2, Bitmap.Config.RGB_565);
        long h5 = BMP.get(b5);
        long dib = DIB.get(0, 2, 2);
        DIB.drawRect(dib, 0xFFFF0000, 0, 0, 2, 2, 0);
        DIB.drawToBmp(dib, h5, 0, 0);
        assertEquals((short) 0xF800, b5.pixels().getShort(0));
        // Unpacking and packing is lossless for 565 values.
        b5.pixels().putShort(2, (short) 0x1234);
        BMP.drawToDIB(h5, dib, 0, 0);
        DIB.drawToBmp(dib, h5, 0, 0);
        assertEquals((short) 0x1234, b5.pixels().getShort(2));
        BMP.free(b5, h5);
        DIB.free(dib);

        // A_8 bitmaps are no BMP; fillGray takes only them.
        Bitmap gray = Bitmap.createBitmap(3, 2, Bitmap.Config.ALPHA_8);
        assertEquals(0, BMP.get(gray));
        Global.fillGray(gray, 0x1A7);
        assertEquals((byte) 0xA7, gray.pixels().get(5));
        Bitmap rgba = Bitmap.createBitmap(1, 1, Bitmap.Config.ARGB_8888);
        Global.fillGray(rgba, 0x55);
        assertEquals(0, rgba.pixels().getInt(0));
        assertEquals(0, BMP.get(null));
        rgba.recycle();
        assertEquals(0, BMP.get(rgba));
    }

    @Test
    void drawToBmp2ScalesOrCopies() {
        long dib = DIB.get(0, 2, 2);
        DIB.drawRect(dib, 0xFF0000FF, 0, 0, 2, 2, 0);
        Bitmap b = Bitmap.createBitmap(4, 4, Bitmap.Config.RGB_565);
        long h = BMP.get(b);
        DIB.drawToBmp2(dib, h, 0, 0, 2, 2);
        assertEquals((short) 0x001F, b.pixels().getShort(0));
        assertEquals((short) 0, b.pixels().getShort(3 * 2));
        DIB.drawToBmp2(dib, h, 0, 0, 4, 4);
        assertEquals((short) 0x001F, b.pixels().getShort(15 * 2));
        BMP.free(b, h);
        DIB.free(dib);
    }

    @Test
    void rawDumpRoundTripAndRefusals() throws Exception {
        File dir = TestLib.tmpDir();
        File dump = new File(dir, "dib3x2.raw");
        long dib = DIB.get(0, 3, 2);
        for (int i = 0; i < 6; i++) DIB.drawRect(dib, 0xFF000000 | (i * 0x111111), i % 3, i / 3, 1, 1, 0);
        assertTrue(DIB.saveRaw(dib, dump.getPath()));
        byte[] bytes = Files.readAllBytes(dump.toPath());
        assertEquals(16 + 24, bytes.length);
        ByteBuffer hdr = ByteBuffer.wrap(bytes).order(ByteOrder.LITTLE_ENDIAN);
        assertArrayEquals(new int[] {3, 2, 12, 0}, new int[] {hdr.getInt(0), hdr.getInt(4), hdr.getInt(8), hdr.getInt(12)});
        int[] size = new int[2];
        long restored = DIB.restoreRaw(0, dump.getPath(), size);
        assertNotEquals(0, restored);
        assertArrayEquals(new int[] {3, 2}, size);
        assertArrayEquals(pixelOf(dib, 2, 1), pixelOf(restored, 2, 1));

        // Refused: a stride that does not match the DIB layout, a size past
        // the limit, a short file, a missing file, a bad size array. The
        // handle comes back unchanged.
        int[][] headers = {{3, 2, 8, 0}, {3, 2, 16, 0}, {70000, 1, 280000, 0}, {3, 2, 12, 1}, {0, 2, 12, 0}};
        for (int[] h : headers) {
            File bad = new File(dir, "bad.raw");
            writeDump(bad, h, 24);
            assertEquals(restored, DIB.restoreRaw(restored, bad.getPath(), size));
        }
        File shortFile = new File(dir, "short.raw");
        writeDump(shortFile, new int[] {3, 2, 12, 0}, 23);
        assertEquals(restored, DIB.restoreRaw(restored, shortFile.getPath(), size));
        assertEquals(restored, DIB.restoreRaw(restored, new File(dir, "missing.raw").getPath(), size));
        assertEquals(restored, DIB.restoreRaw(restored, dump.getPath(), new int[1]));
        assertEquals(restored, DIB.restoreRaw(restored, null, size));

        // A dump that cannot be written reports failure.
        assertFalse(DIB.saveRaw(dib, new File(dir, "no/such/dir.raw").getPath()));
        assertFalse(DIB.saveRaw(dib, "/dev/full"));
        assertFalse(DIB.saveRaw(0, dump.getPath()));
        DIB.free(dib);
        DIB.free(restored);
    }

    @Test
    void bmpRawDumpNeedsTheSameBitmapShape() throws Exception {
        File dump = new File(TestLib.tmpDir(), "bmp.raw");
        Bitmap a = Bitmap.createBitmap(3, 3, Bitmap.Config.ARGB_4444);
        long ha = BMP.get(a);
        BMP.drawRect(ha, 0xFF336699, 0, 0, 3, 3, 0);
        assertTrue(BMP.saveRaw(ha, dump.getPath()));
        assertEquals(16 + 18, dump.length());
        Bitmap b = Bitmap.createBitmap(3, 3, Bitmap.Config.ARGB_4444);
        long hb = BMP.get(b);
        assertTrue(BMP.restoreRaw(hb, dump.getPath()));
        assertEquals(a.pixels(), b.pixels());
        Bitmap other = Bitmap.createBitmap(4, 3, Bitmap.Config.ARGB_4444);
        long ho = BMP.get(other);
        assertFalse(BMP.restoreRaw(ho, dump.getPath()));
        assertEquals(0, other.pixels().getShort(0));
        try (RandomAccessFile f = new RandomAccessFile(dump, "rw")) {
            f.setLength(16 + 17);
        }
        BMP.drawRect(hb, 0xFF000000, 0, 0, 3, 3, 0);
        assertFalse(BMP.restoreRaw(hb, dump.getPath()));
        assertEquals((short) 0x000F, b.pixels().getShort(0));
        BMP.free(a, ha);
        BMP.free(b, hb);
        BMP.free(other, ho);
    }

    static void writeDump(File f, int[] header, int pixelBytes) throws Exception {
        ByteBuffer b = ByteBuffer.allocate(16 + pixelBytes).order(ByteOrder.LITTLE_ENDIAN);
        for (int v : header) b.putInt(v);
        try (FileOutputStream out = new FileOutputStream(f)) {
            out.write(b.array());
        }
    }

    @Test
    void textureUploadReadsBackTheDib() {
        System.load(System.getProperty("vexdoc.gltest"));
        assertTrue(GlTestContext.makeCurrent(), "EGL surfaceless context");
        long dib = DIB.get(0, 5, 3);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++) DIB.drawRect(dib, 0xFF000000 | (x * 40 << 16) | (y * 90 << 8) | 7, x, y, 1, 1, 1);
        DIB.drawRect(dib, 0x40112233, 4, 2, 1, 1, 1);
        int tex = DIB.glGenTexture(dib, true);
        assertTrue(tex > 0);
        assertEquals(0x2601, GlTestContext.textureParameter(tex, 0x2801)); // GL_LINEAR min filter
        assertEquals(0x812F, GlTestContext.textureParameter(tex, 0x2802)); // clamp to edge
        byte[] read = GlTestContext.readTexture(tex, 5, 3);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++) {
                int[] want = pixelOf(dib, x, y);
                for (int k = 0; k < 4; k++) assertEquals(want[k], read[(y * 5 + x) * 4 + k] & 255, "pixel " + x + "," + y);
            }
        int nearest = DIB.glGenTexture(dib, false);
        assertEquals(0x2600, GlTestContext.textureParameter(nearest, 0x2800));
        assertEquals(-1, DIB.glGenTexture(0, true));
        DIB.free(dib);
    }
}
