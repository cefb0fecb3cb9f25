package com.vexlor.pdf;

/**
 * A bookmark database file: named page bookmarks for any number of documents,
 * each document's list opened by a key of the application's choice. Handles
 * are native; close every list (recClose) before its database (close). The
 * file is append-only: inserts are written at its end, removals only mark
 * their record. Calls given a 0 or closed handle, or a null string, answer
 * their failure value and change nothing. Nothing is locked: a database and
 * its lists are used from one thread at a time.
 */
public class BMDatabase {
    /**
     * Opens the file, making a new database when it is missing or empty.
     *
     * @param path the file path
     * @return the database handle; 0 for a null path, a file that is something else or cannot be opened
     */
    public static native long openAndCreate(String path);
    /**
     * Closes the file and frees the database; lists still open keep their bookmarks but can no longer write.
     *
     * @param db a database handle of openAndCreate; 0 does nothing
     */
    public static native void close(long db);

    /**
     * Reads the live bookmarks of one document.
     *
     * @param db a database handle of openAndCreate
     * @param key the document's key (any text of the application's choice)
     * @return the list handle (close it with recClose); 0 for a bad handle, a null key or a damaged file
     */
    public static native long recOpen(long db, String key);
    /**
     * Frees the list and its bookmarks; the file keeps them.
     *
     * @param rec a bookmark list handle of recOpen; 0 does nothing
     */
    public static native void recClose(long rec);
    /**
     * {@return the number of live bookmarks in the list; 0 for a bad handle}
     *
     * @param rec a bookmark list handle of recOpen
     */
    public static native int recGetCount(long rec);
    /**
     * {@return the bookmark's name, or null for a bad handle or an index outside the list}
     *
     * @param rec a bookmark list handle of recOpen
     * @param index the bookmark index, from 0
     */
    public static native String recItemGetName(long rec, int index);
    /**
     * {@return the bookmark's page, or -1 for a bad handle or an index outside the list}
     *
     * @param rec a bookmark list handle of recOpen
     * @param index the bookmark index, from 0
     */
    public static native int recItemGetPage(long rec, int index);
    /**
     * Marks the bookmark removed in the file and drops it from the list.
     *
     * @param rec a bookmark list handle of recOpen
     * @param index the bookmark index, from 0
     * @return false for a bad handle, an index outside the list or a failed write
     */
    public static native boolean recItemRemove(long rec, int index);
    /**
     * Appends a bookmark for the list's document to the file and the list.
     *
     * @param rec a bookmark list handle of recOpen
     * @param name the bookmark's name
     * @param page the page number (the application's value, stored as given)
     * @return false for a bad handle, a null name, a key and name too long for one record, or a failed write
     */
    public static native boolean recItemInsert(long rec, String name, int page);
}
