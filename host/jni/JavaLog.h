#pragma once
// The log's lines handed to the Java side: each line goes to StageNative.log (level, tag, text),
// which gives it to the activity's listener; a line that no listener takes goes to the log's own
// backend (Android's system log on the phone, stderr elsewhere).
#include <jni.h>

namespace host {

// Installs the log's sink when `env` (the thread loading the library) finds the engine's Java
// class; without it the log keeps its own backend. Threads the VM does not know are attached to
// it (as daemons) for their first line and detached when they end.
void sendLogToJava(JavaVM* vm, JNIEnv* env);

}  // namespace host
