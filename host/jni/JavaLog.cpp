#include "host/jni/JavaLog.h"

#include <cstdint>
#include <string>

#include "host/phone/PhoneHost.h"
#include "stage/base/Utf8.h"
#include "stage/base/Log.h"

namespace host {

namespace {

// Java's priorities of android.util.Log, which StageNative's constants repeat.
jint priorityOf(stage::LogLevel level) {
    switch (level) {
        case stage::LogLevel::Debug: return 3;
        case stage::LogLevel::Info: return 4;
        case stage::LogLevel::Warning: return 5;
        case stage::LogLevel::Error: return 6;
    }
    return 3;
}

// A Java string from UTF-8 that may be broken (a cut file name): each broken byte reads as U+FFFD.
// Made from UTF-16, as NewStringUTF takes only Java's own "modified UTF-8".
jstring javaString(JNIEnv* env, const std::string& text) {
    std::u16string units;
    units.reserve(text.size());
    for (uint32_t cp : stage::utf8Decode(text)) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(char16_t(0xD800 + (cp >> 10)));
            units.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(char16_t(cp));
        }
    }
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), jsize(units.size()));
}

JavaVM* g_vm = nullptr;
jclass g_class = nullptr;  // a global reference: found once, on a thread that sees the app's classes
jmethodID g_log = nullptr;

// A thread this side attached, detached when it ends (a VM must not outlive an attached thread
// that has gone).
struct Attached {
    bool attached = false;
    ~Attached() {
        if (attached && g_vm) g_vm->DetachCurrentThread();
    }
};
thread_local Attached t_attached;

JNIEnv* threadEnv() {
    void* env = nullptr;
    const jint rc = g_vm->GetEnv(&env, JNI_VERSION_1_6);
    if (rc == JNI_OK) return static_cast<JNIEnv*>(env);
    if (rc != JNI_EDETACHED) return nullptr;
    JNIEnv* made = nullptr;
#if defined(__ANDROID__)  // the NDK's jni.h takes a JNIEnv** here, the JDK's a void**
    if (g_vm->AttachCurrentThreadAsDaemon(&made, nullptr) != JNI_OK) return nullptr;
#else
    if (g_vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&made), nullptr) != JNI_OK) return nullptr;
#endif
    t_attached.attached = true;
    return made;
}

// True when the Java side took the line.
bool toJava(stage::LogLevel level, const char* tag, const std::string& text) {
    JNIEnv* env = threadEnv();
    // A thread with a Java exception pending may call no Java method; the exception is not this
    // side's to clear.
    if (!env || env->ExceptionCheck()) return false;
    jstring jtag = javaString(env, tag);
    jstring jtext = javaString(env, text);
    bool taken = false;
    if (jtag && jtext) taken = env->CallStaticBooleanMethod(g_class, g_log, priorityOf(level), jtag, jtext) == JNI_TRUE;
    if (env->ExceptionCheck()) {  // a listener that threw (or no memory for the strings)
        env->ExceptionClear();
        taken = false;
    }
    if (jtag) env->DeleteLocalRef(jtag);
    if (jtext) env->DeleteLocalRef(jtext);
    return taken;
}

}  // namespace

void sendLogToJava(JavaVM* vm, JNIEnv* env) {
    if (!vm || !env || g_class) return;
    jclass found = env->FindClass(PhoneHost::kJavaClass);
    if (env->ExceptionCheck() || !found) {  // a host without the engine's Java class
        env->ExceptionClear();
        return;
    }
    jmethodID log = env->GetStaticMethodID(found, "log", "(ILjava/lang/String;Ljava/lang/String;)Z");
    if (env->ExceptionCheck() || !log) {
        env->ExceptionClear();
        env->DeleteLocalRef(found);
        return;
    }
    g_vm = vm;
    g_class = static_cast<jclass>(env->NewGlobalRef(found));
    g_log = log;
    env->DeleteLocalRef(found);
    stage::setLogSink([](stage::LogLevel level, const char* tag, const std::string& text) {
        if (!toJava(level, tag, text)) stage::logToDefault(level, tag, text);
    });
}

}  // namespace host
