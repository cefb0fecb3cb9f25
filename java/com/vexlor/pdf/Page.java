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
 * <p>Renders draw over what the buffer, bitmap or DIB holds already (clear
 * it first for a fresh page). Pixels of an {@code int} buffer hold the bytes
 * R, G, B, A in memory order: read as a Java int on a little-endian machine,
 * 0xAABBGGRR. Colours given to the engine are ints 0xAARRGGBB.
 *
 * <p>Failure values: a 0, closed or stale page handle, an annotation handle
 * of another page's list, or any handle of another document answers the
 * failure value (0, false, null, or the code given) and changes nothing.
 *
 * <p>Threads: calls on pages of one document are serialised by the
 * document's lock and may come from several threads at the same time;
 * renderCancel may be called from another thread while the page renders.
 * Document.close waits for running calls; later calls answer failure values.
 */
public class Page {
    public static native void close(long page);
    public static native void renderPrepare(long page, long dib);
    public static native boolean render(long page, long dib, long matrix, int mode);
    public static native boolean renderToBmp(long page, Bitmap bmp, long matrix, int mode);
    public static native boolean renderToGray(long page, Bitmap bmp, long matrix, int mode);
    public static native boolean renderToBuf(long page, int[] pixels, int width, int height, long matrix, int mode);
    public static native void renderCancel(long page);
    public static native boolean renderIsFinished(long page);
    public static native boolean renderThumb(long page, Bitmap bmp);
    public static native boolean renderThumbToDIB(long page, long dib);
    public static native boolean renderThumbToBuf(long page, int[] pixels, int width, int height);

    /**
     * Resources for PageContent: the page's resource handle of a font,
     * image, graphics state or form, named on first use; 0 unless the
     * document is writable.
     */
    public static native long addResFont(long page, long font);
    public static native long addResImage(long page, long image);
    public static native long addResGState(long page, long gstate);
    public static native long addResForm(long page, long form);
    /**
     * Appends the content to the page (in page coordinates, from a clean
     * graphics state); with flush the page's new fonts write their data.
     */
    public static native boolean addContent(long page, long content, boolean flush);
    /** {x0, y0, x1, y1} in page space. */
    public static native float[] getCropBox(long page);
    public static native float[] getMediaBox(long page);

    /** Extracts the page's characters once (right-to-left reading order when rtl). */
    public static native void objsStart(long page, boolean rtl);
    public static native int objsGetCharCount(long page);
    /** Index of the character nearest to {x, y} (page space); -1 without characters. */
    public static native int objsGetCharIndex(long page, float[] pt);
    /** Text of characters [from, to); null for an empty range. */
    public static native String objsGetString(long page, int from, int to);
    public static native int objsAlignWord(long page, int index, int direction);
    /** Writes {x0, y0, x1, y1} of the character, zeros outside the characters. */
    public static native void objsGetCharRect(long page, int index, float[] rect);
    public static native String objsGetCharFontName(long page, int index);
    /** A search result handle (0 for a null key); close it with findClose. */
    public static native long findOpen(long page, String key, boolean matchCase, boolean wholeWord);
    /** The non-overlapping search, optionally passing blanks over. */
    public static native long findOpen2(long page, String key, boolean matchCase, boolean wholeWord,
                                        boolean skipBlanks);
    public static native int findGetCount(long find);
    public static native int findGetFirstChar(long find, int i);
    public static native int findGetEndChar(long find, int i);
    public static native void findClose(long find);

    /** Collects and lays out the page for a column width (pixels) at a scale; the layout's total height. */
    public static native float reflowStart(long page, float width, float scale, boolean images);
    /** Draws the layout on white into the DIB with its origin at (x, y). */
    public static native boolean reflow(long page, long dib, float x, float y);
    /** Draws the layout over the bitmap's pixels with its origin at (x, y). */
    public static native boolean reflowToBmp(long page, Bitmap bmp, float x, float y);
    public static native int reflowGetParaCount(long page);
    public static native int reflowGetCharCount(long page, int para);
    public static native float reflowGetCharWidth(long page, int para, int index);
    public static native float reflowGetCharHeight(long page, int para, int index);
    public static native int reflowGetCharColor(long page, int para, int index);
    /** The character's Unicode value; -1 for a picture. */
    public static native int reflowGetCharUnicode(long page, int para, int index);
    public static native String reflowGetCharFont(long page, int para, int index);
    public static native void reflowGetCharRect(long page, int para, int index, float[] rect);
    /** Text from (para0, index0) through (para1, index1), CR LF after each paragraph. */
    public static native String reflowGetText(long page, int para0, int index0, int para1, int index1);
    /**
     * Signs the document with a new visible signature field on this page:
     * the form (0 for none) shows at rect {x0, y0, x1, y1}; the PKCS#12 file
     * at certFile with its password signs. 0 signed; -1 an argument is
     * missing or the document is read-only; -2 no usable field or form;
     * -3 Info unusable; -4 the save failed; -5 the certificate file cannot
     * be opened, read or loaded (missing, unreadable, damaged, wrong
     * password); -6 no signature could be made. A form of another document
     * counts as none.
     */
    public static native int sign(long page, long form, float[] rect, String certFile, String password, String name,
                                  String reason, String location, String contact);

    // ---- Annotations: the page's list. An annotation handle is live while
    // the annotation stays in the list of the page that gave it out and that
    // page is open; afterwards every call given it answers its failure value.
    /** The page's rotation in degrees (0, 90, 180 or 270). */
    public static native int getRotate(long page);
    public static native int getAnnotCount(long page);
    /** The annotation at index (0 is drawn first); 0 outside the list. */
    public static native long getAnnot(long page, int index);
    /** Kind code: 1 Text ... 26 RichMedia, 0 for other subtypes. */
    public static native int getAnnotType(long page, long annot);

    // ---- Annotation creation: links, stamps, attachments, rich media, handwriting ----
    // Rectangles are {x0, y0, x1, y1} in page coordinates; each answers
    // whether the annotation was made (false on a read-only document).
    /** A link to page destPage (from 0), showing it from top (FitH). */
    public static native boolean addAnnotGoto(long page, float[] rect, int destPage, float top);
    public static native boolean addAnnotURI(long page, float[] rect, String uri);
    /** A standard stamp: icon 0-22 (Draft ... InformationOnly), any other number Draft. */
    public static native boolean addAnnotStamp(long page, float[] rect, int icon);
    /** The file at path embedded under an icon: 1 Graph, 2 Paperclip, 3 Tag, other PushPin. */
    public static native boolean addAnnotAttachment(long page, String path, int icon, float[] rect);
    /** A stamp showing an image of Document.newImage*. */
    public static native boolean addAnnotBitmap(long page, long image, float[] rect);
    /**
     * Rich media playing contentPath, through playerPath when it is neither null nor empty; type 1 Sound,
     * 2 Flash, 3 3D, other Video; image is the poster. False when a given file cannot be read.
     */
    public static native boolean addAnnotRichMedia(long page, String playerPath, String contentPath, int type,
                                                   long image, float[] rect);
    /**
     * The strokes of a handwriting canvas drawn at (orgx, orgy) of a bitmap that matrix maps the page onto: an
     * Ink annotation for a pen of one width, otherwise a stamp of the ink as an image.
     */
    public static native boolean addAnnotHWriting(long page, long matrix, long hwriting, float orgx, float orgy);

    // ---- Annotation media and attachments (names, data written to a path, RichMedia items) ----
    /** A 3D annotation's suggested file name ("%08X.u3d"), or a 3D RichMedia item 0's source; null when none. */
    public static native String getAnnot3D(long page, long annot);
    /** Writes the 3D data to path; a file already there stays until the whole data replaces it. */
    public static native boolean getAnnot3DData(long page, long annot, String path);
    /** A Movie's file name, a Screen's media clip name, or a video or Flash RichMedia item 0's source. */
    public static native String getAnnotMovie(long page, long annot);
    public static native boolean getAnnotMovieData(long page, long annot, String path);
    /** "vxsnd.dat" for a Sound annotation, or a sound RichMedia item 0's source. */
    public static native String getAnnotSound(long page, long annot);
    /**
     * A Sound annotation fills params (an array of at least 4: rate, channels, bits, encoding 0 raw, 1 signed,
     * 2 muLaw, 3 ALaw) and writes its sound data to path; a null or shorter array gives false.
     */
    public static native boolean getAnnotSoundData(long page, long annot, int[] params, String path);
    /** A FileAttachment's file name when it embeds the file. */
    public static native String getAnnotAttachment(long page, long annot);
    public static native boolean getAnnotAttachmentData(long page, long annot, String path);
    public static native int getAnnotRichMediaItemCount(long page, long annot);
    public static native int getAnnotRichMediaItemActived(long page, long annot);
    /** 0 video, 1 sound, 2 Flash, 3 3D, -1 other; -1 for an index out of range. */
    public static native int getAnnotRichMediaItemType(long page, long annot, int index);
    public static native String getAnnotRichMediaItemAsset(long page, long annot, int index);
    public static native String getAnnotRichMediaItemPara(long page, long annot, int index);
    /** The item's "source" parameter (URL escapes decoded), else its asset's name. */
    public static native String getAnnotRichMediaItemSource(long page, long annot, int index);
    public static native boolean getAnnotRichMediaItemSourceData(long page, long annot, int index, String path);
    public static native boolean getAnnotRichMediaData(long page, long annot, String asset, String path);

    // ---- Low-level objects (writable documents only; see com.vexlor.pdf.adv.Obj) ----
    /** The page dictionary's reference, {@code (generation << 32) | number}; 0 when none. */
    public static native long advGetRef(long page);
    public static native long advGetAnnotRef(long page, long annot);
    /** Loads the annotation again from its dictionary. */
    public static native void advReloadAnnot(long page, long annot);
    /** Loads the page dictionary again. */
    public static native void advReload(long page);

    // ---- Form fields through their widget annotations: names, scripts, text and signatures ----
    /** Field kind of a widget: 0 none, 1 button, 2 text, 3 choice, 4 signature. */
    public static native int getAnnotFieldType(long page, long annot);
    /** The field's Ff flags; 0 for anything but a widget with a field. */
    public static native int getAnnotFieldFlag(long page, long annot);
    /** The field's names, whole: its T (or its nearest named ancestor's T, "#" and its index), ... */
    public static native String getAnnotFieldName(long page, long annot);
    /** ... T of the field or of its nearest ancestor that has one, ... */
    public static native String getAnnotFieldNameWithoutNO(long page, long annot);
    /** ... the dotted full name without "[n]" indices, and with them. */
    public static native String getAnnotFieldFullName(long page, long annot);
    public static native String getAnnotFieldFullName2(long page, long annot);
    /** The JavaScript under field trigger idx (0 K, 1 F, 2 V, 3 C); null for none. */
    public static native String getAnnotFieldJS(long page, long annot, int idx);
    /** The JavaScript under annotation trigger idx (0 E, 1 X, 2 D, 3 U, 4 Fo, 5 Bl, 6 PO, 7 PC, 8 PV). */
    public static native String getAnnotAdditionalJS(long page, long annot, int idx);
    /** 3 FreeText or multi-line text field, 2 password field, 1 other text field, -1 otherwise. */
    public static native int getAnnotEditType(long page, long annot);
    public static native int getAnnotEditMaxlen(long page, long annot);
    /** Writes the text box {x0, y0, x1, y1} in page coordinates. */
    public static native boolean getAnnotEditTextRect(long page, long annot, float[] rect);
    public static native float getAnnotEditTextSize(long page, long annot);
    public static native boolean setAnnotEditTextSize(long page, long annot, float size);
    /** Q (0 left, 1 centre, 2 right); -1 for anything but a FreeText or a text field. */
    public static native int getAnnotEditTextAlign(long page, long annot);
    public static native boolean setAnnotEditTextAlign(long page, long annot, int align);
    public static native String getAnnotEditText(long page, long annot);
    /**
     * A text field's value (cut to MaxLen, never inside a character) or a
     * FreeText's text; false when unchanged or not such an annotation.
     */
    public static native boolean setAnnotEditText(long page, long annot, String text);
    /** The value, and the text the widget shows (null or empty: the value). */
    public static native boolean setAnnotEditText2(long page, long annot, String text, String shown);
    /** A font of this document (Document.newFontCID). */
    public static native boolean setAnnotEditFont(long page, long annot, long font);
    public static native int getAnnotEditTextColor(long page, long annot);
    public static native boolean setAnnotEditTextColor(long page, long annot, int color);
    /** -1 not a signature field, 1 signed, 0 not signed. */
    public static native int getAnnotSignStatus(long page, long annot);
    /** The field's signature (a Sign handle), 0 when none. */
    public static native long getAnnotSign(long page, long annot);
    /**
     * Signs this widget's empty signature field: the form (0 for none)
     * becomes its appearance. 0 signed; -1 an argument is missing or the
     * document is read-only; -2 not an unsigned signature field or no
     * form; -3 Info unusable; -4 the save failed; -5 the certificate file
     * cannot be opened, read or loaded; -6 no signature could be made.
     */
    public static native int signAnnotField(long page, long annot, long form, String certFile, String password,
                                            String name, String reason, String location, String contact);

    // ---- Form fields through their widget annotations: choices, buttons, reset and submit ----
    /** Option count of a combo box; -1 for anything else. */
    public static native int getAnnotComboItemCount(long page, long annot);
    public static native String getAnnotComboItem(long page, long annot, int item);
    public static native String getAnnotComboItemVal(long page, long annot, int item);
    /** The first selected option, -1 when none. */
    public static native int getAnnotComboItemSel(long page, long annot);
    public static native boolean setAnnotComboItem(long page, long annot, int item);
    public static native boolean removeAnnotComboItem(long page, long annot, int item);
    /** A new option {value, text} at item (0 to count); text may be null. */
    public static native boolean insertAnnotComboItem(long page, long annot, int item, String value, String text);
    public static native boolean isAnnotListMultiSel(long page, long annot);
    /** Option count of a list box; -1 for anything else. */
    public static native int getAnnotListItemCount(long page, long annot);
    public static native String getAnnotListItem(long page, long annot, int item);
    public static native String getAnnotListItemVal(long page, long annot, int item);
    public static native boolean removeAnnotListItem(long page, long annot, int item);
    public static native boolean insertAnnotListItem(long page, long annot, int item, String value, String text);
    /** The selected options of a list box; empty for anything else. */
    public static native int[] getAnnotListSels(long page, long annot);
    public static native boolean setAnnotListSels(long page, long annot, int[] items);
    /** 0 check box off, 1 on, 2 radio button off, 3 on, -1 anything else. */
    public static native int getAnnotCheckStatus(long page, long annot);
    public static native boolean setAnnotCheckValue(long page, long annot, boolean check);
    public static native boolean setAnnotRadio(long page, long annot);
    /** Whether the widget resets the form, and doing it. */
    public static native boolean getAnnotReset(long page, long annot);
    public static native boolean setAnnotReset(long page, long annot);
    /** The target of the widget's submit action. */
    public static native String getAnnotSubmitTarget(long page, long annot);
    /** The data it submits, whole: form XML for a mailto target, else name=value text. */
    public static native String getAnnotSubmitPara(long page, long annot);

    // ---- Annotation access: find, remove, move, copy, render, flatten ----
    /** The annotation under (x, y) in page coordinates, the one drawn last first; 0 when none. */
    public static native long getAnnotFromPoint(long page, float x, float y);
    /** The first annotation whose NM equals name; 0 when none. */
    public static native long getAnnotByName(long page, String name);
    /** {@code (generation << 32) | object number}; 0 unless the document is writable. */
    public static native long getAnnotRef(long page, long annot);
    /** Removes the annotation from this page; its handle is dead afterwards. */
    public static native boolean removeAnnot(long page, long annot);
    /** Moves the annotation to pageTo (same document) with rect {x0, y0, x1, y1}; false when refused. */
    public static native boolean moveAnnot(long pageFrom, long pageTo, long annot, float[] rect);
    /** Appends a copy of the annotation (any page of the document) with rect; false when refused. */
    public static native boolean copyAnnot(long page, long annot, float[] rect);
    /** Draws the annotation alone over the bitmap, its rectangle fitted to the bitmap; A_8 gives false. */
    public static native boolean renderAnnotToBmp(long page, long annot, Bitmap bitmap);
    /** Draws every annotation into the page content and removes them. */
    public static native boolean flate(long page);
    /** The same for one annotation of this page. */
    public static native boolean flateAnnot(long page, long annot);

    // ---- Annotation geometry, page coordinates; Path handles are the caller's to destroy ----
    public static native long getAnnotInkPath(long page, long annot);
    public static native boolean setAnnotInkPath(long page, long annot, long path);
    public static native long getAnnotPolygonPath(long page, long annot);
    public static native boolean setAnnotPolygonPath(long page, long annot, long path);
    public static native long getAnnotPolylinePath(long page, long annot);
    public static native boolean setAnnotPolylinePath(long page, long annot, long path);
    /** {x, y} of a Line's start (idx 0) or end (any other idx); null for other kinds. */
    public static native float[] getAnnotLinePoint(long page, long annot, int idx);
    /** {@code (end << 16) | start}, each 0-9, of a Line or PolyLine. */
    public static native int getAnnotLineStyle(long page, long annot);
    /** Sets the ending styles; a half outside 0-9 leaves that end as it was. */
    public static native boolean setAnnotLineStyle(long page, long annot, int style);
    /** {x0, y0, x1, y1} per quadrilateral of a text markup; null for other kinds. */
    public static native float[] getAnnotMarkupRects(long page, long annot);

    // ---- Annotation popups and actions ----
    public static native long getAnnotPopup(long page, long annot);
    public static native boolean getAnnotPopupOpen(long page, long annot);
    public static native boolean setAnnotPopupOpen(long page, long annot, boolean open);
    public static native String getAnnotPopupSubject(long page, long annot);
    public static native boolean setAnnotPopupSubject(long page, long annot, String subj);
    public static native String getAnnotPopupText(long page, long annot);
    public static native boolean setAnnotPopupText(long page, long annot, String text);
    public static native String getAnnotPopupLabel(long page, long annot);
    public static native boolean setAnnotPopupLabel(long page, long annot, String label);
    /** The page index a Link, Screen or Widget goes to; -1 when none or outside the document. */
    public static native int getAnnotDest(long page, long annot);
    /** "file/page" of the last GoToR action naming a file. */
    public static native String getAnnotRemoteDest(long page, long annot);
    public static native String getAnnotURI(long page, long annot);
    public static native String getAnnotJS(long page, long annot);
    public static native String getAnnotFileLink(long page, long annot);

    // Annotation creation: ink, notes and popups, text markup.
    /** Ink from an Ink handle drawn in bitmap coordinates (matrix: page to bitmap), offset by (orgx, orgy). */
    public static native boolean addAnnotInk(long page, long matrix, long ink, float orgx, float orgy);
    /** Ink from an Ink handle in page coordinates. */
    public static native boolean addAnnotInk2(long page, long ink);
    /** A sticky note centred on {x, y} (page coordinates). */
    public static native boolean addAnnotText(long page, float[] pt);
    /** A popup over rect (page coordinates) for the annotation handle parent of this page. */
    public static native boolean addAnnotPopup(long page, long parent, float[] rect, boolean open);
    /** A markup (0 or 3 Highlight, 1 Underline, 2 StrikeOut, 4 Squiggly) over rectangles {x0, y0, x1, y1, ...} in bitmap coordinates. */
    public static native boolean addAnnotMarkup(long page, long matrix, float[] rects, int color, int type);
    /** A markup over the extracted characters index1..index2 (objsStart first). */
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
    /** An empty FreeText box: DA from textColor and textSize, C from fillColor, DS's colour from styleColor. */
    public static native boolean addAnnotEditbox(long page, long matrix, float[] rect, int textColor, float lineWidth,
                                                 int fillColor, float textSize, int styleColor);
    public static native boolean addAnnotEditbox2(long page, float[] rect, int textColor, float lineWidth,
                                                  int fillColor, float textSize, int styleColor);
    /** A Circle inscribed in rect; fillColor with alpha 0 fills nothing. */
    public static native boolean addAnnotEllipse(long page, long matrix, float[] rect, float width, int color,
                                                 int fillColor);
    public static native boolean addAnnotEllipse2(long page, float[] rect, float width, int color, int fillColor);
    /** A Square framed inside rect; fillColor with alpha 0 fills nothing. */
    public static native boolean addAnnotRect(long page, long matrix, float[] rect, float width, int color,
                                              int fillColor);
    public static native boolean addAnnotRect2(long page, float[] rect, float width, int color, int fillColor);
    /** A Square whose appearance fills the path; winding: non-zero rule, else even-odd. */
    public static native boolean addAnnotGlyph(long page, long matrix, long path, int color, boolean winding);
    /** icolor fills the closed endings (IC). */
    public static native boolean addAnnotLine(long page, long matrix, float[] pt1, float[] pt2, int style1, int style2,
                                              float width, int color, int icolor);
    public static native boolean addAnnotLine2(long page, float[] pt1, float[] pt2, int style1, int style2,
                                               float width, int color, int icolor);
    /** At least two nodes; after the first only lines and curves, but a close may end it. */
    public static native boolean addAnnotPolygon(long page, long path, int color, int fillColor, float width);
    /** At least two nodes; after the first only lines and curves. */
    public static native boolean addAnnotPolyline(long page, long path, int style1, int style2, int color,
                                                  int fillColor, float width);

    // ---- Annotation properties (annot: a handle of getAnnot and kin) ----
    /** Invisible or Hidden set in F. */
    public static native boolean isAnnotHide(long page, long annot);
    /** Sets or clears Invisible and Hidden together (also on a read-only document, in memory). */
    public static native void setAnnotHide(long page, long annot, boolean hide);
    public static native boolean isAnnotLocked(long page, long annot);
    public static native boolean isAnnotLockedContent(long page, long annot);
    public static native void setAnnotLock(long page, long annot, boolean lock);
    /** For a widget, its field's ReadOnly. */
    public static native boolean isAnnotReadOnly(long page, long annot);
    public static native void setAnnotReadOnly(long page, long annot, boolean readonly);
    /** M as stored; null when absent or empty. */
    public static native String getAnnotModifyDate(long page, long annot);
    /** M becomes date unchecked; false for a Locked annotation. */
    public static native boolean setAnnotModifyDate(long page, long annot, String date);
    /** NM; an empty string when absent. */
    public static native String getAnnotName(long page, long annot);
    public static native boolean setAnnotName(long page, long annot, String name);
    /** Writes {x0, y0, x1, y1} in page coordinates. */
    public static native void getAnnotRect(long page, long annot, float[] rect);
    public static native void setAnnotRect(long page, long annot, float[] rect);
    /** Colours as 0xAARRGGBB; 0 for kinds without the colour. */
    public static native int getAnnotFillColor(long page, long annot);
    public static native boolean setAnnotFillColor(long page, long annot, int color);
    public static native int getAnnotStrokeColor(long page, long annot);
    /** Refused for an alpha of 0. */
    public static native boolean setAnnotStrokeColor(long page, long annot, int color);
    public static native float getAnnotStrokeWidth(long page, long annot);
    /** Refused for a width of 0 or less. */
    public static native boolean setAnnotStrokeWidth(long page, long annot, float width);
    /** The dash of a dashed border; null when solid or for kinds without a border. */
    public static native float[] getAnnotStrokeDash(long page, long annot);
    /** Dashed with the lengths; null or empty makes the border solid. */
    public static native boolean setAnnotStrokeDash(long page, long annot, float[] dash);
    /** The icon number of a Text, Stamp or FileAttachment annotation; -1 for other kinds. */
    public static native int getAnnotIcon(long page, long annot);
    public static native boolean setAnnotIcon(long page, long annot, int icon);
    /** A named icon drawn by a form of Document.newForm. */
    public static native boolean setAnnotIcon2(long page, long annot, String name, long form);

    // ---- Annotation export, import and insertion ----
    /** The annotation's dictionary as PDF object text ({@code "<<"} first); null when it does not export. */
    public static native byte[] exportAnnot(long page, long annot);
    /** A new annotation on this page at rect (page coordinates) from exportAnnot's bytes. */
    public static native boolean importAnnot(long page, float[] rect, byte[] data);
    /** Inserts the annotation object ref ({@code (gen << 32) | number}) last in Annots; false when refused. */
    public static native boolean addAnnot(long page, long ref);
    /** The same at index (0 puts it first). */
    public static native boolean addAnnot2(long page, long ref, int index);
}
