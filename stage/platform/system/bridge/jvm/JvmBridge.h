#pragma once
// The bridge to a Java VM: the calling thread's environment comes from the VM (the thread is
// attached when needed), or, for a library entry that received only an environment, is that one.
// A missing class or method is a quiet failure: the Java exception it raises is cleared.
#include "stage/platform/system/bridge/BridgeBackend.h"

namespace stage {

class JvmBridge : public BridgeBackend {
public:
    explicit JvmBridge(JavaVM* vm) : vm_(vm) {}
    explicit JvmBridge(JNIEnv* env) : env_(env) {}

    JNIEnv* env() override;
    bool lookUp(JniMethodInfo& info, const char* classPath, const char* name, const char* sig, bool isStatic) override;
    jobject callStaticObjectMethod(const char* classPath, const char* name, const char* sig) override;
    bool callVoidMethodBool(jobject obj, const char* classPath, const char* name, const char* sig, bool arg) override;
    bool callStaticBoolMethodString(const char* classPath, const char* name, const char* sig, const char* arg) override;
    void deleteLocalRef(jobject obj) override;

private:
    JavaVM* vm_ = nullptr;
    JNIEnv* env_ = nullptr;  // used when there is no VM
};

}  // namespace stage
