#pragma once
// Drives the application object the way the engine's platform layer does, for every host (desktop
// window, headless runner, tests): sets up the platform services from the command line, creates the
// application object through an entry function, asks it for its GL context attributes, reports the
// end of launching, and passes on background / foreground. It also wires the director's hooks
// (drawing, end of the app, scene changes) and the service reports into the event log.
//
// The host makes the engine in setUp, with its whole configuration, and destroys it in shutdown.
// Main thread only. One AppHost runs at a time (one engine runs at a time).
#include <functional>
#include <memory>
#include <string>

#include "host/common/EventLog.h"
#include "host/common/HostOptions.h"
#include "stage/director/Engine.h"
#include "stage/director/View.h"

namespace stage {
class Application;
class Scene;
}  // namespace stage

namespace host {

// Creates the application object and returns it (null when it could not). The object stays owned
// by whoever made it (the app's own owner, or a test) and must outlive the host's run.
using AppFactory = std::function<stage::Application*()>;

// What a host gives the engine beside the command line's options.
struct HostPlatform {
    // The engine's configuration as far as the host knows it: where addresses go, the Java side,
    // assets the host found itself (a folder of a zip archive, a phone's package, used instead of
    // --assets) and a folder of fonts looked in first. setUp fills in the rest from the options.
    stage::EngineConfig engine;
    // The view's size, from the writable directory once it is known (a window opens at the size
    // it had); empty: the options' size.
    std::function<stage::Size(const std::string& writableDir)> viewSize;
};

class AppHost {
public:
    AppHost() = default;
    ~AppHost();  // shuts down when still running
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    // Makes the engine: assets and writable directories, settings ("app.conf" or --config, then
    // the per-setting overrides, the HTTP client's CA bundle among them), the view's size, the
    // event log as the service observer, and what `platform` gives. defaultDataDir is used when
    // --data is absent; an empty one makes a new temporary directory that is removed at shutdown.
    // Returns false with a reason (and no engine) when the event log cannot be written or a
    // --data directory cannot be used (checkDataDir).
    bool setUp(const HostOptions& options, const std::string& defaultDataDir, std::string& error,
               HostPlatform platform = {});

    // Whether dir can be the app's writable directory: it is made when missing, and must be a
    // directory in which a file can be written. False with the reason otherwise.
    static bool checkDataDir(const std::string& dir, std::string& error);

    // The launch order, in two steps so that a host can open its window in between:
    // start() runs the entry and asks for the GL context attributes; finishLaunching() reports the
    // end of launching. Both return a process exit status: 0 fine; 1 the entry made no
    // application object or launching failed; 2 --scene names an unknown scene (checked after the
    // entry, which registers the app's scenes).
    int start(const AppFactory& entry, std::string& error);
    int finishLaunching(std::string& error);
    // Both steps.
    int launch(const AppFactory& entry, std::string& error);

    // What the window is drawn with, called by the director once per frame.
    void setDrawTarget(std::function<void(stage::Scene*)> draw) { draw_ = std::move(draw); }
    // Where event times come from (seconds since the start of the run).
    void setClock(std::function<double()> clock) { log_.setClock(std::move(clock)); }

    // One frame of the engine (input posted from other threads, then the director's frame).
    void frame(float dt);
    // Input from the host, handled by the engine now (see stage/director/Engine.h for its
    // rules); nothing before launch or after shutdown.
    void input(const stage::InputEvent& event);
    // The window took a new size: the view takes it and the running screen is built again at it,
    // a fresh scene of its class in its place without a transition (what the screen stored is
    // read again; what the user has on it and it has not stored, ScreenLayer::carryOver, is
    // handed to the fresh screen once it runs). False when that cannot be done now (no screen yet, the loading screen,
    // a transition running): the host asks again later.
    bool rebuildAtSize(const stage::Size& size);
    // The app ended itself (Director::end).
    bool hasEnded() const { return ended_; }

    // The application object's callbacks, through the engine; each acts only on a change of
    // state. Going to the background cancels the touches in progress, as a phone does.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const;

    stage::Application* application() const { return app_; }
    // The engine, from setUp to shutdown (null otherwise).
    stage::Engine* engine() const { return engine_.get(); }
    // The attributes the app asked for (read after initGLContextAttrs).
    const stage::GLContextAttrs& contextAttrs() const { return attrs_; }
    const std::string& writableDir() const { return writableDir_; }
    EventLog& eventLog() { return log_; }

    // Lets background work catch up with the frames (the headless runner calls it before each
    // frame): every picture requested so far is decoded and every HTTP request sent so far is
    // answered, their completions queued for the frame (which runs them); nothing runs here.
    // Waits at most maxSeconds of real time for the answers; false when that was not enough.
    static bool settleBackgroundWork(double maxSeconds);

    // Drops the scenes and hooks, joins the service threads, closes the stores and the log.
    void shutdown();

private:
    void onSceneChanged(stage::Scene* scene);

    HostOptions options_;
    std::unique_ptr<stage::Engine> engine_;
    std::string writableDir_;
    std::string tempDir_;  // made here, removed at shutdown
    EventLog log_;
    stage::Application* app_ = nullptr;
    stage::GLContextAttrs attrs_;
    std::function<void(stage::Scene*)> draw_;
    bool running_ = false;
    bool ended_ = false;
    int sceneChanges_ = 0;
};

}  // namespace host
