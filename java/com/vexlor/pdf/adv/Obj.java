package com.vexlor.pdf.adv;

/**
 * Direct access to a PDF value of a document (a native handle, never freed).
 * Handles come from Document.advGetObj and from the dictionary and array
 * getters here; the document owns every value and closing it ends every
 * handle. A handle to an array item or dictionary entry ends when an edit
 * moves or frees that value, whichever edit it is (these calls, annotation and
 * field setters, page edits, flattening); the calls then answer their failure
 * value. Handles stay bound to their values across Document.save: an edit
 * through a handle taken before a save is written by the next one. Kinds (getType): 0 null, 1 boolean,
 * 2 integer, 3 real, 4 string, 5 name, 6 array, 7 dictionary, 8 reference,
 * 9 stream, 10 keyword. A reference travels as {@code (generation << 32) | number}.
 * The dictionary calls make any value other than a dictionary or stream an
 * empty dictionary first, the array calls make it an empty array; the setters
 * replace the value. Calls on one document must not run on two threads at
 * once, nor while another thread renders, saves or edits it.
 *
 * <p>Failure values: a 0 handle, or one that ended, makes a getter answer 0,
 * false or null and a setter do nothing. A setter given what the file cannot
 * hold (named at each setter) also does nothing: the value stays as it was.
 */
public class Obj {
    private Obj() {}

    /**
     * {@return the value's kind (class notes); 0 also for a 0 or dead handle}
     *
     * @param obj an Obj handle
     */
    public static native int getType(long obj);

    /**
     * {@return the number of entries (the value made a dictionary first); 0 for a bad handle}
     *
     * @param obj an Obj handle
     */
    public static native int dictGetItemCount(long obj);
    /**
     * The key of entry index (entries in key order): its bytes as UTF-8 when they are valid UTF-8, else decoded as
     * PDFDocEncoding.
     *
     * @param obj an Obj handle
     * @param index the entry index, from 0
     * @return the key; null for a bad handle or an index outside the entries
     */
    public static native String dictGetItemName(long obj, int index);
    /**
     * The value of entry index (entries in key order).
     *
     * @param obj an Obj handle
     * @param index the entry index, from 0
     * @return an Obj handle; 0 for a bad handle or an index outside the entries
     */
    public static native long dictGetItemByIndex(long obj, int index);
    /**
     * The value under a key.
     *
     * @param obj an Obj handle
     * @param key the key (its UTF-8 bytes)
     * @return an Obj handle; 0 when absent, for a null key or a bad handle
     */
    public static native long dictGetItemByName(long obj, String key);
    /**
     * Adds key with a null value, or makes its value null; an empty or null key does nothing.
     *
     * @param obj an Obj handle
     * @param key the key (its UTF-8 bytes)
     */
    public static native void dictSetItem(long obj, String key);
    /**
     * Removes the entry; nothing when absent.
     *
     * @param obj an Obj handle
     * @param key the key (its UTF-8 bytes)
     */
    public static native void dictRemoveItem(long obj, String key);

    /**
     * {@return the number of items (the value made an array first); 0 for a bad handle}
     *
     * @param obj an Obj handle
     */
    public static native int arrayGetItemCount(long obj);
    /**
     * The item at index.
     *
     * @param obj an Obj handle
     * @param index the item index, from 0
     * @return an Obj handle; 0 for a bad handle or an index outside the items
     */
    public static native long arrayGetItem(long obj, int index);
    /**
     * Appends a null item.
     *
     * @param obj an Obj handle
     */
    public static native void arrayAppendItem(long obj);
    /**
     * Inserts a null item before item index (0 .. count - 1); nothing for another index.
     *
     * @param obj an Obj handle
     * @param index the item index, from 0
     */
    public static native void arrayInsertItem(long obj, int index);
    /**
     * Removes item index; nothing for an index outside the items.
     *
     * @param obj an Obj handle
     * @param index the item index, from 0
     */
    public static native void arrayRemoveItem(long obj, int index);
    /**
     * Removes every item.
     *
     * @param obj an Obj handle
     */
    public static native void arrayClear(long obj);

    /**
     * {@return the boolean; an integer other than 0 gives true; false for other kinds and a bad handle}
     *
     * @param obj an Obj handle
     */
    public static native boolean getBoolean(long obj);
    /**
     * Makes the value a boolean.
     *
     * @param obj an Obj handle
     * @param value the boolean
     */
    public static native void setBoolean(long obj, boolean value);
    /**
     * {@return an integer; a real rounded to the nearest (beyond the int range: its nearest end); a boolean 0 or 1; 0
     * for other kinds and a bad handle}
     *
     * @param obj an Obj handle
     */
    public static native int getInt(long obj);
    /**
     * Makes the value an integer.
     *
     * @param obj an Obj handle
     * @param value the integer
     */
    public static native void setInt(long obj, int value);
    /**
     * {@return an integer or real; 0 for other kinds and a bad handle}
     *
     * @param obj an Obj handle
     */
    public static native float getReal(long obj);
    /**
     * Makes the value a real; nothing for NaN, infinities and numbers of magnitude 2^37 (about 1.37e11) or more,
     * which a real cannot hold.
     *
     * @param obj an Obj handle
     * @param value the number
     */
    public static native void setReal(long obj, float value);
    /**
     * {@return the name's text (its bytes as UTF-8); null for other kinds and a bad handle}
     *
     * @param obj an Obj handle
     */
    public static native String getName(long obj);
    /**
     * Makes the value a name of the string's UTF-8 bytes (written with #xx escapes where needed); nothing for a string
     * with U+0000, which no name can hold, or with a lone surrogate, which has no UTF-8 form.
     *
     * @param obj an Obj handle
     * @param value the name (null: the empty name)
     */
    public static native void setName(long obj, String value);
    /**
     * {@return the string decoded as a PDF text string (as getTextString); null for other kinds and a bad handle}
     *
     * @param obj an Obj handle
     */
    public static native String getAsciiString(long obj);
    /**
     * {@return the string decoded as a PDF text string (UTF-16 with its byte-order mark, else PDFDocEncoding), every
     * unit kept (U+0000 and lone surrogates too); null for other kinds and a bad handle}
     *
     * @param obj an Obj handle
     */
    public static native String getTextString(long obj);
    /**
     * {@return the string's bytes; null for other kinds and a bad handle}
     *
     * @param obj an Obj handle
     */
    public static native byte[] getHexString(long obj);
    /**
     * Makes the value a string of the text's UTF-8 bytes (U+0000 a zero byte); nothing for a text with a lone
     * surrogate, which has no UTF-8 form.
     *
     * @param obj an Obj handle
     * @param value the text (null: the empty string)
     */
    public static native void setAsciiString(long obj, String value);
    /**
     * Makes the value a text string: FE FF and every unit of the text as UTF-16BE (U+0000 and lone surrogates kept).
     *
     * @param obj an Obj handle
     * @param value the text (null: FE FF alone)
     */
    public static native void setTextString(long obj, String value);
    /**
     * Makes the value a string of the bytes.
     *
     * @param obj an Obj handle
     * @param value the bytes (null: the empty string)
     */
    public static native void setHexString(long obj, byte[] value);
    /**
     * {@return the reference, {@code (generation << 32) | number}; 0 for other kinds and a bad handle}
     *
     * @param obj an Obj handle
     */
    public static native long getReference(long obj);
    /**
     * Makes the value a reference; nothing for a number below 1 or a generation outside 0 .. 65535.
     *
     * @param obj an Obj handle
     * @param ref {@code (generation << 32) | number}
     */
    public static native void setReference(long obj, long ref);
}
