#pragma once
// The bridge to the Java side: finds classes and methods through JNI and calls them. The backend
// is chosen where the host hands over the Java side (setJavaVM, setEnv): bridge/jvm/ with a VM or
// an environment, bridge/nojvm/ without (desktop and headless hosts), where look-ups fail quietly
// and the calls do nothing but report. Every convenience call is reported to the
// ServiceObserver as "bridge" (method, arg), with or without a VM. A missing class or method is
// a quiet failure: the Java exception it raises is cleared. Main thread only.
#include <jni.h>

#include <string>

namespace stage {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference, the caller's to delete
    jmethodID methodID = nullptr;
};

class JavaBridge {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The environment the library entry received; used when no VM is known.
    static void setEnv(JNIEnv* env);
    // The calling thread's environment: from the VM (attaching the thread when needed), else
    // the one set with setEnv, else null.
    static JNIEnv* getEnv();

    // classPath with '/' or '.' between package parts, e.g. "org/example/AppActivity".
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* name, const char* sig);
    static bool getMethodInfo(JniMethodInfo& info, const char* classPath, const char* name, const char* sig);

    // Calls a static method that takes no arguments and returns an object; the result is a
    // local reference (null when the class or method is missing, it threw, or there is no VM).
    static jobject callStaticObjectMethod(const char* classPath, const char* name, const char* sig);
    // Calls an instance method taking one boolean on obj; true when the call was made and
    // returned without an exception.
    static bool callVoidMethodBool(jobject obj, const char* classPath, const char* name, const char* sig, bool arg);
    // Calls a static method taking one string and returning a boolean; what it returned (false
    // when the class or method is missing, it threw, or there is no VM).
    static bool callStaticBoolMethodString(const char* classPath, const char* name, const char* sig,
                                           const std::string& arg);
    // Deletes a local reference returned by the calls above (no-op without a VM or for null).
    static void deleteLocalRef(jobject obj);

    // Clears a pending Java exception; true when there was one.
    static bool clearException(JNIEnv* env);
};

}  // namespace stage
