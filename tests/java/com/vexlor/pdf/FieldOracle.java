package com.vexlor.pdf;

import java.io.File;
import java.util.ArrayList;
import java.util.List;

/**
 * What pikepdf reads of a document's widgets (tests/java/oracles/field_facts.py),
 * and the names, statuses and texts the field exports answer by the rules of
 * field names for what it read.
 */
final class FieldOracle {
    private FieldOracle() {}

    static final String SCRIPT = "tests/java/oracles/field_facts.py";

    /** One level of a widget's field chain: T (null without one) and the index among its parent's Kids. */
    record Level(String name, int sibling) {
        boolean named() {
            return name != null && !name.isEmpty();
        }
    }

    /** One widget as pikepdf reads it. */
    static final class Widget {
        int page;
        int index;
        String ft;
        int ff;
        List<Level> levels = new ArrayList<>();
        String value;
        String as;
        List<String[]> options = new ArrayList<>();  // {export value, display text or null}
        int[] selection;
        int maxLen;
        List<String> states = new ArrayList<>();

        String where() {
            return "page " + page + " annot " + index + " " + fullName(false);
        }

        int kind() {
            switch (ft) {
                case "Btn": return 1;
                case "Tx": return 2;
                case "Ch": return 3;
                case "Sig": return 4;
                default: return 0;
            }
        }

        /** T of the widget's field, else the nearest named ancestor's T, "#" and the field's index. */
        String name() {
            Level last = levels.get(levels.size() - 1);
            if (last.named()) return last.name();
            String base = "";
            for (int i = levels.size() - 2; i >= 0; i--) {
                if (levels.get(i).named()) {
                    base = levels.get(i).name();
                    break;
                }
            }
            return base + "#" + last.sibling();
        }

        /** T of the field or of its nearest ancestor that has one; null when none has. */
        String nameWithoutNumber() {
            for (int i = levels.size() - 1; i >= 0; i--) {
                if (levels.get(i).named()) return levels.get(i).name();
            }
            return null;
        }

        /**
         * The dotted full name: "." and T, or "#" and the index for a level
         * without T; a T beginning with '#' is left out; without indices, a
         * level's trailing "[n]" goes.
         */
        String fullName(boolean dropIndices) {
            StringBuilder text = new StringBuilder();
            for (Level l : levels) {
                String part;
                if (text.length() > 0) {
                    part = l.named() ? "." + l.name() : "#" + l.sibling();
                    if (part.startsWith(".#")) continue;
                } else {
                    part = l.named() ? l.name() : "";
                }
                if (dropIndices && part.endsWith("]")) {
                    int i = part.length() - 2;
                    while (i > 0 && part.charAt(i) != '[') i--;
                    part = part.substring(0, i);
                }
                text.append(part);
            }
            return text.toString();
        }

        boolean combo() {
            return ft.equals("Ch") && (ff & 0x20000) != 0;
        }

        boolean list() {
            return ft.equals("Ch") && (ff & 0x20000) == 0;
        }

        /** 0 check box off, 1 on, 2 radio button off, 3 on, -1 anything else. */
        int checkStatus() {
            if (!ft.equals("Btn") || (ff & 0x10000) != 0 && (ff & 0x8000) == 0) return -1;
            if ((ff & 0x8000) != 0) return as != null && !as.equals("Off") ? 3 : 2;
            return value != null && !value.equals("Off") ? 1 : 0;
        }

        /** The edit type: 3 multi-line, 2 password, 1 other text fields, -1 otherwise. */
        int editType() {
            if (!ft.equals("Tx")) return -1;
            if ((ff & 0x1000) != 0) return 3;
            if ((ff & 0x2000) != 0) return 2;
            return 1;
        }
    }

    /** The widgets of the file in page and Annots order; null when pikepdf cannot be run. */
    static List<Widget> widgets(File pdf) {
        if (!Oracles.havePikepdf()) return null;
        String script = new File(System.getProperty("vexdoc.source"), SCRIPT).getPath();
        Oracles.Run r = Oracles.run(Oracles.PYTHON, script, "widgets", pdf.getPath());
        if (r == null || r.status != 0) throw new AssertionError("field_facts.py widgets " + pdf + " failed");
        List<Widget> out = new ArrayList<>();
        for (String line : r.text().split("\n")) {
            if (line.isEmpty()) continue;
            String[] f = line.split("\t", -1);
            Widget w = new Widget();
            w.page = Integer.parseInt(f[0]);
            w.index = Integer.parseInt(f[1]);
            w.ft = f[2];
            w.ff = Integer.parseInt(f[3]);
            for (String level : f[4].split(",")) {
                String[] p = level.split("\\|");
                w.levels.add(new Level(Oracles.unhexText(p[0]), Integer.parseInt(p[1])));
            }
            w.value = Oracles.unhexText(f[5]);
            w.as = f[6].equals("-") ? null : f[6];
            if (!f[7].isEmpty()) {
                for (String pair : f[7].split(",")) {
                    String[] p = pair.split(":");
                    w.options.add(new String[] {Oracles.unhexText(p[0]), Oracles.unhexText(p[1])});
                }
            }
            if (f[8].isEmpty()) {
                w.selection = new int[0];
            } else {
                String[] s = f[8].split(",");
                w.selection = new int[s.length];
                for (int i = 0; i < s.length; i++) w.selection[i] = Integer.parseInt(s[i]);
            }
            w.maxLen = Integer.parseInt(f[9]);
            if (!f[11].isEmpty()) w.states.addAll(List.of(f[11].split(",")));
            out.add(w);
        }
        return out;
    }

    /** The lines of a field_facts.py command over a file, split at tabs; null when it cannot be run. */
    static List<String[]> lines(String command, File file) {
        String script = new File(System.getProperty("vexdoc.source"), SCRIPT).getPath();
        Oracles.Run r = Oracles.run(Oracles.PYTHON, script, command, file.getPath());
        if (r == null || r.status != 0) return null;
        List<String[]> out = new ArrayList<>();
        for (String line : r.text().split("\n")) {
            if (!line.isEmpty()) out.add(line.split("\t", -1));
        }
        return out;
    }
}
