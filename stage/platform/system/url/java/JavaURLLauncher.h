#pragma once
// A phone's opener: hands the address to a static Java method `boolean openURL(String)` of the
// given class (the engine's Java class, which passes it to the activity), through the JNI bridge.
// Without a Java VM, or when the class or method is missing, nothing is opened.
#include <string>
#include <utility>

#include "stage/platform/system/url/URLLauncher.h"

namespace stage {

class JavaURLLauncher : public URLLauncher {
public:
    // classPath with '/' between package parts, e.g. "com/quen/stage/StageNative".
    explicit JavaURLLauncher(std::string classPath) : classPath_(std::move(classPath)) {}
    bool launch(const std::string& address) override;

private:
    std::string classPath_;
};

}  // namespace stage
