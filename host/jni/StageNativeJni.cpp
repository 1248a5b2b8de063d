// The native methods of com.quen.stage.StageNative. The declarations come from the header that
// javac generates from the Java class at build time, so a method renamed or retyped on either side
// fails the build (a definition without a declaration is an error for this library).
#include <jni.h>

#include <cstdint>
#include <memory>
#include <string>

#include "stage/director/Engine.h"
#include "app/shell/AppEntry.h"
#include <com_quen_stage_StageNative.h>
#include "host/jni/ProcessPhone.h"
#include "host/phone/PhoneHost.h"
#include "stage/director/Application.h"
#include "stage/base/Log.h"
#include "stage/base/Utf8.h"
#include "stage/platform/system/JavaBridge.h"

namespace {

// A Java string as UTF-8. Read as UTF-16, not through GetStringUTFChars, whose "modified UTF-8"
// writes a character beyond the first plane (an emoji) as two surrogates of three bytes each; a
// surrogate without its partner becomes U+FFFD.
std::string utf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    const jsize n = env->GetStringLength(s);
    const jchar* units = env->GetStringChars(s, nullptr);
    if (!units) return {};
    std::string out;
    out.reserve(size_t(n));
    for (jsize i = 0; i < n; ++i) {
        uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        stage::utf8Append(out, u);
    }
    env->ReleaseStringChars(s, units);
    return out;
}

// Calls a static void method of the engine's Java class without arguments (GL thread).
void callJava(const char* name) {
    stage::JniMethodInfo info;
    if (!stage::JavaBridge::getStaticMethodInfo(info, host::PhoneHost::kJavaClass, name, "()V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    stage::JavaBridge::clearException(info.env);
    info.env->DeleteLocalRef(info.classID);
}

host::PhoneHost& phone() { return host::processPhone(); }

}  // namespace

namespace host {

// Never destroyed: the app may still call in from the Java side while statics die at exit.
PhoneHost& processPhone() {
    static PhoneHost* const host = [] {
        auto* made = new PhoneHost([] {
            // The app's entry runs in the engine the launch made, with the Java side's environment.
            tavrelEntry(stage::JavaBridge::getEnv());
            return stage::Engine::instance().application();
        });
        made->setKeyboardHook([](bool show) { callJava(show ? "showKeyboard" : "hideKeyboard"); });
        return made;
    }();
    return *host;
}

void rememberEntryEnv(JNIEnv* env) {
    stage::logDebug("main", "init: the application is made when the first surface launches it");
    processPhone().setJavaEnv(env);
}

}  // namespace host

extern "C" {

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_nativeInit(JNIEnv* env, jclass) { host::rememberEntryEnv(env); }

JNIEXPORT jboolean JNICALL Java_com_quen_stage_StageNative_setAssets(JNIEnv* env, jclass, jstring apkPath,
                                                                     jstring assetFolder) {
    return phone().setAssets(utf8(env, apkPath), utf8(env, assetFolder)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_quen_stage_StageNative_setFontsDir(JNIEnv* env, jclass, jstring dir) {
    return phone().setFontsDir(utf8(env, dir)) ? JNI_TRUE : JNI_FALSE;
}

// The phone host's calls: each forwards to PhoneHost (host/phone), which checks them.
JNIEXPORT jboolean JNICALL Java_com_quen_stage_StageNative_setDataDir(JNIEnv* env, jclass, jstring dir) {
    return phone().setDataDir(utf8(env, dir)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_surfaceCreated(JNIEnv*, jclass) { phone().surfaceCreated(); }

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_surfaceChanged(JNIEnv*, jclass, jint width, jint height) {
    phone().surfaceChanged(width, height);
}

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_surfaceLost(JNIEnv*, jclass) { phone().surfaceLost(); }

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_drawFrame(JNIEnv*, jclass) { phone().drawFrame(); }

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_touchDown(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    phone().touchDown(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_touchMove(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    phone().touchMove(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_touchUp(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    phone().touchUp(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_touchCancel(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    phone().touchCancel(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_keyBack(JNIEnv*, jclass) { phone().keyBack(); }

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_insertText(JNIEnv* env, jclass, jstring text) {
    phone().insertText(utf8(env, text));
}

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_deleteBackward(JNIEnv*, jclass) { phone().deleteBackward(); }

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_returnKey(JNIEnv*, jclass) { phone().returnKey(); }

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_pause(JNIEnv*, jclass) { phone().pause(); }

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_resume(JNIEnv*, jclass) { phone().resume(); }

}  // extern "C"
