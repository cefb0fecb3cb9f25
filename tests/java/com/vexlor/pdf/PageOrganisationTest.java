package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vexlor.pdf.adv.Obj;
import java.io.File;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Page handles of removed pages, page sizes that cannot be held, moves from an index without a page, and what the
 * document reports after the page dictionary or the page tree were reloaded; each edit saved and checked by qpdf.
 */
class PageOrganisationTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    /** A writable copy of pages of the given sizes (object 2 the page tree, pages from object 4 on). */
    static long open(String name, int... sizes) throws Exception {
        File f = DocumentEditTest.write(name, DocumentEditTest.pages(sizes));
        long doc = Document.open(f.getPath(), null);
        assertTrue(doc > 0, name);
        return doc;
    }

    static File file(String name) throws Exception {
        return new File(TestLib.tmpDir(), name);
    }

    /** Saves and closes the document: qpdf finds the file clean, pdfinfo counts its pages. */
    static File saveAndCheck(long doc, String name, int pages) throws Exception {
        assertTrue(Document.save(doc), name);
        Document.close(doc);
        File f = file(name);
        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(f, null), name);
        if (Oracles.havePoppler()) {
            String info = Oracles.run("pdfinfo", f.getPath()).text();
            assertTrue(info.matches("(?s).*Pages:\\s+" + pages + "\\n.*"), info);
        }
        return f;
    }

    static List<Float> widths(long doc) {
        List<Float> w = new ArrayList<>();
        for (int i = 0; i < Document.getPageCount(doc); i++) w.add(Document.getPageWidth(doc, i));
        return w;
    }

    @Test
    void removedPageHandlesAnswerFailure() throws Exception {
        long doc = open("removed.pdf", 300, 400, 310, 400, 320, 400);
        long gone = Document.getPage(doc, 1);
        long last = Document.getPage(doc, 2);
        long lastRef = Page.advGetRef(last);
        Page.objsStart(gone, false);
        assertTrue(Page.objsGetCharCount(gone) > 0);
        assertNotEquals(0, Page.advGetRef(gone));
        assertTrue(Document.removePage(doc, 1));
        assertNull(Page.getCropBox(gone));
        assertEquals(0, Page.advGetRef(gone));
        assertEquals(0, Page.objsGetCharCount(gone));
        assertNull(Page.objsGetString(gone, 0, 4));
        assertFalse(Page.addAnnotRect2(gone, new float[] {10, 10, 50, 50}, 1, 0xFF0000FF, 0));
        assertEquals(0, Page.getAnnotCount(gone));
        long content = PageContent.create();
        PageContent.gsSave(content);
        PageContent.gsRestore(content);
        assertFalse(Page.addContent(gone, content, true));
        PageContent.destroy(content);
        // The page that moved up keeps its own reference.
        assertEquals(lastRef, Page.advGetRef(last));
        assertArrayEquals(new float[] {0, 0, 320, 400}, Page.getCropBox(last));
        Page.close(gone);
        Page.close(last);
        saveAndCheck(doc, "removed.pdf", 2);
    }

    @Test
    void pageSizesThatCannotBeHeldAreRefused() throws Exception {
        long doc = open("sizes.pdf", 300, 400);
        float nan = Float.NaN, inf = Float.POSITIVE_INFINITY;
        float[][] refusedRects = {{nan, 0, 0, 0}, {0, 0, inf, 0}, {0, -inf, 0, 0}, {0, 0, 3e7f, 0}, {-3e7f, 0, 0, 0},
                                  {0, 0, 0, 1e12f}};
        long page = Document.getPage(doc, 0);
        for (float[] r : refusedRects) {
            assertFalse(Document.changePageRect(doc, 0, r[0], r[1], r[2], r[3]), java.util.Arrays.toString(r));
            assertArrayEquals(new float[] {0, 0, 300, 400}, Page.getCropBox(page), java.util.Arrays.toString(r));
            assertEquals(300f, Document.getPageWidth(doc, 0));
        }
        assertTrue(Document.changePageRect(doc, 0, 10, 20, -30, -40));
        assertArrayEquals(new float[] {0, 0, 260, 340}, Page.getCropBox(page));
        assertEquals(260f, Document.getPageWidth(doc, 0));
        Page.close(page);
        float[][] refusedPages = {{1e9f, 1e9f}, {nan, 100}, {100, inf}, {3e7f, 100}, {100, 1e-9f}, {0, 100}};
        for (float[] s : refusedPages) {
            long p = Document.newPage(doc, 1, s[0], s[1]);
            assertEquals(0, p, s[0] + " x " + s[1]);
            assertEquals(1, Document.getPageCount(doc));
        }
        // The largest accepted size reads back as written.
        long big = Document.newPage(doc, 1, 2e7f, 14400);
        assertNotEquals(0, big);
        assertEquals(2e7f, Document.getPageWidth(doc, 1));
        assertArrayEquals(new float[] {2e7f, 14400}, Document.getPagesMaxSize(doc));
        Page.close(big);
        File f = saveAndCheck(doc, "sizes.pdf", 2);
        if (!Oracles.haveQpdf()) return;
        String text = Oracles.run("qpdf", "--show-object=4", f.getPath()).text();
        assertTrue(text.contains("/CropBox [ 10 20 270 360 ]"), text);
    }

    @Test
    void movesFromAnIndexWithoutAPageAreRefused() throws Exception {
        long doc = open("moves.pdf", 300, 400, 310, 400, 320, 400);
        assertFalse(Document.movePage(doc, 99, 0));
        assertFalse(Document.movePage(doc, 3, 0));
        assertFalse(Document.movePage(doc, -1, 0));
        assertEquals(List.of(300f, 310f, 320f), widths(doc));
        // The destination is clamped to the end.
        assertTrue(Document.movePage(doc, 0, 99));
        assertEquals(List.of(310f, 320f, 300f), widths(doc));
        Document.close(doc);
    }

    /** The Obj handle of a key of the page tree root. */
    static long pagesEntry(long doc, String key) {
        long catalog = Document.advGetObj(doc, Document.advGetRef(doc));
        long pages = Document.advGetObj(doc, Obj.getReference(Obj.dictGetItemByName(catalog, "Pages")));
        return Obj.dictGetItemByName(pages, key);
    }

    @Test
    void reloadsReportWhatTheFileNowSays() throws Exception {
        long doc = open("reload.pdf", 300, 400, 310, 400, 320, 400);
        long page = Document.getPage(doc, 0);
        assertArrayEquals(new float[] {320, 400}, Document.getPagesMaxSize(doc));
        // A new MediaBox of the first page (it has no CropBox of its own).
        long box = Obj.dictGetItemByName(Document.advGetObj(doc, Page.advGetRef(page)), "MediaBox");
        Obj.setInt(Obj.arrayGetItem(box, 2), 500);
        Obj.setInt(Obj.arrayGetItem(box, 3), 600);
        assertTrue(Page.advReload(page));
        assertArrayEquals(new float[] {0, 0, 500, 600}, Page.getCropBox(page));
        assertEquals(500f, Document.getPageWidth(doc, 0));
        assertArrayEquals(new float[] {500, 600}, Document.getPagesMaxSize(doc));
        // Another handle of the page: the reload is refused and says so.
        long twin = Document.getPage(doc, 0);
        assertFalse(Page.advReload(page));
        Page.close(twin);

        // The second kid leaves the tree; a reload is refused while a page handle is open.
        long kids = pagesEntry(doc, "Kids");
        Obj.arrayRemoveItem(kids, 1);
        Obj.setInt(pagesEntry(doc, "Count"), 2);
        assertFalse(Document.advReload(doc));
        Page.close(page);
        assertTrue(Document.advReload(doc));
        assertEquals(2, Document.getPageCount(doc));
        assertEquals(List.of(500f, 320f), widths(doc));
        assertArrayEquals(new float[] {500, 600}, Document.getPagesMaxSize(doc));
        long second = Document.getPage(doc, 1);
        assertArrayEquals(new float[] {0, 0, 320, 400}, Page.getCropBox(second));
        Page.close(second);
        saveAndCheck(doc, "reload.pdf", 2);
    }
}
