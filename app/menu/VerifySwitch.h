#pragma once
// The remote verification switch: a one-byte file "pvset.txt" under the package name on the
// static content host says who must pass the parental verification pad after accepting the
// privacy policy: "2" everyone, "1" only a user who said they are under 14, anything else (another
// byte, an empty file, more than one byte) no one. A file that cannot be fetched asks no one.
#include <functional>
#include <string>

#include "stage/base/Lifetime.h"

class VerifySwitch {
public:
    using Completion = std::function<void(bool ok, const std::string& body)>;

    // What the switch asks for.
    enum class Decision { ShowPad, GrantConsent };

    // "https://" + the "static_host" setting + "/" + the package name + "/pvset.txt".
    static std::string address();

    // The decision on a switch value: 2 the pad for everyone; 1 the pad only when the user said
    // they are under 14 (age14more false); any other value no pad.
    static Decision decide(int value, bool age14more);
    // The switch value of a fetched file: the values 2 and 1 for the single bytes "2" and "1",
    // 0 (no one) for anything else.
    static int valueOfBody(const std::string& body);

    // Sends one GET for address through the engine's HTTP client and returns at once. When the
    // answer comes (on the main thread) completion gets (true, the body's bytes unchanged) for a
    // successful response and (false, "") otherwise. No headers, no time-outs of its own. The
    // answer is for receiver: once that is gone it is dropped and completion never runs.
    static void requestHttpsData(const std::string& address, Completion completion, stage::LifetimeRef receiver);
};
