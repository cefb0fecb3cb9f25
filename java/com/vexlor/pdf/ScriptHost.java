package com.vexlor.pdf;

/**
 * The application's side of Document.runJS. The engine looks each method up
 * by name when a script needs it; a method that is missing or throws is
 * answered for: OnAlert 0, OnDocClose false (not saved), OnTmpFile no path.
 * Every method is called on the thread that called runJS, while the script
 * runs.
 */
public interface ScriptHost {
    /**
     * An alert of app.alert.
     *
     * @param kind the alert's nType
     * @param message the message
     * @param title the title
     * @return the button pressed
     */
    int OnAlert(int kind, String message, String title);

    /**
     * The script's console.
     *
     * @param command 0 clear, 1 hide, 2 print the text as a line, 3 show
     * @param text the line for command 2
     */
    void OnConsole(int command, String text);

    /**
     * A script closes a document.
     *
     * @return nonzero when the document is to be saved first
     */
    int OnDocClose();

    /**
     * A path for a temporary file the engine writes (a script's new or extracted document, its cache), or null for
     * none. The path may name a file that does not exist yet or an existing regular file (as File.createTempFile
     * makes), which is emptied; a symbolic link, a folder or any other kind of file is refused and the script's call
     * answers null. The engine deletes the cache files when their documents close.
     *
     * @return the path, or null for none
     */
    String OnTmpFile();

    /**
     * An error the script did not catch: code 1 and the error's text ("RangeError: execution timeout" for a script
     * stopped for its time).
     *
     * @param code 1
     * @param text the error's text
     */
    void OnUncaughtException(int code, String text);
}
