#pragma once
// The engine object: it makes the engine's services in one written order and stops them in the
// reverse order, and it is the one door through which a host hands in input and runs frames.
//
// Start-up order (stop runs it backwards):
//   0. engine locals     (base: the launcher, bridge, observer, scene registry, random generator,
//                         renderer list; each made on its first use, all gone after the rest)
//   1. node services     (node: what a node reaches above it)
//   2. text input        (input: which edit box gets typing)
//   3. release pool      (base: objects released at the end of a frame)
//   4. main queue        (base: the hand-off of other threads' work to the engine thread)
//   5. files             (platform: assets and writable directories)
//   6. configuration     (platform: the text table dictionary)
//   7. app settings      (platform: app.conf and its overrides)
//   8. settings store    (platform: the persistent key-value store)
//   9. HTTP client       (platform: its worker posts into the main queue)
//  10. fonts, glyphs     (render)
//  11. textures          (render: its loader posts into the main queue)
//  12. audio             (platform)
//  13. director          (director: scenes, timers, actions, event dispatcher)
// The first two come first and go last, so that every node and edit box made or dropped while the
// others start or stop still finds them; the director fills the node services' pointers in when
// it starts and empties them when it stops.
// Stopping first drops every scene (whose nodes still reach the services below), then joins the
// worker threads before the queue they post into goes, and drains the release pool last.
//
// The host makes the engine with its whole configuration (Engine::create) and owns it: the engine
// runs from then until the host destroys it, and nothing configures it behind its back. The
// services' own accessors (Director::instance, MainQueue::instance, ...) hand out what the
// running engine holds; one called while no engine runs ends the program with a line naming the
// service. One engine runs at a time; a stopped one stays stopped, and the next one made starts
// from fresh services.
//
// Input. A host on the engine thread calls handle() (or the shorthands) between frames and
// runFrame() for each frame. A host whose input arrives on another thread (a phone's UI thread
// while frames run on its GL thread) calls post() there: the event is handed to the engine thread
// through the main queue and handled at the start of the next runFrame, in the order posted. The
// rules are the same either way:
//   - in the background no touch, key or typing reaches the app (background and foreground
//     themselves always do);
//   - points are in surface pixels (origin top left) and are mapped onto the view's frame;
//   - typing (text, erase, return) goes to the edit box being edited, if any; an editing key
//     (backspace, enter) is a key press when nothing is being edited;
//   - while a scene transition runs no input of any kind reaches the app.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"
#include "stage/base/Types.h"
#include "stage/base/Value.h"
#include "stage/input/Touch.h"

namespace stage {

class Application;
class Director;

struct InputEvent {
    enum class Kind {
        TOUCH_BEGAN,
        TOUCH_MOVED,
        TOUCH_ENDED,
        TOUCH_CANCELLED,
        KEY_DOWN,
        KEY_UP,
        // A physical backspace or enter key: typing when an edit box is being edited, else a key.
        EDIT_KEY_DOWN,
        EDIT_KEY_UP,
        TEXT,
        PASTE,    // a pasted text: typed in one piece, within the box's limits
        COMPOSE,  // what an input method is composing (empty: nothing any more)
        ERASE,
        RETURN,
        BACKGROUND,
        FOREGROUND,
    };
    Kind kind = Kind::TOUCH_BEGAN;
    int pointer = 0;  // touches: the pointer (finger) id
    Vec2 point;       // touches: surface pixels, origin top left
    KeyCode key = KeyCode::NONE;
    bool repeat = false;  // keys: an auto-repeat of a held key
    std::string text;     // TEXT: UTF-8, one or more characters

    static InputEvent touch(Kind phase, int pointer, const Vec2& point);
    static InputEvent keyDown(KeyCode code, bool repeat = false);
    static InputEvent keyUp(KeyCode code);
    static InputEvent editKey(KeyCode code, bool down, bool repeat);
    static InputEvent typed(std::string utf8);
    static InputEvent pasted(std::string utf8);
    static InputEvent composing(std::string utf8);
    static InputEvent erase();
    static InputEvent returnKey();
    static InputEvent background();
    static InputEvent foreground();
};

// What a host hands the engine when it makes it. Empty fields keep the engine's defaults.
struct EngineConfig {
    // The assets: a directory or a zip file whose root holds them (empty: none, a tool or a test
    // that reads no asset); or a folder of a zip archive (an installed package's "assets/").
    std::string assetsPath;
    std::string assetsArchive, assetsArchiveFolder;
    // A folder of fonts on the file system, looked in before the system's (empty: none).
    std::string fontsDir;
    // The writable directory (the settings store, the saved texts); made when missing. Empty:
    // the engine's default (the working directory).
    std::string writablePath;
    // The settings file (a name in the assets or a path; empty: none is read), and single
    // settings that override it.
    std::string settingsFile;
    std::vector<std::pair<std::string, std::string>> settings;
    // The size of the view's frame, in the view's units (the window's size the screens read).
    Size viewSize{800.f, 480.f};
    // Where addresses go (see platform/system/OpenURL.h): a function of the host's, else the Java
    // class whose static openURL(String) takes them, else the program launcher.
    std::function<bool(const std::string&)> urlLauncher;
    std::string urlLauncherJavaClass;
    // The Java side: its VM, else the environment the library's entry received (both void*, so
    // that a host without JNI includes nothing of it). Null: no Java side.
    void* javaVM = nullptr;
    void* javaEnv = nullptr;
    // Told of every call into the platform services (platform/system/Observer.h).
    std::function<void(const std::string& event, const ValueFields& fields)> observer;
    // Receives every log line while the engine runs (empty: the sink already set, else the default
    // backend); the sink that was set before comes back when the engine goes.
    LogSink logSink;
    // Pictures whose loads completed handed to the app at most this often (0: as they complete).
    double pictureCompletionsPerSecond = 0;
};

class Engine {
public:
    // The frame interval a host steps by when the app set none: 1 / 60 s.
    static constexpr double kDefaultFrameInterval = 1.0 / 60.0;

    // Makes the engine and starts its services, in the written order, from `config`. Ends the
    // program (through the log) when an engine runs already. Engine thread.
    static std::unique_ptr<Engine> create(EngineConfig config);
    // Stops the services in the reverse of the start-up order. Engine thread.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine; ends the program when none runs. Engine thread.
    static Engine& instance();
    static bool isRunning();

    Director& director() { return *director_; }
    const EngineConfig& config() const { return config_; }
    // The application object told of background and foreground (it tells the engine itself when
    // it is made and destroyed, Application's constructor and destructor).
    void setApplication(Application* app) { app_ = app; }
    Application* application() const { return app_; }
    // The app's frame interval (Director::setAnimationInterval), else kDefaultFrameInterval:
    // what a host steps each frame by when it has no display clock of its own.
    double frameInterval() const;
    // The view's frame takes a new size (the window was resized, or a high-density screen shows
    // more pixels than the window's units): the view and every view made from now on.
    void setViewSize(const Size& size);

    // Engine thread: input handled now.
    void handle(const InputEvent& event);
    // Any thread: input handled at the start of the next runFrame, in the order posted. The
    // engine outlives the threads that post to it (a phone host stops them before it stops
    // the engine); what is still posted when it stops is dropped.
    void post(InputEvent event);
    // One frame: the input posted so far, then the director's frame (Director::drawFrame).
    void runFrame(float dt);

    // Shorthands of handle().
    void touchBegan(int pointer, const Vec2& point) {
        handle(InputEvent::touch(InputEvent::Kind::TOUCH_BEGAN, pointer, point));
    }
    void touchMoved(int pointer, const Vec2& point) {
        handle(InputEvent::touch(InputEvent::Kind::TOUCH_MOVED, pointer, point));
    }
    void touchEnded(int pointer, const Vec2& point) {
        handle(InputEvent::touch(InputEvent::Kind::TOUCH_ENDED, pointer, point));
    }
    void touchCancelled(int pointer, const Vec2& point) {
        handle(InputEvent::touch(InputEvent::Kind::TOUCH_CANCELLED, pointer, point));
    }
    void enterBackground() { handle(InputEvent::background()); }
    void enterForeground() { handle(InputEvent::foreground()); }
    bool isInBackground() const { return background_; }
    // Whether input would reach the app now: not in the background, no transition running. For a
    // host's input that goes to the engine's widgets by another way (the desktop's mouse wheel).
    bool acceptsInput() const;
    // Whether an edit box is being edited (typing would reach it).
    bool isTyping() const;

    // The surface the host's points are in, in pixels (a phone's surface created / changed);
    // a zero size means the points are already in the view's frame (the default).
    void setSurfaceSize(const Size& pixels) { surface_ = pixels; }
    const Size& getSurfaceSize() const { return surface_; }
    // A surface point in the view's frame.
    Vec2 toView(const Vec2& surfacePoint) const;

private:
    explicit Engine(EngineConfig config);
    void dispatch(const InputEvent& event);

    EngineConfig config_;
    LogSink outerLogSink_;  // the sink config_.logSink replaced while this engine runs

    struct Services;
    std::unique_ptr<Services> services_;
    Director* director_ = nullptr;
    MainQueue::Lane inputLane_ = MainQueue::kDefaultLane;
    Application* app_ = nullptr;
    bool background_ = false;
    Size surface_;
};

}  // namespace stage
