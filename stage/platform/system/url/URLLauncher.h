#pragma once
// What openURL hands an address to, once it has reported it and checked its scheme. Two
// launchers: program/ starts a program (the system's opener, "xdg-open"), callback/ calls a
// function a host or a test gives. Main thread only.
#include <string>

namespace stage {

class URLLauncher {
public:
    virtual ~URLLauncher() = default;
    // Whether the address was handed on and accepted.
    virtual bool launch(const std::string& address) = 0;
};

}  // namespace stage
