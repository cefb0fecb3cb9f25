package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.file.Files;
import java.util.function.LongConsumer;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Threads that share a document: handles used on one thread and closed or
 * removed on another. A close returns whatever thread made the earlier calls,
 * and a page or annotation that goes while another thread still uses it
 * answers failure values instead of crashing the process.
 */
class SharedThreadsTest {
    static File tmp;

    @BeforeAll
    static void load() throws Exception {
        TestLib.load();
        tmp = TestLib.tmpDir();
    }

    /** Runs body on a thread of its own and waits for it (at most 20 s); false when it did not end. */
    static boolean ranToEnd(Runnable body) throws InterruptedException {
        Thread t = new Thread(body);
        t.setDaemon(true);  // a hung call must not keep the JVM alive
        t.start();
        t.join(20_000);
        return !t.isAlive();
    }

    static long annotOfPage(long page) {
        assertTrue(Page.getAnnotCount(page) > 0);
        return Page.getAnnot(page, 0);
    }

    /**
     * Calls with annotation, form and signature handles made on a thread that
     * ended, then Document.close on another thread: the close returns.
     */
    @Test
    void closeReturnsAfterCallsOnFinishedThreads() throws Exception {
        File signed = TestLib.copyOfFixture("sample.pdf", "shared-threads-signed.pdf");
        long d0 = Document.open(signed.getPath(), null);
        long p0 = Document.getPage(d0, 0);
        assertEquals(0, Page.sign(p0, 0, new float[] {20, 20, 220, 80},
                TestLib.fixture("security/cert/identity.p12").getPath(), "secret", "T", "r", "l", "c"));
        Page.close(p0);
        Document.close(d0);
        byte[] annots = Files.readAllBytes(TestLib.fixture("annots/annot_access.pdf").toPath());
        byte[] signedBytes = Files.readAllBytes(signed.toPath());
        Object[][] cases = {
            {"annotation", annots, (LongConsumer) doc -> {
                long page = Document.getPage(doc, 0);
                long a = annotOfPage(page);
                assertTrue(Page.getAnnotType(page, a) > 0);
                float[] rect = new float[4];
                Page.getAnnotRect(page, a, rect);
                assertTrue(rect[2] > rect[0]);
                Page.close(page);
            }},
            {"annotation, page left open", annots, (LongConsumer) doc -> {
                long page = Document.getPage(doc, 0);
                assertTrue(Page.getAnnotType(page, annotOfPage(page)) > 0);
            }},
            {"form", annots, (LongConsumer) doc -> {
                long form = Document.newForm(doc);
                assertNotEquals(0, form);
                Document.setFormTransparency(doc, form, true, false);
                Document.freeForm(doc, form);
            }},
            {"signature", signedBytes, (LongConsumer) doc -> {
                long page = Document.getPage(doc, 0);
                long sign = PageSignTest.signatureOf(page);
                assertNotEquals(0, sign);
                assertEquals("T", Sign.getName(sign));
                Page.close(page);
            }},
        };
        for (Object[] c : cases) {
            String name = (String) c[0];
            File copy = new File(tmp, "shared-threads-case.pdf");
            Files.write(copy.toPath(), (byte[]) c[1]);
            long doc = Document.open(copy.getPath(), null);  // writable: forms need it
            assertTrue(doc > 0, name);
            Throwable[] failure = new Throwable[1];
            assertTrue(ranToEnd(() -> {
                try {
                    ((LongConsumer) c[2]).accept(doc);
                } catch (Throwable t) {
                    failure[0] = t;
                }
            }), name + ": the calls");
            if (failure[0] != null) throw new AssertionError(name, failure[0]);
            assertTrue(ranToEnd(() -> Document.close(doc)), name + ": close from another thread never returned");
            assertEquals(0, Document.getPageCount(doc), name);
        }
    }

    /** A page with enough text arrays and paths that objsStart and a render take a while. */
    static byte[] busyTextPage() {
        StringBuilder c = new StringBuilder();
        for (int i = 0; i < 400; i++) {
            c.append(String.format("BT /F1 %d Tf %d %d Td [(Hello) -120 (world) 40 (again)] TJ ET\n", 6 + i % 9,
                    (i * 37) % 260, (i * 53) % 280));
            c.append(String.format("%d %d m %d %d l S\n", i % 300, (i * 7) % 300, (i * 13) % 300, (i * 3) % 300));
        }
        return TestPdf.page(300, 300, c.toString(), "/Font << /F1 5 0 R >>",
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    }

    /** Runs work on a thread of its own until it ends or stop is set; the thread, started. */
    static Thread worker(Runnable work) {
        Thread t = new Thread(work);
        t.setDaemon(true);
        t.start();
        return t;
    }

    static void render(long page) {
        int[] px = new int[100 * 100];
        long m = Matrix.create(1f / 3, 0, 0, -1f / 3, 0, 100);
        Page.renderToBuf(page, px, 100, 100, m, 1);
        Matrix.destroy(m);
    }

    /**
     * Page.close and Page.advReload of a page handle while another thread runs objsStart or a render on the same
     * handle, 25 rounds each: no crash (it was a SIGSEGV), every call returns, and after the close the handle
     * answers failure values.
     */
    @Test
    void pageGoesWhileAnotherThreadUsesIt() throws Exception {
        File f = new File(tmp, "shared-threads-busy.pdf");
        Files.write(f.toPath(), busyTextPage());
        for (boolean reload : new boolean[] {false, true}) {
            for (int round = 0; round < 25; round++) {
                long doc = Document.open(f.getPath(), null);
                assertTrue(doc > 0);
                long page = Document.getPage(doc, 0);
                final boolean text = round % 2 == 0;
                Thread t = worker(() -> {
                    for (int i = 0; i < 3; i++) {
                        if (text) Page.objsStart(page, false);
                        else render(page);
                    }
                });
                Thread.sleep(round % 5);
                if (reload) {
                    Page.advReload(page);
                    Page.advReload(page);
                    Page.close(page);
                } else {
                    Page.close(page);
                }
                t.join(20_000);
                assertFalse(t.isAlive(), "round " + round + ": the user of the page never ended");
                assertEquals(0, Page.objsGetCharCount(page));
                assertEquals(0, Page.getAnnotCount(page));
                Document.close(doc);
            }
        }
    }

    /**
     * Page.removeAnnot on one thread while three others read the same annotations through their handles
     * (getAnnotType, getAnnotRect, getAnnotPopupText, getAnnotFieldName, exportAnnot), 20 rounds: no crash (it was
     * a SIGSEGV); a removed annotation answers failure values.
     */
    @Test
    void annotationRemovedWhileOthersReadIt() throws Exception {
        byte[] annots = Files.readAllBytes(TestLib.fixture("annots/annot_access.pdf").toPath());
        File f = new File(tmp, "shared-threads-annots.pdf");
        for (int round = 0; round < 20; round++) {
            Files.write(f.toPath(), annots);
            long doc = Document.open(f.getPath(), null);
            assertTrue(doc > 0);
            long page = Document.getPage(doc, 0);
            long[] handles = annotsOf(page);
            assertTrue(handles.length > 0);
            java.util.concurrent.atomic.AtomicBoolean stop = new java.util.concurrent.atomic.AtomicBoolean();
            Thread[] readers = annotReaders(page, handles, stop);
            for (long a : handles) Page.removeAnnot(page, a);
            stop.set(true);
            joinAll(readers);
            for (long a : handles) {
                assertEquals(0, Page.getAnnotType(page, a));
                assertTrue(Page.exportAnnot(page, a) == null);
            }
            Page.close(page);
            Document.close(doc);
        }
    }

    /** Annotation handles of a page: every one its list holds. */
    static long[] annotsOf(long page) {
        long[] handles = new long[Page.getAnnotCount(page)];
        for (int i = 0; i < handles.length; i++) handles[i] = Page.getAnnot(page, i);
        return handles;
    }

    /** Reader threads going over the annotations through their handles until stop; each, once it made a pass. */
    static Thread[] annotReaders(long page, long[] handles, java.util.concurrent.atomic.AtomicBoolean stop)
            throws InterruptedException {
        java.util.concurrent.CountDownLatch started = new java.util.concurrent.CountDownLatch(3);
        Thread[] readers = new Thread[3];
        for (int r = 0; r < readers.length; r++) {
            readers[r] = worker(() -> {
                float[] rect = new float[4];
                do {
                    for (long a : handles) {
                        Page.getAnnotType(page, a);
                        Page.getAnnotRect(page, a, rect);
                        Page.getAnnotPopupText(page, a);
                        Page.getAnnotFieldName(page, a);
                        Page.exportAnnot(page, a);
                    }
                    started.countDown();
                } while (!stop.get());
            });
        }
        assertTrue(started.await(20, java.util.concurrent.TimeUnit.SECONDS));
        return readers;
    }

    static void joinAll(Thread[] threads) throws InterruptedException {
        for (Thread t : threads) {
            t.join(20_000);
            assertFalse(t.isAlive(), "a reader never ended");
        }
    }

    /**
     * Document.advReload while a page is held outside the page tree (the detached first page of getPage0, a page
     * Document.removePage took out that its handle still holds), with three threads reading the widgets through
     * their handles meanwhile: refused, so the widgets keep the form the reload would free (they read and drew
     * freed memory); once the pages are closed the reload is done.
     */
    @Test
    void reloadRefusedWhilePagesAreHeldOutsideTheTree() throws Exception {
        byte[] fields = Files.readAllBytes(TestLib.fixture("fields/fields.pdf").toPath());
        File f = new File(tmp, "shared-threads-outside.pdf");
        for (boolean removed : new boolean[] {false, true}) {
            String name = removed ? "removed page" : "detached first page";
            Files.write(f.toPath(), fields);
            long doc = Document.open(f.getPath(), null);
            long reader = Document.getPage0(doc);  // the widgets are read through it
            long page = removed ? Document.getPage(doc, 0) : reader;
            long[] widgets = annotsOf(page);
            assertTrue(widgets.length > 0, name);
            if (removed) assertTrue(Document.removePage(doc, 0), name);
            java.util.concurrent.atomic.AtomicBoolean stop = new java.util.concurrent.atomic.AtomicBoolean();
            Thread[] readers = annotReaders(reader, widgets, stop);
            assertFalse(Document.advReload(doc), name + ": reloaded under a held page");
            stop.set(true);
            joinAll(readers);
            int named = 0;
            for (long w : widgets) {
                if (Page.getAnnotFieldName(reader, w) != null) named++;
            }
            assertTrue(named > 0, name);
            render(reader);
            Page.close(reader);
            if (removed) {
                assertFalse(Document.advReload(doc), name + ": reloaded while the removed page is held");
                Page.close(page);
            }
            assertTrue(Document.advReload(doc), name + ": reload once the pages are closed");
            Document.close(doc);
        }
    }

    /**
     * A script's annot.destroy (Document.runJS) while three threads read the same annotations through their
     * handles, 20 rounds: no crash (a reader used the freed annotation); the destroyed ones answer failure values.
     */
    @Test
    void scriptDestroysAnnotationsOthersRead() throws Exception {
        byte[] bytes = Files.readAllBytes(TestLib.fixture("script/annot_object.pdf").toPath());
        File f = new File(tmp, "shared-threads-script.pdf");
        for (int round = 0; round < 20; round++) {
            Files.write(f.toPath(), bytes);
            long doc = Document.open(f.getPath(), null);
            long page = Document.getPage(doc, 0);
            long[] handles = annotsOf(page);
            assertTrue(handles.length > 0);
            java.util.concurrent.atomic.AtomicBoolean stop = new java.util.concurrent.atomic.AtomicBoolean();
            Thread[] readers = annotReaders(page, handles, stop);
            ScriptDocTest.Host host = new ScriptDocTest.Host();
            assertTrue(Document.runJS(doc,
                    "var as = getAnnots({nPage: 0}); for (var i = 0; i < as.length; i++) as[i].destroy();", host),
                    host.calls.toString());
            stop.set(true);
            joinAll(readers);
            assertEquals(0, Page.getAnnotCount(page));
            for (long a : handles) assertEquals(0, Page.getAnnotType(page, a));
            Page.close(page);
            Document.close(doc);
        }
    }

    /** body, run once go opens (so that the threads given it start together). */
    static Runnable afterGo(java.util.concurrent.CountDownLatch go, Runnable body) {
        return () -> {
            try {
                go.await();
            } catch (InterruptedException e) {
                return;
            }
            body.run();
        };
    }

    /**
     * Two threads starting the character extraction (objsStart) and two starting a reflow (reflowStart) on one
     * page handle, while a fifth reads both sets of records through the same handle, 5 rounds: the starts take
     * turns (each freed the records the other was filling); every call returns, and the records read at the end
     * are the page's whole text and one layout.
     */
    @Test
    void recordStartsOnOneHandleTakeTurns() throws Exception {
        File f = new File(tmp, "shared-threads-records.pdf");
        Files.write(f.toPath(), busyTextPage());
        long doc = Document.open(f.getPath(), null);
        int chars = -1;
        for (int round = 0; round < 5; round++) {
            long page = Document.getPage(doc, 0);
            java.util.concurrent.atomic.AtomicBoolean stop = new java.util.concurrent.atomic.AtomicBoolean();
            java.util.concurrent.CountDownLatch go = new java.util.concurrent.CountDownLatch(1);
            Runnable objs = afterGo(go, () -> Page.objsStart(page, false));
            Runnable reflow = afterGo(go, () -> Page.reflowStart(page, 200, 1, false));
            Thread[] starts = {worker(objs), worker(objs), worker(reflow), worker(reflow)};
            Thread reader = worker(() -> {
                while (!stop.get()) {
                    int n = Page.objsGetCharCount(page);
                    Page.objsGetString(page, 0, n);
                    Page.objsGetCharFontName(page, n - 1);
                    int paras = Page.reflowGetParaCount(page);
                    if (paras > 0) Page.reflowGetText(page, 0, 0, paras - 1, 0);
                }
            });
            go.countDown();
            joinAll(starts);
            stop.set(true);
            joinAll(new Thread[] {reader});
            int n = Page.objsGetCharCount(page);
            if (chars < 0) chars = n;
            assertEquals(chars, n, "round " + round);
            assertTrue(n > 0 && Page.objsGetString(page, 0, n).contains("Hello"), "round " + round);
            assertTrue(Page.reflowGetParaCount(page) > 0, "round " + round);
            Page.close(page);
        }
        Document.close(doc);
    }
}
