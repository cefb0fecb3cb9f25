package com.vexlor.pdf;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;

/** Loads the engine once per JVM and gives tests their directories. */
final class TestLib {
    private TestLib() {}

    static void load() {
        Global.load(System.getProperty("vexdoc.library"));
    }

    static File tmpDir() throws IOException {
        File dir = new File(System.getProperty("vexdoc.tmp", System.getProperty("java.io.tmpdir")));
        Files.createDirectories(dir.toPath());
        return dir;
    }

    static File fixture(String name) {
        return new File(System.getProperty("vexdoc.source"), "tests/fixtures/" + name);
    }

    /** A fresh copy of a fixture in the test folder, as name. */
    static File copyOfFixture(String fixture, String name) throws IOException {
        File copy = new File(tmpDir(), name);
        Files.copy(fixture(fixture).toPath(), copy.toPath(), java.nio.file.StandardCopyOption.REPLACE_EXISTING);
        return copy;
    }

    /** The annotation of page whose NM is nm; an AssertionError when there is none. */
    static long annotByName(long page, String nm) {
        int n = Page.getAnnotCount(page);
        for (int i = 0; i < n; i++) {
            long a = Page.getAnnot(page, i);
            if (nm.equals(Page.getAnnotName(page, a))) return a;
        }
        throw new AssertionError("no annotation " + nm);
    }

    /** A corpus file, or null when the shared corpus is absent. */
    static File corpus(String relative) {
        File f = new File(System.getProperty("vexdoc.corpus"), relative);
        return f.isFile() ? f : null;
    }
}
