/*
 * Puts a static interface in front of a replaceable JNI backend. The setters record what the host
 * supplied and pick the backend anew each time; the other methods look up the engine's state on
 * each call and so use the latest choice. Calls that run Java methods are reported before they are
 * forwarded, whereas method look-ups and reference deletion are forwarded without a report.
 */
#include "stage/platform/system/JniHelper.h"

#include <memory>

#include "stage/base/EngineSlot.h"

#include "stage/platform/system/Observer.h"
#include "stage/platform/system/bridge/jvm/JvmBridge.h"
#include "stage/platform/system/bridge/nojvm/NoJvmBridge.h"

namespace stage {

namespace {

struct BridgeState {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    // Never null: it begins with the backend for hosts without Java and is only ever replaced by
    // another new object.
    std::unique_ptr<BridgeBackend> backend = std::make_unique<NoJvmBridge>();
};

// The running engine's bridge.
BridgeState& state() { return engineLocal<BridgeState>("JniHelper (the Java bridge)"); }

// The backend follows what the host gave: a VM first, else an environment, else none.
void chooseBackend() {
    BridgeState& s = state();
    // The VM is tested first, so an environment set later does not displace it; clearing both
    // pointers returns to the backend without Java.
    if (s.vm) {
        s.backend = std::make_unique<JvmBridge>(s.vm);
    } else if (s.env) {
        s.backend = std::make_unique<JvmBridge>(s.env);
    } else {
        s.backend = std::make_unique<NoJvmBridge>();
    }
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    state().vm = vm;
    chooseBackend();
}

JavaVM* JniHelper::getJavaVM() { return state().vm; }

void JniHelper::setEnv(JNIEnv* env) {
    state().env = env;
    chooseBackend();
}

JNIEnv* JniHelper::getEnv() { return state().backend->env(); }

bool JniHelper::clearException(JNIEnv* env) {
    // The null test comes first because ExceptionCheck is called through env. False means there
    // was nothing to clear, not that clearing failed.
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* name, const char* sig) {
    // The last argument tells the backend to look for a static method; getMethodInfo passes false
    // for an instance method.
    return state().backend->lookUp(info, classPath, name, sig, true);
}

bool JniHelper::getMethodInfo(JniMethodInfo& info, const char* classPath, const char* name, const char* sig) {
    return state().backend->lookUp(info, classPath, name, sig, false);
}

jobject JniHelper::callStaticObjectMethod(const char* classPath, const char* name, const char* sig) {
    ServiceObserver::report("bridge", {{"method", Value(name ? name : "")}, {"arg", Value::Null}});
    return state().backend->callStaticObjectMethod(classPath, name, sig);
}

bool JniHelper::callVoidMethodBool(jobject obj, const char* classPath, const char* name, const char* sig, bool arg) {
    ServiceObserver::report("bridge", {{"method", Value(name ? name : "")}, {"arg", Value(arg)}});
    return state().backend->callVoidMethodBool(obj, classPath, name, sig, arg);
}

bool JniHelper::callStaticBoolMethodString(const char* classPath, const char* name, const char* sig,
                                           const std::string& arg) {
    ServiceObserver::report("bridge", {{"method", Value(name ? name : "")}, {"arg", Value(arg)}});
    // Passed as a C string, so the backend sees the text only up to its first zero byte.
    return state().backend->callStaticBoolMethodString(classPath, name, sig, arg.c_str());
}

void JniHelper::deleteLocalRef(jobject obj) { state().backend->deleteLocalRef(obj); }

}  // namespace stage
