package com.vexlor.pdf;

import android.graphics.Bitmap;

/**
 * A page of a document (a native handle). Renders answer false when they do
 * not complete: cancelled, failed, or not available in this build.
 * After renderCancel, call renderPrepare before rendering the page again.
 *
 * <p>Coordinates: boxes, points and rectangles given or answered (annotation
 * rectangles, text positions, search results, crop and media boxes) are in
 * page space as displayed: PDF units (1/72 inch), after the crop box and the
 * page's rotation, origin at the lower left of the displayed page, y up. A
 * render's matrix maps that space to pixels (for y down:
 * {@code Matrix.create(scale, 0, 0, -scale, 0, heightInPixels)}).
 *
 * <p>Renders into a bitmap (renderToBmp, renderThumb, reflowToBmp,
 * renderAnnotToBmp) or an {@code int} buffer (renderToBuf) draw over what it
 * holds already: clear it first for a fresh page. Page.render and reflow
 * into a DIB fill it with white first; renderToGray replaces the bitmap's
 * pixels with the page on white. Pixels of a DIB, an RGBA_8888 bitmap and an
 * {@code int} buffer hold the bytes R, G, B, A in memory order: read as a
 * Java int on a little-endian machine, 0xAABBGGRR. Colours given to the
 * engine are ints 0xAARRGGBB.
 *
 * <p>Failure values: a 0, closed or stale page handle, an annotation handle
 * of another page's list, or any handle of another document answers the
 * failure value (0, false, null, or the code given) and changes nothing.
 *
 * <p>Threads: calls on pages of one document are serialised by the
 * document's lock and may come from several threads at the same time;
 * renderCancel may be called from another thread while the page renders.
 * Document.close waits for running calls; later calls answer failure values.
 * The same holds for one page handle: close stops a render or objsStart that
 * another thread runs with it and waits for it, advReload waits for the
 * other threads' calls with it and makes their new calls wait, and an
 * annotation removed while another thread reads it is read whole first;
 * afterwards its handle answers failure values. objsStart and reflowStart
 * on one handle take turns with each other and with the calls reading that
 * handle's characters or layout, which wait while a start runs.
 */
public class Page {
    /**
     * Closes the page handle (gives back its content, characters, reflow layout and resource handles); its annotation
     * handles end with it. A second close does nothing. A render, objsStart or other call that another thread runs
     * with this handle is asked to stop and ends before the close returns.
     *
     * @param page a page handle
     */
    public static native void close(long page);
    /**
     * Readies the page for rendering again after renderCancel (the status goes back to idle) and, when a DIB is given,
     * fills it with opaque white.
     *
     * @param page a page handle
     * @param dib a DIB handle, or 0
     */
    public static native void renderPrepare(long page, long dib);
    /**
     * Renders the page into the DIB: the DIB is first filled with white, then the page drawn (R, G, B, A pixels);
     * another thread may show the DIB while it renders (progressive flushing).
     *
     * @param page a page handle
     * @param dib a DIB handle
     * @param matrix a Matrix handle mapping page space to the DIB's pixels
     * @param mode the render mode (Global.recommandedRenderMode)
     * @return true when the render completed (also for a handle without a page: nothing drawn); false for a bad handle,
     *     after renderCancel (until renderPrepare), or when cancelled or failed midway (what was drawn stays)
     */
    public static native boolean render(long page, long dib, long matrix, int mode);
    /**
     * Renders the page over the bitmap's existing pixels (RGBA_8888 bytes R, G, B, A; RGB_565 and RGBA_4444 packed back
     * afterwards).
     *
     * @param page a page handle
     * @param bmp the bitmap (not ALPHA_8)
     * @param matrix a Matrix handle mapping page space to the bitmap's pixels
     * @param mode the render mode (Global.recommandedRenderMode)
     * @return true when the render completed; false for a bad handle, a null, ALPHA_8 or unlockable bitmap, after
     *     renderCancel, or when cancelled or failed midway
     */
    public static native boolean renderToBmp(long page, Bitmap bmp, long matrix, int mode);
    /**
     * Renders the page in gray into an ALPHA_8 bitmap: the page laid on white replaces the bitmap's pixels, and only a
     * completed render writes them.
     *
     * @param page a page handle
     * @param bmp an ALPHA_8 bitmap
     * @param matrix a Matrix handle mapping page space to the bitmap's pixels
     * @param mode the render mode (Global.recommandedRenderMode)
     * @return true when the render completed; false for a bad handle, a bitmap of another format, after renderCancel,
     *     or when cancelled or failed (the bitmap then stays as it was)
     */
    public static native boolean renderToGray(long page, Bitmap bmp, long matrix, int mode);
    /**
     * Renders the page over the array's existing pixels: width x height ints, rows top first, each pixel the bytes R,
     * G, B, A in memory order (0xAABBGGRR as a Java int on a little-endian machine). The array is written back also
     * when the render stops early.
     *
     * @param page a page handle
     * @param pixels the pixels, width x height ints
     * @param width width in pixels
     * @param height height in pixels
     * @param matrix a Matrix handle mapping page space to the pixels
     * @param mode the render mode (Global.recommandedRenderMode)
     * @return true when the render completed; false for a bad handle, a null array, a size of 0 or less, an array whose
     *     length is not width x height, after renderCancel, or when cancelled or failed midway
     */
    public static native boolean renderToBuf(long page, int[] pixels, int width, int height, long matrix, int mode);
    /**
     * Asks a running render of this page handle to stop (from any thread); a render not started yet will refuse to
     * start. A finished render stays finished. Call renderPrepare before rendering again.
     *
     * @param page a page handle
     */
    public static native void renderCancel(long page);
    /**
     * {@return whether the last render ran to its end; true for a bad handle}
     *
     * @param page a page handle
     */
    public static native boolean renderIsFinished(long page);
    /**
     * Draws the page's embedded thumbnail scaled to fit and centred, over the bitmap's pixels; without one, renders the
     * page itself fitted on a white rectangle (annotations always drawn).
     *
     * @param page a page handle
     * @param bmp the bitmap (not ALPHA_8)
     * @return true when the thumbnail or the page was drawn (also when that render was cancelled); false for a bad
     *     handle, a null, ALPHA_8 or unlockable bitmap
     */
    public static native boolean renderThumb(long page, Bitmap bmp);
    /**
     * Draws the page's embedded thumbnail scaled to fit and centred over the DIB's pixels; pixels around it stay.
     *
     * @param page a page handle
     * @param dib a DIB handle
     * @return false for a bad handle or a page without a thumbnail (the DIB then stays as it was)
     */
    public static native boolean renderThumbToDIB(long page, long dib);
    /**
     * Draws the page's embedded thumbnail as renderThumbToDIB does, into an int array of R, G, B, A pixels.
     *
     * @param page a page handle
     * @param pixels the pixels, width x height ints
     * @param width width in pixels
     * @param height height in pixels
     * @return false for a bad handle, a page without a thumbnail, a null array, a size of 0 or less or an array whose
     *     length is not width x height
     */
    public static native boolean renderThumbToBuf(long page, int[] pixels, int width, int height);

    /**
     * Names a font in the page's resources for PageContent.textSetFont (a font already there keeps its name).
     *
     * @param page a page handle
     * @param font a font handle of Document.newFontCID of this document
     * @return the resource handle (it ends with this page handle); 0 for a bad handle, a 0 font, a font of another
     *     document, a read-only document or no memory
     */
    public static native long addResFont(long page, long font);
    /**
     * Names an image in the page's resources for PageContent.drawImage.
     *
     * @param page a page handle
     * @param image an image handle of Document.newImage* of this document
     * @return the resource handle (it ends with this page handle; each resource has a handle of its own); 0 for a bad
     *     handle, an image of another document, a graphics-state handle, a read-only document or a failure
     */
    public static native long addResImage(long page, long image);
    /**
     * Names a graphics state in the page's resources for PageContent.gsSet.
     *
     * @param page a page handle
     * @param gstate a graphics-state handle of Document.newGState of this document
     * @return the resource handle (it ends with this page handle); 0 for a bad handle, a graphics state of another
     *     document, an image handle, a read-only document or a failure
     */
    public static native long addResGState(long page, long gstate);
    /**
     * Names a form in the page's resources for PageContent.drawForm.
     *
     * @param page a page handle
     * @param form a form handle of Document.newForm of this document
     * @return the resource handle (it ends with this page handle); 0 for a bad handle, a 0 form, a form of another
     *     document, a read-only document or a failure
     */
    public static native long addResForm(long page, long form);
    /**
     * Appends the content to the page as a new content stream (page space as displayed, from a clean graphics state).
     *
     * @param page a page handle
     * @param content a PageContent handle
     * @param flush let the page's new fonts write their dictionaries and programs now
     * @return false, the page unchanged, for a bad handle, a 0 content, a read-only document, a content naming a
     *     resource this page does not hold under that name (a resource of another page, a form or another document)
     *     or a failure
     */
    public static native boolean addContent(long page, long content, boolean flush);
    /**
     * {@return the crop box {x0, y0, x1, y1} in page space (so it starts at (0, 0)); null for a bad handle}
     *
     * @param page a page handle
     */
    public static native float[] getCropBox(long page);
    /**
     * {@return the media box {x0, y0, x1, y1} mapped into page space as the crop box is; null for a bad handle}
     *
     * @param page a page handle
     */
    public static native float[] getMediaBox(long page);

    /**
     * Extracts the page's characters once for the objs* and find* calls; later calls keep the first extraction.
     *
     * @param page a page handle
     * @param rtl right-to-left reading order
     */
    public static native void objsStart(long page, boolean rtl);
    /**
     * {@return the number of extracted characters; 0 for a bad handle or before objsStart}
     *
     * @param page a page handle
     */
    public static native int objsGetCharCount(long page);
    /**
     * {@return the index of the character nearest to the point; -1 without characters, for a null array or a bad
     * handle}
     *
     * @param page a page handle
     * @param pt {x, y} in page space
     */
    public static native int objsGetCharIndex(long page, float[] pt);
    /**
     * {@return the text of characters [from, to) (clamped to the characters); null for an empty range or a bad handle}
     *
     * @param page a page handle
     * @param from the first character index
     * @param to the index after the last
     */
    public static native String objsGetString(long page, int from, int to);
    /**
     * {@return the index moved to the start (direction &lt; 0) or end (direction &ge; 0) of the word that holds it; the
     * index unchanged for a bad handle}
     *
     * @param page a page handle
     * @param index a character index
     * @param direction negative for the word's start, else its end
     */
    public static native int objsAlignWord(long page, int index, int direction);
    /**
     * Writes {x0, y0, x1, y1} of the character in page space; zeros for an index outside the characters; nothing for a
     * bad handle.
     *
     * @param page a page handle
     * @param index a character index
     * @param rect receives the box
     */
    public static native void objsGetCharRect(long page, int index, float[] rect);
    /**
     * {@return the BaseFont name of the character's font; null when none, for an index outside the characters or a bad
     * handle}
     *
     * @param page a page handle
     * @param index a character index
     */
    public static native String objsGetCharFontName(long page, int index);
    /**
     * Searches the extracted characters (objsStart first).
     *
     * @param page a page handle
     * @param key the text searched
     * @param matchCase match letter case
     * @param wholeWord match whole words only
     * @return a search result handle (close it with findClose), also when nothing matched; 0 for a null key or a bad
     *     handle
     */
    public static native long findOpen(long page, String key, boolean matchCase, boolean wholeWord);
    /**
     * The non-overlapping search, optionally passing blanks over.
     *
     * @param page a page handle
     * @param key the text searched
     * @param matchCase match letter case
     * @param wholeWord match whole words only
     * @param skipBlanks ignore blanks between the key's characters
     * @return a search result handle (close it with findClose); 0 for a null key or a bad handle
     */
    public static native long findOpen2(long page, String key, boolean matchCase, boolean wholeWord,
                                        boolean skipBlanks);
    /**
     * {@return the number of matches; -1 for a bad handle}
     *
     * @param find a search result handle
     */
    public static native int findGetCount(long find);
    /**
     * {@return the first character index of match i; -1 for i outside the matches or a bad handle}
     *
     * @param find a search result handle
     * @param i the match index, from 0
     */
    public static native int findGetFirstChar(long find, int i);
    /**
     * {@return the index after the last character of match i; -1 for i outside the matches or a bad handle}
     *
     * @param find a search result handle
     * @param i the match index, from 0
     */
    public static native int findGetEndChar(long find, int i);
    /**
     * Frees a search result; the handle is dead afterwards.
     *
     * @param find a search result handle; 0 does nothing
     */
    public static native void findClose(long find);

    /**
     * Collects the page's text (and images) and lays it out in paragraphs for a column width; the layout's coordinates
     * are pixels at the scale, origin at its top left. Another thread's calls reading this handle's layout wait until
     * the new one is made.
     *
     * @param page a page handle
     * @param width the column width in pixels
     * @param scale pixels per point
     * @param images keep the page's images in the layout
     * @return the layout's total height in pixels; 0 for a bad handle
     */
    public static native float reflowStart(long page, float width, float scale, boolean images);
    /**
     * Fills the DIB with white and draws the layout into it with its origin at (x, y).
     *
     * @param page a page handle
     * @param dib a DIB handle
     * @param x the layout's left edge in the DIB, pixels
     * @param y the layout's top edge in the DIB, pixels
     * @return false for a bad handle, a 0 DIB or no layout (reflowStart first)
     */
    public static native boolean reflow(long page, long dib, float x, float y);
    /**
     * Draws the layout over the bitmap's existing pixels with its origin at (x, y).
     *
     * @param page a page handle
     * @param bmp the bitmap (not ALPHA_8)
     * @param x the layout's left edge in the bitmap, pixels
     * @param y the layout's top edge in the bitmap, pixels
     * @return false for a bad handle, a null, ALPHA_8 or unlockable bitmap, or no layout
     */
    public static native boolean reflowToBmp(long page, Bitmap bmp, float x, float y);
    /**
     * {@return the number of paragraphs of the layout; 0 for a bad handle or no layout}
     *
     * @param page a page handle
     */
    public static native int reflowGetParaCount(long page);
    /**
     * {@return the number of characters of paragraph para; 0 for a paragraph outside the layout or a bad handle}
     *
     * @param page a page handle
     * @param para the paragraph index, from 0
     */
    public static native int reflowGetCharCount(long page, int para);
    /**
     * {@return the character's width in layout pixels (a picture's width); 0 for indices outside the layout or a bad
     * handle}
     *
     * @param page a page handle
     * @param para the paragraph index, from 0
     * @param index the character index in the paragraph, from 0
     */
    public static native float reflowGetCharWidth(long page, int para, int index);
    /**
     * {@return the character's height in layout pixels (a picture's height); 0 for indices outside the layout or a bad
     * handle}
     *
     * @param page a page handle
     * @param para the paragraph index, from 0
     * @param index the character index in the paragraph, from 0
     */
    public static native float reflowGetCharHeight(long page, int para, int index);
    /**
     * {@return the character's colour, 0xAARRGGBB; 0 for a picture, indices outside the layout or a bad handle}
     *
     * @param page a page handle
     * @param para the paragraph index, from 0
     * @param index the character index in the paragraph, from 0
     */
    public static native int reflowGetCharColor(long page, int para, int index);
    /**
     * {@return the character's Unicode value; -1 for a picture; 0 for indices outside the layout or a bad handle}
     *
     * @param page a page handle
     * @param para the paragraph index, from 0
     * @param index the character index in the paragraph, from 0
     */
    public static native int reflowGetCharUnicode(long page, int para, int index);
    /**
     * {@return the character's font name; null for a picture, indices outside the layout or a bad handle}
     *
     * @param page a page handle
     * @param para the paragraph index, from 0
     * @param index the character index in the paragraph, from 0
     */
    public static native String reflowGetCharFont(long page, int para, int index);
    /**
     * Writes the character's {x0, y0, x1, y1} in layout pixels; nothing for indices outside the layout or a bad handle.
     *
     * @param page a page handle
     * @param para the paragraph index, from 0
     * @param index the character index in the paragraph, from 0
     * @param rect receives the box
     */
    public static native void reflowGetCharRect(long page, int para, int index, float[] rect);
    /**
     * {@return the text from (para0, index0) through (para1, index1), CR LF after each paragraph (a picture is U+FFFF);
     * empty when the range runs backwards; null for a paragraph outside the layout or a bad handle}
     *
     * @param page a page handle
     * @param para0 the first paragraph
     * @param index0 the first character in it
     * @param para1 the last paragraph
     * @param index1 the last character in it
     */
    public static native String reflowGetText(long page, int para0, int index0, int para1, int index1);
    /**
     * Signs the document with a new visible signature field on this page: the form (0 for none) shows at rect {x0, y0,
     * x1, y1} in page space; the PKCS#12 file at certFile with its password signs; the signed file is saved as an
     * incremental update (the document must be opened for update). A form of another document counts as none. Runs
     * under the document's lock.
     *
     * @param page a page handle
     * @param form a form handle of Document.newForm for the appearance, or 0
     * @param rect {x0, y0, x1, y1} in page space
     * @param certFile path of the PKCS#12 file
     * @param password the PKCS#12 file's password
     * @param name the signer's name, or null
     * @param reason the reason, or null
     * @param location the location, or null
     * @param contact contact information, or null
     * @return 0 signed; -1 a bad handle, a missing argument or a read-only document; -2 no usable field or form; -3
     *     Info unusable; -4 the save failed; -5 the certificate file cannot be opened, read or loaded (missing,
     *     unreadable, damaged, wrong password); -6 no signature could be made
     */
    public static native int sign(long page, long form, float[] rect, String certFile, String password, String name,
                                  String reason, String location, String contact);

    // ---- Annotations: the page's list. An annotation handle is live while
    // the annotation stays in the list of the page that gave it out and that
    // page is open; afterwards every call given it answers its failure value.
    /**
     * {@return the page's rotation in degrees (0, 90, 180 or 270); 0 for a bad handle}
     *
     * @param page a page handle
     */
    public static native int getRotate(long page);
    /**
     * {@return the number of annotations in the page's list; 0 for a bad handle}
     *
     * @param page a page handle
     */
    public static native int getAnnotCount(long page);
    /**
     * The annotation at index (0 is drawn first).
     *
     * @param page a page handle
     * @param index the list index, from 0
     * @return the annotation handle; 0 outside the list or for a bad handle
     */
    public static native long getAnnot(long page, int index);
    /**
     * {@return the kind: 0 other, 1 Text, 2 Link, 3 FreeText, 4 Line, 5 Square, 6 Circle, 7 Polygon, 8 PolyLine, 9
     * Highlight, 10 Underline, 11 Squiggly, 12 StrikeOut, 13 Stamp, 14 Caret, 15 Ink, 16 Popup, 17 FileAttachment, 18
     * Sound, 19 Movie, 20 Widget, 21 Screen, 22 PrinterMark, 23 TrapNet, 24 Watermark, 25 3D, 26 RichMedia; 0 also for
     * a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotType(long page, long annot);

    // ---- Annotation creation: links, stamps, attachments, rich media, handwriting ----
    // Rectangles are {x0, y0, x1, y1} in page coordinates; each answers
    // whether the annotation was made (false on a read-only document).
    /**
     * A Link to page destPage showing it from top (FitH).
     *
     * @param page a page handle
     * @param rect {x0, y0, x1, y1} in page space
     * @param destPage the destination page, from 0
     * @param top the y shown at the top, page space
     * @return false for a bad handle or array, a read-only document or an index without a page
     */
    public static native boolean addAnnotGoto(long page, float[] rect, int destPage, float top);
    /**
     * A Link opening a URI.
     *
     * @param page a page handle
     * @param rect {x0, y0, x1, y1} in page space
     * @param uri the URI
     * @return false for a bad handle, a null array or URI, or a read-only document
     */
    public static native boolean addAnnotURI(long page, float[] rect, String uri);
    /**
     * A standard stamp: icon 0-22 (0 Draft, 1 Approved, 2 Experimental, 3 NotApproved, 4 AsIs, 5 Expired, 6
     * NotForPublicRelease, 7 Confidential, 8 Final, 9 Sold, 10 Departmental, 11 ForComment, 12 TopSecret, 13
     * ForPublicRelease, 14 Accepted, 15 Rejected, 16 Witness, 17 InitialHere, 18 SignHere, 19 Void, 20 Completed, 21
     * PreliminaryResults, 22 InformationOnly), any other number Draft.
     *
     * @param page a page handle
     * @param rect {x0, y0, x1, y1} in page space
     * @param icon the stamp number
     * @return false for a bad handle, a null array or a read-only document
     */
    public static native boolean addAnnotStamp(long page, float[] rect, int icon);
    /**
     * A FileAttachment embedding the file at path.
     *
     * @param page a page handle
     * @param path the file embedded
     * @param icon 1 Graph, 2 Paperclip, 3 Tag, other PushPin
     * @param rect {x0, y0, x1, y1} in page space
     * @return false for a bad handle, a null path or array, a read-only document or a file that cannot be read
     */
    public static native boolean addAnnotAttachment(long page, String path, int icon, float[] rect);
    /**
     * A stamp showing an image.
     *
     * @param page a page handle
     * @param image an image handle of Document.newImage* of this document
     * @param rect {x0, y0, x1, y1} in page space
     * @return false for a bad handle or image (of another document too), a null array or a read-only document
     */
    public static native boolean addAnnotBitmap(long page, long image, float[] rect);
    /**
     * Rich media playing contentPath, through playerPath when it is neither null nor empty; image is the poster.
     *
     * @param page a page handle
     * @param playerPath the player file, or null
     * @param contentPath the content file
     * @param type 1 Sound, 2 Flash, 3 3D, other Video
     * @param image an image handle of Document.newImage* of this document for the poster
     * @param rect {x0, y0, x1, y1} in page space
     * @return false for a bad handle or image (of another document too), a null content path or array, a read-only
     *     document, or a file that cannot be read
     */
    public static native boolean addAnnotRichMedia(long page, String playerPath, String contentPath, int type,
                                                   long image, float[] rect);
    /**
     * The strokes of a handwriting canvas drawn at (orgx, orgy) of a bitmap that matrix maps the page onto: an Ink
     * annotation for a pen of one width, otherwise a stamp of the ink as an image.
     *
     * @param page a page handle
     * @param matrix the Matrix mapping page space onto the bitmap
     * @param hwriting a handwriting handle (HWriting.create)
     * @param orgx the canvas's left edge in the bitmap, pixels
     * @param orgy the canvas's top edge in the bitmap, pixels
     * @return false for a bad handle, a read-only document, an empty canvas or a failure
     */
    public static native boolean addAnnotHWriting(long page, long matrix, long hwriting, float orgx, float orgy);

    // ---- Annotation media and attachments (names, data written to a path, RichMedia items) ----
    /**
     * {@return a 3D annotation's suggested file name ("%08X.u3d"), or a 3D RichMedia item 0's source; null when none or
     * for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnot3D(long page, long annot);
    /**
     * Writes the 3D data (or the 3D RichMedia item 0's asset) to path. The data is written whole beside path and then
     * renamed over it: a file already there stays until then.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param path the file written
     * @return false for a bad handle, a null path, no 3D data, or data that cannot be decoded or written
     */
    public static native boolean getAnnot3DData(long page, long annot, String path);
    /**
     * {@return a Movie's file name, a Screen's media clip name, or a video or Flash RichMedia item 0's source; null
     * when none or for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotMovie(long page, long annot);
    /**
     * Writes the movie's data (Movie file, Screen media, or the RichMedia item 0's asset) to path. The data is written
     * whole to a file beside path and renamed over it; a file already at path stays until then.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param path the file written
     * @return false for a bad handle, a null path, no data, or data that cannot be decoded or written
     */
    public static native boolean getAnnotMovieData(long page, long annot, String path);
    /**
     * {@return "vxsnd.dat" for a Sound annotation, or a sound RichMedia item 0's source; null when none or for a bad
     * handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotSound(long page, long annot);
    /**
     * A Sound annotation fills params and writes its decoded sound data to path; a sound RichMedia item 0 writes its
     * asset (params untouched). The data is written whole to a file beside path and renamed over it; a file already at
     * path stays until then.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param params receives {rate, channels, bits, encoding (0 raw, 1 signed, 2 muLaw, 3 ALaw)}: at least 4 ints
     * @param path the file written
     * @return false for a bad handle, a null path, a null or shorter params array (for a Sound annotation), no sound,
     *     or data that cannot be decoded or written
     */
    public static native boolean getAnnotSoundData(long page, long annot, int[] params, String path);
    /**
     * {@return a FileAttachment's file name when it embeds the file; null otherwise or for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotAttachment(long page, long annot);
    /**
     * Writes a FileAttachment's embedded file to path. The data is written whole to a file beside path and renamed over
     * it; a file already at path stays until then.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param path the file written
     * @return false for a bad handle, a null path, no embedded file, or data that cannot be decoded or written
     */
    public static native boolean getAnnotAttachmentData(long page, long annot, String path);
    /**
     * {@return the number of items of a RichMedia annotation; -1 for other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotRichMediaItemCount(long page, long annot);
    /**
     * {@return the activated item of a RichMedia annotation as it holds it; -1 for other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotRichMediaItemActived(long page, long annot);
    /**
     * {@return the item's type: 0 video, 1 sound, 2 Flash, 3 3D, -1 other; -1 for an index out of range, other kinds or
     * a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param index the item index, from 0
     */
    public static native int getAnnotRichMediaItemType(long page, long annot, int index);
    /**
     * {@return the name of the item's asset; null when none, for an index out of range, other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param index the item index, from 0
     */
    public static native String getAnnotRichMediaItemAsset(long page, long annot, int index);
    /**
     * {@return the item's Params text; null when none, for an index out of range, other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param index the item index, from 0
     */
    public static native String getAnnotRichMediaItemPara(long page, long annot, int index);
    /**
     * {@return the item's "source" parameter (URL escapes decoded), else its asset's name; null when empty, for an
     * index out of range, other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param index the item index, from 0
     */
    public static native String getAnnotRichMediaItemSource(long page, long annot, int index);
    /**
     * Writes the asset the item's source names to path. The data is written whole to a file beside path and renamed
     * over it; a file already at path stays until then.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param index the item index, from 0
     * @param path the file written
     * @return false for a bad handle, a null path, an index out of range, no such asset, or data that cannot be written
     */
    public static native boolean getAnnotRichMediaItemSourceData(long page, long annot, int index, String path);
    /**
     * Writes the RichMedia asset of that name to path. The data is written whole to a file beside path and renamed over
     * it; a file already at path stays until then.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param asset the asset's name
     * @param path the file written
     * @return false for a bad handle, a null name or path, no such asset, or data that cannot be written
     */
    public static native boolean getAnnotRichMediaData(long page, long annot, String asset, String path);

    // ---- Low-level objects (writable documents only; see com.vexlor.pdf.adv.Obj) ----
    /**
     * {@return the page dictionary's reference, {@code (generation << 32) | number}; 0 when none, for a bad handle or a
     * read-only document}
     *
     * @param page a page handle
     */
    public static native long advGetRef(long page);
    /**
     * {@return the annotation dictionary's reference, {@code (generation << 32) | number}; 0 for a direct annotation, a
     * bad handle, an annotation of another page or a read-only document}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native long advGetAnnotRef(long page, long annot);
    /**
     * Loads the annotation again from its dictionary after low-level edits; nothing for a bad handle, an annotation of
     * another page or a read-only document.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native void advReloadAnnot(long page, long annot);
    /**
     * Loads the page dictionary again after low-level edits; boxes and rotation it does not give come from its parent
     * node again, and the document's page sizes follow. This handle's extracted characters, reflow layout, resource and
     * annotation handles end first (objsStart and reflowStart make new ones); the reload itself is refused while
     * another page handle holds the page. Calls of other threads with this handle end first, and those they begin
     * meanwhile wait for the reload (refused: another thread is reloading or closing this handle).
     *
     * @param page a page handle
     * @return true when the page was read again; false for a bad handle, a read-only document, a removed page or
     *     another page handle of the page
     */
    public static native boolean advReload(long page);

    // ---- Form fields through their widget annotations: names, scripts, text and signatures ----
    /**
     * {@return the field kind of a widget: 1 button, 2 text, 3 choice, 4 signature; 0 for a widget without a field,
     * other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotFieldType(long page, long annot);
    /**
     * {@return the field's Ff flags; 0 for anything but a widget with a field, or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotFieldFlag(long page, long annot);
    /**
     * {@return the field's partial name T (without one, its nearest named ancestor's T, "#" and its index); null for
     * anything but a widget with a field, or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotFieldName(long page, long annot);
    /**
     * {@return T of the field or of its nearest ancestor that has one; null for anything but a widget with a field, or
     * a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotFieldNameWithoutNO(long page, long annot);
    /**
     * {@return the dotted full name without "[n]" indices; null for anything but a widget with a field, or a bad
     * handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotFieldFullName(long page, long annot);
    /**
     * {@return the dotted full name with "[n]" indices; null for anything but a widget with a field, or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotFieldFullName2(long page, long annot);
    /**
     * {@return the JavaScript under the field's trigger idx (a field without AA defers to its parent); null when none,
     * for anything but a widget with a field, or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param idx 0 K, 1 F, 2 V, 3 C
     */
    public static native String getAnnotFieldJS(long page, long annot, int idx);
    /**
     * {@return the JavaScript under the annotation's trigger idx; null when none or for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param idx 0 E, 1 X, 2 D, 3 U, 4 Fo, 5 Bl, 6 PO, 7 PC, 8 PV
     */
    public static native String getAnnotAdditionalJS(long page, long annot, int idx);
    /**
     * {@return 3 FreeText or multi-line text field, 2 password field, 1 other text field; -1 otherwise or for a bad
     * handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotEditType(long page, long annot);
    /**
     * {@return a text field's MaxLen; 0 when it has none, for other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotEditMaxlen(long page, long annot);
    /**
     * Writes the text box {x0, y0, x1, y1} in page space: a FreeText's Rect less its margins, any other annotation's
     * Rect.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param rect receives the box
     * @return false for a bad handle or a null array
     */
    public static native boolean getAnnotEditTextRect(long page, long annot, float[] rect);
    /**
     * {@return a FreeText's font size or a text field's text size; 0 for other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native float getAnnotEditTextSize(long page, long annot);
    /**
     * Sets a FreeText's font size or a text field's text size.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param size the size in points
     * @return false for other kinds, a bad handle or a read-only document
     */
    public static native boolean setAnnotEditTextSize(long page, long annot, float size);
    /**
     * {@return Q (0 left, 1 centre, 2 right) of a FreeText or text field; -1 for other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotEditTextAlign(long page, long annot);
    /**
     * Sets Q of a FreeText or text field.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param align 0 left, 1 centre, 2 right (other values 0)
     * @return false for other kinds, a bad handle or a read-only document
     */
    public static native boolean setAnnotEditTextAlign(long page, long annot, int align);
    /**
     * {@return a FreeText's text or a text field's value; null when it has none, for other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotEditText(long page, long annot);
    /**
     * Sets a text field's value (cut to MaxLen, never inside a character) or a FreeText's text, and rebuilds its
     * appearance with the annotation font (Global.setAnnotFont), else the default face.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param text the value (null: none)
     * @return false when unchanged, for other kinds, a bad handle, a read-only document, or when no face can draw it
     *     (the value then stays)
     */
    public static native boolean setAnnotEditText(long page, long annot, String text);
    /**
     * As setAnnotEditText, with the text the widget shows apart from its value.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param text the value (null: none)
     * @param shown the text shown (null or empty: the value)
     * @return as setAnnotEditText
     */
    public static native boolean setAnnotEditText2(long page, long annot, String text, String shown);
    /**
     * Sets the font of a FreeText's or text field's text (kinds without text change nothing).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param font a font handle of Document.newFontCID of this document
     * @return false for a 0 font, a font of another document, a bad handle or a read-only document
     */
    public static native boolean setAnnotEditFont(long page, long annot, long font);
    /**
     * {@return the text colour of a widget or FreeText, 0xAARRGGBB; 0 for other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotEditTextColor(long page, long annot);
    /**
     * Sets the text colour of a widget or FreeText.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param color the colour, 0xAARRGGBB
     * @return false for other kinds, a refused change, a bad handle or a read-only document
     */
    public static native boolean setAnnotEditTextColor(long page, long annot, int color);
    /**
     * {@return 1 for a signed signature field, 0 for an unsigned one; -1 for anything else or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotSignStatus(long page, long annot);
    /**
     * The signature of a signature field.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @return a Sign handle (it ends with this page handle); 0 when the field has none, for other kinds or a bad handle
     */
    public static native long getAnnotSign(long page, long annot);
    /**
     * Signs this widget's empty signature field: the form (0 for none) becomes its appearance; the signed file is saved
     * as an incremental update. Runs under the document's lock.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param form a form handle of Document.newForm for the appearance, or 0
     * @param certFile path of the PKCS#12 file
     * @param password the PKCS#12 file's password
     * @param name the signer's name, or null
     * @param reason the reason, or null
     * @param location the location, or null
     * @param contact contact information, or null
     * @return 0 signed; -1 a bad handle, a missing argument or a read-only document; -2 not an unsigned signature
     *     field, or no form; -3 Info unusable; -4 the save failed; -5 the certificate file cannot be opened, read or
     *     loaded; -6 no signature could be made
     */
    public static native int signAnnotField(long page, long annot, long form, String certFile, String password,
                                            String name, String reason, String location, String contact);

    // ---- Form fields through their widget annotations: choices, buttons, reset and submit ----
    /**
     * {@return the option count of a combo box; -1 for anything else or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotComboItemCount(long page, long annot);
    /**
     * {@return the display text of option item of a combo box; null outside the options, for anything else or a bad
     * handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param item the option index, from 0
     */
    public static native String getAnnotComboItem(long page, long annot, int item);
    /**
     * {@return the export value of option item of a combo box; null outside the options, for anything else or a bad
     * handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param item the option index, from 0
     */
    public static native String getAnnotComboItemVal(long page, long annot, int item);
    /**
     * {@return the first selected option of a combo box; -1 when none, for anything else or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotComboItemSel(long page, long annot);
    /**
     * Selects option item of a combo box (V, I and the appearance follow).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param item the option index, from 0
     * @return false for an index outside the options, anything but a combo box, a bad handle or a read-only document
     */
    public static native boolean setAnnotComboItem(long page, long annot, int item);
    /**
     * Removes option item of a combo box (selections follow; also in memory on a read-only document).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param item the option index, from 0
     * @return false for an index outside the options, anything but a combo box or a bad handle
     */
    public static native boolean removeAnnotComboItem(long page, long annot, int item);
    /**
     * Inserts an option {value, text} at item of a combo box (also in memory on a read-only document).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param item where it goes, 0 to count
     * @param value the export value
     * @param text the display text, or null
     * @return false for an index outside 0 to count, a null value, anything but a combo box or a bad handle
     */
    public static native boolean insertAnnotComboItem(long page, long annot, int item, String value, String text);
    /**
     * {@return whether a list box allows several selections; false for anything else or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native boolean isAnnotListMultiSel(long page, long annot);
    /**
     * {@return the option count of a list box; -1 for anything else or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotListItemCount(long page, long annot);
    /**
     * {@return the display text of option item of a list box; null outside the options, for anything else or a bad
     * handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param item the option index, from 0
     */
    public static native String getAnnotListItem(long page, long annot, int item);
    /**
     * {@return the export value of option item of a list box; null outside the options, for anything else or a bad
     * handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param item the option index, from 0
     */
    public static native String getAnnotListItemVal(long page, long annot, int item);
    /**
     * Removes option item of a list box (selections follow; also in memory on a read-only document).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param item the option index, from 0
     * @return false for an index outside the options, anything but a list box or a bad handle
     */
    public static native boolean removeAnnotListItem(long page, long annot, int item);
    /**
     * Inserts an option {value, text} at item of a list box (also in memory on a read-only document).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param item where it goes, 0 to count
     * @param value the export value
     * @param text the display text, or null
     * @return false for an index outside 0 to count, a null value, anything but a list box or a bad handle
     */
    public static native boolean insertAnnotListItem(long page, long annot, int item, String value, String text);
    /**
     * {@return the selected options of a list box; empty for anything else; null for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int[] getAnnotListSels(long page, long annot);
    /**
     * Sets the selected options of a list box (V, I and the appearance follow).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param items the option indices
     * @return false for a null array, anything but a list box, a bad handle or a read-only document
     */
    public static native boolean setAnnotListSels(long page, long annot, int[] items);
    /**
     * {@return 0 check box off, 1 on, 2 radio button off, 3 on; -1 anything else or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotCheckStatus(long page, long annot);
    /**
     * Checks or clears a check box (AS, V and the appearance follow; also in memory on a read-only document).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param check true to check it
     * @return false for anything but a check box or a bad handle
     */
    public static native boolean setAnnotCheckValue(long page, long annot, boolean check);
    /**
     * Turns this radio button on and its siblings off.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @return false for anything but a radio button with a parent field, a bad handle or a read-only document
     */
    public static native boolean setAnnotRadio(long page, long annot);
    /**
     * {@return whether the widget resets the form (a ResetForm action or an XFA reset); false otherwise or for a bad
     * handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native boolean getAnnotReset(long page, long annot);
    /**
     * Performs the widget's reset: the fields its action selects (all for an XFA reset) go back to their defaults.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @return false for a widget that does not reset, a bad handle or a read-only document
     */
    public static native boolean setAnnotReset(long page, long annot);
    /**
     * {@return the target of the widget's submit action (or XFA submit event); null when none or for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotSubmitTarget(long page, long annot);
    /**
     * {@return the data the widget submits, whole: form XML for a mailto target, else name=value text; null without a
     * submit action or for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotSubmitPara(long page, long annot);

    // ---- Annotation access: find, remove, move, copy, render, flatten ----
    /**
     * The annotation under a point, the one drawn last first.
     *
     * @param page a page handle
     * @param x x in page space
     * @param y y in page space
     * @return the annotation handle; 0 when none or for a bad handle
     */
    public static native long getAnnotFromPoint(long page, float x, float y);
    /**
     * The first annotation whose NM equals name.
     *
     * @param page a page handle
     * @param name the name
     * @return the annotation handle; 0 when none, for a null name or a bad handle
     */
    public static native long getAnnotByName(long page, String name);
    /**
     * {@return the annotation dictionary's reference, {@code (generation << 32) | object number}; 0 for a direct
     * annotation, a bad handle or a read-only document}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native long getAnnotRef(long page, long annot);
    /**
     * Removes the annotation from this page; its handle (and those of annotations that went with it) is dead
     * afterwards.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @return false for a bad handle, an annotation not in this page's list, or a read-only document
     */
    public static native boolean removeAnnot(long page, long annot);
    /**
     * Moves the annotation to pageTo of the same document with a new rectangle; its handle is dead afterwards (pageTo's
     * list gives a new one).
     *
     * @param pageFrom the page handle whose list holds the annotation
     * @param pageTo the destination page handle
     * @param annot an annotation handle of pageFrom's list
     * @param rect the new {x0, y0, x1, y1} in pageTo's page space
     * @return false for a bad handle, pages of two documents, a null array, a refused move or a read-only document
     */
    public static native boolean moveAnnot(long pageFrom, long pageTo, long annot, float[] rect);
    /**
     * Appends to this page a copy of an annotation of any page of the document, with a new rectangle.
     *
     * @param page a page handle
     * @param annot an annotation handle of a page of this document
     * @param rect {x0, y0, x1, y1} in page space
     * @return false for a bad handle, a null array, a refused copy or a read-only document
     */
    public static native boolean copyAnnot(long page, long annot, float[] rect);
    /**
     * Draws the annotation alone over the bitmap's existing pixels, its rectangle fitted to the bitmap.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param bitmap the bitmap (not ALPHA_8)
     * @return false for a bad handle, a null, ALPHA_8 or unlockable bitmap, or nothing drawn
     */
    public static native boolean renderAnnotToBmp(long page, long annot, Bitmap bitmap);
    /**
     * Draws every annotation into the page content and removes them; their handles are dead afterwards.
     *
     * @param page a page handle
     * @return false for a bad handle, a read-only document or a failure
     */
    public static native boolean flate(long page);
    /**
     * Draws one annotation of this page into the page content and removes it; its handle is dead afterwards.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @return false for a bad handle, a read-only document or a failure
     */
    public static native boolean flateAnnot(long page, long annot);

    // ---- Annotation geometry, page coordinates; Path handles are the caller's to destroy ----
    /**
     * The strokes of an Ink annotation.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @return a new Path handle in page space (the caller destroys it); 0 for other kinds or a bad handle
     */
    public static native long getAnnotInkPath(long page, long annot);
    /**
     * Replaces the strokes of an Ink annotation; the Rect becomes their box widened by half the line width.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param path a Path handle in page space
     * @return false for other kinds, a bad handle or a read-only document
     */
    public static native boolean setAnnotInkPath(long page, long annot, long path);
    /**
     * The vertices of a Polygon.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @return a new Path handle in page space (the caller destroys it); 0 for other kinds or a bad handle
     */
    public static native long getAnnotPolygonPath(long page, long annot);
    /**
     * Replaces the vertices of a Polygon.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param path a Path handle in page space
     * @return false for other kinds, a bad handle or a read-only document
     */
    public static native boolean setAnnotPolygonPath(long page, long annot, long path);
    /**
     * The vertices of a PolyLine.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @return a new Path handle in page space (the caller destroys it); 0 for other kinds or a bad handle
     */
    public static native long getAnnotPolylinePath(long page, long annot);
    /**
     * Replaces the vertices of a PolyLine.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param path a Path handle in page space
     * @return false for other kinds, a bad handle or a read-only document
     */
    public static native boolean setAnnotPolylinePath(long page, long annot, long path);
    /**
     * {@return {x, y} in page space of a Line's start (idx 0) or end (any other idx); null for other kinds or a bad
     * handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param idx 0 for the start, else the end
     */
    public static native float[] getAnnotLinePoint(long page, long annot, int idx);
    /**
     * {@return {@code (end << 16) | start}, each 0-9, of a Line or PolyLine; 0 for other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotLineStyle(long page, long annot);
    /**
     * Sets the ending styles of a Line or PolyLine; a half outside 0-9 leaves that end as it was.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param style {@code (end << 16) | start}, each 0 None, 1 OpenArrow, 2 ClosedArrow, 3 Square, 4 Circle, 5 Butt, 6
     *     Diamond, 7 ROpenArrow, 8 RClosedArrow, 9 Slash
     * @return false for other kinds, a bad handle or a read-only document
     */
    public static native boolean setAnnotLineStyle(long page, long annot, int style);
    /**
     * {@return {x0, y0, x1, y1} in page space per quadrilateral of a text markup; null for other kinds, none, or a bad
     * handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native float[] getAnnotMarkupRects(long page, long annot);

    // ---- Annotation popups and actions ----
    /**
     * The annotation's Popup (a Popup answers itself).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @return the Popup's handle; 0 when it has none, for a bad handle
     */
    public static native long getAnnotPopup(long page, long annot);
    /**
     * {@return the Open flag of a Popup; false for other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native boolean getAnnotPopupOpen(long page, long annot);
    /**
     * Sets the Open flag of the annotation's dictionary.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param open open or closed
     * @return false when not written, for a bad handle or a read-only document
     */
    public static native boolean setAnnotPopupOpen(long page, long annot, boolean open);
    /**
     * {@return the popup owner's subject (Subj); null when none or for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotPopupSubject(long page, long annot);
    /**
     * Sets the popup owner's subject (Subj).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param subj the subject (null: empty)
     * @return false for a refused change, a bad handle or a read-only document
     */
    public static native boolean setAnnotPopupSubject(long page, long annot, String subj);
    /**
     * {@return the popup owner's text (Contents); null when none or for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotPopupText(long page, long annot);
    /**
     * Sets the popup owner's text (Contents).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param text the text (null: empty)
     * @return false for a refused change, a bad handle or a read-only document
     */
    public static native boolean setAnnotPopupText(long page, long annot, String text);
    /**
     * {@return the popup owner's label (T, the author); null when none or for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotPopupLabel(long page, long annot);
    /**
     * Sets the popup owner's label (T, the author).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param label the label (null: empty)
     * @return false for a refused change, a bad handle or a read-only document
     */
    public static native boolean setAnnotPopupLabel(long page, long annot, String label);
    /**
     * {@return the page index a Link, Screen or Widget goes to; -1 when none, outside the document, or for a bad
     * handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotDest(long page, long annot);
    /**
     * {@return "file/page" of the last GoToR action of the chain; null when none or for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotRemoteDest(long page, long annot);
    /**
     * {@return the URI of the first URI action of a Link, Screen or Widget; null when none or for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotURI(long page, long annot);
    /**
     * {@return the script of the first JavaScript action of a Link, Screen or Widget; null when none or for a bad
     * handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotJS(long page, long annot);
    /**
     * {@return the file name of the first GoToR, GoToE or Launch action of a Link or Widget; null when none or for a
     * bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotFileLink(long page, long annot);

    // Annotation creation: ink, notes and popups, text markup.
    /**
     * An Ink annotation from strokes drawn in bitmap coordinates, offset by (orgx, orgy); the pen width is scaled by
     * the matrix.
     *
     * @param page a page handle
     * @param matrix the Matrix mapping page space onto the bitmap
     * @param ink an Ink handle in bitmap coordinates
     * @param orgx added to every x
     * @param orgy added to every y
     * @return false for a bad handle, an empty ink, a read-only document or a refused creation
     */
    public static native boolean addAnnotInk(long page, long matrix, long ink, float orgx, float orgy);
    /**
     * An Ink annotation from strokes in page space, with the ink's colour and width.
     *
     * @param page a page handle
     * @param ink an Ink handle in page space
     * @return false for a bad handle, a read-only document or a refused creation
     */
    public static native boolean addAnnotInk2(long page, long ink);
    /**
     * A sticky note (Text annotation) centred on a point.
     *
     * @param page a page handle
     * @param pt {x, y} in page space
     * @return false for a bad handle or array, a read-only document or a refused creation
     */
    public static native boolean addAnnotText(long page, float[] pt);
    /**
     * A Popup for an annotation of this page's list.
     *
     * @param page a page handle
     * @param parent an annotation handle of this page (not a Link, FreeText, Popup, Sound, Movie, Widget, Screen,
     *     PrinterMark, TrapNet, Watermark or 3D annotation)
     * @param rect {x0, y0, x1, y1} in page space
     * @param open shown open
     * @return false for a bad handle or array, a refused parent or a read-only document
     */
    public static native boolean addAnnotPopup(long page, long parent, float[] rect, boolean open);
    /**
     * A text markup over rectangles in bitmap coordinates.
     *
     * @param page a page handle
     * @param matrix the Matrix mapping page space onto the bitmap
     * @param rects {x0, y0, x1, y1, ...} in bitmap coordinates, one rectangle per four numbers
     * @param color the colour, 0xAARRGGBB
     * @param type 0 or 3 Highlight, 1 Underline, 2 StrikeOut, 4 Squiggly
     * @return false for a bad handle, a null array or fewer than 4 numbers, a read-only document or a refused creation
     */
    public static native boolean addAnnotMarkup(long page, long matrix, float[] rects, int color, int type);
    /**
     * A text markup over the extracted characters index1 to index2 (objsStart first); on a read-only document it
     * changes memory only.
     *
     * @param page a page handle
     * @param index1 the first character index
     * @param index2 the last character index
     * @param color the colour, 0xAARRGGBB
     * @param type 0 or 3 Highlight, 1 Underline, 2 StrikeOut, 4 Squiggly
     * @return false for a bad handle, no characters in the range, or a refused creation
     */
    public static native boolean addAnnotMarkup2(long page, int index1, int index2, int color, int type);

    // Annotation creation: edit boxes, shapes and lines. The forms with a
    // matrix take bitmap coordinates and the Matrix that maps the page onto
    // that bitmap (widths and the text size are scaled by it); the forms
    // ending in 2, and addAnnotPolygon/addAnnotPolyline, take page
    // coordinates. Rectangles are {x0, y0, x1, y1}, points {x, y}, colours
    // 0xAARRGGBB, line endings 0 None, 1 OpenArrow, 2 ClosedArrow, 3 Square,
    // 4 Circle, 5 Butt, 6 Diamond, 7 ROpenArrow, 8 RClosedArrow, 9 Slash.
    // False for a missing handle or array, a read-only document or a
    // refused creation.
    /**
     * An empty FreeText box: DA from textColor and textSize, C from fillColor, DS's colour from styleColor; the text
     * size is scaled by the matrix, the line width is not.
     *
     * @param page a page handle
     * @param matrix the Matrix mapping page space onto the bitmap
     * @param rect {x0, y0, x1, y1} in bitmap coordinates
     * @param textColor the text colour, 0xAARRGGBB
     * @param lineWidth the border width in points
     * @param fillColor the fill colour, 0xAARRGGBB
     * @param textSize the text size in bitmap pixels
     * @param styleColor the colour of the default style, 0xAARRGGBB
     * @return false for a bad handle or array, a read-only document or a refused creation
     */
    public static native boolean addAnnotEditbox(long page, long matrix, float[] rect, int textColor, float lineWidth,
                                                 int fillColor, float textSize, int styleColor);
    /**
     * As addAnnotEditbox in page space, nothing scaled.
     *
     * @param page a page handle
     * @param rect {x0, y0, x1, y1} in page space
     * @param textColor the text colour, 0xAARRGGBB
     * @param lineWidth the border width in points
     * @param fillColor the fill colour, 0xAARRGGBB
     * @param textSize the text size in points
     * @param styleColor the colour of the default style, 0xAARRGGBB
     * @return false for a bad handle or array, a read-only document or a refused creation
     */
    public static native boolean addAnnotEditbox2(long page, float[] rect, int textColor, float lineWidth,
                                                  int fillColor, float textSize, int styleColor);
    /**
     * A Circle inscribed in rect; a fill colour with alpha 0 fills nothing; the width is scaled by the matrix.
     *
     * @param page a page handle
     * @param matrix the Matrix mapping page space onto the bitmap
     * @param rect {x0, y0, x1, y1} in bitmap coordinates
     * @param width the line width in bitmap pixels
     * @param color the line colour, 0xAARRGGBB
     * @param fillColor the fill colour, 0xAARRGGBB
     * @return false for a bad handle or array, a read-only document or a refused creation
     */
    public static native boolean addAnnotEllipse(long page, long matrix, float[] rect, float width, int color,
                                                 int fillColor);
    /**
     * As addAnnotEllipse in page space.
     *
     * @param page a page handle
     * @param rect {x0, y0, x1, y1} in page space
     * @param width the line width in points
     * @param color the line colour, 0xAARRGGBB
     * @param fillColor the fill colour, 0xAARRGGBB
     * @return false for a bad handle or array, a read-only document or a refused creation
     */
    public static native boolean addAnnotEllipse2(long page, float[] rect, float width, int color, int fillColor);
    /**
     * A Square framed inside rect; a fill colour with alpha 0 fills nothing; the width is scaled by the matrix.
     *
     * @param page a page handle
     * @param matrix the Matrix mapping page space onto the bitmap
     * @param rect {x0, y0, x1, y1} in bitmap coordinates
     * @param width the line width in bitmap pixels
     * @param color the line colour, 0xAARRGGBB
     * @param fillColor the fill colour, 0xAARRGGBB
     * @return false for a bad handle or array, a read-only document or a refused creation
     */
    public static native boolean addAnnotRect(long page, long matrix, float[] rect, float width, int color,
                                              int fillColor);
    /**
     * As addAnnotRect in page space.
     *
     * @param page a page handle
     * @param rect {x0, y0, x1, y1} in page space
     * @param width the line width in points
     * @param color the line colour, 0xAARRGGBB
     * @param fillColor the fill colour, 0xAARRGGBB
     * @return false for a bad handle or array, a read-only document or a refused creation
     */
    public static native boolean addAnnotRect2(long page, float[] rect, float width, int color, int fillColor);
    /**
     * A Square whose appearance fills the path.
     *
     * @param page a page handle
     * @param matrix the Matrix mapping page space onto the bitmap
     * @param path a Path handle in bitmap coordinates
     * @param color the fill colour, 0xAARRGGBB
     * @param winding the non-zero rule, else even-odd
     * @return false for a bad handle or array, a read-only document or a refused creation
     */
    public static native boolean addAnnotGlyph(long page, long matrix, long path, int color, boolean winding);
    /**
     * A Line from pt1 to pt2; the width is scaled by the matrix.
     *
     * @param page a page handle
     * @param matrix the Matrix mapping page space onto the bitmap
     * @param pt1 the start {x, y} in bitmap coordinates
     * @param pt2 the end {x, y} in bitmap coordinates
     * @param style1 the start's ending: 0 None, 1 OpenArrow, 2 ClosedArrow, 3 Square, 4 Circle, 5 Butt, 6 Diamond, 7
     *     ROpenArrow, 8 RClosedArrow, 9 Slash
     * @param style2 the end's ending (0-9)
     * @param width the line width in bitmap pixels
     * @param color the line colour, 0xAARRGGBB
     * @param icolor the fill of closed endings (IC), 0xAARRGGBB
     * @return false for a bad handle or array, a read-only document or a refused creation
     */
    public static native boolean addAnnotLine(long page, long matrix, float[] pt1, float[] pt2, int style1, int style2,
                                              float width, int color, int icolor);
    /**
     * As addAnnotLine in page space.
     *
     * @param page a page handle
     * @param pt1 the start {x, y} in page space
     * @param pt2 the end {x, y} in page space
     * @param style1 the start's ending (0-9, as addAnnotLine)
     * @param style2 the end's ending (0-9)
     * @param width the line width in points
     * @param color the line colour, 0xAARRGGBB
     * @param icolor the fill of closed endings (IC), 0xAARRGGBB
     * @return false for a bad handle or array, a read-only document or a refused creation
     */
    public static native boolean addAnnotLine2(long page, float[] pt1, float[] pt2, int style1, int style2,
                                               float width, int color, int icolor);
    /**
     * A Polygon through the path's nodes: at least two, after the first only lines and curves, but a close may end it.
     *
     * @param page a page handle
     * @param path a Path handle in page space
     * @param color the line colour, 0xAARRGGBB
     * @param fillColor the fill colour, 0xAARRGGBB
     * @param width the line width in points
     * @return false for a bad handle, a refused path, a read-only document or a refused creation
     */
    public static native boolean addAnnotPolygon(long page, long path, int color, int fillColor, float width);
    /**
     * A PolyLine through the path's nodes: at least two, after the first only lines and curves.
     *
     * @param page a page handle
     * @param path a Path handle in page space
     * @param style1 the start's ending (0-9, as addAnnotLine)
     * @param style2 the end's ending (0-9)
     * @param color the line colour, 0xAARRGGBB
     * @param fillColor the fill colour of closed endings, 0xAARRGGBB
     * @param width the line width in points
     * @return false for a bad handle, a refused path, a read-only document or a refused creation
     */
    public static native boolean addAnnotPolyline(long page, long path, int style1, int style2, int color,
                                                  int fillColor, float width);

    // ---- Annotation properties (annot: a handle of getAnnot and kin) ----
    /**
     * {@return whether Invisible or Hidden is set in F; false for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native boolean isAnnotHide(long page, long annot);
    /**
     * Sets or clears Invisible and Hidden together (also on a read-only document, in memory); nothing for a bad handle.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param hide true to hide
     */
    public static native void setAnnotHide(long page, long annot, boolean hide);
    /**
     * {@return whether Locked is set in F; true for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native boolean isAnnotLocked(long page, long annot);
    /**
     * {@return whether LockedContents is set in F; true for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native boolean isAnnotLockedContent(long page, long annot);
    /**
     * Sets or clears Locked in F (also on a read-only document, in memory); nothing for a bad handle or a direct
     * annotation.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param lock true to lock
     */
    public static native void setAnnotLock(long page, long annot, boolean lock);
    /**
     * {@return whether ReadOnly is set in F (for a widget, its field's ReadOnly); true for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native boolean isAnnotReadOnly(long page, long annot);
    /**
     * Sets or clears ReadOnly in F, for a widget also its field's (also on a read-only document, in memory); nothing
     * for a bad handle.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param readonly true for read-only
     */
    public static native void setAnnotReadOnly(long page, long annot, boolean readonly);
    /**
     * {@return M as stored; null when absent or empty, or for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotModifyDate(long page, long annot);
    /**
     * M becomes date as given, unchecked (also on a read-only document, in memory).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param date the date text, such as "D:20240131120000Z"
     * @return false for a null date, a direct or Locked annotation, a bad handle, or a dictionary not written
     */
    public static native boolean setAnnotModifyDate(long page, long annot, String date);
    /**
     * {@return NM; an empty string when absent; null for a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native String getAnnotName(long page, long annot);
    /**
     * NM becomes name (null removes it).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param name the name, or null
     * @return false for a direct annotation, a bad handle, a read-only document or a dictionary not written
     */
    public static native boolean setAnnotName(long page, long annot, String name);
    /**
     * Writes the annotation's {x0, y0, x1, y1} in page space into rect; nothing for a bad handle or an array of fewer
     * than 4.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param rect receives the rectangle
     */
    public static native void getAnnotRect(long page, long annot, float[] rect);
    /**
     * Moves and sizes the annotation to rect; nothing for a bad handle, a null array, a read-only document, or an
     * annotation that refuses (a Locked one).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param rect {x0, y0, x1, y1} in page space
     */
    public static native void setAnnotRect(long page, long annot, float[] rect);
    /**
     * {@return the fill colour, 0xAARRGGBB (C for Text, Highlight and FreeText; IC for Line, Square, Circle, Polygon,
     * PolyLine; BG for a widget); 0 for kinds without one or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotFillColor(long page, long annot);
    /**
     * Sets the fill colour (as getAnnotFillColor reads it).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param color the colour, 0xAARRGGBB
     * @return false for kinds without one, a refused change, a bad handle or a read-only document
     */
    public static native boolean setAnnotFillColor(long page, long annot, int color);
    /**
     * {@return the stroke colour, 0xAARRGGBB (C for lines, shapes and markups, a FreeText's border, BC for a widget); 0
     * for kinds without one or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotStrokeColor(long page, long annot);
    /**
     * Sets the stroke colour (as getAnnotStrokeColor reads it).
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param color the colour, 0xAARRGGBB; an alpha of 0 is refused
     * @return false for kinds without one, an alpha of 0, a refused change, a bad handle or a read-only document
     */
    public static native boolean setAnnotStrokeColor(long page, long annot, int color);
    /**
     * {@return the border width in points; 0 for kinds without a border or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native float getAnnotStrokeWidth(long page, long annot);
    /**
     * Sets the border width.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param width the width in points, above 0
     * @return false for kinds without a border, a width of 0 or less, a refused change, a bad handle or a read-only
     *     document
     */
    public static native boolean setAnnotStrokeWidth(long page, long annot, float width);
    /**
     * {@return the dash lengths of a dashed border; null when solid, for kinds without a border or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native float[] getAnnotStrokeDash(long page, long annot);
    /**
     * Makes the border dashed with the lengths, or solid.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param dash the dash lengths; null or empty for solid
     * @return false for kinds without a border, a refused change, a bad handle or a read-only document
     */
    public static native boolean setAnnotStrokeDash(long page, long annot, float[] dash);
    /**
     * {@return the icon number of a Text, Stamp or FileAttachment annotation; -1 for other kinds or a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native int getAnnotIcon(long page, long annot);
    /**
     * Sets the built-in icon of a Text (0-15), Stamp (0-22, as addAnnotStamp) or FileAttachment (0 PushPin, 1 Graph, 2
     * Paperclip, 3 Tag); a number outside the table means 0.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param icon the icon number
     * @return false for other kinds, a bad handle or a read-only document
     */
    public static native boolean setAnnotIcon(long page, long annot, int icon);
    /**
     * A named icon drawn by a form: a Text, Stamp or FileAttachment takes the name and form; an unsigned signature
     * widget takes the form as its appearance.
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     * @param name the icon's name
     * @param form a form handle of Document.newForm of this document
     * @return false for other kinds, a null name, a 0 form or one of another document, a bad handle, a read-only
     *     document or nothing written
     */
    public static native boolean setAnnotIcon2(long page, long annot, String name, long form);

    // ---- Annotation export, import and insertion ----
    /**
     * {@return the annotation's dictionary as PDF object text ({@code "<<"} first); null when it does not export or for
     * a bad handle}
     *
     * @param page a page handle
     * @param annot an annotation handle of this page (getAnnot and kin)
     */
    public static native byte[] exportAnnot(long page, long annot);
    /**
     * A new annotation on this page from exportAnnot's bytes (also of another document).
     *
     * @param page a page handle
     * @param rect {x0, y0, x1, y1} in page space
     * @param data the bytes of exportAnnot
     * @return false for a bad handle, a null array, a read-only document, data that is no annotation dictionary, or
     *     nothing stored
     */
    public static native boolean importAnnot(long page, float[] rect, byte[] data);
    /**
     * Inserts an annotation object of this document last in the page's Annots (also on a read-only document, in
     * memory).
     *
     * @param page a page handle
     * @param ref {@code (generation << 32) | number}
     * @return false for a 0 ref, a bad handle, or a refused insertion (not an annotation dictionary, a failed store)
     */
    public static native boolean addAnnot(long page, long ref);
    /**
     * Inserts an annotation object of this document at index in the page's Annots (0 puts it first; also on a read-only
     * document, in memory).
     *
     * @param page a page handle
     * @param ref {@code (generation << 32) | number}
     * @param index the position, 0 to count
     * @return false for a 0 ref, a bad handle, an index outside 0 to count, or a refused insertion
     */
    public static native boolean addAnnot2(long page, long ref, int index);
}
