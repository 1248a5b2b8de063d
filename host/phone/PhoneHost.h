#pragma once
// The phone's host: runs the app on the engine object and AppHost from the calls of the Java
// side's GL surface view and activity.
//
// Threads. The surface calls (surfaceCreated, surfaceChanged, drawFrame) come on the GL thread,
// which becomes the engine's thread; the input and lifecycle calls (touches, keys, typing, pause,
// resume) come on the UI thread, or any other: they are handed to the engine thread through
// Engine::post and handled at the start of its next frame, in the order called, so nothing
// depends on the Java side queueing them onto the GL thread itself. surfaceLost may come on
// either thread.
//
// drawFrame on another thread than the one the surface was created on is refused (logged): the
// GL context is current on that one, and the engine runs on one thread.
//
// Surface. The first surface of a usable size launches the app: its size in pixels is the window
// size the screens read, the loading scene starts, and frames are recorded at that size and drawn
// by the GPU from their draw lists (Gles2ListPresenter; or, when asked, drawn in memory with their
// changed areas uploaded: Gles2FramePresenter). A later size change scales the picture over the
// new surface and maps touches onto it. A surface lost and created again (a new GL context)
// continues the same scenes: the presenter makes its GL objects again (pictures and glyphs
// uploaded again from what the engine holds) and shows the same picture.
//
// Frames. drawFrame is called once per refresh of the display, and each call runs exactly one
// frame and draws it. The frame's time step comes from the display's cadence (FrameClock): the
// refresh period measured from the calls, a whole number of periods a frame, so the banner moves
// by an even step in every picture whatever the display's rate and however late the GL thread is
// woken; a stall longer than FrameClock::kMaxStepPeriods periods is dropped beyond that. The first
// frame after launch and after a resume steps by the learnt period (the app's frame interval before
// any was measured). A call that runs no frame (paused) draws the last picture again, since a swap
// leaves the back buffer undefined.
//
// Lifecycle. pause and resume are the app's background and foreground: the frame loop stops and
// starts again, the scenes keep their state; touches, keys and typing while paused are dropped.
// Calls that cannot be served (frames or input before the first surface, while it is lost, after
// the app ended; a surface of no size or too large) are dropped with one log line for each stretch
// of them.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/common/AppHost.h"
#include "host/common/HostOptions.h"
#include "stage/director/FrameClock.h"

namespace stage {
class Engine;
class Gles2SurfacePresenter;
class Renderer;
struct InputEvent;
}  // namespace stage

namespace host {

class PhoneHost {
public:
    // The largest surface side taken (the renderer's limit; the GL context may allow less).
    static constexpr int kMaxSurfaceSide = 16384;
    // The Java class whose openURL, showKeyboard and hideKeyboard the phone calls.
    static constexpr const char* kJavaClass = "com/quen/stage/StageNative";

    // entry makes (or hands back) the application object at launch; options are the settings
    // overrides and event log of a run (tests), the size and data directory come from the phone.
    explicit PhoneHost(AppFactory entry, HostOptions options = {});
    ~PhoneHost();  // ends the run (GL thread, or any once the GL thread is gone)
    PhoneHost(const PhoneHost&) = delete;
    PhoneHost& operator=(const PhoneHost&) = delete;

    // Before the first surface (any thread).
    // How frames reach the surface: played by the GPU from their draw lists (the default), or
    // drawn in memory by the software player and their changed areas uploaded.
    enum class Drawing { GPU_LISTS, SOFTWARE_FRAMES };
    void setDrawing(Drawing drawing);
    // The app's writable directory (the settings store, the saved texts): made when missing, and
    // it must take a file. False (with a log line) otherwise, or once the app runs. Without one the
    // app's files last for the run only.
    bool setDataDir(const std::string& dir);
    // The assets: a folder of a zip archive (the app's package, "assets/"). False when the archive
    // cannot be read or the folder holds no file (the assets are then empty). Without a call the
    // assets are the options' (--assets, else this checkout's).
    bool setAssets(const std::string& zipPath, const std::string& folder);
    // A folder of fonts with its fonts.xml, looked in instead of the system's; a relative one is
    // taken from the working directory now. False when it holds no font for "Arial".
    bool setFontsDir(const std::string& dir);
    // The Java side: its VM (JNI_OnLoad, a JavaVM*), or the environment the activity's init call
    // received (a JNIEnv*); the engine made at launch calls Java through the VM, else the
    // environment.
    void setJavaVM(void* vm);
    void setJavaEnv(void* env);
    // Told true when an edit box starts editing and false when editing ends (GL thread).
    void setKeyboardHook(std::function<void(bool show)> hook);
    // Seconds of a monotonic clock (default: the steady clock).
    void setClock(std::function<double()> clock);
    // Waits for background work before each frame, as the scripted runner does (tests).
    void setSettleBackgroundWork(bool settle) { settle_ = settle; }

    // GL thread: the Java side's surface callbacks and its frame request.
    void surfaceCreated();
    void surfaceChanged(int width, int height);
    void drawFrame();
    // Any thread: the surface (and its GL context) went away.
    void surfaceLost();

    // Any thread: input and lifecycle, handed to the engine thread.
    void touchDown(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchUp(int id, float x, float y);
    void touchCancel(int id, float x, float y);
    void keyBack();
    void insertText(const std::string& utf8);  // control characters (NUL) dropped, as a paste drops them
    void deleteBackward();
    void returnKey();
    void pause();
    void resume();

    bool launched() const;
    bool ended() const;

    // GL thread (tests and tools).
    stage::Renderer* renderer() const { return renderer_.get(); }
    stage::Gles2SurfacePresenter* presenter() const { return presenter_; }
    double now() const { return now_; }  // virtual seconds of the frames run
    unsigned framesRun() const { return frames_; }
    // The clock that steps the frames (the display's period as measured so far).
    const stage::FrameClock& frameClock() const { return frameClock_; }
    AppHost& appHost() { return host_; }
    // Ends the run now: the scenes go, the engine stops (GL thread).
    void end();

private:
    void launch(int width, int height);
    // Whether input may go to the engine now; logs the first refusal of a stretch. Lock held.
    bool acceptInput(const char* what);
    void post(const stage::InputEvent& event, const char* what);
    void touch(int kind, int id, float x, float y);
    void logOnce(const std::string& reason);
    void updateKeyboard();

    AppFactory entry_;
    HostOptions options_;
    AppHost host_;
    std::unique_ptr<stage::Renderer> renderer_;
    stage::Gles2SurfacePresenter* presenter_ = nullptr;  // owned by renderer_
    Drawing drawing_ = Drawing::GPU_LISTS;

    mutable std::mutex mutex_;         // the state below, shared with the input threads
    stage::Engine* engine_ = nullptr;  // while launched and not ended
    std::string dataDir_;
    HostPlatform platform_;  // what the launch hands the engine beside the options
    bool launched_ = false;
    bool ended_ = false;
    bool hasSurface_ = false;
    bool paused_ = false;
    bool restartClock_ = false;      // resumed: the time spent paused is not run
    int primary_ = -1;               // the finger that touches the app; others are ignored
    std::thread::id surfaceThread_;  // the thread of the last surfaceCreated: frames run there only
    std::string dropped_;            // the reason of the stretch of calls being dropped (logged once)

    // GL thread only.
    std::function<void(bool)> keyboardHook_;
    bool keyboardShown_ = false;
    std::function<double()> clock_;
    bool settle_ = false;
    stage::FrameClock frameClock_;
    double now_ = 0;
    unsigned frames_ = 0;
    bool drawThisFrame_ = true;
};

}  // namespace host
