// The library's side of the Java host: the VM is kept when the library is loaded, and the host
// activity's native init call runs the entry with its JNI environment.
#include <jni.h>

#include "app/shell/AppEntry.h"
#include "stage/platform/system/JniHelper.h"

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    stage::JniHelper::setJavaVM(vm);
    return JNI_VERSION_1_6;
}

// com.quen.tavrel.AppActivity: private static native void nativeInit();
JNIEXPORT void JNICALL Java_com_quen_tavrel_AppActivity_nativeInit(JNIEnv* env, jclass /*activityClass*/) {
    tavrelEntry(env);
}

}  // extern "C"
