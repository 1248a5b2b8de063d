#include "app/shell/HostActivity.h"

#include "stage/platform/storage/AppSettings.h"
#include "stage/platform/system/JniHelper.h"

std::string HostActivity::activityClass() {
    return stage::AppSettings::instance().get("activity_class", "com/quen/tavrel/AppActivity");
}

bool HostActivity::shareFile(const std::string& path) {
    return stage::JniHelper::callStaticBoolMethodString(activityClass().c_str(), "shareFile", "(Ljava/lang/String;)Z",
                                                        path);
}

void HostActivity::reportConsent(bool agree) {
    const std::string classPath = activityClass();
    jobject activity =
        stage::JniHelper::callStaticObjectMethod(classPath.c_str(), "rtnActivity", "()Ljava/lang/Object;");
    // Without an activity object there is nobody to tell; the bridge still reports the attempt.
    stage::JniHelper::callVoidMethodBool(activity, classPath.c_str(), "isUserAgreeYszc", "(Z)V", agree);
    stage::JniHelper::deleteLocalRef(activity);
}
