#pragma once
// Process-wide switches. They start with their given value at every launch and are never stored.
// The integer/text conversions live beside them in StringUtil.h, included here for convenience.
#include "util/StringUtil.h"

class GameUtil {
public:
    // The sound switch: the scenes play their click sound only while it is true.
    static bool isSoundOpen;
    // The offline-pages switch: while true, policy and information pages come from the local
    // "www" folder in the in-app popup instead of the remote host in the system browser.
    // Nothing in the app changes it at run time.
    static bool isNative;
};
