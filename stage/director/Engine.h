#pragma once
// The engine object: it makes the engine's services in one written order and stops them in the
// reverse order, and it is the one door through which a host hands in input and runs frames.
//
// Start-up order (stop runs it backwards):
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
// The services' own accessors (Director::getInstance, MainQueue::instance, ...) hand out what the
// running engine holds; the first of them called while no engine runs starts one.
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
#include <memory>
#include <string>

#include "stage/base/MainQueue.h"
#include "stage/base/Types.h"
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

class Engine {
public:
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine, started when none runs. Engine thread.
    static Engine& get();
    static bool isRunning();
    // Stops the running engine (if any), in the reverse of the start-up order. Engine thread.
    static void stop();

    Director& director() { return *director_; }
    // The application object told of background and foreground (the host's, once its entry
    // made it); without one, Application::getInstance().
    void setApplication(Application* app) { app_ = app; }

    // Engine thread: input handled now.
    void handle(const InputEvent& event);
    // Any thread: input handled at the start of the next runFrame, in the order posted. The
    // engine outlives the threads that post to it (a phone host stops them before it stops
    // the engine); what is still posted when it stops is dropped.
    void post(InputEvent event);
    // One frame: the input posted so far, then the director's frame (Director::mainLoop).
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
    Engine();
    static void start();
    void dispatch(const InputEvent& event);

    struct Services;
    std::unique_ptr<Services> services_;
    Director* director_ = nullptr;
    MainQueue::Lane inputLane_ = MainQueue::kDefaultLane;
    Application* app_ = nullptr;
    bool background_ = false;
    Size surface_;
};

}  // namespace stage
