#include "app/shell/AppEntry.h"

#include <memory>

#include "app/shell/AppDelegate.h"
#include "app/shell/AppScenes.h"
#include "stage/platform/system/JavaBridge.h"
#include "stage/base/Log.h"

namespace {
// The one application object of the process.
std::unique_ptr<AppDelegate>& appOwner() {
    static std::unique_ptr<AppDelegate> owner;
    return owner;
}
}  // namespace

void tavrelEntry(JNIEnv* env) {
    stage::logDebug("main", "tavrelEntry: creating the application");
    stage::JavaBridge::setEnv(env);
    // The new object becomes the engine's application before the one held so far is destroyed.
    appOwner() = std::make_unique<AppDelegate>();
    registerAppScenes();
}
