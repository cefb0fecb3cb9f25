package com.vexlor.pdf;

/**
 * A bookmark database file: named page bookmarks for any number of documents,
 * each document's list opened by a key of the application's choice. Handles
 * are native; close every list (recClose) before its database (close).
 */
public class BMDatabase {
    /** Opens the file, making a new database when it is missing or empty; 0 when it is something else or cannot be opened. */
    public static native long openAndCreate(String path);
    public static native void close(long db);

    /** The live bookmarks of one document; 0 when the file is damaged. */
    public static native long recOpen(long db, String key);
    public static native void recClose(long rec);
    public static native int recGetCount(long rec);
    /** The bookmark's name, or null for an index outside the list. */
    public static native String recItemGetName(long rec, int index);
    /** The bookmark's page, or -1 for an index outside the list. */
    public static native int recItemGetPage(long rec, int index);
    public static native boolean recItemRemove(long rec, int index);
    public static native boolean recItemInsert(long rec, String name, int page);
}
