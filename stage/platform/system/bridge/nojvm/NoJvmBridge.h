#pragma once
// The bridge where there is no Java side (desktop and headless hosts): no environment, every
// look-up and call fails quietly, and nothing is freed because nothing was handed out.
#include "stage/platform/system/JavaBridge.h"
#include "stage/platform/system/bridge/BridgeBackend.h"

namespace stage {

class NoJvmBridge : public BridgeBackend {
public:
    JNIEnv* env() override { return nullptr; }
    bool lookUp(JniMethodInfo& info, const char*, const char*, const char*, bool) override {
        info = JniMethodInfo{};
        return false;
    }
    jobject callStaticObjectMethod(const char*, const char*, const char*) override { return nullptr; }
    bool callVoidMethodBool(jobject, const char*, const char*, const char*, bool) override { return false; }
    bool callStaticBoolMethodString(const char*, const char*, const char*, const char*) override { return false; }
    void deleteLocalRef(jobject) override {}
};

}  // namespace stage
