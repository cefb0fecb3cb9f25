package com.vexlor.pdf;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/** One-page PDFs made in memory, with a correct cross-reference table. */
final class TestPdf {
    private TestPdf() {}

    /** A page of width x height points whose content stream is the given text. */
    static byte[] page(int width, int height, String content) {
        return page(width, height, content, "");
    }

    /**
     * The same with a /Resources dictionary body (empty for none) and further objects, numbered from 5 on, that
     * the resources may name.
     */
    static byte[] page(int width, int height, String content, String resources, String... more) {
        byte[] data = content.getBytes(StandardCharsets.ISO_8859_1);
        List<String> objects = new ArrayList<>();
        objects.add("<< /Type /Catalog /Pages 2 0 R >>");
        objects.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        objects.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height + "]"
                + (resources.isEmpty() ? "" : " /Resources << " + resources + " >>") + " /Contents 4 0 R >>");
        objects.add("<< /Length " + data.length + " >>\nstream\n" + content + "\nendstream");
        for (String object : more) objects.add(object);
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        StringBuilder head = new StringBuilder("%PDF-1.4\n");
        List<Integer> offsets = new ArrayList<>();
        for (int i = 0; i < objects.size(); i++) {
            offsets.add(head.length());
            head.append(i + 1).append(" 0 obj\n").append(objects.get(i)).append("\nendobj\n");
        }
        int xref = head.length();
        head.append("xref\n0 ").append(objects.size() + 1).append("\n0000000000 65535 f \n");
        for (int off : offsets) head.append(String.format("%010d 00000 n \n", off));
        head.append("trailer\n<< /Size ").append(objects.size() + 1).append(" /Root 1 0 R >>\nstartxref\n")
                .append(xref).append("\n%%EOF\n");
        byte[] bytes = head.toString().getBytes(StandardCharsets.ISO_8859_1);
        out.write(bytes, 0, bytes.length);
        return out.toByteArray();
    }
}
