package com.vexlor.pdf;

import android.graphics.Bitmap;

/**
 * A PDF document (a native handle). The open calls answer the handle, or a
 * negative code: -10 no source, -1 wrong password or certificate, -2 a
 * security handler of another kind, -3 a damaged file; openMem answers 0 when
 * the bytes cannot be copied.
 *
 * <p>A stream object for openStream and createForStream has the methods
 * boolean writeable(), int get_size(), int tell(), void seek(int),
 * int read(byte[]) and int write(byte[]). A font delegate has
 * String GetExtFont(String ordering, String fontName, int style, int[] faceInfo).
 *
 * <p>Files: {@link #open} opens a file the process may write for update (the
 * document is then writable, {@link #canSave} true; a file it may only read
 * opens read-only), and {@link #save} appends an incremental update to that
 * same file, leaving the bytes before it as they were. {@link #saveAs} and
 * encryptAs write a whole new file. openMem documents are read-only.
 *
 * <p>Failure values: every call given a handle that is 0, closed, freed, of
 * another class or of another document answers its failure value and
 * changes nothing: 0 for handles and counts, false, null for strings and
 * arrays, -1 (or the code its description gives) for codes; a method
 * answering nothing then does nothing.
 *
 * <p>Threads: calls on one document are serialised by the document's lock,
 * so they may come from several threads at the same time (renders of
 * different pages of one document run one after the other). {@link #close}
 * waits for the operations already running on the document; afterwards
 * every call on the document and on its pages, annotations, viewer pages,
 * cells and blocks answers its failure value, except the closes and
 * destroys of pages, viewer pages, cells and blocks, which still free them
 * (once). Different documents run in parallel.
 */
public class Document {
    public static native void setOpenFlag(int flag);
    /**
     * Opens a PDF file: for update when the process may write it (see the class notes), else read-only.
     *
     * @return the document handle, or a negative open code (class notes)
     */
    public static native long open(String path, String password);
    public static native long openWithCert(String path, String certPath, String certPassword);
    public static native long openMem(byte[] data, String password);
    public static native long openMemWithCert(byte[] data, String certPath, String certPassword);
    public static native long openStream(Object stream, String password);
    public static native long openStreamWithCert(Object stream, String certPath, String certPassword);
    public static native long create(String path);
    public static native long createForStream(Object stream);
    /**
     * Keeps the document's new stream data in a cache file at path instead of memory. The path may name a file
     * that does not exist (it is made, mode 0600) or an existing regular file (as File.createTempFile makes; it is
     * emptied); a symbolic link, a folder or any other kind of file is refused. The file is deleted when the
     * document closes.
     *
     * @return false for a refused path, a document that has a cache file already, or a bad handle
     */
    public static native boolean setCache(long doc, String path);
    /**
     * Sets the font delegate: when a page uses a font that is neither embedded nor among the registered faces,
     * the engine calls the delegate's {@code String GetExtFont(String ordering, String fontName, int style,
     * int[] faceInfo)} (style bit 0 fixed pitch, bit 1 vertical; ordering is the character collection, empty for
     * simple fonts) on the thread of the render or text call, and draws the font with the font file whose path it
     * answers (faceInfo[0]: face index shifted left by 8, bit 0 bold, bit 1 italic). A null answer, a path of more
     * than 1023 bytes, a file that is no font, or an exception (cleared) means no font: the engine's default face
     * is used. Fonts already loaded keep their face.
     *
     * @param delegate the delegate, or null to stop asking
     * @return nonzero when a delegate was set; 0 for null, a bad handle or no memory
     */
    public static native int setFontDel(long doc, Object delegate);
    public static native int getLinearizedStatus(long doc);
    /**
     * Closes the document: waits for the operations running on it, then frees it. Later calls with the handle,
     * and with the handles of its pages, annotations and resources, answer their failure values; a second close
     * does nothing. Pages, viewer pages, cells and blocks still open are closed or destroyed as before (a viewer
     * page's destroy still hands its cells and blocks to Dealloc and BlkDealloc).
     */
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
     * error. A script stops after a few seconds of processor time, whatever
     * it catches: OnUncaughtException gets 1 and "RangeError: execution
     * timeout", and runJS answers false. Nothing of one run is left for the
     * next.
     */
    public static native boolean runJS(long doc, String script, Object host);
    /** Page size in points (0 for an index without a page). */
    public static native float getPageWidth(long doc, int index);
    public static native float getPageHeight(long doc, int index);

    /** Ascent and descent of a font from newFontCID, per unit of font size. */
    public static native float getFontAscent(long doc, long font);
    public static native float getFontDescent(long doc, long font);
    /** A new ExtGState object; its object number as the handle (0 on failure). */
    public static native long newGState(long doc);
    /** CA = alpha / 255. */
    public static native boolean setGStateStrokeAlpha(long doc, long gstate, int alpha);
    /** ca = alpha / 255. */
    public static native boolean setGStateFillAlpha(long doc, long gstate, int alpha);
    public static native boolean setGStateStrokeDash(long doc, long gstate, float[] dash, float phase);
    /** 2 Multiply ... 16 Luminosity; other numbers Normal. */
    public static native boolean setGStateBlendMode(long doc, long gstate, int mode);
    /** A new Form XObject; free the handle with freeForm (the object stays). */
    public static native long newForm(long doc);
    /** Resource handles for PageContent operators. */
    public static native long addFormResFont(long doc, long form, long font);
    public static native long addFormResImage(long doc, long form, long image);
    public static native long addFormResGState(long doc, long form, long gstate);
    public static native long addFormResForm(long doc, long form, long sub);
    /** The content's text becomes the form's content with BBox [x, y, x + w, y + h]. */
    public static native void setFormContent(long doc, long form, float x, float y, float w, float h, long content);
    public static native void setFormTransparency(long doc, long form, boolean isolated, boolean knockout);
    public static native void freeForm(long doc, long form);
    /** Images: object numbers as handles (0 on failure). */
    public static native long newImage(long doc, Bitmap bmp, boolean hasAlpha);
    public static native long newImage2(long doc, Bitmap bmp, int matte);
    public static native long newImageJPEG(long doc, String path);
    public static native long newImageJPEGByArray(long doc, byte[] data, int length);
    public static native long newImageJPX(long doc, String path);
    // ---- Document information ----
    /** The P word of the Encrypt dictionary; -1 when the file is not encrypted. */
    public static native int getPermission(long doc);
    /** The DocMDP permission (1-3) of a certified document, 0 when it is not certified. */
    public static native int getPerm(long doc);
    /** Whether the document may be edited and saved. */
    public static native boolean canSave(long doc);
    /** Sets an Info entry (dates as given, other entries as text); false when read-only. */
    public static native boolean setMeta(long doc, String tag, String value);
    /** An Info entry as text; the tag "ver" gives "PDF-" and the header version. */
    public static native String getMeta(long doc, String tag);
    /** The XMP metadata packet, or null. */
    public static native String getXMP(long doc);
    public static native boolean setXMP(long doc, String xmp);
    /** Trailer ID string 0 or 1 (16 bytes), or null. */
    public static native byte[] getID(long doc, int index);
    /** {width, height} of the largest page, in points. */
    public static native float[] getPagesMaxSize(long doc);
    /**
     * The label where a label range begins at the page: {"D":1} style and start
     * number for a numbered range, else its prefix; null elsewhere.
     */
    public static native String getPageLabel(long doc, int index);
    public static native int getPageCount(long doc);

    // ---- Embedded files and document scripts ----
    public static native int getEFCount(long doc);
    public static native String getEFName(long doc, int index);
    public static native String getEFDesc(long doc, int index);
    /** Writes the file's data to path (whole, or nothing is left there). */
    public static native boolean getEFData(long doc, int index, String path);
    public static native int getJSCount(long doc);
    public static native String getJSName(long doc, int index);
    public static native String getJS(long doc, int index);
    /** The form's field values as XML, or null without a form. */
    public static native String exportForm(long doc);

    // ---- Outlines (item 0: the top level) ----
    public static native long getOutlineChild(long doc, long item);
    public static native long getOutlineNext(long doc, long item);
    public static native String getOutlineTitle(long doc, long item);
    public static native boolean setOutlineTitle(long doc, long item, String title);
    /** The page index of the item's destination, -1 when it has none. */
    public static native int getOutlineDest(long doc, long item);
    public static native String getOutlineURI(long doc, long item);
    public static native String getOutlineFileLink(long doc, long item);
    public static native boolean addOutlineNext(long doc, long item, String label, int pageIndex, float top);
    public static native boolean addOutlineChild(long doc, long item, String label, int pageIndex, float top);
    /** Removes the item with its children; their handles are refused afterwards. */
    public static native boolean removeOutline(long doc, long item);

    // ---- Page organisation ----
    /** A new page of width x height points at index (clamped), as a page handle. */
    public static native long newPage(long doc, int index, float width, float height);
    public static native long importStart(long doc, long source);
    public static native boolean importPage(long doc, long context, int sourceIndex, int destIndex);
    public static native void importEnd(long doc, long context);
    public static native boolean movePage(long doc, int from, int to);
    public static native boolean removePage(long doc, int index);
    public static native boolean changePageRect(long doc, int index, float dx0, float dy0, float dx1, float dy1);
    public static native boolean setPageRotate(long doc, int index, int degrees);

    // ---- Saving ----
    /**
     * Appends the changes as an incremental update to the file the document was opened from; the bytes before
     * the update stay as they were.
     *
     * @return false for a read-only document, a bad handle, or an update that could not be written (the file is
     *     then as it was)
     */
    public static native boolean save(long doc);
    /**
     * Writes the whole document to path (kept encrypted as it is unless
     * removeSecurity); false, and nothing left at path, when it cannot be
     * written whole. The file the document was opened from is refused.
     */
    public static native boolean saveAs(long doc, String path, boolean removeSecurity);
    /**
     * Writes the whole document encrypted with AES-256 (method 3) or AES-128
     * (any other method), with the ID bytes (32: two 16-byte strings).
     */
    public static native boolean encryptAs(long doc, String path, String userPassword, String ownerPassword,
                                           int permission, int method, byte[] id);
    public static native boolean isEncrypted(long doc);
    /**
     * Checks a signature of this document (a Sign handle of one of its pages) against the file.
     *
     * @return 0 when the signature's digest matches the bytes its ByteRange covers and those are its whole
     *     revision but the signature's own Contents (certificate trust is not checked); -1000 when the digest does
     *     not match; -6 when it matches but the ByteRange leaves out other bytes of the revision (they may have
     *     changed since: the signature is not valid for the document); -1 for a Contents that is no PKCS#7
     *     signature and for 0, stale or foreign handles; -2 when this build cannot check signatures; -3 for a
     *     ByteRange that is negative, overlapping or outside the file; -4 when the file cannot be read; -5 when
     *     the signature has no bytes
     */
    public static native int verifySign(long doc, long sign);

    // ---- Low-level objects (writable documents only; see com.vexlor.pdf.adv.Obj) ----
    /** The value of the indirect object ref, {@code (generation << 32) | number}: an Obj handle, 0 when none. */
    public static native long advGetObj(long doc, long ref);
    /** A new null object: its reference (generation 0). */
    public static native long advNewIndirectObj(long doc);
    /** A new object holding a copy of the value behind obj: its reference. */
    public static native long advNewIndirectObjWithData(long doc, long obj);
    /** A new stream of the data compressed with Flate: its reference. */
    public static native long advNewFlateStream(long doc, byte[] data);
    /** A new stream of the data as given: its reference. */
    public static native long advNewRawStream(long doc, byte[] data);
    /** The catalog's reference, 0 when none. */
    public static native long advGetRef(long doc);
    /** Reads the catalog and page tree again after low-level edits. */
    public static native void advReload(long doc);
}
