#pragma once
// The desktop window: runs the app in real time, one frame at every refresh of its display, with
// the mouse as the finger, Escape / the Android back key as the back key, the system's text input
// (input methods included) as the keyboard, and minimise / restore as background / foreground.
//
// Pacing. Where the presenter waits for the display's refresh (vsync, on a GPU), each frame that
// shows something is followed by the next at once; otherwise (and after a frame that changed
// nothing on screen) a timer at the refresh rate SDL reports for the window's display (60 Hz when
// it reports none) starts the next. Each frame advances by the time it stands for on the display
// (FrameClock: whole refresh periods as measured from the frames' starts); a stall longer than a
// few periods is dropped beyond them. Between frames the runner sleeps until the next frame is
// due (events that come meanwhile are handled before it: nothing they do shows sooner); in the
// background, and while the app runs no frames, it sleeps until an event. Each frame is drawn as the
// scripted runner's is, only where it changed, and only that is shown (the renderer keeps track of what changed; its
// presenter shows it).
#include <array>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "host/common/AppHost.h"
#include "host/common/HostOptions.h"
#include "host/common/WindowScale.h"
#include "stage/director/FrameClock.h"
#include "stage/render/sdl/WindowPresenter.h"

union SDL_Event;
struct SDL_Window;

namespace stage {
class Renderer;
}

namespace host {

class WindowRunner {
public:
    explicit WindowRunner(HostOptions options);
    ~WindowRunner();

    // Opens the window and runs until it is closed or the app ends itself. Returns the exit
    // status: 0 closed or ended, 1 no display / set-up failed, 2 unknown scene. What ends the run
    // is said on `err`; what it goes on from (a remembered size it cannot read, a clipboard it
    // cannot paste whole) is a warning in the log.
    int run(const AppFactory& entry, std::ostream& err);

    // Stops after this many frames (0: no limit); for tests and unattended checks.
    void setFrameLimit(unsigned frames) { frameLimit_ = frames; }
    // Called after every frame with the number of frames run so far (tests feed events from it).
    void setFrameHook(std::function<void(unsigned)> hook) { frameHook_ = std::move(hook); }
    // How frames reach the window (default: from what the machine has); for tests and benchmarks.
    void setPresenter(stage::WindowPresenter::Kind kind) { presenterKind_ = kind; }
    // Waits for background work before each frame and steps each frame by the app's frame
    // interval, as the scripted runner does, so that a run draws the same frames as a script with
    // the same input (the frames still come at the display's rate); for tests.
    void setSettleBackgroundWork(bool settle) { settle_ = settle; }
    // The window and its renderer while it runs (null before and after).
    SDL_Window* window() const { return window_; }
    // The clock that steps the frames (the display's period as measured so far).
    const stage::FrameClock& frameClock() const { return frameClock_; }
    stage::Renderer* renderer() const { return renderer_.get(); }

    // Where the input method's candidate window was last placed (x, y, w, h in the window's
    // units; x of -1: not yet), as the system was told.
    const std::array<int, 4>& candidateWindowPlace() const { return candidateRect_; }

    // One input or window event as the window receives it (public so that tests can feed events).
    void handleEvent(const SDL_Event& event);
    bool quitRequested() const { return quit_; }

private:
    void closeWindow();
    // Sleeps until an event arrives (and handles it) or the time is up.
    void waitForEvents(double seconds);
    // Sleeps the time, events or not (they are handled when it is up).
    void sleepFor(double seconds);
    // Reads the display's events and handles every one that has come.
    void handlePendingEvents();
    void placeCandidateWindow();
    void setWindowIcon();
    void toggleFullscreen();
    // Once a new window size has held for a moment, the screen is built again at it.
    void rebuildAfterResize();
    // The window's logical and pixel sizes now.
    WindowScale currentScale() const;
    // The refresh period of the display the window is on (1 / 60 s when SDL reports no rate).
    double displayPeriod() const;
    // Keeps the window's size and full-screen state for the next start.
    void rememberWindowState();

    HostOptions options_;
    AppHost host_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<stage::Renderer> renderer_;
    bool quit_ = false;
    bool mouseDown_ = false;
    unsigned frameLimit_ = 0;
    std::function<void(unsigned)> frameHook_;
    double clock_ = 0;
    double refreshPeriod_ = 1.0 / 60.0;
    stage::FrameClock frameClock_;
    bool sdlStarted_ = false;
    bool driverWaits_ = false;  // the video driver sleeps in SDL_WaitEventTimeout (not a poll)
    stage::WindowPresenter::Kind presenterKind_ = stage::WindowPresenter::Kind::AUTO;
    bool settle_ = false;
    bool fullscreen_ = false;
    bool resizePending_ = false;
    double resizedAt_ = 0;
    WindowScale scale_;                               // the sizes the running screen was built at
    stage::Size windowedSize_;                        // the window's size when it is not full screen
    std::array<int, 4> candidateRect_{-1, -1, 0, 0};  // the candidate window's place (x, y, w, h)
};

}  // namespace host
