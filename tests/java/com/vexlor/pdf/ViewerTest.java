package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.graphics.Bitmap;
import android.graphics.Canvas;
import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * A viewer driven as an application drives it: a listener that renders
 * cells and blocks on a pool of threads and destroys what it is handed once
 * its renders returned, scripted scrolls and zooms over the tall, wide,
 * rotated and tiny pages of tests/fixtures/viewer/viewer_pages.pdf. What the
 * page draws once it is finished matches Page.render (and Page.renderToGray)
 * of the same window; blocks paint missing cells edge to edge.
 */
class ViewerTest {
    static final int W = 240, H = 200;
    static ExecutorService pool;

    @BeforeAll
    static void load() {
        TestLib.load();
        pool = Executors.newFixedThreadPool(4);
    }

    @AfterAll
    static void stop() throws InterruptedException {
        pool.shutdown();
        assertTrue(pool.awaitTermination(60, TimeUnit.SECONDS));
    }

    /** The application side: renders on the pool, destroys after the renders. */
    static final class App implements VNPageListener {
        final boolean gray;
        final Map<Long, CompletableFuture<Void>> renders = new HashMap<>();
        final AtomicInteger outstanding = new AtomicInteger();
        final AtomicInteger cellsHanded = new AtomicInteger(), cellsDestroyed = new AtomicInteger();
        final AtomicInteger blocksHanded = new AtomicInteger(), blocksDestroyed = new AtomicInteger();
        final List<Bitmap> blockBitmaps = new ArrayList<>();
        final List<int[]> draws = new ArrayList<>();

        App(boolean gray) {
            this.gray = gray;
        }

        private synchronized void schedule(long handle, Runnable work) {
            outstanding.incrementAndGet();
            CompletableFuture<Void> before = renders.get(handle);
            Runnable counted = () -> {
                try {
                    work.run();
                } finally {
                    outstanding.decrementAndGet();
                }
            };
            renders.put(handle, before == null ? CompletableFuture.runAsync(counted, pool)
                    : before.thenRunAsync(counted, pool));
        }

        private void afterRenders(long handle, Runnable destroy) {
            CompletableFuture<Void> running;
            synchronized (this) {
                running = renders.remove(handle);
                outstanding.incrementAndGet();
            }
            Runnable counted = () -> {
                try {
                    destroy.run();
                } finally {
                    outstanding.decrementAndGet();
                }
            };
            if (running == null) counted.run();
            else running.whenComplete((v, e) -> counted.run());
        }

        @Override public void Render(long cell) {
            schedule(cell, () -> {
                if (gray) VNCache.renderGray(cell, false);
                else VNCache.render(cell, false);
            });
        }

        @Override public void Dealloc(long cell) {
            cellsHanded.incrementAndGet();
            afterRenders(cell, () -> {
                VNCache.destroy(cell);
                cellsDestroyed.incrementAndGet();
            });
        }

        @Override public void BlkRender(long block) {
            schedule(block, () -> {
                if (gray) VNBlock.renderGray(block, 1);
                else VNBlock.render(block, 1);
            });
        }

        @Override public void BlkDealloc(long block) {
            blocksHanded.incrementAndGet();
            afterRenders(block, () -> {
                Bitmap b = VNBlock.bmp(block);
                if (b != null) {
                    synchronized (blockBitmaps) {
                        blockBitmaps.add(b);
                    }
                }
                VNBlock.destroy(block);
                blocksDestroyed.incrementAndGet();
            });
        }

        @Override public boolean Draw(long block, Canvas canvas, int srcLeft, int srcTop, int srcRight,
                                      int srcBottom, int dstLeft, int dstTop, int dstRight, int dstBottom) {
            synchronized (draws) {
                draws.add(new int[] {dstLeft, dstTop, dstRight, dstBottom});
            }
            return VNBlock.getSta(block) == 2;
        }

        void waitIdle() throws InterruptedException {
            for (int i = 0; i < 60000 && outstanding.get() > 0; i++) Thread.sleep(1);
            assertEquals(0, outstanding.get(), "renders still running");
        }
    }

    static byte[] bytes(Bitmap b) {
        ByteBuffer p = b.pixels();
        byte[] out = new byte[p.capacity()];
        p.position(0);
        p.get(out);
        p.position(0);
        return out;
    }

    /** The same window rendered whole by Page.render, as RGBA bytes. */
    static byte[] renderWindow(long page, float zoom, float pageHeight, int x, int y, int vx, int vy) {
        long m = Matrix.create(zoom, 0, 0, -zoom, x - vx, zoom * pageHeight + (y - vy));
        long dib = DIB.get(0, W, H);
        Page.renderPrepare(page, dib);
        Page.render(page, dib, m, 1);
        Bitmap out = Bitmap.createBitmap(W, H, Bitmap.Config.ARGB_8888);
        long bmp = BMP.get(out);
        DIB.drawToBmp(dib, bmp, 0, 0);
        BMP.free(out, bmp);
        DIB.free(dib);
        Matrix.destroy(m);
        return bytes(out);
    }

    static byte[] renderWindowGray(long page, float zoom, float pageHeight, int x, int y, int vx, int vy) {
        long m = Matrix.create(zoom, 0, 0, -zoom, x - vx, zoom * pageHeight + (y - vy));
        Bitmap out = Bitmap.createBitmap(W, H, Bitmap.Config.ALPHA_8);
        Page.renderPrepare(page, 0);
        assertTrue(Page.renderToGray(page, out, m, 1));
        Matrix.destroy(m);
        return bytes(out);
    }

    /** Every pixel of the page's area in the window covered exactly once, none outside it. */
    static void expectTiled(List<int[]> rects, int left, int top, int right, int bottom, String where) {
        int[] count = new int[W * H];
        for (int[] r : rects) {
            assertTrue(r[0] <= r[2] && r[1] <= r[3], "a rectangle turned inside out");
            for (int y = Math.max(r[1], 0); y < Math.min(r[3], H); y++)
                for (int x = Math.max(r[0], 0); x < Math.min(r[2], W); x++) count[y * W + x]++;
        }
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                boolean inside = x >= left && x < right && y >= top && y < bottom;
                assertEquals(inside ? 1 : 0, count[y * W + x], where + ": coverage at " + x + "," + y);
            }
        }
    }

    /** Scrolls and zooms one page; colour or gray. */
    static void scroll(long doc, int index, boolean gray) throws InterruptedException {
        App app = new App(gray);
        Bitmap.Config config = gray ? Bitmap.Config.ALPHA_8 : Bitmap.Config.ARGB_8888;
        long vp = VNPage.create(doc, index, 64, 64, config);
        assertNotEquals(0, vp);
        long page = Document.getPage(doc, index);
        float pageW = Document.getPageWidth(doc, index), pageH = Document.getPageHeight(doc, index);
        float[] zooms = {1.0f, 1.6f, 0.7f, 3.0f};
        int[][] windows = {{6, 9}, {37, 55}, {-20, -10}, {150, 300}};
        Canvas canvas = new Canvas();
        int x = 5, y = 8;
        for (float zoom : zooms) {
            VNPage.layout(vp, x, y, zoom);
            VNPage.clips(vp, app, false);
            for (int[] w : windows) {
                int vx = w[0], vy = w[1];
                int left = Math.max(x - vx, 0), top = Math.max(y - vy, 0);
                int right = Math.min(x - vx + VNPage.getWidth(vp), W), bottom = Math.min(y - vy + VNPage.getHeight(vp), H);
                VNPage.blkStart(vp, app, VNPage.toPDFX(vp, 0, vx), VNPage.toPDFY(vp, 0, vy),
                        VNPage.toPDFX(vp, W, vx), VNPage.toPDFY(vp, H, vy));
                Bitmap target = Bitmap.createBitmap(W, H, config);
                long bmp = gray ? 0 : BMP.get(target);
                boolean first = true;
                for (int round = 0; ; round++) {
                    long result = gray ? VNPage.drawGray(vp, app, target, vx, vy) : VNPage.draw(vp, app, bmp, vx, vy);
                    if (result == 0 && VNPage.finished(vp)) break;
                    if (result != 0) {
                        synchronized (app.draws) {
                            app.draws.clear();
                        }
                        VNPage.drawStep1(vp, app, canvas, result);
                        // The first draw over a new grid misses every cell it shows.
                        if (first && w == windows[0] && right > left && bottom > top) expectTiled(app.draws, left, top, right, bottom,
                                "page " + index + " zoom " + zoom + " window " + vx + "," + vy + " round " + round);
                        VNPage.resultDestroy(result);
                    }
                    first = false;
                    app.waitIdle();
                    assertTrue(round < 50, "the page never finished");
                }
                if (right > left && bottom > top) {
                    byte[] got = bytes(target);
                    byte[] want = gray ? renderWindowGray(page, zoom, pageH, x, y, vx, vy)
                                       : renderWindow(page, zoom, pageH, x, y, vx, vy);
                    int bpp = gray ? 1 : 4, worst = 0, offBy2 = 0;
                    for (int py = top; py < bottom; py++) {
                        for (int px = left; px < right; px++) {
                            for (int k = 0; k < bpp; k++) {
                                int i = (py * W + px) * bpp + k;
                                int g = got[i] & 255, e = want[i] & 255;
                                if (gray) e = 255 - e;
                                worst = Math.max(worst, Math.abs(g - e));
                                if (Math.abs(g - e) > 1) offBy2++;
                            }
                        }
                    }
                    // Within 1 level: each cell's matrix is rounded in single
                    // precision in its own frame; whole-pixel moves of the
                    // window change nothing else.
                    assertTrue(worst <= 1, "page " + index + " zoom " + zoom + " window " + vx + "," + vy
                            + (gray ? " gray" : "") + ": off by " + worst + " (" + offBy2 + " values by more than 1)");
                }
                if (!gray) BMP.free(target, bmp);
            }
        }
        VNPage.endPage(vp, app);
        VNPage.blkEnd(vp, app);
        assertTrue(VNPage.blkRendered(vp));
        VNPage.destroy(vp, app);
        app.waitIdle();
        assertEquals(app.cellsHanded.get(), app.cellsDestroyed.get());
        assertEquals(app.blocksHanded.get(), app.blocksDestroyed.get());
        assertTrue(app.blocksHanded.get() > 0);
        for (Bitmap b : app.blockBitmaps) assertTrue(b.isRecycled());
        Page.close(page);
    }

    static void scrollEveryPage(boolean gray) throws InterruptedException {
        long doc = Document.open(TestLib.fixture("viewer/viewer_pages.pdf").getPath(), null);
        assertTrue(doc > 0);
        for (int index = 0; index < 4; index++) scroll(doc, index, gray);
        Document.close(doc);
    }

    @Test
    void scrollAndZoomMatchWholePageRenders() throws InterruptedException {
        scrollEveryPage(false);
    }

    @Test
    void grayScrollMatchesInvertedGrayRenders() throws InterruptedException {
        scrollEveryPage(true);
    }

    @Test
    void blocksRenderIntoBitmapsOfTheirStrip() throws InterruptedException {
        long doc = Document.open(TestLib.fixture("viewer/viewer_pages.pdf").getPath(), null);
        App app = new App(false);
        long vp = VNPage.create(doc, 0, 100, 100, Bitmap.Config.RGB_565);  // 300 x 900: 3 strips
        List<Long> asked = new ArrayList<>();
        VNPageListener recorder = new VNPageListener() {
            @Override public void Render(long cell) { app.Render(cell); }
            @Override public void Dealloc(long cell) { app.Dealloc(cell); }
            @Override public void BlkRender(long block) { asked.add(block); }
            @Override public void BlkDealloc(long block) { app.BlkDealloc(block); }
            @Override public boolean Draw(long b, Canvas c, int a, int d, int e, int f, int g, int h, int i, int j) {
                return false;
            }
        };
        VNPage.blkStart1(vp, recorder);
        assertEquals(3, asked.size());
        assertFalse(VNPage.blkRendered(vp));
        for (long block : asked) {
            assertEquals(1, VNBlock.getSta(block));
            assertNull(VNBlock.bmp(block));
            assertEquals(0, VNBlock.getPageNO(block));
            VNBlock.render(block, 1);
            assertEquals(2, VNBlock.getSta(block));
        }
        assertTrue(VNPage.blkRendered(vp));
        Bitmap last = VNBlock.bmp(asked.get(2));
        assertEquals(100, last.getWidth());
        assertTrue(last.getHeight() >= 100 && last.getHeight() < 200);
        assertEquals(Bitmap.Config.RGB_565, last.getConfig());
        assertEquals(VNBlock.bmp(asked.get(2)), last);  // the same bitmap each time
        VNPage.destroy(vp, recorder);  // all three go back, done
        app.waitIdle();
        assertEquals(3, app.blocksDestroyed.get());
        assertTrue(last.isRecycled());
        Document.close(doc);
    }

    @Test
    void zeroHandlesAndRefusedSizes() {
        App app = new App(false);
        assertEquals(0, VNPage.create(0, 0, 64, 64, Bitmap.Config.ARGB_8888));
        long doc = Document.open(TestLib.fixture("viewer/viewer_pages.pdf").getPath(), null);
        assertEquals(0, VNPage.create(doc, 0, 0, 64, Bitmap.Config.ARGB_8888));
        assertEquals(0, VNPage.create(doc, 0, 64, -1, Bitmap.Config.ARGB_8888));
        assertEquals(300f, Document.getPageWidth(doc, 0));
        assertEquals(900f, Document.getPageHeight(doc, 0));
        assertEquals(600f, Document.getPageWidth(doc, 2));  // turned by 90
        assertEquals(0f, Document.getPageWidth(doc, -1));
        assertEquals(0f, Document.getPageHeight(doc, 4));
        assertEquals(-1, VNPage.getPageNo(0));
        assertEquals(0, VNPage.draw(0, app, 0, 0, 0));
        assertFalse(VNPage.finished(0));
        assertFalse(VNPage.blkRendered(0));
        assertNull(VNBlock.bmp(0));
        assertEquals(0, VNBlock.getSta(0));
        assertEquals(0, VNCache.getNO(0));
        VNPage.destroy(0, app);
        VNCache.destroy(0);
        VNBlock.destroy(0);
        VNPage.resultDestroy(0);
        long vp = VNPage.create(doc, 3, 64, 64, Bitmap.Config.ARGB_8888);
        VNPage.layout(vp, 0, 0, 2f);
        assertEquals(40, VNPage.getWidth(vp));
        VNPage.layout(vp, 9, 9, Float.NaN);
        assertEquals(0, VNPage.getX(vp));
        VNPage.clips(vp, null, true);  // no listener: nothing
        assertFalse(VNPage.finished(vp));
        VNPage.destroy(vp, app);
        Document.close(doc);
    }
}
