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
     * (getAnnotType, getAnnotRect, getAnnotPopupText, exportAnnot), 20 rounds: no crash (it was a SIGSEGV); a
     * removed annotation answers failure values.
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
            int n = Page.getAnnotCount(page);
            assertTrue(n > 0);
            long[] handles = new long[n];
            for (int i = 0; i < n; i++) handles[i] = Page.getAnnot(page, i);
            java.util.concurrent.atomic.AtomicBoolean stop = new java.util.concurrent.atomic.AtomicBoolean();
            Thread[] readers = new Thread[3];
            for (int r = 0; r < readers.length; r++) {
                readers[r] = worker(() -> {
                    float[] rect = new float[4];
                    while (!stop.get()) {
                        for (long a : handles) {
                            Page.getAnnotType(page, a);
                            Page.getAnnotRect(page, a, rect);
                            Page.getAnnotPopupText(page, a);
                            Page.exportAnnot(page, a);
                        }
                    }
                });
            }
            for (long a : handles) Page.removeAnnot(page, a);
            stop.set(true);
            for (Thread r : readers) {
                r.join(20_000);
                assertFalse(r.isAlive(), "a reader never ended");
            }
            for (long a : handles) {
                assertEquals(0, Page.getAnnotType(page, a));
                assertTrue(Page.exportAnnot(page, a) == null);
            }
            Page.close(page);
            Document.close(doc);
        }
    }
}
