#pragma once
// What JavaBridge calls the Java side through. JavaBridge reports every call and keeps the VM or
// environment the host gave it; a backend does the JNI work. Two backends: jvm/ talks to a Java
// VM (or to the one environment a library entry received), nojvm/ stands in where there is no
// Java side and fails every look-up and call quietly. Main thread only.
#include <jni.h>

namespace stage {

struct JniMethodInfo;

class BridgeBackend {
public:
    virtual ~BridgeBackend() = default;

    // The calling thread's environment, or null.
    virtual JNIEnv* env() = 0;
    // Finds a class (classPath with '/' or '.' between package parts) and one of its methods;
    // false, with info emptied, when either is missing.
    virtual bool lookUp(JniMethodInfo& info, const char* classPath, const char* name, const char* sig,
                        bool isStatic) = 0;
    // A static method without arguments that returns an object: a local reference, or null.
    virtual jobject callStaticObjectMethod(const char* classPath, const char* name, const char* sig) = 0;
    // An instance method of obj taking one boolean; true when it returned without an exception.
    virtual bool callVoidMethodBool(jobject obj, const char* classPath, const char* name, const char* sig,
                                    bool arg) = 0;
    // A static method taking one string and returning a boolean: what it returned, false when it
    // is missing or threw.
    virtual bool callStaticBoolMethodString(const char* classPath, const char* name, const char* sig,
                                            const char* arg) = 0;
    virtual void deleteLocalRef(jobject obj) = 0;
};

}  // namespace stage
