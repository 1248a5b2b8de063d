// The native methods of com.quen.stage.StageNative. The declarations come from the header that
// javac generates from the Java class at build time, so a method renamed or retyped on either side
// fails the build (a definition without a declaration is an error for this library).
#include <jni.h>

#include <string>

#include "app/shell/AppEntry.h"
#include <com_quen_stage_StageNative.h>
#include "stage/platform/storage/FileUtils.h"
#include "stage/render/Font.h"

namespace {

std::string utf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) return {};
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_quen_stage_StageNative_nativeInit(JNIEnv* env, jclass) { tavrelEntry(env); }

JNIEXPORT jboolean JNICALL Java_com_quen_stage_StageNative_setAssets(JNIEnv* env, jclass, jstring apkPath,
                                                                     jstring assetFolder) {
    const bool ok = stage::FileUtils::getInstance().setAssetsArchive(utf8(env, apkPath), utf8(env, assetFolder));
    return ok ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_quen_stage_StageNative_setFontsDir(JNIEnv* env, jclass, jstring dir) {
    stage::FontLibrary& fonts = stage::FontLibrary::instance();
    fonts.useFontsDirectory(utf8(env, dir));
    return fonts.resolve("Arial") >= 0 ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
