#pragma once
#include <string>

// The Java host activity, as the app speaks to it: the consent answer. The class path of the
// activity is the host setting "activity_class"; without a Java VM (desktop, headless) the calls
// only report to the engine's observer.
class HostActivity {
public:
    // Asks the activity class for the running activity ("rtnActivity", "()Ljava/lang/Object;")
    // and, when it gives one, hands it the answer ("isUserAgreeYszc", "(Z)V"). Nothing is
    // reported back; a missing class, method or activity skips the call.
    static void reportConsent(bool agree);
    // Hands a file the user made (an exported picture) to the activity to share
    // ("shareFile", "(Ljava/lang/String;)Z", a static method given its path); whether it took it.
    static bool shareFile(const std::string& path);
    // The activity's class path from the host settings.
    static std::string activityClass();
};
