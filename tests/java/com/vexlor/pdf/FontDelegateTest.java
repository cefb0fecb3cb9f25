package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The font delegate of Document.setFontDel: a font neither embedded nor registered (no face is registered in this
 * JVM) asks the delegate's GetExtFont, and the file it answers draws the text; a delegate that throws or answers
 * nothing leaves the page to the engine's default, and the exception goes no further.
 */
class FontDelegateTest {
    static final File FIXTURE = TestLib.fixture("fonts/pdf/substitute_fonts.pdf");
    static final File SANS = new File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    static final int W = 420, H = 254;

    @BeforeAll
    static void load() {
        TestLib.load();
    }

    /** Records each call; answers the path given (null: no font) or throws. */
    public static final class Recorder {
        final List<String> calls = Collections.synchronizedList(new ArrayList<>());
        final String answer;
        final boolean fail;

        Recorder(String answer, boolean fail) {
            this.answer = answer;
            this.fail = fail;
        }

        public String GetExtFont(String ordering, String name, int style, int[] faceInfo) {
            calls.add(name + "|" + ordering + "|" + style + "|" + faceInfo.length);
            if (fail) throw new IllegalStateException("the delegate fails");
            faceInfo[0] = 0;  // face 0, not bold, not italic
            return answer;
        }
    }

    /** Dark pixels of page 1 rendered at 72 dpi, and the page's text, with the delegate given (null: none). */
    static int[] renderAndExtract(Object delegate, StringBuilder text) throws Exception {
        long doc = Document.openMem(Files.readAllBytes(FIXTURE.toPath()), null);
        assertTrue(doc > 0);
        if (delegate != null) assertNotEquals(0, Document.setFontDel(doc, delegate));
        long page = Document.getPage(doc, 0);
        int[] px = new int[W * H];
        java.util.Arrays.fill(px, -1);
        long m = Matrix.create(1, 0, 0, -1, 0, H);
        Page.renderPrepare(page, 0);
        assertTrue(Page.renderToBuf(page, px, W, H, m, 1));
        Matrix.destroy(m);
        Page.objsStart(page, false);
        int n = Page.objsGetCharCount(page);
        if (n > 0) text.append(Page.objsGetString(page, 0, n));
        Page.close(page);
        Document.close(doc);
        int dark = 0;
        for (int v : px) {
            if ((v & 255) < 128) dark++;
        }
        return new int[] {dark, n};
    }

    @Test
    void unregisteredFontsAskTheDelegate() throws Exception {
        assumeTrue(SANS.exists(), "DejaVu Sans missing");
        StringBuilder t0 = new StringBuilder();
        int[] none = renderAndExtract(null, t0);

        Recorder sans = new Recorder(SANS.getPath(), false);
        StringBuilder t1 = new StringBuilder();
        int[] withSans = renderAndExtract(sans, t1);
        // Every font of page 1 has no program and no registered face: each asks once, by its own name, with the
        // fixed-pitch bit for the Courier one.
        List<String> names = new ArrayList<>();
        for (String c : sans.calls) names.add(c.split("\\|")[0]);
        assertTrue(names.contains("QuillFace-Regular"), sans.calls.toString());
        assertTrue(names.contains("Georgia"), sans.calls.toString());
        assertTrue(sans.calls.stream().anyMatch(c -> c.startsWith("CourierNew") && c.endsWith("||1|1")),
                   sans.calls.toString());
        assertTrue(sans.calls.contains("Georgia||0|1"), sans.calls.toString());
        // The face it named draws the text: more ink than the page gets without it.
        assertTrue(withSans[0] > none[0] + 500, "dark pixels " + withSans[0] + " with the delegate, " + none[0]
                + " without");
        assertTrue(t1.toString().contains("Hamburgefonstiv"), t1.toString());

        // One that throws: every font asks, the page still renders as without a delegate, and no exception
        // reaches the caller (-Xcheck:jni would report one left pending).
        Recorder failing = new Recorder(SANS.getPath(), true);
        int[] withFailing = renderAndExtract(failing, new StringBuilder());
        // (A font the delegate gave nothing for may ask again from its other paths.)
        assertTrue(failing.calls.size() >= sans.calls.size(), failing.calls.toString());
        assertEquals(none[0], withFailing[0]);

        // One that answers a path that is no font file, and one that answers null.
        Recorder junk = new Recorder(FIXTURE.getPath(), false);
        assertEquals(none[0], renderAndExtract(junk, new StringBuilder())[0]);
        Recorder nothing = new Recorder(null, false);
        assertEquals(none[0], renderAndExtract(nothing, new StringBuilder())[0]);
        assertTrue(nothing.calls.size() >= sans.calls.size(), nothing.calls.toString());
    }

    /** Classes that look like delegates but have no GetExtFont(String, String, int, int[]) returning String. */
    public static final class NoMethod {}

    public static final class OtherSignature {
        final List<String> calls = Collections.synchronizedList(new ArrayList<>());

        public String GetExtFont(String ordering, String name, int style) {
            calls.add(name);
            return SANS.getPath();
        }
    }

    /**
     * A delegate class without the method, or with another signature, is refused by setFontDel with nothing left
     * pending (-Xcheck:jni reports a call made with an exception pending), and the page draws as with none.
     */
    @Test
    void delegatesWithoutTheMethodAreRefused() throws Exception {
        OtherSignature other = new OtherSignature();
        for (Object delegate : new Object[] {new NoMethod(), other, "a string"}) {
            long doc = Document.openMem(Files.readAllBytes(FIXTURE.toPath()), null);
            assertEquals(0, Document.setFontDel(doc, delegate), delegate.getClass().getName());
            Document.close(doc);
        }
        // A refused delegate replaces an earlier one: nothing is asked afterwards.
        Recorder r = new Recorder(SANS.getPath(), false);
        long doc = Document.openMem(Files.readAllBytes(FIXTURE.toPath()), null);
        assertNotEquals(0, Document.setFontDel(doc, r));
        assertEquals(0, Document.setFontDel(doc, new NoMethod()));
        long page = Document.getPage(doc, 0);
        Page.objsStart(page, false);
        Page.close(page);
        Document.close(doc);
        assertEquals(List.of(), r.calls);
        assertEquals(List.of(), other.calls);
    }

    /**
     * A delegate that answers a pipe, a folder or a device: the render ends (it waited forever on the pipe) and
     * draws as without a delegate.
     */
    @Test
    void pathsOfNoRegularFileAreNotOpened() throws Exception {
        File fifo = new File(TestLib.tmpDir(), "font-delegate.fifo");
        Files.deleteIfExists(fifo.toPath());
        Process mk = new ProcessBuilder("mkfifo", fifo.getPath()).start();
        assertEquals(0, mk.waitFor());
        int none = renderAndExtract(null, new StringBuilder())[0];
        for (String path : new String[] {fifo.getPath(), TestLib.tmpDir().getPath(), "/dev/zero"}) {
            Recorder r = new Recorder(path, false);
            int[][] got = new int[1][];
            Thread t = new Thread(() -> {
                try {
                    got[0] = renderAndExtract(r, new StringBuilder());
                } catch (Exception e) {
                    throw new RuntimeException(e);
                }
            });
            t.setDaemon(true);  // a render stuck in the open must not keep the JVM
            t.start();
            t.join(30_000);
            assertTrue(got[0] != null, path + ": the render never ended");
            assertTrue(!r.calls.isEmpty(), path);
            assertEquals(none, got[0][0], path);
        }
        Files.deleteIfExists(fifo.toPath());
    }

    @Test
    void aDelegateTakenBackIsNoLongerAsked() throws Exception {
        Recorder r = new Recorder(SANS.getPath(), false);
        long doc = Document.openMem(Files.readAllBytes(FIXTURE.toPath()), null);
        assertNotEquals(0, Document.setFontDel(doc, r));
        assertEquals(0, Document.setFontDel(doc, null));
        long page = Document.getPage(doc, 0);
        Page.objsStart(page, false);
        Page.close(page);
        Document.close(doc);
        assertEquals(List.of(), r.calls);
    }
}
