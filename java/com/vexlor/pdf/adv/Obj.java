package com.vexlor.pdf.adv;

/**
 * Direct access to a PDF value of a document (a native handle, never freed).
 * Handles come from Document.advGetObj and from the dictionary and array
 * getters here; the document owns every value and closing it ends every
 * handle. A handle to an array item or dictionary entry ends when an edit
 * moves or frees that value, whichever edit it is (these calls, annotation and
 * field setters, page edits, flattening); the calls then answer their failure
 * value. After Document.save, take handles again with Document.advGetObj for
 * edits that the next save should write. Kinds (getType): 0 null, 1 boolean,
 * 2 integer, 3 real, 4 string, 5 name, 6 array, 7 dictionary, 8 reference,
 * 9 stream, 10 keyword. A reference travels as {@code (generation << 32) | number}.
 * The dictionary calls make any value other than a dictionary or stream an
 * empty dictionary first, the array calls make it an empty array; the setters
 * replace the value. Calls on one document must not run on two threads at
 * once, nor while another thread renders, saves or edits it.
 */
public class Obj {
    private Obj() {}

    public static native int getType(long obj);

    public static native int dictGetItemCount(long obj);
    /** The key of entry index (entries in key order), as UTF-8 or PDFDocEncoding text. */
    public static native String dictGetItemName(long obj, int index);
    public static native long dictGetItemByIndex(long obj, int index);
    /** The value under key (its UTF-8 bytes), 0 when absent. */
    public static native long dictGetItemByName(long obj, String key);
    /** Adds key with a null value, or makes its value null; an empty key does nothing. */
    public static native void dictSetItem(long obj, String key);
    public static native void dictRemoveItem(long obj, String key);

    public static native int arrayGetItemCount(long obj);
    public static native long arrayGetItem(long obj, int index);
    /** Appends a null item. */
    public static native void arrayAppendItem(long obj);
    /** Inserts a null item before item index (0 .. count - 1). */
    public static native void arrayInsertItem(long obj, int index);
    public static native void arrayRemoveItem(long obj, int index);
    public static native void arrayClear(long obj);

    public static native boolean getBoolean(long obj);
    public static native void setBoolean(long obj, boolean value);
    /** An integer; a real rounded to the nearest; a boolean 0 or 1. */
    public static native int getInt(long obj);
    public static native void setInt(long obj, int value);
    /** An integer or real; other kinds 0. */
    public static native float getReal(long obj);
    public static native void setReal(long obj, float value);
    /** The name's text (its bytes as UTF-8); null for other kinds. */
    public static native String getName(long obj);
    /** A name of the string's UTF-8 bytes (null: the empty name). */
    public static native void setName(long obj, String value);
    /** The string decoded as a PDF text string; null for other kinds. */
    public static native String getAsciiString(long obj);
    public static native String getTextString(long obj);
    /** The string's bytes; null for other kinds. */
    public static native byte[] getHexString(long obj);
    /** A string of the text's UTF-8 bytes (null: the empty string). */
    public static native void setAsciiString(long obj, String value);
    /** A text string: FE FF and UTF-16BE (null: FE FF alone). */
    public static native void setTextString(long obj, String value);
    /** A string of the bytes (null: the empty string). */
    public static native void setHexString(long obj, byte[] value);
    /** {@code (generation << 32) | number}; 0 for other kinds. */
    public static native long getReference(long obj);
    public static native void setReference(long obj, long ref);
}
