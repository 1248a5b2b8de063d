package com.quen.tavrel;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.Context;
import android.content.Intent;
import android.net.Uri;
import android.os.Bundle;
import android.util.Log;
import android.view.inputmethod.InputMethodManager;

import com.quen.stage.StageNative;

/**
 * The host activity: hands the engine its assets (the installed APK's "assets/" folder) and the
 * system's fonts, runs the library's entry, and answers the engine's requests. Each method
 * forwards one call; what the app does is decided on the native side.
 */
public class AppActivity extends Activity implements StageNative.Listener {
    static {
        System.loadLibrary("tavrel_native");
    }

    private static AppActivity current;

    /** The library's entry (host/jni/JniEntry.cpp). */
    private static native void nativeInit();

    /** The running activity, for the native side's calls on it. */
    public static Object rtnActivity() {
        return current;
    }

    /** The user's answer to the privacy consent, from the native side. */
    public void isUserAgreeYszc(boolean agree) {
        Log.i("tavrel", "privacy consent: " + agree);
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        current = this;
        StageNative.setListener(this);
        StageNative.setAssets(getApplicationInfo().sourceDir, "assets/");
        StageNative.setFontsDir("/system/fonts");
        nativeInit();
    }

    @Override
    protected void onDestroy() {
        StageNative.setListener(null);
        current = null;
        super.onDestroy();
    }

    @Override
    public boolean openURL(String address) {
        try {
            startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(address)));
            return true;
        } catch (ActivityNotFoundException e) { // no browser installed
            return false;
        }
    }

    @Override
    public void showKeyboard() {
        runOnUiThread(() -> keyboard().showSoftInput(getWindow().getDecorView(), InputMethodManager.SHOW_IMPLICIT));
    }

    @Override
    public void hideKeyboard() {
        runOnUiThread(() -> keyboard().hideSoftInputFromWindow(getWindow().getDecorView().getWindowToken(), 0));
    }

    private InputMethodManager keyboard() {
        return (InputMethodManager) getSystemService(Context.INPUT_METHOD_SERVICE);
    }
}
