#pragma once
// Process-wide switches. They start with their given value at every launch and are never stored.
// The integer/text conversions live beside them in StringUtil.h, included here for convenience.
#include <string>

#include "app/util/StringUtil.h"

class GameUtil {
public:
    // The sound switch: the scenes play their click sound only while it is true.
    static bool isSoundOpen;
    // The offline-pages switch: while true, policy and information pages come from the local
    // "www" folder in the in-app popup instead of the remote host in the system browser.
    // False unless the launch turns it on from the setting "offline_pages"; nothing in the app
    // changes it while it runs.
    static bool isNative;

    // Launch: sets isNative from the setting "offline_pages" ("true", "yes", "on" or "1", in any
    // letter case, turn it on; anything else, or no setting, leaves it off).
    static void applyLaunchSettings();
    // Whether a setting's text means on, as applyLaunchSettings reads it.
    static bool isOnText(const std::string& text);
};
