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
    /**
     * Sets the open flag for every later open (not create): bit 0 reads a linearized file through its first-page data.
     * Process-wide, no lock: set it before opening documents.
     *
     * @param flag the flag (initially 1)
     */
    public static native void setOpenFlag(int flag);
    /**
     * Opens a PDF file: for update when the process may write it (see the class notes), else read-only.
     *
     * @param path the file path
     * @param password the password (null or empty for none)
     * @return the document handle, or a negative open code (class notes)
     */
    public static native long open(String path, String password);
    /**
     * Opens a PDF file encrypted for a certificate (or unencrypted): for update when the process may write it, else
     * read-only.
     *
     * @param path the file path
     * @param certPath path of the PKCS#12 file holding the certificate and its key
     * @param certPassword the PKCS#12 file's password
     * @return the document handle, or a negative open code (class notes)
     */
    public static native long openWithCert(String path, String certPath, String certPassword);
    /**
     * Opens a PDF held in bytes (copied); the document is read-only.
     *
     * @param data the file's bytes
     * @param password the password (null for none)
     * @return the document handle, a negative open code (class notes), or 0 when the bytes cannot be copied
     */
    public static native long openMem(byte[] data, String password);
    /**
     * Opens a PDF held in bytes (copied), encrypted for a certificate; the document is read-only.
     *
     * @param data the file's bytes
     * @param certPath path of the PKCS#12 file
     * @param certPassword the PKCS#12 file's password
     * @return the document handle, a negative open code (class notes), or 0 when the bytes cannot be copied
     */
    public static native long openMemWithCert(byte[] data, String certPath, String certPassword);
    /**
     * Opens a PDF read through a stream object (class notes), writable when its writeable() answers true; save then
     * appends through its write. The stream's methods are called on the threads of the document's calls.
     *
     * @param stream the stream object
     * @param password the password (null for none)
     * @return the document handle, or a negative open code (class notes)
     */
    public static native long openStream(Object stream, String password);
    /**
     * As openStream, for a document encrypted for a certificate.
     *
     * @param stream the stream object
     * @param certPath path of the PKCS#12 file
     * @param certPassword the PKCS#12 file's password
     * @return the document handle, or a negative open code (class notes)
     */
    public static native long openStreamWithCert(Object stream, String certPath, String certPassword);
    /**
     * Creates an empty writable document in a new file (created or emptied); save writes it there.
     *
     * @param path the file path
     * @return the document handle; -10 for a null path or a file that cannot be created, -3 when the new catalog cannot
     *     be read
     */
    public static native long create(String path);
    /**
     * Creates an empty writable document written through a stream object (class notes).
     *
     * @param stream the stream object
     * @return the document handle; -10 for a null stream or one whose writeable() answers false
     */
    public static native long createForStream(Object stream);
    /**
     * Keeps the document's new stream data in a cache file at path instead of memory. The path may name a file that
     * does not exist (it is made, mode 0600) or an existing regular file (as File.createTempFile makes; it is emptied);
     * a symbolic link, a folder or any other kind of file is refused. The file is deleted when the document closes.
     *
     * @param doc a document handle
     * @param path the file path
     * @return false for a refused path, a document that has a cache file already, or a bad handle
     */
    public static native boolean setCache(long doc, String path);
    /**
     * Sets the font delegate: when a page uses a font that is neither embedded nor among the registered faces, the
     * engine calls the delegate's {@code String GetExtFont(String ordering, String fontName, int style, int[]
     * faceInfo)} (style bit 0 fixed pitch, bit 1 vertical; ordering is the character collection, empty for simple
     * fonts) on the thread of the render or text call, and draws the font with the font file whose path it answers
     * (faceInfo[0]: face index shifted left by 8, bit 0 bold, bit 1 italic). A null answer, a path of more than 1023
     * bytes, a path that names no regular file (a folder, a pipe, a device: never opened), a file that is no font,
     * or an exception (cleared) means no font: the engine's default face is used. Fonts
     * already loaded keep their face.
     *
     * @param doc a document handle
     * @param delegate the delegate, or null to stop asking
     * @return nonzero when a delegate was set; 0 for null, a bad handle, no memory, or a delegate whose class has no
     *         such public method (another signature included): the engine then asks no delegate, as after null
     */
    public static native int setFontDel(long doc, Object delegate);
    /**
     * {@return how the file was read: 0 not as linearized (flag bit 0 clear or no linearization data), 1 linearization
     * data present but unusable, 2 its first-page path failed, 3 opened through its first-page path; 0 for a bad
     * handle}
     *
     * @param doc a document handle
     */
    public static native int getLinearizedStatus(long doc);
    /**
     * Closes the document: waits for the operations running on it, then frees it. Later calls with the handle, and with
     * the handles of its pages, annotations and resources, answer their failure values; a second close does nothing.
     * Pages, viewer pages, cells and blocks still open are closed or destroyed as before (a viewer page's destroy still
     * hands its cells and blocks to Dealloc and BlkDealloc).
     *
     * @param doc a document handle
     */
    public static native void close(long doc);

    /**
     * A page handle (close it with Page.close); its page is absent when the index is past the last page, and the page's
     * calls then answer their failure values (a render draws nothing and answers true).
     *
     * @param doc a document handle
     * @param index the page index, from 0
     * @return the page handle; 0 for a bad handle, a negative index or no memory
     */
    public static native long getPage(long doc, int index);
    /**
     * The first page in page order, read without loading the whole page tree.
     *
     * @param doc a document handle
     * @return the page handle (close it with Page.close); 0 for a bad handle or no memory
     */
    public static native long getPage0(long doc);

    /**
     * A Type 0 font over the registered face for new text (style: 1 bold, 2 italic, 8 embed the program, 0x10
     * vertical), made once per name and style.
     *
     * @param doc a document handle
     * @param name a registered face name (Global.fontfileListEnd)
     * @param style the style bits
     * @return the font handle; 0 for a bad handle, a null name, a read-only document or an unknown face
     */
    public static native long newFontCID(long doc, String name, int style);

    /**
     * Runs a script on the calling thread in a fresh engine, with host (a ScriptHost, or any object with its five
     * methods) for alerts, console output, closes, temporary files and errors nothing caught. False for a missing
     * argument, a document not opened for writing, or an uncaught error. A script stops after a few seconds of
     * processor time, whatever it catches: OnUncaughtException gets 1 and "RangeError: execution timeout", and runJS
     * answers false. Nothing of one run is left for the next. Scripts of different documents may run on different
     * threads at the same time; the script's document calls take the document's lock.
     *
     * @param doc a document handle
     * @param script the script text
     * @param host the host, called on this thread
     * @return true when the script ran to its end
     */
    public static native boolean runJS(long doc, String script, Object host);
    /**
     * {@return page index's width in points as displayed (after crop box and rotation); 0 for a bad handle or an index
     * without a page}
     *
     * @param doc a document handle
     * @param index the page index, from 0
     */
    public static native float getPageWidth(long doc, int index);
    /**
     * {@return page index's height in points as displayed (after crop box and rotation); 0 for a bad handle or an index
     * without a page}
     *
     * @param doc a document handle
     * @param index the page index, from 0
     */
    public static native float getPageHeight(long doc, int index);

    /**
     * {@return the ascent of a font from newFontCID per unit of font size; 0 for a bad handle or a font of another
     * document}
     *
     * @param doc a document handle
     * @param font a font handle of newFontCID
     */
    public static native float getFontAscent(long doc, long font);
    /**
     * {@return the descent of a font from newFontCID per unit of font size (negative below the baseline); 0 for a bad
     * handle or a font of another document}
     *
     * @param doc a document handle
     * @param font a font handle of newFontCID
     */
    public static native float getFontDescent(long doc, long font);
    /**
     * A new ExtGState object.
     *
     * @param doc a document handle
     * @return its handle, good for this document's calls only (it ends with the document); 0 for a bad handle, a
     *     read-only document or a failure
     */
    public static native long newGState(long doc);
    /**
     * Sets the stroking alpha CA = alpha / 255 of a graphics state.
     *
     * @param doc a document handle
     * @param gstate a graphics-state handle of newGState of this document
     * @param alpha 0-255
     * @return false, nothing changed, for a bad handle or a graphics state of another document
     */
    public static native boolean setGStateStrokeAlpha(long doc, long gstate, int alpha);
    /**
     * Sets the filling alpha ca = alpha / 255 of a graphics state.
     *
     * @param doc a document handle
     * @param gstate a graphics-state handle of newGState of this document
     * @param alpha 0-255
     * @return false, nothing changed, for a bad handle or a graphics state of another document
     */
    public static native boolean setGStateFillAlpha(long doc, long gstate, int alpha);
    /**
     * Sets the dash D of a graphics state.
     *
     * @param doc a document handle
     * @param gstate a graphics-state handle of newGState of this document
     * @param dash the dash lengths (null: solid)
     * @param phase the dash phase
     * @return false, nothing changed, for a bad handle or a graphics state of another document
     */
    public static native boolean setGStateStrokeDash(long doc, long gstate, float[] dash, float phase);
    /**
     * Sets the blend mode BM of a graphics state.
     *
     * @param doc a document handle
     * @param gstate a graphics-state handle of newGState of this document
     * @param mode 2 Multiply ... 16 Luminosity; other numbers Normal
     * @return false, nothing changed, for a bad handle or a graphics state of another document
     */
    public static native boolean setGStateBlendMode(long doc, long gstate, int mode);
    /**
     * A new Form XObject; free the handle with freeForm (the object stays).
     *
     * @param doc a document handle
     * @return the form handle; 0 for a bad handle, a read-only document or no memory
     */
    public static native long newForm(long doc);
    /**
     * Names a font in the form's resources for PageContent.textSetFont.
     *
     * @param doc a document handle
     * @param form a form handle of newForm
     * @param font a font handle of newFontCID of this document
     * @return the resource handle; 0 for a bad handle, a font or form of another document, a read-only document or no
     *     memory
     */
    public static native long addFormResFont(long doc, long form, long font);
    /**
     * Names an image in the form's resources for PageContent.drawImage.
     *
     * @param doc a document handle
     * @param form a form handle of newForm
     * @param image an image handle of newImage* of this document
     * @return the resource handle (each resource has a handle of its own); 0 for a bad handle, an image of another
     *     document, a read-only document or no memory
     */
    public static native long addFormResImage(long doc, long form, long image);
    /**
     * Names a graphics state in the form's resources for PageContent.gsSet.
     *
     * @param doc a document handle
     * @param form a form handle of newForm
     * @param gstate a graphics-state handle of newGState of this document
     * @return the resource handle; 0 for a bad handle, a graphics state of another document, a read-only document or
     *     no memory
     */
    public static native long addFormResGState(long doc, long form, long gstate);
    /**
     * Names another form in the form's resources for PageContent.drawForm.
     *
     * @param doc a document handle
     * @param form a form handle of newForm
     * @param sub a form handle of newForm of this document
     * @return the resource handle; 0 for a bad handle, a form of another document, a read-only document or no memory
     */
    public static native long addFormResForm(long doc, long form, long sub);
    /**
     * The content's text becomes the form's content (Flate-compressed) with BBox [x, y, x + w, y + h] in form space.
     * Nothing for a bad handle, a form of another document, a read-only document or a content naming a resource the
     * form does not hold under that name (one of a page, another form or another document).
     *
     * @param doc a document handle
     * @param form a form handle of newForm
     * @param x BBox left
     * @param y BBox bottom
     * @param w BBox width
     * @param h BBox height
     * @param content a PageContent handle
     */
    public static native void setFormContent(long doc, long form, float x, float y, float w, float h, long content);
    /**
     * Makes the form a transparency group; nothing for a bad handle or a read-only document.
     *
     * @param doc a document handle
     * @param form a form handle of newForm
     * @param isolated the group's I
     * @param knockout the group's K
     */
    public static native void setFormTransparency(long doc, long form, boolean isolated, boolean knockout);
    /**
     * Frees the form handle (the form object stays in the document); its resource handles end with it. Nothing for a
     * bad handle or a read-only document.
     *
     * @param doc a document handle
     * @param form a form handle of newForm
     */
    public static native void freeForm(long doc, long form);
    /**
     * A new Flate image of the bitmap's colours, its alpha as a soft mask when hasAlpha.
     *
     * @param doc a document handle
     * @param bmp the bitmap
     * @param hasAlpha whether to keep the alpha
     * @return the image handle, good for this document's calls only; 0 for a bad handle, a null bitmap, a read-only document or a
     *     failure
     */
    public static native long newImage(long doc, Bitmap bmp, boolean hasAlpha);
    /**
     * A new image from the bitmap whose alpha always becomes a soft mask carrying Matte.
     *
     * @param doc a document handle
     * @param bmp the bitmap
     * @param matte the matte colour, 0xRRGGBB
     * @return the image handle, good for this document's calls only; 0 for a bad handle, a null bitmap, a read-only document or a
     *     failure
     */
    public static native long newImage2(long doc, Bitmap bmp, int matte);
    /**
     * A new DCT image whose data is the JPEG file's bytes.
     *
     * @param doc a document handle
     * @param path the JPEG file
     * @return the image handle, good for this document's calls only; 0 for a bad handle, a null path, a read-only document or a file
     *     that is no readable JPEG
     */
    public static native long newImageJPEG(long doc, String path);
    /**
     * A new DCT image of the first min(data.length, length) bytes.
     *
     * @param doc a document handle
     * @param data the JPEG bytes
     * @param length the number of bytes used
     * @return the image handle, good for this document's calls only; 0 for a bad handle, a null array, length 0, a read-only document or
     *     bytes that are no JPEG
     */
    public static native long newImageJPEGByArray(long doc, byte[] data, int length);
    /**
     * A new JPX image whose data is the JPEG 2000 file's bytes.
     *
     * @param doc a document handle
     * @param path the JPEG 2000 file
     * @return the image handle, good for this document's calls only; 0 for a bad handle, a null path, a read-only document or a file
     *     that is no readable JPEG 2000
     */
    public static native long newImageJPX(long doc, String path);
    // ---- Document information ----
    /**
     * {@return the P word of the Encrypt dictionary; -1 when the file is not encrypted; 0 for a bad handle}
     *
     * @param doc a document handle
     */
    public static native int getPermission(long doc);
    /**
     * {@return the DocMDP permission (1-3) of a certified document; 0 when it is not certified or for a bad handle}
     *
     * @param doc a document handle
     */
    public static native int getPerm(long doc);
    /**
     * {@return whether the document may be edited and saved (opened for update or created); false for a bad handle}
     *
     * @param doc a document handle
     */
    public static native boolean canSave(long doc);
    /**
     * Sets an Info entry (dates as given, other entries as text).
     *
     * @param doc a document handle
     * @param tag the entry's name, such as "Title"
     * @param value the value
     * @return false for a bad handle, a null or empty tag or a read-only document
     */
    public static native boolean setMeta(long doc, String tag, String value);
    /**
     * {@return an Info entry as text, the tag "ver" "PDF-" and the header version; null when absent, for a null tag or
     * a bad handle}
     *
     * @param doc a document handle
     * @param tag the entry's name, such as "Title"
     */
    public static native String getMeta(long doc, String tag);
    /**
     * {@return the XMP metadata packet; null when none or for a bad handle}
     *
     * @param doc a document handle
     */
    public static native String getXMP(long doc);
    /**
     * Replaces the catalog's Metadata stream.
     *
     * @param doc a document handle
     * @param xmp the XMP packet
     * @return false for a bad handle, a null packet or a read-only document
     */
    public static native boolean setXMP(long doc, String xmp);
    /**
     * {@return trailer ID string 0 or 1 (16 bytes); null when absent, for another index or a bad handle}
     *
     * @param doc a document handle
     * @param index 0 or 1
     */
    public static native byte[] getID(long doc, int index);
    /**
     * {@return {width, height} of the largest page in points as displayed; null for a bad handle}
     *
     * @param doc a document handle
     */
    public static native float[] getPagesMaxSize(long doc);
    /**
     * The label where a label range begins at the page: {"D":1} style and start number for a numbered range, else its
     * prefix.
     *
     * @param doc a document handle
     * @param index the page index, from 0
     * @return the label; null where no range begins, for a bad handle
     */
    public static native String getPageLabel(long doc, int index);
    /**
     * {@return the number of pages; 0 for a bad handle}
     *
     * @param doc a document handle
     */
    public static native int getPageCount(long doc);

    // ---- Embedded files and document scripts ----
    /**
     * {@return the number of embedded files (the EmbeddedFiles name tree, loaded by this call); 0 for a bad handle}
     *
     * @param doc a document handle
     */
    public static native int getEFCount(long doc);
    /**
     * {@return embedded file index's file name; null for a bad handle, an index outside the files, or before getEFCount
     * has loaded the name trees}
     *
     * @param doc a document handle
     * @param index the file index, from 0
     */
    public static native String getEFName(long doc, int index);
    /**
     * {@return embedded file index's description; null for a bad handle, an index outside the files or none}
     *
     * @param doc a document handle
     * @param index the file index, from 0
     */
    public static native String getEFDesc(long doc, int index);
    /**
     * Writes embedded file index's data to path (whole, or nothing is left there).
     *
     * @param doc a document handle
     * @param index the file index, from 0
     * @param path the file written
     * @return false for a bad handle, a null path, an index outside the files, or data that cannot be decoded or
     *     written
     */
    public static native boolean getEFData(long doc, int index, String path);
    /**
     * {@return the number of document scripts (the JavaScript name tree, loaded by this call); 0 for a bad handle}
     *
     * @param doc a document handle
     */
    public static native int getJSCount(long doc);
    /**
     * {@return script index's name; null for a bad handle, an index outside the scripts, or before getJSCount}
     *
     * @param doc a document handle
     * @param index the script index, from 0
     */
    public static native String getJSName(long doc, int index);
    /**
     * {@return script index's text; null for a bad handle, an index outside the scripts, or before getJSCount}
     *
     * @param doc a document handle
     * @param index the script index, from 0
     */
    public static native String getJS(long doc, int index);
    /**
     * {@return the form's field values as XML; null without a form or for a bad handle}
     *
     * @param doc a document handle
     */
    public static native String exportForm(long doc);

    // ---- Outlines (item 0: the top level) ----
    /**
     * The first child of an outline item; for item 0 the first top-level item.
     *
     * @param doc a document handle
     * @param item an outline item handle, or 0 for the top level
     * @return the item handle; 0 when none, for a bad handle or an item of another document
     */
    public static native long getOutlineChild(long doc, long item);
    /**
     * The next sibling of an outline item; for item 0 the first top-level item.
     *
     * @param doc a document handle
     * @param item an outline item handle, or 0
     * @return the item handle; 0 when none, for a bad handle or an item of another document
     */
    public static native long getOutlineNext(long doc, long item);
    /**
     * {@return the item's title; null for item 0, a bad handle or an empty title}
     *
     * @param doc a document handle
     * @param item an outline item handle
     */
    public static native String getOutlineTitle(long doc, long item);
    /**
     * Sets the item's title (also on a read-only document, in memory).
     *
     * @param doc a document handle
     * @param item an outline item handle
     * @param title the title (null: empty)
     * @return false for item 0 or a bad handle
     */
    public static native boolean setOutlineTitle(long doc, long item, String title);
    /**
     * {@return the page index of the item's destination; -1 when it has none, for item 0 or a bad handle}
     *
     * @param doc a document handle
     * @param item an outline item handle
     */
    public static native int getOutlineDest(long doc, long item);
    /**
     * {@return the URI of the item's first URI action; null when none or for a bad handle}
     *
     * @param doc a document handle
     * @param item an outline item handle
     */
    public static native String getOutlineURI(long doc, long item);
    /**
     * {@return the file name of the item's first GoToR, GoToE or Launch action; null when none or for a bad handle}
     *
     * @param doc a document handle
     * @param item an outline item handle
     */
    public static native String getOutlineFileLink(long doc, long item);
    /**
     * Inserts a new item after item (item 0: a new first top-level item) going to a page.
     *
     * @param doc a document handle
     * @param item an outline item handle, or 0
     * @param label the title (null: empty)
     * @param pageIndex the destination page, from 0
     * @param top the y shown at the top (FitH), page space
     * @return false for a bad handle, a read-only document or a page index without a page
     */
    public static native boolean addOutlineNext(long doc, long item, String label, int pageIndex, float top);
    /**
     * Inserts a new item as the first child of item (item 0: a new first top-level item) going to a page.
     *
     * @param doc a document handle
     * @param item an outline item handle, or 0
     * @param label the title (null: empty)
     * @param pageIndex the destination page, from 0
     * @param top the y shown at the top (FitH), page space
     * @return false for a bad handle, a read-only document or a page index without a page
     */
    public static native boolean addOutlineChild(long doc, long item, String label, int pageIndex, float top);
    /**
     * Removes the item with its children; their handles are refused afterwards.
     *
     * @param doc a document handle
     * @param item an outline item handle
     * @return false for item 0, a bad handle or a read-only document
     */
    public static native boolean removeOutline(long doc, long item);

    // ---- Page organisation ----
    /**
     * A new page of width x height points at index (clamped to 0 .. page count). Each side is finite, at least 0.01
     * and at most 21474836 points, so that getPageWidth and getPageHeight read it back as given.
     *
     * @param doc a document handle
     * @param index where the page goes
     * @param width width in points
     * @param height height in points
     * @return the page handle (close it with Page.close); 0 for a bad handle, a read-only document, a side that is not
     *     finite or outside those bounds, or a failure
     */
    public static native long newPage(long doc, int index, float width, float height);
    /**
     * Starts importing pages of source into this document (the objects they share are copied once per context).
     *
     * @param doc a document handle (writable)
     * @param source a document handle of the source
     * @return the import context handle (end it with importEnd); 0 for a bad handle or a read-only document
     */
    public static native long importStart(long doc, long source);
    /**
     * Copies page sourceIndex of the context's source to destIndex of this document.
     *
     * @param doc a document handle
     * @param context an import context handle of importStart
     * @param sourceIndex the source page, from 0
     * @param destIndex where the copy goes (clamped to the page count)
     * @return false for a bad handle, a read-only document, a closed source or a page index without a page
     */
    public static native boolean importPage(long doc, long context, int sourceIndex, int destIndex);
    /**
     * Ends an import context; nothing for a bad handle.
     *
     * @param doc a document handle
     * @param context an import context handle of importStart
     */
    public static native void importEnd(long doc, long context);
    /**
     * Moves page from to index to (to is clamped to 0 .. page count; the page count moves it to the end).
     *
     * @param doc a document handle
     * @param from the page index, from 0
     * @param to its new index
     * @return false, and nothing moves, for a bad handle, a read-only document or a from without a page (negative or
     *     past the last page)
     */
    public static native boolean movePage(long doc, int from, int to);
    /**
     * Removes a page; its page handles answer failure values afterwards (as for a closed handle: a box or array null,
     * a reference or count 0, an edit false); they still need Page.close.
     *
     * @param doc a document handle
     * @param index the page index, from 0
     * @return false for a bad handle, a read-only document or an index without a page
     */
    public static native boolean removePage(long doc, int index);
    /**
     * Moves the crop box's edges by the deltas, in the page's own coordinates before rotation.
     *
     * @param doc a document handle
     * @param index the page index, from 0
     * @param dx0 added to x0
     * @param dy0 added to y0
     * @param dx1 added to x1
     * @param dy1 added to y1
     * @return false, and nothing changes, for a bad handle, an index without a page, a delta that is not finite, or a
     *     crop box whose edges would leave -21474836 .. 21474836 or whose width or height (edges exchanged when turned
     *     over) would be less than 0.01 points
     */
    public static native boolean changePageRect(long doc, int index, float dx0, float dy0, float dx1, float dy1);
    /**
     * Sets the page's Rotate (normalised to 0, 90, 180 or 270).
     *
     * @param doc a document handle
     * @param index the page index, from 0
     * @param degrees the rotation, a multiple of 90
     * @return false for a bad handle or an index without a page
     */
    public static native boolean setPageRotate(long doc, int index, int degrees);

    // ---- Saving ----
    /**
     * Appends the changes as an incremental update to the file the document was opened from; the bytes before the
     * update stay as they were.
     *
     * @param doc a document handle
     * @return false for a read-only document, a bad handle, or an update that could not be written (the file is then as
     *     it was)
     */
    public static native boolean save(long doc);
    /**
     * Writes the whole document to path (kept encrypted as it is unless removeSecurity); false, and nothing left at
     * path, when it cannot be written whole. The file the document was opened from is refused.
     *
     * @param doc a document handle
     * @param path the new file
     * @param removeSecurity write it unencrypted
     * @return false for a bad handle, a null or refused path, or a file that cannot be written
     */
    public static native boolean saveAs(long doc, String path, boolean removeSecurity);
    /**
     * Writes the whole document encrypted with AES-256 (method 3) or AES-128 (any other method), with the ID bytes (32:
     * two 16-byte strings).
     *
     * @param doc a document handle
     * @param path the new file
     * @param userPassword the user password
     * @param ownerPassword the owner password
     * @param permission the P word
     * @param method 3 AES-256, else AES-128
     * @param id the two ID strings, 32 bytes
     * @return false for a bad handle, a null path or id, an id not of 32 bytes, or a file that cannot be written whole
     *     (nothing is left there)
     */
    public static native boolean encryptAs(long doc, String path, String userPassword, String ownerPassword,
                                           int permission, int method, byte[] id);
    /**
     * {@return whether the document is encrypted; false for a bad handle}
     *
     * @param doc a document handle
     */
    public static native boolean isEncrypted(long doc);
    /**
     * Checks a signature of this document (a Sign handle of one of its pages) against the file.
     *
     * @param doc a document handle
     * @param sign a Sign handle
     * @return 0 when the signature's digest matches the bytes its ByteRange covers and those are its whole revision but
     *     the signature's own Contents (certificate trust is not checked); -1000 when the digest does not match; -6
     *     when it matches but the ByteRange leaves out other bytes of the revision (they may have changed since: the
     *     signature is not valid for the document); -1 for a Contents that is no PKCS#7 signature and for 0, stale or
     *     foreign handles; -2 when this build cannot check signatures; -3 for a ByteRange that is negative, overlapping
     *     or outside the file; -4 when the file cannot be read; -5 when the signature has no bytes
     */
    public static native int verifySign(long doc, long sign);

    // ---- Low-level objects (writable documents only; see com.vexlor.pdf.adv.Obj) ----
    /**
     * The value of an indirect object. The handle stays bound to the object across saves: what is written through it
     * later is written by the next save.
     *
     * @param doc a document handle (writable)
     * @param ref {@code (generation << 32) | number}
     * @return an Obj handle; 0 when none, for a bad handle or a read-only document, and for a generation that is not
     *     the object's (a number without an object takes a generation from 0 to 65535)
     */
    public static native long advGetObj(long doc, long ref);
    /**
     * A new null object.
     *
     * @param doc a document handle (writable)
     * @return its reference (generation 0); 0 for a bad handle or a read-only document
     */
    public static native long advNewIndirectObj(long doc);
    /**
     * A new object holding a copy of the value behind obj.
     *
     * @param doc a document handle (writable)
     * @param obj an Obj handle of this document
     * @return its reference; 0 for a bad handle, a read-only document or an Obj handle of another document (its
     *     references name that document's objects)
     */
    public static native long advNewIndirectObjWithData(long doc, long obj);
    /**
     * A new stream of the data compressed with Flate.
     *
     * @param doc a document handle (writable)
     * @param data the data
     * @return its reference; 0 for a bad handle, null data or a read-only document
     */
    public static native long advNewFlateStream(long doc, byte[] data);
    /**
     * A new stream of the data as given.
     *
     * @param doc a document handle (writable)
     * @param data the data
     * @return its reference; 0 for a bad handle, null data or a read-only document
     */
    public static native long advNewRawStream(long doc, byte[] data);
    /**
     * {@return the catalog's reference; 0 when none, for a bad handle or a read-only document}
     *
     * @param doc a document handle (writable)
     */
    public static native long advGetRef(long doc);
    /**
     * Reads the catalog and page tree again after low-level edits; the page count and page sizes are then those of the
     * tree read. Refused while any page handle of the document is open (close them first: their pages would go).
     *
     * @param doc a document handle (writable)
     * @return true when the tree was read again; false for a bad handle, a read-only document, an open page handle, or
     *     a catalog or page tree that cannot be read
     */
    public static native boolean advReload(long doc);
}
