package com.vexlor.pdf;

/**
 * A PDF document (a native handle). The open calls answer the handle, or a
 * negative code: -10 no source, -1 wrong password or certificate, -2 a
 * security handler of another kind, -3 a damaged file; openMem answers 0 when
 * the bytes cannot be copied.
 *
 * A stream object for openStream and createForStream has the methods
 * boolean writeable(), int get_size(), int tell(), void seek(int),
 * int read(byte[]) and int write(byte[]). A font delegate has
 * String GetExtFont(String ordering, String fontName, int style, int[] faceInfo).
 */
public class Document {
    public static native void setOpenFlag(int flag);
    public static native long open(String path, String password);
    public static native long openWithCert(String path, String certPath, String certPassword);
    public static native long openMem(byte[] data, String password);
    public static native long openMemWithCert(byte[] data, String certPath, String certPassword);
    public static native long openStream(Object stream, String password);
    public static native long openStreamWithCert(Object stream, String certPath, String certPassword);
    public static native long create(String path);
    public static native long createForStream(Object stream);
    public static native boolean setCache(long doc, String path);
    public static native int setFontDel(long doc, Object delegate);
    public static native int getLinearizedStatus(long doc);
    public static native void close(long doc);

    /** A page handle; its page is absent when the index is past the last page. */
    public static native long getPage(long doc, int index);
    /** The first page in page order, read without loading the whole page tree. */
    public static native long getPage0(long doc);

    /**
     * A Type 0 font over the registered face for new text (style: 1 bold, 2
     * italic, 8 embed the program, 0x10 vertical), made once per name and
     * style; 0 for a read-only document or an unknown face.
     */
    public static native long newFontCID(long doc, String name, int style);

    /**
     * Runs a script on the calling thread in a fresh engine, with host (a
     * ScriptHost, or any object with its five methods) for alerts, console
     * output, closes, temporary files and errors nothing caught. False for a
     * missing argument, a document not opened for writing, or an uncaught
     * error. Nothing of one run is left for the next.
     */
    public static native boolean runJS(long doc, String script, Object host);
    /** Page size in points (0 for an index without a page). */
    public static native float getPageWidth(long doc, int index);
    public static native float getPageHeight(long doc, int index);
}
