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
}
