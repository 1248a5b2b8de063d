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
    }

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
}
