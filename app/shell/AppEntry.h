#pragma once
// The library's entry: the Java side calls it once the library is loaded (through the JNI export in
// host/jni); the desktop and headless hosts call it with a null environment.
#include <jni.h>

void tavrelEntry(JNIEnv* env);
