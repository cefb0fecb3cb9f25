package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** Document.runJS through a real JVM: results, reports to the host, hosts that fail, threads and memory. */
class ScriptTest {
    static long doc;

    @BeforeAll
    static void load() throws Exception {
        TestLib.load();
        doc = openWritable("script.pdf");
    }

    @AfterAll
    static void close() {
        Document.close(doc);
    }

    static long openWritable(String name) throws Exception {
        File copy = new File(TestLib.tmpDir(), name);
        Files.copy(TestLib.fixture("sample.pdf").toPath(), copy.toPath(), StandardCopyOption.REPLACE_EXISTING);
        long d = Document.open(copy.getPath(), null);
        assertTrue(d > 0, "open " + d);
        return d;
    }

    /** Records every callback. */
    static class RecordingHost implements ScriptHost {
        final List<String> calls = new ArrayList<>();
        public int OnAlert(int kind, String message, String title) { calls.add("alert"); return 1; }
        public void OnConsole(int command, String text) { calls.add("console " + command + " " + text); }
        public int OnDocClose() { calls.add("close"); return 0; }
        public String OnTmpFile() { calls.add("tmp"); return null; }
        public void OnUncaughtException(int code, String text) { calls.add(code + " " + text); }
    }

    /** Every callback throws. */
    static class ThrowingHost implements ScriptHost {
        int thrown;
        public int OnAlert(int kind, String message, String title) { thrown++; throw new IllegalStateException(); }
        public void OnConsole(int command, String text) { thrown++; throw new IllegalStateException(); }
        public int OnDocClose() { thrown++; throw new IllegalStateException(); }
        public String OnTmpFile() { thrown++; throw new IllegalStateException(); }
        public void OnUncaughtException(int code, String text) { thrown++; throw new IllegalStateException(); }
    }

    /** The methods without the interface: found by name. */
    static class LooseHost {
        String reported;
        public void OnUncaughtException(int code, String text) { reported = code + " " + text; }
    }

    static final String NOT_SUPPORTED =
            "ERR:Functionality not supported in this configuration (for example, Adobe Reader)";

    @Test
    void behaviourTable() {
        Object[][] cases = {
            {"", true, null},
            {"throw 5", false, "1 5"},
            {"var = ;", false, "1 SyntaxError: *"},
            {"statement.nextRow()", false, "1 " + NOT_SUPPORTED},
            {"var e; try { statement.nextRow(); } catch (x) { e = x; }"
                    + "if (e.name !== 'NotSupportedError' || e.extMessage !== e.message || e.fileName !== 'null'"
                    + " || e.lineNumber !== 'null' || e.toString() !== e.message || e instanceof Error) throw 'e';"
                    + "var k = []; for (var n in e) k.push(n); if (k.join() !== 'toString') throw k.join();"
                    + "if (Object.keys(e).join() !== 'toString' || Object.getOwnPropertySymbols(e).length) throw 'keys';",
                true, null},
            {"if (dbg.c() !== dbg || dbg.c(4) !== 4) throw 'dbg';", true, null},
            {"search.available = true; if (search.available !== false) throw 'written';", true, null},
            {"'use strict'; search.available = true;", false, "1 TypeError: *"},
            {"if (ADBC.SQLT_NTEXT !== 21 || ADBC.TimeStamp !== 6 || security.PPKLiteHandler !== 1"
                    + " || util.crackURL('http://h:1/').nPort !== '' || util.printf('%d', 1) !== '') throw 'inert';",
                true, null},
            {"var s = '\uD83D\uDE00'; if (s.length !== 2) throw 'length ' + s.length;", true, null},
            {"throw \"\\uD83D\\uDE00\"", false, "1 \uD83D\uDE00"},
        };
        for (Object[] c : cases) {
            RecordingHost host = new RecordingHost();
            boolean ok = Document.runJS(doc, (String) c[0], host);
            assertEquals(c[1], ok, (String) c[0] + " " + host.calls);
            if (c[2] == null) {
                assertTrue(host.calls.isEmpty(), (String) c[0] + " " + host.calls);
            } else {
                assertEquals(1, host.calls.size(), (String) c[0]);
                String want = (String) c[2];
                String got = host.calls.get(0);
                if (want.endsWith("*")) assertTrue(got.startsWith(want.substring(0, want.length() - 1)), got);
                else assertEquals(want, got);
            }
        }
        // The supplementary character arrives as one code point.
        RecordingHost host = new RecordingHost();
        Document.runJS(doc, "throw '\\uD83D\\uDE00'", host);
        assertEquals(0x1F600, host.calls.get(0).codePointAt(2));
    }

    @Test
    void refusedRunsMakeNoCallback() throws Exception {
        RecordingHost host = new RecordingHost();
        assertFalse(Document.runJS(0, "throw 1", host));
        assertFalse(Document.runJS(doc, null, host));
        assertFalse(Document.runJS(doc, "throw 1", null));
        byte[] bytes = Files.readAllBytes(TestLib.fixture("sample.pdf").toPath());
        long readOnly = Document.openMem(bytes, null);
        assertTrue(readOnly > 0);
        assertFalse(Document.runJS(readOnly, "throw 1", host));
        Document.close(readOnly);
        assertTrue(host.calls.isEmpty(), host.calls.toString());
    }

    @Test
    void globalsOfOneRunAreGoneInTheNext() {
        RecordingHost host = new RecordingHost();
        assertTrue(Document.runJS(doc, "var kept = 1; dbg.extra = 2;", host));
        assertTrue(Document.runJS(doc, "if (typeof kept !== 'undefined' || 'extra' in dbg) throw 'kept';", host));
        assertTrue(host.calls.isEmpty(), host.calls.toString());
    }

    @Test
    void hostsThatThrowOrLackMethods() {
        ThrowingHost throwing = new ThrowingHost();
        assertFalse(Document.runJS(doc, "throw 5", throwing));
        assertEquals(1, throwing.thrown);
        assertFalse(Document.runJS(doc, "throw 5", new Object()));
        LooseHost loose = new LooseHost();
        assertFalse(Document.runJS(doc, "throw 'x'", loose));
        assertEquals("1 x", loose.reported);
        // The thread carries no pending exception into Java.
        assertTrue(Document.runJS(doc, "1", throwing));
    }

    @Test
    void twoDocumentsOnTwoThreads() throws Exception {
        long other = openWritable("script-other.pdf");
        AtomicInteger ok = new AtomicInteger();
        List<Thread> threads = new ArrayList<>();
        for (long d : new long[] {doc, other}) {
            Thread t = new Thread(() -> {
                for (int i = 0; i < 30; i++) {
                    RecordingHost host = new RecordingHost();
                    boolean done = Document.runJS(d, "var a = []; for (var i = 0; i < 300; i++) a.push('v' + i);"
                            + "try { statement.execute(); } catch (e) { throw 'caught ' + i; }", host);
                    if (!done && host.calls.size() == 1 && host.calls.get(0).equals("1 caught 300")) ok.incrementAndGet();
                }
            });
            threads.add(t);
            t.start();
        }
        for (Thread t : threads) t.join();
        Document.close(other);
        assertEquals(60, ok.get());
    }

    /**
     * Scripts that never end, or only after minutes, stop at the default budget even when they catch every
     * error: a loop, a string search whose scan costs the product of both lengths (a 16 MiB string: about half
     * an hour), and sorts of millions of strings without a compare function.
     */
    @Test
    void endlessScriptStopsAtItsTime() {
        String[] scripts = {
            "for (;;) { try { while (true) {} } catch (e) {} }",
            "var h = 'a'.repeat(1 << 24), q = 'a'.repeat(1 << 23) + 'b';"
                + " for (;;) { try { h.indexOf(q); } catch (e) {} }",
            "var a = []; for (var i = 0; i < 4000000; i++) a.push('x'); for (;;) { try { a.sort(); } catch (e) {} }",
        };
        java.lang.management.ThreadMXBean bean = java.lang.management.ManagementFactory.getThreadMXBean();
        for (String script : scripts) {
            RecordingHost host = new RecordingHost();
            long start = System.nanoTime(), cpu = bean.getCurrentThreadCpuTime();
            assertFalse(Document.runJS(doc, script, host), script);
            long seconds = (System.nanoTime() - start) / 1_000_000_000L;
            long cpuMs = (bean.getCurrentThreadCpuTime() - cpu) / 1_000_000L;
            assertEquals(List.of("1 RangeError: execution timeout"), host.calls, script);
            // The budget and a small margin of processor time; the wall clock of a loaded machine gets room.
            assertTrue(cpuMs < 4500, script + ": " + cpuMs + " ms of processor time");
            assertTrue(seconds < 60, "ran " + seconds + " s");
            System.out.printf("stopped after %d ms of processor time: %s%n", cpuMs, script);
            host.calls.clear();
            assertTrue(Document.runJS(doc, "var n = 0; for (var i = 0; i < 10; i++) n += i; if (n !== 45) throw n;",
                                      host));
            assertTrue(host.calls.isEmpty(), host.calls.toString());
        }
    }

    /** On a thread with a 1 MB stack, the engine's recursion ends in an error, not in a crash. */
    @Test
    void deepRecursionOnASmallThreadStack() throws Exception {
        List<String> reports = new ArrayList<>();
        String[] scripts = {
            "function f() { [1].forEach(f); } f();",
            "/(?:a|b)*c/.test('ab'.repeat(6000));",
            "eval(Array(2400).join('(') + '1' + Array(2400).join(')'));",
        };
        Thread t = new Thread(null, () -> {
            for (String script : scripts) {
                RecordingHost host = new RecordingHost();
                boolean ok = Document.runJS(doc, script, host);
                reports.add(ok + " " + host.calls);
            }
        }, "script-small-stack", 1 << 20);
        t.start();
        t.join();
        assertEquals(scripts.length, reports.size());
        for (String r : reports) assertTrue(r.startsWith("false [1 RangeError: "), r);
    }

    @Test
    void repeatedRunsKeepTheJavaHeapFlat() {
        RecordingHost host = new RecordingHost();
        Runtime rt = Runtime.getRuntime();
        for (int i = 0; i < 30; i++) Document.runJS(doc, "throw 'x'.repeat(100)", host);
        host.calls.clear();
        System.gc();
        long before = rt.totalMemory() - rt.freeMemory();
        for (int i = 0; i < 300; i++) {
            Document.runJS(doc, "throw 'x'.repeat(100)", host);
            host.calls.clear();
        }
        System.gc();
        long after = rt.totalMemory() - rt.freeMemory();
        assertTrue(after - before < 4 << 20, "heap grew by " + (after - before));
    }
}
