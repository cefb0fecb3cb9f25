package com.vexlor.pdf;

/**
 * A signature of a signature field (a native handle that belongs to its
 * document): the signer certificate's issuer, subject and version, and the
 * texts of the signature dictionary. Each getter answers null (0 for
 * getVersion) for a 0 handle; a field without signature bytes gives empty
 * names and version 0.
 */
public class Sign {
    public static native String getIssue(long sign);
    public static native String getSubject(long sign);
    public static native long getVersion(long sign);
    public static native String getName(long sign);
    public static native String getLocation(long sign);
    public static native String getReason(long sign);
    public static native String getContact(long sign);
    public static native String getModDT(long sign);
}
