package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.Arrays;
import org.junit.jupiter.api.Test;

/** Page.sign's refusals, and the Sign getters' answers for a 0 handle. */
class PageSignTest {
    static final String IDENTITY = TestLib.fixture("security/cert/identity.p12").getPath();

    static File copyOf(String fixture, String name) throws Exception {
        return TestLib.copyOfFixture(fixture, name);
    }

    @Test
    void refusesMissingArgumentsAndReadOnlyDocuments() throws Exception {
        TestLib.load();
        float[] rect = {10, 10, 110, 60};
        assertEquals(-1, Page.sign(0, 0, rect, IDENTITY, "secret", "n", "r", "l", "c"));
        File copy = copyOf("sample.pdf", "page-sign-refusals.pdf");
        byte[] before = Files.readAllBytes(copy.toPath());
        long doc = Document.open(copy.getPath(), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        assertTrue(page != 0);
        assertEquals(-1, Page.sign(page, 0, null, IDENTITY, "secret", null, null, null, null));
        assertEquals(-1, Page.sign(page, 0, new float[3], IDENTITY, "secret", null, null, null, null));
        assertEquals(-1, Page.sign(page, 0, rect, null, "secret", null, null, null, null));
        assertEquals(-1, Page.sign(page, 0, rect, IDENTITY, null, null, null, null, null));
        // A certificate file that cannot be opened or read is one that cannot be loaded (-5), as a
        // wrong password is.
        String[] unreadable = {IDENTITY + ".missing", TestLib.tmpDir().getPath(), "/dev/null"};
        for (String cert : unreadable) {
            assertEquals(-5, Page.sign(page, 0, rect, cert, "secret", null, null, null, null), cert);
        }
        assertEquals(-5, Page.sign(page, 0, rect, IDENTITY, "wrong", null, null, null, null));
        Page.close(page);
        Document.close(doc);
        assertTrue(java.util.Arrays.equals(before, Files.readAllBytes(copy.toPath())), "refusals leave the file");

        long readOnly = Document.openMem(before, null);
        assertTrue(readOnly > 0);
        long roPage = Document.getPage(readOnly, 0);
        assertEquals(-1, Page.sign(roPage, 0, rect, IDENTITY, "secret", null, null, null, null));
        Page.close(roPage);
        Document.close(readOnly);
    }

    @Test
    void signsWithANewVisibleField() throws Exception {
        TestLib.load();
        File copy = copyOf("sample.pdf", "page-sign.pdf");
        long doc = Document.open(copy.getPath(), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        assertEquals(0, Page.sign(page, 0, new float[] {20, 20, 220, 80}, IDENTITY, "secret", "Tester",
                                  "Approved", "Here", "tester@example.org"));
        Page.close(page);
        Document.close(doc);
        Process pdfsig;
        try {
            pdfsig = new ProcessBuilder("pdfsig", copy.getPath()).redirectErrorStream(true).start();
        } catch (java.io.IOException absent) {
            return;  // no pdfsig to judge the signature
        }
        String report = new String(pdfsig.getInputStream().readAllBytes(), java.nio.charset.StandardCharsets.UTF_8);
        pdfsig.waitFor();
        assertTrue(report.contains("Signature is Valid."), report);
        assertTrue(report.contains("Total document signed"), report);
    }

    /** The Sign handle of the page's signed field, 0 when none. */
    static long signatureOf(long page) {
        for (int i = 0; i < Page.getAnnotCount(page); i++) {
            long a = Page.getAnnot(page, i);
            if (Page.getAnnotSignStatus(page, a) == 1) return Page.getAnnotSign(page, a);
        }
        return 0;
    }

    /** verifySign of the one signature of a document given as bytes. */
    static int verify(byte[] bytes) {
        long doc = Document.openMem(bytes, null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        long sign = signatureOf(page);
        assertTrue(sign != 0);
        int code = Document.verifySign(doc, sign);
        Page.close(page);
        Document.close(doc);
        return code;
    }

    /**
     * A signature whose ByteRange covers the first 1,000 bytes only (re-signed by openssl over exactly those, so
     * its digest matches) leaves every later byte of its revision open to change: it is never reported valid, with
     * a byte changed outside the range or not.
     */
    @Test
    void aSignatureLeavingOutBytesOfItsRevisionIsNotValid() throws Exception {
        TestLib.load();
        assumeTrue(Oracles.have("openssl", "version"), "no openssl");
        File copy = copyOf("sample.pdf", "page-sign-partial.pdf");
        long doc = Document.open(copy.getPath(), null);
        long page = Document.getPage(doc, 0);
        assertEquals(0, Page.sign(page, 0, new float[] {20, 20, 220, 80}, IDENTITY, "secret", "Tester", "Approved",
                                  null, null));
        Page.close(page);
        Document.close(doc);
        byte[] bytes = Files.readAllBytes(copy.toPath());
        assertEquals(0, verify(bytes), "as signed");

        String text = new String(bytes, StandardCharsets.ISO_8859_1);
        int open = text.indexOf('[', text.lastIndexOf("/ByteRange"));
        int close = text.indexOf(']', open);
        String[] was = text.substring(open + 1, close).trim().split("\\s+");
        int lt = Integer.parseInt(was[1]);
        int gt = Integer.parseInt(was[2]) - 1;
        assertEquals('<', bytes[lt]);
        assertEquals('>', bytes[gt]);
        String ranges = "0 1000";
        ranges += " ".repeat(close - open - 1 - ranges.length());
        System.arraycopy(ranges.getBytes(StandardCharsets.ISO_8859_1), 0, bytes, open + 1, ranges.length());

        File dir = TestLib.tmpDir();
        File part = new File(dir, "partial-1000.bin");
        File key = new File(dir, "partial-identity.pem");
        File der = new File(dir, "partial-signature.der");
        Files.write(part.toPath(), Arrays.copyOf(bytes, 1000));
        Oracles.Run r = Oracles.run("openssl", "pkcs12", "-in", IDENTITY, "-passin", "pass:secret", "-nodes", "-out",
                                    key.getPath());
        assertTrue(r != null && r.status == 0, "openssl pkcs12");
        r = Oracles.run("openssl", "cms", "-sign", "-binary", "-in", part.getPath(), "-signer", key.getPath(),
                        "-outform", "DER", "-out", der.getPath());
        assertTrue(r != null && r.status == 0, "openssl cms -sign");
        StringBuilder hex = new StringBuilder();
        for (byte b : Files.readAllBytes(der.toPath())) hex.append(String.format("%02X", b & 0xff));
        assertTrue(hex.length() <= gt - lt - 1, "the new signature fits the reserve");
        while (hex.length() < gt - lt - 1) hex.append('0');
        System.arraycopy(hex.toString().getBytes(StandardCharsets.ISO_8859_1), 0, bytes, lt + 1, hex.length());
        assertEquals(-6, verify(bytes), "1,000 bytes covered, nothing changed");

        // A byte of the signature's own Reason (hex "Approved"), far outside the range, changed: still not valid.
        int reason = text.lastIndexOf("<417070726F766564>");
        assertTrue(reason > 1000);
        bytes[reason + 2] = '2';
        assertEquals(-6, verify(bytes), "a byte outside the range changed");
    }

    @Test
    void signGettersAnswerNothingForNoHandle() {
        TestLib.load();
        assertNull(Sign.getIssue(0));
        assertNull(Sign.getSubject(0));
        assertEquals(0, Sign.getVersion(0));
        assertNull(Sign.getName(0));
        assertNull(Sign.getLocation(0));
        assertNull(Sign.getReason(0));
        assertNull(Sign.getContact(0));
        assertNull(Sign.getModDT(0));
    }
}
