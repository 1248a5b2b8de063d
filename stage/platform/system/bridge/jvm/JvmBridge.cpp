/*
 * Calls Java methods through JNI, looking up class and method by name for each call. The three
 * call methods go through lookUp, which gets its environment from env() and its class from
 * findClass. A successful lookUp leaves a local reference to the class in info.classID, which the
 * call method deletes before it returns. Failures show only as null or false.
 */
#include "stage/platform/system/bridge/jvm/JvmBridge.h"

#include <string>

#include "stage/platform/system/JavaBridge.h"

namespace stage {

namespace {

// Turns dots into slashes, as FindClass expects: "java.lang.String" becomes "java/lang/String". A
// null environment gives null, so lookUp can pass on what env() returned unchecked.
jclass findClass(JNIEnv* env, const char* classPath) {
    if (!env || !classPath || !*classPath) return nullptr;
    std::string path(classPath);
    for (char& c : path)
        if (c == '.') c = '/';
    jclass cls = env->FindClass(path.c_str());
    // Clearing comes first: were cls tested first, a failed look-up would leave its exception
    // pending for the next JNI call.
    if (JavaBridge::clearException(env) || !cls) return nullptr;
    return cls;
}

}  // namespace

JNIEnv* JvmBridge::env() {
    if (!vm_) return env_;
    void* env = nullptr;
    // An environment belongs to one thread, so the VM is asked each time; only a detached thread
    // is attached.
    jint rc = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (rc == JNI_OK) return static_cast<JNIEnv*>(env);
    if (rc == JNI_EDETACHED && vm_->AttachCurrentThread(&env, nullptr) == JNI_OK) return static_cast<JNIEnv*>(env);
    return nullptr;
}

bool JvmBridge::lookUp(JniMethodInfo& info, const char* classPath, const char* name, const char* sig, bool isStatic) {
    info = JniMethodInfo{};
    if (!name || !sig) return false;
    JNIEnv* e = env();  // null when the thread could not be attached
    jclass cls = findClass(e, classPath);
    if (!cls) return false;
    jmethodID method = isStatic ? e->GetStaticMethodID(cls, name, sig) : e->GetMethodID(cls, name, sig);
    if (JavaBridge::clearException(e) || !method) {
        e->DeleteLocalRef(cls);
        return false;
    }
    info.env = e;
    info.classID = cls;
    info.methodID = method;
    return true;
}

jobject JvmBridge::callStaticObjectMethod(const char* classPath, const char* name, const char* sig) {
    JniMethodInfo info;
    if (!lookUp(info, classPath, name, sig, true)) return nullptr;
    jobject result = info.env->CallStaticObjectMethod(info.classID, info.methodID);
    if (JavaBridge::clearException(info.env)) result = nullptr;
    info.env->DeleteLocalRef(info.classID);
    return result;
}

bool JvmBridge::callVoidMethodBool(jobject obj, const char* classPath, const char* name, const char* sig, bool arg) {
    if (!obj) return false;
    JniMethodInfo info;
    if (!lookUp(info, classPath, name, sig, false)) return false;
    // A method ID may only be used on an instance of its class, so another object gives false
    // without a call.
    bool ok = info.env->IsInstanceOf(obj, info.classID);
    if (ok) {
        info.env->CallVoidMethod(obj, info.methodID, static_cast<jboolean>(arg ? JNI_TRUE : JNI_FALSE));
        ok = !JavaBridge::clearException(info.env);
    }
    info.env->DeleteLocalRef(info.classID);
    return ok;
}

bool JvmBridge::callStaticBoolMethodString(const char* classPath, const char* name, const char* sig, const char* arg) {
    JniMethodInfo info;
    if (!lookUp(info, classPath, name, sig, true)) return false;
    bool result = false;
    if (jstring text = info.env->NewStringUTF(arg ? arg : "")) {
        result = info.env->CallStaticBooleanMethod(info.classID, info.methodID, text) == JNI_TRUE;
        info.env->DeleteLocalRef(text);
    }
    // Outside the if, so that it also clears the error a failed NewStringUTF leaves pending.
    if (JavaBridge::clearException(info.env)) result = false;
    info.env->DeleteLocalRef(info.classID);
    return result;
}

void JvmBridge::deleteLocalRef(jobject obj) {
    if (!obj) return;
    if (JNIEnv* e = env()) e->DeleteLocalRef(obj);
}

}  // namespace stage
