package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.graphics.Bitmap;
import android.graphics.Canvas;
import java.io.File;
import java.util.ArrayList;
import java.util.List;
import java.util.function.LongConsumer;
import java.util.function.LongPredicate;
import java.util.function.LongUnaryOperator;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Handles as a careless application treats them: every class's close or free
 * called twice, its handle used after the close, closes in both orders where
 * one object hangs off another (a page off its document, a bookmark list off
 * its database, a viewer page off its document), a stale handle after a new
 * object took its address, and handles of one class given to another. Each
 * gets the failure value; nothing crashes, hangs or frees twice (the run has
 * -Xcheck:jni, and the sanitizers in the sanitizer tree).
 */
class HandleLifecycleTest {
    static byte[] pdf;
    static File tmp;

    @BeforeAll
    static void load() throws Exception {
        TestLib.load();
        pdf = TestPdf.page(200, 100, "0 0 1 rg 10 10 50 50 re f");
        tmp = TestLib.tmpDir();
    }

    static final VNPageListener QUIET = new VNPageListener() {
        public void Render(long cell) {}
        public void Dealloc(long cell) { VNCache.destroy(cell); }
        public void BlkRender(long block) {}
        public void BlkDealloc(long block) { VNBlock.destroy(block); }
        public boolean Draw(long block, Canvas canvas, int a, int b, int c, int d, int e, int f, int g, int h) {
            return false;
        }
    };

    /**
     * One class of handle: how to make one (from its parent's handle, 0 for
     * none), close it, and a call that succeeds only on a live handle.
     */
    record Kind(String name, Kind parent, LongUnaryOperator make, LongConsumer close, LongPredicate works) {
        long makeWithParent(List<Runnable> cleanup) {
            long p = 0;
            if (parent != null) {
                p = parent.makeWithParent(cleanup);
                final long pp = p;
                cleanup.add(() -> parent.close.accept(pp));
            }
            long h = make.applyAsLong(p);
            assertTrue(h > 0, name + ": made");
            return h;
        }
    }

    static final Bitmap BITMAP = Bitmap.createBitmap(16, 16, Bitmap.Config.ARGB_8888);

    static String path(String name) {
        return new File(tmp, "handles_" + name).getPath();
    }

    static final Kind DOCUMENT = new Kind("Document", null, p -> Document.openMem(pdf, null), Document::close,
            h -> Document.getPageWidth(h, 0) == 200f);
    static final Kind PAGE = new Kind("Page", DOCUMENT, doc -> Document.getPage(doc, 0), Page::close,
            h -> Page.getCropBox(h) != null);
    static final Kind DIB_KIND = new Kind("DIB", null, p -> DIB.get(0, 8, 8), DIB::free,
            h -> DIB.saveRaw(h, path("dib.raw")));
    static final Kind BMP_KIND = new Kind("BMP", null, p -> BMP.get(BITMAP), h -> BMP.free(BITMAP, h),
            h -> BMP.saveRaw(h, path("bmp.raw")));
    static final Kind MATRIX = new Kind("Matrix", null, p -> Matrix.createScale(2, 2, 0, 0), Matrix::destroy, h -> {
        float[] pt = {1, 1};
        Matrix.transformPoint(h, pt);
        return pt[0] == 2f;
    });
    static final Kind PATH = new Kind("Path", null, p -> {
        long h = Path.create();
        Path.moveTo(h, 1, 1);
        return h;
    }, Path::destroy, h -> Path.getNodeCount(h) == 1);
    static final Kind INK = new Kind("Ink", null, p -> {
        long h = Ink.create(2, 0xFF000000, 0);
        Ink.onDown(h, 1, 1);
        return h;
    }, Ink::destroy, h -> Ink.getNodeCount(h) > 0);
    static final Kind CONTENT = new Kind("PageContent", null, p -> PageContent.create(), PageContent::destroy, null);
    static final Kind HWRITING = new Kind("HWriting", null, p -> HWriting.create(32, 32, 1, 3, 255, 0, 0),
            HWriting::destroy, null);
    static final Kind DATABASE = new Kind("BMDatabase", null, p -> {
        new File(path("bookmarks.db")).delete();
        return BMDatabase.openAndCreate(path("bookmarks.db"));
    }, BMDatabase::close, h -> {
        long rec = BMDatabase.recOpen(h, "probe");
        BMDatabase.recClose(rec);
        return rec != 0;
    });
    static final Kind BOOKMARKS = new Kind("BMDatabase.rec", DATABASE, db -> BMDatabase.recOpen(db, "doc"),
            BMDatabase::recClose, h -> BMDatabase.recItemInsert(h, "mark", 1));
    static final Kind VIEWER = new Kind("VNPage", DOCUMENT,
            doc -> VNPage.create(doc, 0, 64, 64, Bitmap.Config.ARGB_8888), h -> VNPage.destroy(h, QUIET),
            h -> VNPage.getPageNo(h) == 0);

    static final Kind[] KINDS = {DOCUMENT, PAGE, DIB_KIND, BMP_KIND, MATRIX, PATH, INK, CONTENT, HWRITING, DATABASE,
            BOOKMARKS, VIEWER};

    static void runAll(List<Runnable> cleanup) {
        for (int i = cleanup.size() - 1; i >= 0; i--) cleanup.get(i).run();
    }

    @Test
    void closeTwiceAndUseAfterClose() {
        for (Kind k : KINDS) {
            List<Runnable> cleanup = new ArrayList<>();
            long h = k.makeWithParent(cleanup);
            if (k.works != null) assertTrue(k.works.test(h), k.name + ": works while open");
            k.close.accept(h);
            if (k.works != null) assertFalse(k.works.test(h), k.name + ": refused after close");
            k.close.accept(h);
            if (k.works != null) assertFalse(k.works.test(h), k.name + ": refused after the second close");
            runAll(cleanup);
        }
    }

    @Test
    void childAndParentClosedInBothOrders() {
        for (Kind k : KINDS) {
            if (k.parent == null) continue;
            // The parent first: the child is refused and stays closable, once.
            long parent = k.parent.make.applyAsLong(0);
            long child = k.make.applyAsLong(parent);
            assertTrue(child > 0, k.name);
            k.parent.close.accept(parent);
            if (k.works != null) assertFalse(k.works.test(child), k.name + ": refused after its parent's close");
            k.close.accept(child);
            k.close.accept(child);
            k.parent.close.accept(parent);
            // The child first, then the parent, each twice.
            parent = k.parent.make.applyAsLong(0);
            child = k.make.applyAsLong(parent);
            k.close.accept(child);
            k.close.accept(child);
            if (k.parent.works != null) assertTrue(k.parent.works.test(parent), k.name + ": parent unharmed");
            k.parent.close.accept(parent);
            k.parent.close.accept(parent);
            if (k.works != null) assertFalse(k.works.test(child), k.name);
        }
    }

    @Test
    void aStaleHandleDoesNotReachANewObject() {
        for (Kind k : KINDS) {
            List<Runnable> cleanup = new ArrayList<>();
            long stale = k.makeWithParent(cleanup);
            k.close.accept(stale);
            // Made again right away, the new object often takes the same address.
            long p = 0;
            if (k.parent != null) p = k.parent.make.applyAsLong(0);
            long fresh = k.make.applyAsLong(p);
            assertNotEquals(stale, fresh, k.name + ": a new handle");
            k.close.accept(stale);
            if (k.works != null) assertTrue(k.works.test(fresh), k.name + ": the new object survives the stale close");
            k.close.accept(fresh);
            if (k.parent != null) k.parent.close.accept(p);
            runAll(cleanup);
        }
    }

    @Test
    void aHandleOfOneClassIsRefusedByAnother() {
        List<Runnable> cleanup = new ArrayList<>();
        long[] handles = new long[KINDS.length];
        for (int i = 0; i < KINDS.length; i++) handles[i] = KINDS[i].makeWithParent(cleanup);
        for (int i = 0; i < KINDS.length; i++) {
            for (int j = 0; j < KINDS.length; j++) {
                if (i == j || KINDS[j].works == null) continue;
                assertFalse(KINDS[j].works.test(handles[i]), KINDS[i].name + " used as " + KINDS[j].name);
            }
        }
        for (int i = 0; i < KINDS.length; i++) {
            if (KINDS[i].works != null) assertTrue(KINDS[i].works.test(handles[i]), KINDS[i].name + " unharmed");
            KINDS[i].close.accept(handles[i]);
        }
        runAll(cleanup);
        // Made-up values.
        for (long bogus : new long[] {1, 8, 0x7FFF_FFFF_FFFF_FFF0L, -1}) {
            for (Kind k : KINDS) {
                if (k.works != null) assertFalse(k.works.test(bogus), k.name + " " + bogus);
            }
        }
    }

    @Test
    void aPageOutlivingItsDocumentRendersNothingAndCloses() {
        long doc = Document.openMem(pdf, null);
        long page = Document.getPage(doc, 0);
        long dib = DIB.get(0, 20, 10);
        long matrix = Matrix.createScale(0.1f, -0.1f, 0, 10);
        assertTrue(Page.render(page, dib, matrix, 0));
        // Renders leave the page's content loaded: the document's close gives it back.
        Document.close(doc);
        assertFalse(Page.render(page, dib, matrix, 0));
        assertFalse(Page.renderToBuf(page, new int[200], 20, 10, matrix, 0));
        assertEquals(0L, Document.getPage(doc, 0));
        Page.close(page);
        Page.close(page);
        Document.close(doc);
        // A page handle is no document, and the reverse.
        doc = Document.openMem(pdf, null);
        page = Document.getPage(doc, 0);
        assertEquals(0L, Document.getPage(page, 0));
        assertEquals(0f, Document.getPageWidth(page, 0));
        assertFalse(Page.render(doc, dib, matrix, 0));
        assertFalse(Page.render(page, matrix, dib, 0));
        assertTrue(Page.render(page, dib, matrix, 0));
        Page.close(page);
        Document.close(doc);
        DIB.free(dib);
        Matrix.destroy(matrix);
    }

    @Test
    void aGrownBufferMovesItsHandle() {
        long dib = DIB.get(0, 4, 4);
        long same = DIB.get(dib, 2, 2);
        assertEquals(dib, same, "a buffer big enough stays");
        long grown = DIB.get(same, 400, 400);
        if (grown != same) assertEquals(0L, DIB.get(same, 1, 1), "the old handle of a moved buffer is refused");
        assertTrue(DIB.saveRaw(grown, path("grown.raw")));
        DIB.free(grown);
        DIB.free(grown);
        assertEquals(0L, DIB.get(grown, 1, 1), "a freed buffer is not revived");
    }
}
