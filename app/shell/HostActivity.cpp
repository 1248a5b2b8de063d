/*
 * Carries the app's calls to the Java host activity over the bridge, looking the activity's class
 * path up in the host settings for each request.
 */
#include "app/shell/HostActivity.h"

#include "stage/platform/storage/AppConfig.h"
#include "stage/platform/system/JavaBridge.h"

std::string HostActivity::activityClass() {
    return stage::AppConfig::instance().get("activity_class", "com/quen/tavrel/AppActivity");
}

bool HostActivity::shareFile(const std::string& path) {
    return stage::JavaBridge::callStaticBoolMethodString(activityClass().c_str(), "shareFile", "(Ljava/lang/String;)Z",
                                                         path);
}

void HostActivity::reportConsent(bool agree) {
    // Held in a local because both bridge calls below use its c_str(), which must stay valid until
    // the second one returns.
    const std::string classPath = activityClass();
    jobject activity =
        stage::JavaBridge::callStaticObjectMethod(classPath.c_str(), "rtnActivity", "()Ljava/lang/Object;");
    // Without an activity object there is nobody to tell; the bridge still reports the attempt.
    stage::JavaBridge::callVoidMethodBool(activity, classPath.c_str(), "isUserAgreeYszc", "(Z)V", agree);
    stage::JavaBridge::deleteLocalRef(activity);
}
