package com.quen.tavrel;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.ContentResolver;
import android.content.ContentValues;
import android.content.Context;
import android.content.Intent;
import android.net.Uri;
import android.opengl.GLSurfaceView;
import android.os.Build;
import android.os.Bundle;
import android.provider.MediaStore;
import android.text.InputType;
import android.util.Log;
import android.view.KeyEvent;
import android.view.MotionEvent;
import android.view.inputmethod.BaseInputConnection;
import android.view.inputmethod.EditorInfo;
import android.view.inputmethod.InputConnection;
import android.view.inputmethod.InputMethodManager;

import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

import com.quen.stage.StageNative;

/**
 * The host activity: hands the engine its assets (the installed APK's "assets/" folder), the
 * system's fonts and the app's files folder, runs the library's entry, shows the engine's frames
 * in a GL surface view and forwards its surface, input and lifecycle. Each method forwards one
 * call; what the app does is decided on the native side, which also hands the input over to its
 * own thread.
 */
public class AppActivity extends Activity implements StageNative.Listener {
    static {
        System.loadLibrary("tavrel_native");
    }

    private static AppActivity current;
    private SurfaceView view;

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

    /**
     * An exported picture of the banner (a file of the app's "exports/" folder), from the native
     * side: copied into the shared pictures (the platform's media store, which needs no
     * permission from Android 10 on) and offered to the apps that can take it. False when it
     * could not be handed over (no activity, an older Android, the copy failed).
     */
    public static boolean shareFile(String path) {
        final AppActivity activity = current;
        if (activity == null || path == null || path.isEmpty()) return false;
        if (Build.VERSION.SDK_INT < Build.VERSION_CODES.Q) {
            Log.w("tavrel", "sharing a picture needs Android 10 or later: " + path);
            return false;
        }
        ContentResolver resolver = activity.getContentResolver();
        ContentValues values = new ContentValues();
        values.put(MediaStore.MediaColumns.DISPLAY_NAME, new java.io.File(path).getName());
        values.put(MediaStore.MediaColumns.MIME_TYPE, "image/webp");
        Uri uri = resolver.insert(MediaStore.Images.Media.EXTERNAL_CONTENT_URI, values);
        if (uri == null) return false;
        try (InputStream in = new FileInputStream(path); OutputStream out = resolver.openOutputStream(uri)) {
            if (out == null) throw new IOException("no stream for " + uri);
            byte[] buffer = new byte[64 * 1024];
            for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
        } catch (IOException e) {
            resolver.delete(uri, null, null);
            Log.w("tavrel", "cannot share " + path + ": " + e.getMessage());
            return false;
        }
        final Intent send = new Intent(Intent.ACTION_SEND);
        send.setType("image/webp");
        send.putExtra(Intent.EXTRA_STREAM, uri);
        send.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
        activity.runOnUiThread(() -> {
            try {
                activity.startActivity(Intent.createChooser(send, null));
            } catch (ActivityNotFoundException e) { // nothing can take a picture
                Log.w("tavrel", "no app takes the shared picture");
            }
        });
        return true;
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        current = this;
        StageNative.setListener(this);
        StageNative.setAssets(getApplicationInfo().sourceDir, "assets/");
        StageNative.setFontsDir("/system/fonts");
        StageNative.setDataDir(getFilesDir().getAbsolutePath());
        nativeInit();
        view = new SurfaceView(this);
        setContentView(view);
    }

    @Override
    protected void onPause() {
        StageNative.pause();
        view.onPause();
        StageNative.surfaceLost();
        super.onPause();
    }

    @Override
    protected void onResume() {
        super.onResume();
        view.onResume();
        StageNative.resume();
    }

    @Override
    protected void onDestroy() {
        StageNative.setListener(null);
        current = null;
        super.onDestroy();
    }

    @Override
    public boolean onKeyUp(int keyCode, KeyEvent event) {
        if (keyCode == KeyEvent.KEYCODE_BACK) {
            StageNative.keyBack();
            return true;
        }
        return super.onKeyUp(keyCode, event);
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
        runOnUiThread(() -> {
            view.requestFocus();
            keyboard().showSoftInput(view, InputMethodManager.SHOW_IMPLICIT);
        });
    }

    @Override
    public void hideKeyboard() {
        runOnUiThread(() -> keyboard().hideSoftInputFromWindow(view.getWindowToken(), 0));
    }

    private InputMethodManager keyboard() {
        return (InputMethodManager) getSystemService(Context.INPUT_METHOD_SERVICE);
    }

    /** The GL surface: its renderer and its input, one forwarded call each. */
    private static final class SurfaceView extends GLSurfaceView {
        SurfaceView(Context context) {
            super(context);
            setEGLContextClientVersion(2);
            setFocusableInTouchMode(true);
            setRenderer(new Renderer() {
                @Override
                public void onSurfaceCreated(GL10 gl, EGLConfig config) {
                    StageNative.surfaceCreated();
                }

                @Override
                public void onSurfaceChanged(GL10 gl, int width, int height) {
                    StageNative.surfaceChanged(width, height);
                }

                @Override
                public void onDrawFrame(GL10 gl) {
                    StageNative.drawFrame();
                }
            });
        }

        @Override
        public boolean onTouchEvent(MotionEvent e) {
            final int i = e.getActionIndex();
            final int id = e.getPointerId(i);
            switch (e.getActionMasked()) {
                case MotionEvent.ACTION_DOWN:
                case MotionEvent.ACTION_POINTER_DOWN:
                    StageNative.touchDown(id, e.getX(i), e.getY(i));
                    return true;
                case MotionEvent.ACTION_MOVE:
                    for (int p = 0; p < e.getPointerCount(); ++p)
                        StageNative.touchMove(e.getPointerId(p), e.getX(p), e.getY(p));
                    return true;
                case MotionEvent.ACTION_UP:
                case MotionEvent.ACTION_POINTER_UP:
                    StageNative.touchUp(id, e.getX(i), e.getY(i));
                    return true;
                case MotionEvent.ACTION_CANCEL:
                    StageNative.touchCancel(id, e.getX(i), e.getY(i));
                    return true;
                default:
                    return super.onTouchEvent(e);
            }
        }

        @Override
        public boolean onCheckIsTextEditor() {
            return true;
        }

        @Override
        public InputConnection onCreateInputConnection(EditorInfo info) {
            info.inputType = InputType.TYPE_CLASS_TEXT;
            info.imeOptions = EditorInfo.IME_ACTION_DONE | EditorInfo.IME_FLAG_NO_FULLSCREEN;
            return new BaseInputConnection(this, false) {
                @Override
                public boolean commitText(CharSequence text, int newCursorPosition) {
                    StageNative.insertText(text.toString());
                    return true;
                }

                @Override
                public boolean deleteSurroundingText(int before, int after) {
                    for (int k = 0; k < before; ++k) StageNative.deleteBackward();
                    return true;
                }

                @Override
                public boolean performEditorAction(int action) {
                    StageNative.returnKey();
                    return true;
                }

                @Override
                public boolean sendKeyEvent(KeyEvent event) {
                    if (event.getAction() == KeyEvent.ACTION_DOWN) {
                        if (event.getKeyCode() == KeyEvent.KEYCODE_DEL) StageNative.deleteBackward();
                        else if (event.getKeyCode() == KeyEvent.KEYCODE_ENTER) StageNative.returnKey();
                    }
                    return true;
                }
            };
        }
    }
}
