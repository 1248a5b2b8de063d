// The library's side of the Java host: the VM is kept when the library is loaded (and the log's
// lines go to the Java side from then on); the host activity's native init call hands over its
// environment. The app's entry runs in the engine the phone host makes at launch.
#include <jni.h>

#include "host/jni/JavaLog.h"
#include "host/jni/ProcessPhone.h"

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    host::processPhone().setJavaVM(vm);
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) host::sendLogToJava(vm, static_cast<JNIEnv*>(env));
    return JNI_VERSION_1_6;
}

// com.quen.tavrel.AppActivity: private static native void nativeInit();
JNIEXPORT void JNICALL Java_com_quen_tavrel_AppActivity_nativeInit(JNIEnv* env, jclass /*activityClass*/) {
    host::rememberEntryEnv(env);
}

}  // extern "C"
