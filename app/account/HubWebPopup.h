#pragma once
// The hub's web page popup: a panel over the running scene (z-order 1000) holding a backdrop, a
// frame, a close button and a web view on the address. The open flag is set while it is shown;
// its close button clears it again.
#include <string>

class HubWebPopup {
public:
    static constexpr int kZOrder = 1000;
    // Builds the popup on url over the running scene and sets openFlag. Each call builds a new
    // panel; closing any of them clears the flag.
    static void show(const std::string& url, bool& openFlag);
};
