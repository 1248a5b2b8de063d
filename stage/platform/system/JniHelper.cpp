#include "stage/platform/system/JniHelper.h"

#include <string>

#include "stage/platform/system/Observer.h"

namespace stage {

namespace {

JavaVM* g_vm = nullptr;
JNIEnv* g_env = nullptr;

jclass findClass(JNIEnv* env, const char* classPath) {
    if (!env || !classPath || !*classPath) return nullptr;
    std::string path(classPath);
    for (char& c : path)
        if (c == '.') c = '/';
    jclass cls = env->FindClass(path.c_str());
    if (JniHelper::clearException(env) || !cls) return nullptr;
    return cls;
}

bool lookUp(JniMethodInfo& info, const char* classPath, const char* name, const char* sig, bool isStatic) {
    info = JniMethodInfo{};
    if (!name || !sig) return false;
    JNIEnv* env = JniHelper::getEnv();
    jclass cls = findClass(env, classPath);
    if (!cls) return false;
    jmethodID method = isStatic ? env->GetStaticMethodID(cls, name, sig) : env->GetMethodID(cls, name, sig);
    if (JniHelper::clearException(env) || !method) {
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { g_vm = vm; }

JavaVM* JniHelper::getJavaVM() { return g_vm; }

void JniHelper::setEnv(JNIEnv* env) { g_env = env; }

JNIEnv* JniHelper::getEnv() {
    if (g_vm) {
        void* env = nullptr;
        jint rc = g_vm->GetEnv(&env, JNI_VERSION_1_6);
        if (rc == JNI_OK) return static_cast<JNIEnv*>(env);
        if (rc == JNI_EDETACHED && g_vm->AttachCurrentThread(&env, nullptr) == JNI_OK) return static_cast<JNIEnv*>(env);
        return nullptr;
    }
    return g_env;
}

bool JniHelper::clearException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* name, const char* sig) {
    return lookUp(info, classPath, name, sig, true);
}

bool JniHelper::getMethodInfo(JniMethodInfo& info, const char* classPath, const char* name, const char* sig) {
    return lookUp(info, classPath, name, sig, false);
}

jobject JniHelper::callStaticObjectMethod(const char* classPath, const char* name, const char* sig) {
    ServiceObserver::report("bridge", {{"method", Value(name ? name : "")}, {"arg", Value::Null}});
    JniMethodInfo info;
    if (!getStaticMethodInfo(info, classPath, name, sig)) return nullptr;
    jobject result = info.env->CallStaticObjectMethod(info.classID, info.methodID);
    if (clearException(info.env)) result = nullptr;
    info.env->DeleteLocalRef(info.classID);
    return result;
}

bool JniHelper::callVoidMethodBool(jobject obj, const char* classPath, const char* name, const char* sig, bool arg) {
    ServiceObserver::report("bridge", {{"method", Value(name ? name : "")}, {"arg", Value(arg)}});
    if (!obj) return false;
    JniMethodInfo info;
    if (!getMethodInfo(info, classPath, name, sig)) return false;
    bool ok = info.env->IsInstanceOf(obj, info.classID);
    if (ok) {
        info.env->CallVoidMethod(obj, info.methodID, static_cast<jboolean>(arg ? JNI_TRUE : JNI_FALSE));
        ok = !clearException(info.env);
    }
    info.env->DeleteLocalRef(info.classID);
    return ok;
}

void JniHelper::deleteLocalRef(jobject obj) {
    if (!obj) return;
    if (JNIEnv* env = getEnv()) env->DeleteLocalRef(obj);
}

}  // namespace stage
