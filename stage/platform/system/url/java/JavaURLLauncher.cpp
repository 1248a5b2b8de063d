/*
 * Opens an address by passing it as a Java string to the static openURL method of the configured
 * class and returning that method's answer.
 */
#include "stage/platform/system/url/java/JavaURLLauncher.h"

#include <jni.h>

#include "stage/platform/system/JavaBridge.h"

namespace stage {

bool JavaURLLauncher::launch(const std::string& address) {
    JniMethodInfo info;
    if (!JavaBridge::getStaticMethodInfo(info, classPath_.c_str(), "openURL", "(Ljava/lang/String;)Z")) return false;
    JNIEnv* env = info.env;
    jstring text = env->NewStringUTF(address.c_str());
    bool opened = false;
    // Null when the string could not be made; the exception that leaves is cleared below.
    if (text) {
        opened = env->CallStaticBooleanMethod(info.classID, info.methodID, text) == JNI_TRUE;
        env->DeleteLocalRef(text);
    }
    // A listener that threw opened nothing.
    if (JavaBridge::clearException(env)) opened = false;
    env->DeleteLocalRef(info.classID);
    return opened;
}

}  // namespace stage
