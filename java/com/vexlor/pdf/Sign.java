package com.vexlor.pdf;

/**
 * A signature of a signature field (a native handle that belongs to its
 * document): the signer certificate's issuer, subject and version, and the
 * texts of the signature dictionary. Each getter answers null (0 for
 * getVersion) for a 0 handle, or one whose document closed; a field without
 * signature bytes gives empty names and version 0; an entry the dictionary
 * lacks gives an empty string. The getters take no lock and may run on any
 * thread while the document is open. Document.verifySign checks the bytes.
 */
public class Sign {
    /**
     * {@return the signer certificate's issuer name (at most 1019 bytes), or null for a bad handle}
     *
     * @param sign a Sign handle (Page.getAnnotSign)
     */
    public static native String getIssue(long sign);
    /**
     * {@return the signer certificate's subject name (at most 1019 bytes), or null for a bad handle}
     *
     * @param sign a Sign handle (Page.getAnnotSign)
     */
    public static native String getSubject(long sign);
    /**
     * {@return the signer certificate's version; 0 for a bad handle or no signature bytes}
     *
     * @param sign a Sign handle (Page.getAnnotSign)
     */
    public static native long getVersion(long sign);
    /**
     * {@return the signature dictionary's Name, or null for a bad handle}
     *
     * @param sign a Sign handle (Page.getAnnotSign)
     */
    public static native String getName(long sign);
    /**
     * {@return the signature dictionary's Location, or null for a bad handle}
     *
     * @param sign a Sign handle (Page.getAnnotSign)
     */
    public static native String getLocation(long sign);
    /**
     * {@return the signature dictionary's Reason, or null for a bad handle}
     *
     * @param sign a Sign handle (Page.getAnnotSign)
     */
    public static native String getReason(long sign);
    /**
     * {@return the signature dictionary's ContactInfo, or null for a bad handle}
     *
     * @param sign a Sign handle (Page.getAnnotSign)
     */
    public static native String getContact(long sign);
    /**
     * {@return the signature dictionary's M (signing time) as stored, or null for a bad handle}
     *
     * @param sign a Sign handle (Page.getAnnotSign)
     */
    public static native String getModDT(long sign);
}
