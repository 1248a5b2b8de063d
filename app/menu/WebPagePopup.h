#pragma once
// The in-app web page popup and the step that opens a policy page.
//
// The popup is a panel over the running scene (z-order 1000, above everything the scene has):
// a backdrop, a frame, a close button and a web view showing one address. A screen that offers
// it keeps its own open flag (e.g. MenuSence::isPopupWebViewShow); the popup sets that flag when
// it opens and its close button clears it. Each call builds a new panel, so a second call while
// one is open stacks a second panel on top; closing either one clears the flag. A panel that goes
// with its scene (the user left the screen by a tap beside the web view) clears it too.
//
// The panel takes no touches itself: taps outside the web view reach the scene below, which
// reads the open flag to ignore what it must. Main thread only.
#include <string>

namespace stage {
class Node;
namespace ui {
class Layout;
}
}  // namespace stage

class WebPagePopup {
public:
    // A policy page: its local copy in the assets' "www" folder and its path on the static
    // content host.
    struct Page {
        const char* localAddress;  // "file:///android_asset/www/..."
        const char* remotePath;    // "/html/..."
    };
    static const Page privacyPolicy;
    static const Page userAgreement;
    static const Page childrenPrivacy;

    // Builds the popup on the running scene for address and sets openFlag. Returns the panel;
    // null, with the flag left as it was, when there is no running scene or no panel could be
    // made (nothing would show that the flag was up).
    static stage::ui::Layout* show(const std::string& address, bool& openFlag);

    // The address of the topmost popup open on scene ("" when none is open there).
    static std::string shownAddress(const stage::Node* scene);

    // "https://" + the static content host (setting "static_host") + path.
    static std::string remoteAddress(const char* path);

    // Opens a policy page: with offline pages on (GameUtil::isNative) the popup on the local
    // copy, otherwise the remote page in the system browser (the app stays as it is). The caller
    // plays its click sound first.
    static void open(const Page& page, bool& openFlag);

    // Z-order of the panel in the running scene.
    static constexpr int kZOrder = 1000;
};
