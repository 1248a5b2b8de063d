/*
 * Forwards requests for the Java side to one backend object kept in the running engine's state.
 * Handing over a VM or an environment stores the pointer and rebuilds the backend; look-ups, calls
 * and reference deletion then go to whichever backend is in place. The convenience calls tell the
 * observer first, so a call is recorded even when the backend cannot make it.
 */
#include "stage/platform/system/JavaBridge.h"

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
    // Starts as the backend without a Java side, so the methods below can use the pointer before
    // the host has set anything.
    std::unique_ptr<BridgeBackend> backend = std::make_unique<NoJvmBridge>();
};

// The running engine's bridge.
BridgeState& state() { return engineLocal<BridgeState>("JavaBridge (the Java bridge)"); }

// The backend follows what the host gave: a VM first, else an environment, else none.
void chooseBackend() {
    BridgeState& s = state();
    // Each setter keeps the other's pointer: with both set the environment is unused, and setting
    // the VM back to null brings it into play again.
    if (s.vm) {
        s.backend = std::make_unique<JvmBridge>(s.vm);
    } else if (s.env) {
        s.backend = std::make_unique<JvmBridge>(s.env);
    } else {
        s.backend = std::make_unique<NoJvmBridge>();
    }
}

}  // namespace

void JavaBridge::setJavaVM(JavaVM* vm) {
    state().vm = vm;
    chooseBackend();
}

JavaVM* JavaBridge::getJavaVM() { return state().vm; }

void JavaBridge::setEnv(JNIEnv* env) {
    state().env = env;
    chooseBackend();
}

// Asks the backend, because the stored env may be null or out of use when a VM is set.
JNIEnv* JavaBridge::getEnv() { return state().backend->env(); }

bool JavaBridge::clearException(JNIEnv* env) {
    // A null environment counts as having no exception. JNI permits few calls while one is
    // pending, so it must be cleared before further look-ups.
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

bool JavaBridge::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* name, const char* sig) {
    return state().backend->lookUp(info, classPath, name, sig, true);
}

bool JavaBridge::getMethodInfo(JniMethodInfo& info, const char* classPath, const char* name, const char* sig) {
    return state().backend->lookUp(info, classPath, name, sig, false);
}

jobject JavaBridge::callStaticObjectMethod(const char* classPath, const char* name, const char* sig) {
    // A null name is reported as empty text but reaches the backend unchanged.
    ServiceObserver::report("bridge", {{"method", Value(name ? name : "")}, {"arg", Value::Null}});
    return state().backend->callStaticObjectMethod(classPath, name, sig);
}

bool JavaBridge::callVoidMethodBool(jobject obj, const char* classPath, const char* name, const char* sig, bool arg) {
    ServiceObserver::report("bridge", {{"method", Value(name ? name : "")}, {"arg", Value(arg)}});
    return state().backend->callVoidMethodBool(obj, classPath, name, sig, arg);
}

bool JavaBridge::callStaticBoolMethodString(const char* classPath, const char* name, const char* sig,
                                            const std::string& arg) {
    ServiceObserver::report("bridge", {{"method", Value(name ? name : "")}, {"arg", Value(arg)}});
    return state().backend->callStaticBoolMethodString(classPath, name, sig, arg.c_str());
}

void JavaBridge::deleteLocalRef(jobject obj) { state().backend->deleteLocalRef(obj); }

}  // namespace stage
