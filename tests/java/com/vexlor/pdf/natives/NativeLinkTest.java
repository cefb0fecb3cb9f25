package com.vexlor.pdf.natives;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import android.graphics.Bitmap;
import android.graphics.Canvas;
import com.vexlor.pdf.BMDatabase;
import com.vexlor.pdf.BMP;
import com.vexlor.pdf.DIB;
import com.vexlor.pdf.Document;
import com.vexlor.pdf.Global;
import com.vexlor.pdf.HWriting;
import com.vexlor.pdf.Ink;
import com.vexlor.pdf.Matrix;
import com.vexlor.pdf.Page;
import com.vexlor.pdf.PageContent;
import com.vexlor.pdf.Path;
import com.vexlor.pdf.VNPage;
import com.vexlor.pdf.VNPageListener;
import java.io.File;
import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.lang.reflect.Parameter;
import java.net.JarURLConnection;
import java.net.URISyntaxException;
import java.net.URL;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.Enumeration;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeSet;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;

/**
 * Every native method the classes of com.vexlor.pdf (and its subpackages)
 * declare, found by reflection, called once on a real document with handles
 * of the right class and plain values of each type: none may be missing from
 * the library (UnsatisfiedLinkError) or take the process down. What a call
 * answers does not matter here. The closing calls come last, children before
 * parents. Runs in a JVM of its own (tests/java/CMakeLists.txt): it changes the
 * process-wide settings of the Global class.
 */
class NativeLinkTest {
    static final String PACKAGE = "com.vexlor.pdf";

    /**
     * The binding's classes: those of vexdoc.jar (the jar applications take,
     * -Dvexdoc.jar), else of the directory or jar that holds Document.
     */
    static List<Class<?>> bindingClasses() throws IOException, URISyntaxException, ClassNotFoundException {
        TreeSet<String> names = new TreeSet<>();
        String prefix = PACKAGE.replace('.', '/') + "/";
        URL root = Document.class.getResource("Document.class");
        String jarPath = System.getProperty("vexdoc.jar");
        if (jarPath != null) {
            try (JarFile jar = new JarFile(jarPath)) {
                for (Enumeration<JarEntry> e = jar.entries(); e.hasMoreElements();) {
                    String n = e.nextElement().getName();
                    if (n.startsWith(prefix) && n.endsWith(".class")) names.add(n);
                }
            }
        } else if (root.getProtocol().equals("jar")) {
            try (JarFile jar = ((JarURLConnection) root.openConnection()).getJarFile()) {
                for (Enumeration<JarEntry> e = jar.entries(); e.hasMoreElements();) {
                    String n = e.nextElement().getName();
                    if (n.startsWith(prefix) && n.endsWith(".class")) names.add(n);
                }
            }
        } else {
            java.nio.file.Path dir = java.nio.file.Path.of(root.toURI()).getParent();
            java.nio.file.Path base = dir;
            for (int i = 0; i < PACKAGE.split("\\.").length; i++) base = base.getParent();
            try (Stream<java.nio.file.Path> walk = Files.walk(dir)) {
                for (java.nio.file.Path p : (Iterable<java.nio.file.Path>) walk::iterator) {
                    String n = base.relativize(p).toString().replace(File.separatorChar, '/');
                    if (n.endsWith(".class")) names.add(n);
                }
            }
        }
        List<Class<?>> classes = new ArrayList<>();
        for (String n : names) {
            classes.add(Class.forName(n.substring(0, n.length() - 6).replace('/', '.'), false,
                    Document.class.getClassLoader()));
        }
        return classes;
    }

    static boolean closes(Method m) {
        String n = m.getName();
        return n.equals("close") || n.equals("free") || n.equals("destroy") || n.endsWith("Close")
                || n.endsWith("Destroy");
    }

    /** Children's closes before their parents'. */
    static int closeRank(Method m) {
        switch (m.getDeclaringClass().getSimpleName()) {
            case "Document": return 3;
            case "BMDatabase": return m.getName().equals("close") ? 3 : 1;
            default: return 1;
        }
    }

    final Map<String, Long> handles = new HashMap<>();
    File tmp;
    Bitmap bitmap;

    static final VNPageListener LISTENER = new VNPageListener() {
        public void Render(long cell) {}
        public void Dealloc(long cell) { com.vexlor.pdf.VNCache.destroy(cell); }
        public void BlkRender(long block) {}
        public void BlkDealloc(long block) { com.vexlor.pdf.VNBlock.destroy(block); }
        public boolean Draw(long block, Canvas canvas, int a, int b, int c, int d, int e, int f, int g, int h) {
            return false;
        }
    };

    /** The handle a long parameter gets, by its name and the class that declares the method. */
    long handleFor(Parameter p, Class<?> owner) {
        String n = p.getName();
        if (n.equals("page") && owner.getSimpleName().equals("VNPage")) n = "vnpage";
        if (n.startsWith("dib") || n.equals("src") || n.equals("dst")) n = "dib";
        if (n.equals("hand")) n = "hwriting";
        return handles.getOrDefault(n, 0L);
    }

    Object valueFor(Parameter p, Class<?> owner) {
        Class<?> t = p.getType();
        if (t == long.class) return handleFor(p, owner);
        if (t == int.class) return 0;
        if (t == float.class) return 1f;
        if (t == double.class) return 1.0;
        if (t == boolean.class) return false;
        if (t == short.class) return (short) 0;
        if (t == byte.class) return (byte) 0;
        if (t == char.class) return 'a';
        if (t == String.class) return new File(tmp, "native_" + p.getName()).getPath();
        if (t == int[].class) return new int[64];
        if (t == float[].class) return new float[16];
        if (t == byte[].class) return new byte[64];
        if (t == long[].class) return new long[8];
        if (t == Bitmap.class) return bitmap;
        if (t == Bitmap.Config.class) return Bitmap.Config.ARGB_8888;
        if (t == VNPageListener.class) return LISTENER;
        return null;
    }

    @Test
    void everyNativeMethodLinksAndReturns() throws Exception {
        Global.load(System.getProperty("vexdoc.library"));
        tmp = new File(System.getProperty("vexdoc.tmp", System.getProperty("java.io.tmpdir")), "natives");
        Files.createDirectories(tmp.toPath());
        File copy = new File(tmp, "document.pdf");
        Files.copy(new File(System.getProperty("vexdoc.source"), "tests/fixtures/sample.pdf").toPath(),
                copy.toPath(), StandardCopyOption.REPLACE_EXISTING);
        bitmap = Bitmap.createBitmap(16, 16, Bitmap.Config.ARGB_8888);

        long doc = Document.open(copy.getPath(), null);
        assertTrue(doc > 0, "the sample opens");
        handles.put("doc", doc);
        handles.put("page", Document.getPage(doc, 0));
        handles.put("font", Document.newFontCID(doc, "DejaVu Sans", 0));
        handles.put("dib", DIB.get(0, 16, 16));
        handles.put("bmp", BMP.get(bitmap));
        handles.put("matrix", Matrix.createScale(0.1f, -0.1f, 0, 16));
        long path = Path.create();
        Path.moveTo(path, 1, 1);
        Path.lineTo(path, 5, 5);
        handles.put("path", path);
        long ink = Ink.create(1, 0xFF0000FF, 0);
        Ink.onDown(ink, 1, 1);
        Ink.onUp(ink, 4, 4);
        handles.put("ink", ink);
        handles.put("content", PageContent.create());
        handles.put("hwriting", HWriting.create(16, 16, 1, 2, 0, 0, 255));
        handles.put("db", BMDatabase.openAndCreate(new File(tmp, "bookmarks.db").getPath()));
        handles.put("rec", BMDatabase.recOpen(handles.get("db"), "key"));
        handles.put("vnpage", VNPage.create(doc, 0, 64, 64, Bitmap.Config.ARGB_8888));
        for (String k : new String[] {"page", "dib", "bmp", "matrix", "content", "hwriting", "db", "rec", "vnpage"}) {
            assertTrue(handles.get(k) > 0, k);
        }
        // The adv.Obj natives take a value of the document: a new null object.
        handles.put("obj", Document.advGetObj(doc, Document.advNewIndirectObj(doc)));
        assertTrue(handles.get("obj") > 0, "obj");

        List<Method> natives = new ArrayList<>();
        for (Class<?> c : bindingClasses()) {
            for (Method m : c.getDeclaredMethods()) {
                if (Modifier.isNative(m.getModifiers())) natives.add(m);
            }
        }
        assertTrue(natives.size() > 100, "natives found: " + natives.size());
        natives.sort(Comparator.comparingInt((Method m) -> closes(m) ? closeRank(m) : 0)
                .thenComparing(m -> m.getDeclaringClass().getName()).thenComparing(Method::getName)
                .thenComparing(m -> m.getParameterCount()));

        List<String> unlinked = new ArrayList<>();
        int called = 0;
        for (Method m : natives) {
            Parameter[] ps = m.getParameters();
            if (ps.length > 0 && !ps[0].isNamePresent()) fail("compile the binding with -parameters");
            Object[] args = new Object[ps.length];
            for (int i = 0; i < ps.length; i++) args[i] = valueFor(ps[i], m.getDeclaringClass());
            m.setAccessible(true);
            Object target = Modifier.isStatic(m.getModifiers()) ? null : instance(m.getDeclaringClass());
            try {
                m.invoke(target, args);
            } catch (InvocationTargetException e) {
                if (e.getCause() instanceof UnsatisfiedLinkError) {
                    unlinked.add(m.getDeclaringClass().getName() + "." + m.getName());
                }
                // Any other failure of the call is its own answer.
            }
            called++;
        }
        assertEquals(List.of(), unlinked, "natives without their export");
        assertEquals(natives.size(), called);
    }

    static Object instance(Class<?> c) {
        try {
            var k = c.getDeclaredConstructor();
            k.setAccessible(true);
            return k.newInstance();
        } catch (ReflectiveOperationException e) {
            return null;
        }
    }
}
