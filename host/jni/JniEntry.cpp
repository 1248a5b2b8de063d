// The library's side of the Java host: the VM is kept when the library is loaded (and the log's
// lines go to the Java side from then on), and the host activity's native init call runs the
// entry with its JNI environment.
#include <jni.h>

#include "app/shell/AppEntry.h"
#include "host/jni/JavaLog.h"
#include "stage/platform/system/JniHelper.h"

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    stage::JniHelper::setJavaVM(vm);
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) host::sendLogToJava(vm, static_cast<JNIEnv*>(env));
    return JNI_VERSION_1_6;
}

// com.quen.tavrel.AppActivity: private static native void nativeInit();
JNIEXPORT void JNICALL Java_com_quen_tavrel_AppActivity_nativeInit(JNIEnv* env, jclass /*activityClass*/) {
    tavrelEntry(env);
}

}  // extern "C"
