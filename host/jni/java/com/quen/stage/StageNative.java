package com.quen.stage;

/**
 * The engine's side of the phone app in Java: the calls into the native library and the calls
 * the library makes back, which go to a listener that the activity sets.
 *
 * Nothing here depends on android.*, so the class compiles and runs on any JVM; the activity
 * loads the library before the first call.
 */
public final class StageNative {
    /** What the native side asks of the activity. */
    public interface Listener {
        /** Opens an address in the system's browser; whether it was handed on. */
        boolean openURL(String address);

        void showKeyboard();

        void hideKeyboard();

        /**
         * A line of the native side's log: its priority (DEBUG to ERROR, those of
         * android.util.Log), the tag of the part that said it and its text. Any thread, while the
         * native side may hold its locks: it must not call back into this class. True takes the
         * line; false leaves it to the native side's own log (Android's system log).
         */
        default boolean log(int priority, String tag, String text) {
            return false;
        }
    }

    /** The priorities of the native side's log lines (the values of android.util.Log's). */
    public static final int DEBUG = 3;
    public static final int INFO = 4;
    public static final int WARN = 5;
    public static final int ERROR = 6;

    private static volatile Listener listener;

    private StageNative() {}

    /** The listener that the native side's requests go to; null drops them. */
    public static void setListener(Listener l) {
        listener = l;
    }

    /** The library's entry: creates the application object. */
    public static native void nativeInit();

    /**
     * The assets: the folder assetFolder ("assets/") inside the installed package apkPath (an
     * APK is a zip). False when the package cannot be read as a zip or the folder holds no file.
     */
    public static native boolean setAssets(String apkPath, String assetFolder);

    /**
     * The fonts: a fonts directory described by its fonts.xml (/system/fonts with
     * /system/etc/fonts.xml). False when it holds no face for the app's text.
     */
    public static native boolean setFontsDir(String dir);

    /**
     * The app's writable directory (the activity's files folder): the settings store and the
     * saved texts live there. Before the first surface. False when it cannot be made or written.
     */
    public static native boolean setDataDir(String dir);

    // The GL surface view's renderer, on its GL thread. The first surface of a usable size
    // launches the app; a surface created again after a loss (a new GL context) continues it.

    /** A GL context and its surface exist (again). */
    public static native void surfaceCreated();

    /** The surface's size in pixels. */
    public static native void surfaceChanged(int width, int height);

    /** The surface (and its context) went away; any thread. */
    public static native void surfaceLost();

    /** Draws the surface, running the frames that are due. */
    public static native void drawFrame();

    // Input, on the UI thread (or any): handed to the engine's thread by the native side.
    // Points are surface pixels, origin top left; one finger at a time is used.

    public static native void touchDown(int id, float x, float y);

    public static native void touchMove(int id, float x, float y);

    public static native void touchUp(int id, float x, float y);

    public static native void touchCancel(int id, float x, float y);

    /** The back key (the engine's key code 6). */
    public static native void keyBack();

    /** Text from the soft keyboard, for the edit box being edited. */
    public static native void insertText(String text);

    public static native void deleteBackward();

    public static native void returnKey();

    /** The activity goes to the background: the frame loop stops. */
    public static native void pause();

    /** The activity comes back: the frame loop runs again. */
    public static native void resume();

    /** Called by the native side. False when no listener takes it. */
    public static boolean openURL(String address) {
        Listener l = listener;
        return l != null && l.openURL(address);
    }

    /** Called by the native side when an edit box starts editing. */
    public static void showKeyboard() {
        Listener l = listener;
        if (l != null)
            l.showKeyboard();
    }

    /** Called by the native side when editing ends. */
    public static void hideKeyboard() {
        Listener l = listener;
        if (l != null)
            l.hideKeyboard();
    }

    /** Called by the native side for each line of its log; false when no listener takes it. */
    public static boolean log(int priority, String tag, String text) {
        Listener l = listener;
        return l != null && l.log(priority, tag, text);
    }
}
