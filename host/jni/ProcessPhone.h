#pragma once
// The one phone host of the library's process, which the Java side's calls reach.
#include <jni.h>

#include "host/phone/PhoneHost.h"

namespace host {

// Made on first use (any of the Java side's calls, the library's load among them).
PhoneHost& processPhone();

// The activity's init call: the environment it came with is the app's Java side when the library
// knows no VM; the app's entry runs when the first surface launches the app (one line says so).
void rememberEntryEnv(JNIEnv* env);

}  // namespace host
