package com.vexlor.pdf;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HexFormat;
import java.util.List;

/** The independent tools the document tests compare with: pikepdf (through a committed script), qpdf, poppler. */
final class Oracles {
    private Oracles() {}

    static final String PYTHON = "/usr/bin/python3";

    /** The output and exit status of a command, or null when it could not run. */
    static final class Run {
        final int status;
        final byte[] out;

        Run(int status, byte[] out) {
            this.status = status;
            this.out = out;
        }

        String text() {
            return new String(out, StandardCharsets.UTF_8);
        }
    }

    static Run run(String... command) {
        try {
            Process p = new ProcessBuilder(command).redirectError(ProcessBuilder.Redirect.DISCARD).start();
            ByteArrayOutputStream buf = new ByteArrayOutputStream();
            try (InputStream in = p.getInputStream()) {
                in.transferTo(buf);
            }
            return new Run(p.waitFor(), buf.toByteArray());
        } catch (IOException e) {
            return null;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return null;
        }
    }

    static boolean have(String... probe) {
        Run r = run(probe);
        return r != null && r.status == 0;
    }

    static boolean havePikepdf() {
        return have(PYTHON, "-c", "import pikepdf");
    }

    static boolean haveQpdf() {
        return have("qpdf", "--version");
    }

    static boolean havePoppler() {
        return have("pdfinfo", "-v");
    }

    /** The fact lines of document_facts.py, each split at tabs. */
    static List<String[]> facts(String command, File pdf, String password) {
        String script = new File(System.getProperty("vexdoc.source"), "tests/java/oracles/document_facts.py").getPath();
        Run r = run(PYTHON, script, command, pdf.getPath(), password == null ? "" : password);
        if (r == null || r.status != 0) throw new AssertionError("document_facts.py " + command + " " + pdf + " failed");
        List<String[]> lines = new ArrayList<>();
        for (String line : r.text().split("\n")) {
            if (!line.isEmpty()) lines.add(line.split("\t", -1));
        }
        return lines;
    }

    static List<String[]> facts(String command, File pdf) {
        return facts(command, pdf, null);
    }

    /** The fact lines starting with kind, without the kind. */
    static List<String[]> only(List<String[]> facts, String kind) {
        List<String[]> out = new ArrayList<>();
        for (String[] f : facts) {
            if (f[0].equals(kind)) out.add(Arrays.copyOfRange(f, 1, f.length));
        }
        return out;
    }

    static String unhexText(String hex) {
        return hex.equals("-") ? null : new String(HexFormat.of().parseHex(hex), StandardCharsets.UTF_8);
    }

    static byte[] unhex(String hex) {
        return HexFormat.of().parseHex(hex);
    }

    /** qpdf --check passes (warnings included as failures). */
    static boolean qpdfClean(File pdf, String password) {
        List<String> cmd = new ArrayList<>(List.of("qpdf", "--check"));
        if (password != null) cmd.add("--password=" + password);
        cmd.add(pdf.getPath());
        Run r = run(cmd.toArray(new String[0]));
        return r != null && r.status == 0;
    }

    /** pdftotext of the whole file. */
    static String text(File pdf, String password) {
        List<String> cmd = new ArrayList<>(List.of("pdftotext", "-q"));
        if (password != null) cmd.addAll(List.of("-upw", password));
        cmd.addAll(List.of(pdf.getPath(), "-"));
        Run r = run(cmd.toArray(new String[0]));
        return r != null && r.status == 0 ? r.text() : null;
    }
}
