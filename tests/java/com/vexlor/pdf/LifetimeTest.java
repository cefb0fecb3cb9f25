package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import android.graphics.Bitmap;
import android.graphics.Canvas;
import java.io.File;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.LongConsumer;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Objects whose document, page or form goes while they are still used: a
 * document closed while other threads render its pages and its viewer cells,
 * a content builder whose font went with its page, form or document, the
 * records of a page read again, an import whose source or destination
 * closed. Every later call answers its failure value; nothing crashes, hangs
 * or reads freed memory (the sanitizer tree runs this too).
 */
class LifetimeTest {
    static byte[] busy;
    static byte[] text;
    static File tmp;

    @BeforeAll
    static void load() throws Exception {
        TestLib.load();
        // Enough paths that one render takes a while: closes land mid-render.
        StringBuilder content = new StringBuilder();
        for (int i = 0; i < 600; i++) {
            content.append(String.format("%.2f %.2f %.2f rg %d %d m %d %d l %d %d l f\n", (i % 7) / 7.0,
                    (i % 5) / 5.0, (i % 3) / 3.0, i % 300, (i * 7) % 300, (i * 13) % 300, (i * 3) % 300,
                    (i * 11) % 300, (i * 17) % 300));
        }
        busy = TestPdf.page(300, 300, content.toString());
        text = TestPdf.page(300, 100, "BT /F1 24 Tf 10 40 Td (Hello world) Tj ET", "/Font << /F1 5 0 R >>",
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        tmp = TestLib.tmpDir();
    }

    static long openWritable(byte[] pdf, String name) throws Exception {
        File f = new File(tmp, "lifetime_" + name + ".pdf");
        Files.write(f.toPath(), pdf);
        long doc = Document.open(f.getPath(), null);
        assertTrue(doc > 0, name);
        return doc;
    }

    /**
     * 8 threads render page handles of one document while it closes after a
     * few milliseconds, 100 rounds: no crash, no hang, and every render that
     * began after the close began answers false.
     */
    @Test
    void closeWhileEightThreadsRender() throws Exception {
        final int rounds = 100, threads = 8;
        int rendered = 0, refused = 0;
        long longestClose = 0;
        for (int round = 0; round < rounds; round++) {
            long doc = Document.openMem(busy, null);
            assertTrue(doc > 0);
            AtomicBoolean closing = new AtomicBoolean();
            AtomicInteger lateTrue = new AtomicInteger(), done = new AtomicInteger(), falses = new AtomicInteger();
            List<Thread> workers = new ArrayList<>();
            for (int t = 0; t < threads; t++) {
                long page = Document.getPage(doc, 0);
                assertNotEquals(0, page);
                Thread w = new Thread(() -> {
                    int[] pixels = new int[120 * 120];
                    long m = Matrix.createScale(0.4f, -0.4f, 0, 120);
                    for (;;) {
                        boolean after = closing.get();
                        boolean r = Page.renderToBuf(page, pixels, 120, 120, m, 1);
                        if (r) done.incrementAndGet();
                        else falses.incrementAndGet();
                        if (after && r) lateTrue.incrementAndGet();
                        if (after) break;
                    }
                    Matrix.destroy(m);
                    // Closable after its document went, once.
                    Page.close(page);
                    Page.close(page);
                });
                workers.add(w);
                w.start();
            }
            Thread.sleep(2 + round % 5);
            closing.set(true);
            long t0 = System.nanoTime();
            Document.close(doc);
            longestClose = Math.max(longestClose, System.nanoTime() - t0);
            for (Thread w : workers) {
                w.join(30000);
                assertFalse(w.isAlive(), "round " + round + ": a render thread hangs");
            }
            assertEquals(0, lateTrue.get(), "round " + round + ": a render begun after the close answered true");
            assertEquals(0, Document.getPage(doc, 0), "round " + round);
            assertEquals(0, Document.getPageCount(doc), "round " + round);
            rendered += done.get();
            refused += falses.get();
        }
        System.out.printf("close while rendering: %d rounds, %d renders done, %d refused, longest close %.1f ms%n",
                rounds, rendered, refused, longestClose / 1e6);
    }

    /**
     * A viewer page whose cells render on a pool while its document closes:
     * the renders running then end, later ones do nothing, and every call on
     * the viewer page, its cells and blocks answers the failure value.
     */
    @Test
    void closeWhileViewerCellsRender() throws Exception {
        final int rounds = 100;
        ExecutorService pool = Executors.newFixedThreadPool(4);
        int cellRenders = 0;
        try {
            for (int round = 0; round < rounds; round++) {
                long doc = Document.openMem(busy, null);
                List<Long> cells = new ArrayList<>();
                AtomicInteger rendersRun = new AtomicInteger();
                AtomicBoolean closed = new AtomicBoolean();
                AtomicInteger lateAnswers = new AtomicInteger();
                VNPageListener listener = new VNPageListener() {
                    public void Render(long cell) {
                        synchronized (cells) {
                            cells.add(cell);
                        }
                        pool.execute(() -> {
                            boolean after = closed.get();
                            VNCache.render(cell, false);
                            rendersRun.incrementAndGet();
                            if (after && VNCache.getNO(cell) != 0) lateAnswers.incrementAndGet();
                        });
                    }
                    public void Dealloc(long cell) {}
                    public void BlkRender(long block) {}
                    public void BlkDealloc(long block) {}
                    public boolean Draw(long block, Canvas canvas, int a, int b, int c, int d, int e, int f, int g,
                                        int h) {
                        return false;
                    }
                };
                long vp = VNPage.create(doc, 0, 64, 64, null);
                assertNotEquals(0, vp);
                VNPage.layout(vp, 0, 0, 3.0f);
                VNPage.clips(vp, listener, true);
                VNPage.renderAsync(vp, listener, 0, 0, 900, 900);
                Thread.sleep(1 + round % 4);
                closed.set(true);
                Document.close(doc);
                assertEquals(-1, VNPage.getPageNo(vp), "round " + round);
                // A cell render after the close does nothing and returns.
                List<Long> copy;
                synchronized (cells) {
                    copy = new ArrayList<>(cells);
                }
                for (long cell : copy) {
                    VNCache.render(cell, true);
                    assertEquals(0, VNCache.getNO(cell), "round " + round);
                }
                VNPage.renderAsync(vp, listener, 0, 0, 900, 900);
                VNPage.destroy(vp, listener);
                cellRenders += rendersRun.get();
                assertEquals(0, lateAnswers.get(), "round " + round);
            }
        } finally {
            pool.shutdown();
            assertTrue(pool.awaitTermination(60, TimeUnit.SECONDS), "cell renders hang");
        }
        System.out.printf("close while cells render: %d rounds, %d cell renders%n", rounds, cellRenders);
    }

    /**
     * Viewer pages, cells and blocks outlive their document: after the close
     * every call on them answers its failure value except destroy, which
     * still frees each once (the viewer page hands its cells and blocks to
     * Dealloc and BlkDealloc under the handles Render and BlkRender named),
     * and a second destroy of the same handle does nothing. The cells and
     * blocks held their page and its content when the document closed.
     */
    @Test
    void viewerObjectsAreDestroyedAfterTheirDocumentCloses() throws Exception {
        // 300 x 100 points: three blocks of 100 pixels.
        long doc = Document.openMem(text, null);
        AtomicBoolean closed = new AtomicBoolean();
        List<Long> rendered = new ArrayList<>(), asked = new ArrayList<>();
        List<Long> cellsBefore = new ArrayList<>(), blocksBefore = new ArrayList<>();
        List<Long> cellsAfter = new ArrayList<>(), blocksAfter = new ArrayList<>();
        List<String> wrongAnswers = new ArrayList<>();
        VNPageListener listener = new VNPageListener() {
            public void Render(long cell) {
                rendered.add(cell);
                VNCache.render(cell, false);
            }
            public void Dealloc(long cell) {
                if (!closed.get()) {
                    cellsBefore.add(cell);
                    return;
                }
                cellsAfter.add(cell);
                if (VNCache.getNO(cell) != 0) wrongAnswers.add("getNO of cell " + cell);
                VNCache.render(cell, true);
                VNCache.destroy(cell);
                VNCache.destroy(cell);
            }
            public void BlkRender(long block) {
                asked.add(block);
                VNBlock.render(block, 1);
            }
            public void BlkDealloc(long block) {
                if (!closed.get()) {
                    blocksBefore.add(block);
                    return;
                }
                blocksAfter.add(block);
                if (VNBlock.getSta(block) != 0) wrongAnswers.add("getSta of block " + block);
                VNBlock.render(block, 1);
                VNBlock.destroy(block);
                VNBlock.destroy(block);
            }
            public boolean Draw(long block, Canvas canvas, int a, int b, int c, int d, int e, int f, int g, int h) {
                return false;
            }
        };
        long vp = VNPage.create(doc, 0, 64, 64, Bitmap.Config.ARGB_8888);
        assertNotEquals(0, vp);
        VNPage.layout(vp, 0, 0, 2.0f);
        VNPage.clips(vp, listener, true);
        // Every cell rendered (each holds the page and its content), then a
        // smaller window hands the cells outside it back to the application.
        VNPage.renderAsync(vp, listener, 0, 0, 600, 600);
        VNPage.renderAsync(vp, listener, 0, 0, 100, 100);
        // Every block rendered, then the blocks past the first given back.
        VNPage.blkStart(vp, listener, 0, 100, 300, 0);
        VNPage.blkStart(vp, listener, 0, 100, 1, 99);
        assertFalse(cellsBefore.isEmpty(), "cells handed back before the close");
        assertFalse(blocksBefore.isEmpty(), "blocks handed back before the close");
        assertTrue(rendered.size() > cellsBefore.size(), "cells left in the grid");
        assertTrue(asked.size() > blocksBefore.size(), "blocks left with the page");
        Document.close(doc);
        closed.set(true);

        // Every call but destroy answers its failure value.
        assertEquals(-1, VNPage.getPageNo(vp));
        assertEquals(0, VNPage.getWidth(vp));
        for (long cell : rendered) assertEquals(0, VNCache.getNO(cell));
        for (long block : asked) {
            assertEquals(0, VNBlock.getSta(block));
            assertNull(VNBlock.bmp(block));
        }
        // What the application held is freed once, a second destroy does nothing.
        for (long cell : cellsBefore) {
            VNCache.destroy(cell);
            VNCache.destroy(cell);
        }
        for (long block : blocksBefore) {
            VNBlock.destroy(block);
            VNBlock.destroy(block);
        }
        // The viewer page hands back what it kept, under the same handles.
        VNPage.destroy(vp, listener);
        List<Long> kept = new ArrayList<>(rendered);
        kept.removeAll(cellsBefore);
        assertTrue(cellsAfter.containsAll(kept), "cells of the grid handed to Dealloc after the close");
        List<Long> keptBlocks = new ArrayList<>(asked);
        keptBlocks.removeAll(blocksBefore);
        assertEquals(keptBlocks, blocksAfter, "asked blocks handed to BlkDealloc after the close");
        assertEquals(List.of(), wrongAnswers);
        int handed = cellsAfter.size() + blocksAfter.size();
        VNPage.destroy(vp, listener);
        assertEquals(handed, cellsAfter.size() + blocksAfter.size(), "a second destroy of the page does nothing");
        System.out.printf("after close: %d cells and %d blocks destroyed by the application, %d cells and %d blocks"
                + " handed back by the page%n", cellsBefore.size(), blocksBefore.size(), cellsAfter.size(),
                blocksAfter.size());
    }

    /**
     * A content builder's font goes with its page, its document or its form:
     * the text calls then answer failure (0) and write nothing, instead of
     * following the freed font.
     */
    @Test
    void contentBuilderOutlivesItsFont() throws Exception {
        File sans = new File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        assumeTrue(sans.exists(), "DejaVu Sans missing");
        Global.fontfileListStart();
        Global.fontfileListAdd(sans.getPath());
        Global.fontfileListEnd();
        String[] ways = {"Page.close", "Document.close", "freeForm"};
        for (String way : ways) {
            long doc = openWritable(text, "builder_" + way);
            long page = Document.getPage(doc, 0);
            long font = Document.newFontCID(doc, "DejaVu Sans", 8);
            assertNotEquals(0, font, way);
            long form = Document.newForm(doc);
            long entry = way.equals("freeForm") ? Document.addFormResFont(doc, form, font) : Page.addResFont(page, font);
            assertNotEquals(0, entry, way);
            long content = PageContent.create();
            PageContent.textBegin(content);
            PageContent.textSetFont(content, entry, 12);
            assertTrue(PageContent.drawText2(content, "before", 0, 200) > 0, way + ": the font works first");
            switch (way) {
                case "Page.close": Page.close(page); break;
                case "Document.close": Document.close(doc); break;
                default: Document.freeForm(doc, form);
            }
            PageContent.drawText(content, "after");
            assertEquals(0, PageContent.drawText2(content, "after", 0, 200), way);
            assertEquals(0, PageContent.drawText3(content, "after", 0, 200, 3), way);
            // The builder stays usable for what needs no font.
            PageContent.textEnd(content);
            PageContent.destroy(content);
            if (!way.equals("Page.close")) Page.close(page);
            if (!way.equals("freeForm")) Document.freeForm(doc, form);
            if (!way.equals("Document.close")) Document.close(doc);
        }
    }

    /**
     * After Page.advReload the characters, the reflow layout and the
     * resource handles made before it are gone (failure values), and new
     * ones can be made; with another holder of the page the reload refuses.
     */
    @Test
    void recordsOfAReloadedPage() throws Exception {
        long doc = openWritable(text, "reload");
        long page = Document.getPage(doc, 0);
        Page.objsStart(page, false);
        assertTrue(Page.objsGetCharCount(page) > 0);
        assertEquals("Helvetica", Page.objsGetCharFontName(page, 0));
        assertTrue(Page.reflowStart(page, 200, 1, false) > 0);
        assertTrue(Page.reflowGetParaCount(page) > 0);
        assertNotEquals(null, Page.reflowGetCharFont(page, 0, 0));
        long gs = Page.addResGState(page, Document.newGState(doc));
        assertNotEquals(0, gs);
        Page.advReload(page);
        assertNull(Page.objsGetCharFontName(page, 0));
        assertEquals(0, Page.objsGetCharCount(page));
        assertNull(Page.reflowGetCharFont(page, 0, 0));
        assertEquals(0, Page.reflowGetParaCount(page));
        long content = PageContent.create();
        PageContent.gsSet(content, gs);
        PageContent.destroy(content);
        // Made again from the page read anew.
        Page.objsStart(page, false);
        assertEquals("Helvetica", Page.objsGetCharFontName(page, 0));
        assertTrue(Page.reflowStart(page, 200, 1, false) > 0);
        assertNotEquals(null, Page.reflowGetCharFont(page, 0, 0));
        // A second page handle keeps its characters: no reload under them.
        long other = Document.getPage(doc, 0);
        Page.objsStart(other, false);
        Page.advReload(page);
        assertEquals("Helvetica", Page.objsGetCharFontName(other, 0));
        Page.close(other);
        Page.close(page);
        Document.close(doc);
    }

    /** An import whose source or destination closed: later calls answer false and nothing blocks. */
    @Test
    void importAfterEitherDocumentCloses() throws Exception {
        for (int closeSource = 0; closeSource < 2; closeSource++) {
            long dest = openWritable(text, "import_dest" + closeSource);
            long source = Document.openMem(busy, null);
            long context = Document.importStart(dest, source);
            assertNotEquals(0, context);
            assertTrue(Document.importPage(dest, context, 0, 0));
            if (closeSource == 1) {
                Document.close(source);
                assertFalse(Document.importPage(dest, context, 0, 0));
                assertEquals(2, Document.getPageCount(dest));
                Document.importEnd(dest, context);
                Document.close(dest);
            } else {
                Document.close(dest);
                assertFalse(Document.importPage(dest, context, 0, 0));
                Document.importEnd(dest, context);
                assertEquals(1, Document.getPageCount(source));
                Document.close(source);
            }
        }
    }
}
