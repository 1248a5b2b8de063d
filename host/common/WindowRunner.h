#pragma once
// The desktop window: runs the app in real time at its frame interval, with the mouse as the
// finger, Escape / the Android back key as the back key, the system's text input (input methods
// included) as the keyboard, and minimise / restore as background / foreground.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "host/common/AppHost.h"
#include "host/common/HostOptions.h"

union SDL_Event;
struct SDL_Window;

namespace stage {
class SDLRenderer;
}

namespace host {

class WindowRunner {
public:
    explicit WindowRunner(HostOptions options);
    ~WindowRunner();

    // Opens the window and runs until it is closed or the app ends itself. Returns the exit
    // status: 0 closed or ended, 1 no display / set-up failed, 2 unknown scene.
    int run(const AppEntry& entry, std::ostream& err);

    // Stops after this many frames (0: no limit); for tests and unattended checks.
    void setFrameLimit(unsigned frames) { frameLimit_ = frames; }
    // Called after every frame with the number of frames run so far (tests feed events from it).
    void setFrameHook(std::function<void(unsigned)> hook) { frameHook_ = std::move(hook); }

    // One input or window event as the window receives it (public so that tests can feed events).
    void handleEvent(const SDL_Event& event);
    bool quitRequested() const { return quit_; }

private:
    void closeWindow();

    HostOptions options_;
    AppHost host_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<stage::SDLRenderer> renderer_;
    bool quit_ = false;
    bool mouseDown_ = false;
    unsigned frameLimit_ = 0;
    std::function<void(unsigned)> frameHook_;
    double clock_ = 0;
    bool sdlStarted_ = false;
};

}  // namespace host
