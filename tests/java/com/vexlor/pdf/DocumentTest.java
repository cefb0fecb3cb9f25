package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** Document handles: the open variants and their codes, create, cache, delegate, close. */
class DocumentTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    /** A stream over bytes, recording the positions Java is asked to seek to. */
    static class ByteStream {
        final byte[] data;
        int pos;
        boolean canWrite;
        final List<Integer> seeks = new ArrayList<>();
        int calls;

        ByteStream(byte[] data) {
            this.data = data;
        }

        public boolean writeable() { calls++; return canWrite; }
        public int get_size() { calls++; return data.length; }
        public int tell() { calls++; return pos; }
        public void seek(int p) { calls++; seeks.add(p); pos = p; }
        public int read(byte[] b) {
            calls++;
            int n = Math.min(b.length, data.length - pos);
            if (n <= 0) return -1;
            System.arraycopy(data, pos, b, 0, n);
            pos += n;
            return n;
        }
        public int write(byte[] b) { calls++; return 0; }
    }

    /** Answers that must not crash or confuse the reader. */
    static class HostileStream extends ByteStream {
        final int mode;

        HostileStream(byte[] data, int mode) {
            super(data);
            this.mode = mode;
        }

        @Override public int read(byte[] b) {
            switch (mode) {
                case 0: throw new IllegalStateException("read fails");
                case 1: super.read(b); return Integer.MAX_VALUE; // claims more than asked
                default: return Integer.MIN_VALUE;
            }
        }
        @Override public int get_size() { return mode == 2 ? -5 : super.get_size(); }
    }

    static byte[] sample() throws Exception {
        return Files.readAllBytes(TestLib.fixture("sample.pdf").toPath());
    }

    @Test
    void opensByPathByteArrayAndStreamWithJunkInFront() throws Exception {
        File sample = TestLib.fixture("sample.pdf");
        long byPath = Document.open(sample.getPath(), null);
        assertTrue(byPath > 0, "open by path: " + byPath);
        long page = Document.getPage(byPath, 0);
        assertNotEquals(0, page);
        Page.close(page);
        Document.close(byPath);

        long byBytes = Document.openMem(sample(), "");
        assertTrue(byBytes > 0, "openMem: " + byBytes);
        Document.close(byBytes);

        byte[] junk = new byte[100];
        Arrays.fill(junk, (byte) 'x');
        byte[] withJunk = new byte[100 + sample().length];
        System.arraycopy(junk, 0, withJunk, 0, 100);
        System.arraycopy(sample(), 0, withJunk, 100, sample().length);
        ByteStream stream = new ByteStream(withJunk);
        long byStream = Document.openStream(stream, null);
        assertTrue(byStream > 0, "openStream: " + byStream);
        // Once the header is found at byte 100, position 0 of the document is
        // byte 100 of the stream.
        int header = stream.seeks.indexOf(100);
        assertTrue(header >= 0, stream.seeks.toString());
        assertTrue(stream.seeks.subList(header, stream.seeks.size()).stream().allMatch(p -> p >= 100 && p <= withJunk.length),
                   stream.seeks.toString());
        long p0 = Document.getPage0(byStream);
        assertNotEquals(0, p0);
        Page.close(p0);
        Document.close(byStream);

        // Corpus documents, when the shared corpus is present.
        File corpus = TestLib.corpus("qpdf/11-pages.pdf");
        if (corpus != null) {
            long doc = Document.open(corpus.getPath(), null);
            assertTrue(doc > 0);
            long last = Document.getPage(doc, 10);
            Page.close(last);
            Document.close(doc);
            long mem = Document.openMem(Files.readAllBytes(corpus.toPath()), null);
            assertTrue(mem > 0);
            Document.close(mem);
        }
    }

    @Test
    void openCodes() throws Exception {
        File dir = TestLib.tmpDir();
        assertEquals(-10, Document.open(new File(dir, "missing.pdf").getPath(), null));
        assertEquals(-10, Document.open(null, null));
        assertEquals(-10, Document.openMem(null, null));
        assertEquals(-10, Document.openStream(null, null));
        // A NUL inside a path would cut it short: no file.
        assertEquals(-10, Document.open(TestLib.fixture("sample.pdf").getPath() + "\0.txt", null));

        File damaged = new File(dir, "noheader.pdf");
        Files.write(damaged.toPath(), "this is no PDF at all\n".getBytes(StandardCharsets.US_ASCII));
        assertEquals(-3L, Document.open(damaged.getPath(), null));
        assertEquals(-3L, Document.openMem("%PDF-1.4\nrubbish".getBytes(StandardCharsets.US_ASCII), null));

        File encrypted = TestLib.fixture("security/password/r4-aes-128.pdf");
        assertEquals(-1, Document.open(encrypted.getPath(), "wrong"));
        assertEquals(-1, Document.open(encrypted.getPath(), null));
        long user = Document.open(encrypted.getPath(), "user");
        assertTrue(user > 0);
        Document.close(user);
        long owner = Document.openMem(Files.readAllBytes(encrypted.toPath()), "owner");
        assertTrue(owner > 0);
        Document.close(owner);

        // Passwords outside ASCII reach the handler as UTF-8.
        long utf8 = Document.open(TestLib.fixture("security/password/r6-aes-256-utf8.pdf").getPath(), "p\u00e4ssw\u00f6rd");
        assertTrue(utf8 > 0, "utf-8 password: " + utf8);
        Document.close(utf8);

        // Certificates: the right one opens, another is refused, a password
        // handler on a certificate file is a handler of another kind.
        String cert = TestLib.fixture("security/cert/identity.p12").getPath();
        String other = TestLib.fixture("security/cert/other.p12").getPath();
        String pubsec = TestLib.fixture("security/pubsec/s5-aesv2.pdf").getPath();
        long byCert = Document.openWithCert(pubsec, cert, "secret");
        assertTrue(byCert > 0, "openWithCert: " + byCert);
        Document.close(byCert);
        assertEquals(-1, Document.openWithCert(pubsec, other, "secret"));
        assertEquals(-2, Document.open(pubsec, "user"));
        assertEquals(-2, Document.openWithCert(encrypted.getPath(), cert, "secret"));
        assertEquals(-10, Document.openWithCert(pubsec, null, "secret"));
        assertEquals(-10, Document.openMemWithCert(Files.readAllBytes(new File(pubsec).toPath()), cert, null));
        long plain = Document.openWithCert(TestLib.fixture("sample.pdf").getPath(), new File(dir, "none.p12").getPath(), "x");
        assertTrue(plain > 0);
        Document.close(plain);
        long memCert = Document.openMemWithCert(Files.readAllBytes(new File(pubsec).toPath()), cert, "secret");
        assertTrue(memCert > 0);
        Document.close(memCert);
        long streamCert = Document.openStreamWithCert(new ByteStream(Files.readAllBytes(new File(pubsec).toPath())), cert, "secret");
        assertTrue(streamCert > 0);
        Document.close(streamCert);
    }

    @Test
    void pathsWithSupplementaryCharacters() throws Exception {
        File dir = TestLib.tmpDir();
        File odd = new File(dir, "d\u00f6c \ud83d\udcc4.pdf");
        Files.copy(TestLib.fixture("sample.pdf").toPath(), odd.toPath(), StandardCopyOption.REPLACE_EXISTING);
        long doc = Document.open(odd.getPath(), null);
        assertTrue(doc > 0, "path with an emoji: " + doc);
        Document.close(doc);
    }

    @Test
    void hostileStreamsFailCleanly() throws Exception {
        byte[] data = sample();
        for (int mode = 0; mode < 3; mode++) {
            long r = Document.openStream(new HostileStream(data, mode), null);
            if (r > 0) Document.close(r);
            else assertEquals(-3, r, "mode " + mode);
        }
        // An object without the stream methods.
        assertEquals(-3, Document.openStream(new Object(), null));
    }

    @Test
    void createCacheDelegateAndFlags() throws Exception {
        File dir = TestLib.tmpDir();
        File created = new File(dir, "created.pdf");
        long doc = Document.create(created.getPath());
        assertTrue(doc > 0, "create: " + doc);
        File cache = new File(dir, "cache.bin");
        cache.delete();
        assertTrue(Document.setCache(doc, cache.getPath()));
        assertFalse(Document.setCache(doc, new File(dir, "cache2.bin").getPath()));
        assertNotEquals(0, Document.setFontDel(doc, new Object() {
            @SuppressWarnings("unused")
            public String GetExtFont(String ordering, String name, int style, int[] info) { return null; }
        }));
        assertEquals(0, Document.setFontDel(doc, null));
        Document.close(doc);
        assertFalse(cache.exists(), "the cache file goes with the document");
        assertEquals(-10, Document.create(new File(dir, "no/such/dir.pdf").getPath()));

        ByteStream readOnly = new ByteStream(new byte[0]);
        assertEquals(-10, Document.createForStream(readOnly));
        assertEquals(1, readOnly.calls, "only writeable() was asked");

        // Absent handles.
        assertFalse(Document.setCache(0, cache.getPath()));
        assertEquals(0, Document.setFontDel(0, new Object()));
        assertEquals(0, Document.getLinearizedStatus(0));
        assertEquals(0, Document.getPage(0, 0));
        assertEquals(0, Document.getPage0(0));
        Document.close(0);

        File linearized = TestLib.fixture("writer/text-linearized.pdf");
        long lin = Document.open(linearized.getPath(), null);
        assertTrue(Document.getLinearizedStatus(lin) > 0);
        Document.close(lin);
        Document.setOpenFlag(0);
        try {
            lin = Document.open(linearized.getPath(), null);
            assertEquals(0, Document.getLinearizedStatus(lin));
            Document.close(lin);
        } finally {
            Document.setOpenFlag(1);
        }
    }

    @Test
    void newFontCidNeedsAWritableDocumentAndARegisteredFace() throws Exception {
        File sans = new File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        assumeTrue(sans.exists(), "DejaVu Sans missing");
        Global.fontfileListStart();
        Global.fontfileListAdd(sans.getPath());
        Global.fontfileListEnd();
        File copy = new File(TestLib.tmpDir(), "newfont.pdf");
        Files.copy(TestLib.fixture("sample.pdf").toPath(), copy.toPath(), StandardCopyOption.REPLACE_EXISTING);
        long doc = Document.open(copy.getPath(), null);
        assertTrue(doc > 0);
        long font = Document.newFontCID(doc, "DejaVu Sans", 8);
        assertNotEquals(0, font);
        assertEquals(font, Document.newFontCID(doc, "DejaVu Sans", 8));
        assertNotEquals(font, Document.newFontCID(doc, "DejaVu Sans", 0x18));
        assertEquals(0, Document.newFontCID(doc, "No Such Face", 8));
        assertEquals(0, Document.newFontCID(doc, null, 8));
        assertEquals(0, Document.newFontCID(0, "DejaVu Sans", 8));
        Document.close(doc);
        // A stream that does not say writeable gives a read-only document.
        long readOnly = Document.openStream(new ByteStream(sample()), null);
        assertTrue(readOnly > 0);
        assertEquals(0, Document.newFontCID(readOnly, "DejaVu Sans", 8));
        Document.close(readOnly);
        Global.fontfileListStart();
        Global.fontfileListEnd();
    }

    /**
     * fontfileListAdd skips what it cannot read, as Global's Javadoc says, and a pipe among them does not hold the
     * call (it waited for a writer forever); getFaceName then tells which files were taken.
     */
    @Test
    void fontListSkipsFilesItCannotRead() throws Exception {
        File sans = new File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        assumeTrue(sans.exists(), "DejaVu Sans missing");
        File fifo = new File(TestLib.tmpDir(), "font-list.fifo");
        Files.deleteIfExists(fifo.toPath());
        assertEquals(0, new ProcessBuilder("mkfifo", fifo.getPath()).start().waitFor());
        Global.fontfileListStart();
        Global.fontfileListAdd(sans.getPath());
        Global.fontfileListEnd();
        List<String> alone = new ArrayList<>();
        for (int i = 0; i < Global.getFaceCount(); i++) alone.add(Global.getFaceName(i));
        assertTrue(alone.contains("DejaVu Sans"), alone.toString());
        Thread t = new Thread(() -> {
            Global.fontfileListStart();
            for (String path : new String[] {fifo.getPath(), TestLib.fixture("sample.pdf").getPath(),
                                             sans.getParent(), sans.getPath() + ".missing", sans.getPath()}) {
                Global.fontfileListAdd(path);
            }
            Global.fontfileListEnd();
        });
        t.setDaemon(true);  // a call stuck in the open must not keep the JVM
        t.start();
        t.join(30_000);
        assertFalse(t.isAlive(), "fontfileListAdd of a pipe never returned");
        List<String> names = new ArrayList<>();
        for (int i = 0; i < Global.getFaceCount(); i++) names.add(Global.getFaceName(i));
        assertEquals(alone, names);
        Global.fontfileListStart();
        Global.fontfileListEnd();
        Files.deleteIfExists(fifo.toPath());
    }
}
