#include "stage/director/Engine.h"

#include <cstdlib>

#include "stage/base/EngineSlot.h"
#include "stage/base/MainThread.h"
#include "stage/base/Ref.h"
#include "stage/director/Application.h"
#include "stage/director/Director.h"
#include "stage/director/GLView.h"
#include "stage/input/EventDispatcher.h"
#include "stage/input/TextInput.h"
#include "stage/node/NodeServices.h"
#include "stage/platform/audio/SimpleAudioEngine.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/AppSettings.h"
#include "stage/platform/storage/Configuration.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/storage/UserDefault.h"
#include "stage/platform/system/Log.h"
#include "stage/render/Font.h"
#include "stage/render/GlyphCache.h"
#include "stage/render/TextureCache.h"

namespace stage {

namespace {

bool g_starting = false;
bool g_stopping = false;

// The running engine. At exit it stops like any other (in its order), before the statics made
// before it go.
struct Holder {
    std::unique_ptr<Engine> engine;
    ~Holder() {
        g_stopping = true;
        engine.reset();
    }
};
std::unique_ptr<Engine>& running() {
    static Holder holder;
    return holder.engine;
}

// Puts a service in its slot; close() empties the slot, then the service goes.
template <class T>
std::unique_ptr<T> open(T* service) {
    EngineSlot<T>::set(service);
    return std::unique_ptr<T>(service);
}
template <class T>
void close(std::unique_ptr<T>& service) {
    EngineSlot<T>::set(nullptr);
    service.reset();
}

const bool g_registered = (setEngineStarter([] { Engine::get(); }), true);

}  // namespace

// The services, as members in the start-up order (see Engine.h). Made one after another in the
// constructor's body, so that each finds the ones before it in their slots.
struct Engine::Services {
    std::unique_ptr<NodeServices> nodeServices;
    std::unique_ptr<TextInput> textInput;
    std::unique_ptr<ReleasePool> releasePool;
    std::unique_ptr<MainQueue> mainQueue;
    std::unique_ptr<FileUtils> files;
    std::unique_ptr<Configuration> configuration;
    std::unique_ptr<AppSettings> appSettings;
    std::unique_ptr<UserDefault> store;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<FontLibrary> fonts;
    std::unique_ptr<GlyphCache> glyphs;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<SimpleAudioEngine> audio;
    std::unique_ptr<Director> director;
};

Engine& Engine::get() {
    if (!running()) start();
    return *running();
}

bool Engine::isRunning() { return static_cast<bool>(running()); }

void Engine::start() {
    (void)g_registered;
    if (running()) return;
    if (g_starting || g_stopping) {
        // A service reached one made after it while being made, or one already gone while the
        // engine stops: the written order is wrong.
        logError("engine", "%s",
                 g_starting ? "an engine service reached one made after it during start-up"
                            : "an engine service was reached after it stopped, while the engine stops");
        std::abort();
    }
    g_starting = true;
    running().reset(new Engine());
    g_starting = false;
}

void Engine::stop() {
    if (!running()) return;
    g_stopping = true;
    running().reset();
    g_stopping = false;
}

Engine::Engine() : services_(std::make_unique<Services>()) {
    Services& s = *services_;
    s.nodeServices = open(new NodeServices());
    s.textInput = open(new TextInput());
    s.releasePool = open(new ReleasePool());
    s.mainQueue = open(new MainQueue());
    s.files = open(new FileUtils());
    s.configuration = open(new Configuration());
    s.appSettings = open(new AppSettings());
    s.store = open(new UserDefault());
    s.http = open(new HttpClient());
    s.fonts = open(new FontLibrary());
    s.glyphs = open(new GlyphCache());
    s.textures = open(new TextureCache());
    s.audio = open(new SimpleAudioEngine());
    s.director = open(new Director());
    director_ = s.director.get();
    inputLane_ = s.mainQueue->addLane();
}

Engine::~Engine() {
    Services& s = *services_;
    // The scenes go first: their nodes still reach timers, listeners, text input and textures.
    s.director->reset();
    close(s.director);
    director_ = nullptr;
    SimpleAudioEngine::end();
    close(s.audio);
    // The workers are joined before the queue they post into goes.
    s.textures->shutdown();
    s.textures->removeAllTextures();
    close(s.textures);
    close(s.glyphs);
    close(s.fonts);
    s.http->shutdown();
    close(s.http);
    s.store->close();
    close(s.store);
    close(s.appSettings);
    close(s.configuration);
    close(s.files);
    s.mainQueue->clear();
    close(s.mainQueue);
    s.releasePool->drain();
    close(s.releasePool);
    s.textInput->reset();
    close(s.textInput);
    close(s.nodeServices);
}

InputEvent InputEvent::touch(Kind phase, int pointer, const Vec2& point) {
    InputEvent e;
    e.kind = phase;
    e.pointer = pointer;
    e.point = point;
    return e;
}

InputEvent InputEvent::keyDown(KeyCode code, bool repeat) {
    InputEvent e;
    e.kind = Kind::KEY_DOWN;
    e.key = code;
    e.repeat = repeat;
    return e;
}

InputEvent InputEvent::keyUp(KeyCode code) {
    InputEvent e;
    e.kind = Kind::KEY_UP;
    e.key = code;
    return e;
}

InputEvent InputEvent::editKey(KeyCode code, bool down, bool repeat) {
    InputEvent e;
    e.kind = down ? Kind::EDIT_KEY_DOWN : Kind::EDIT_KEY_UP;
    e.key = code;
    e.repeat = repeat;
    return e;
}

InputEvent InputEvent::pasted(std::string utf8) {
    InputEvent e = typed(std::move(utf8));
    e.kind = Kind::PASTE;
    return e;
}

InputEvent InputEvent::composing(std::string utf8) {
    InputEvent e = typed(std::move(utf8));
    e.kind = Kind::COMPOSE;
    return e;
}

InputEvent InputEvent::typed(std::string utf8) {
    InputEvent e;
    e.kind = Kind::TEXT;
    e.text = std::move(utf8);
    return e;
}

InputEvent InputEvent::erase() {
    InputEvent e;
    e.kind = Kind::ERASE;
    return e;
}

InputEvent InputEvent::returnKey() {
    InputEvent e;
    e.kind = Kind::RETURN;
    return e;
}

InputEvent InputEvent::background() {
    InputEvent e;
    e.kind = Kind::BACKGROUND;
    return e;
}

InputEvent InputEvent::foreground() {
    InputEvent e;
    e.kind = Kind::FOREGROUND;
    return e;
}

bool Engine::isTyping() const { return services_->textInput->current() != nullptr; }

Vec2 Engine::toView(const Vec2& surfacePoint) const {
    const Size view = director_->getWinSize();
    if (!(surface_.width > 0 && surface_.height > 0) || !(view.width > 0 && view.height > 0)) return surfacePoint;
    return {surfacePoint.x * view.width / surface_.width, surfacePoint.y * view.height / surface_.height};
}

void Engine::post(InputEvent event) {
    // The engine's slot of the queue, not get(): this may be another thread.
    services_->mainQueue->post(inputLane_, [event = std::move(event)] {
        if (running()) running()->handle(event);
    });
}

void Engine::runFrame(float dt) {
    STAGE_ASSERT_MAIN_THREAD();
    // Input posted from other threads first, also while the loop is stopped (it may be the
    // foreground that starts it again).
    services_->mainQueue->runPending(inputLane_);
    // Settings set while another process held the store's file are written once it lets go.
    services_->store->poll(dt);
    director_->mainLoop(dt);
}

void Engine::handle(const InputEvent& event) {
    STAGE_ASSERT_MAIN_THREAD();
    using Kind = InputEvent::Kind;
    Application* app = app_ ? app_ : Application::getInstance();
    switch (event.kind) {
        case Kind::BACKGROUND:
            if (background_) return;
            background_ = true;
            // As a phone does: a finger on the screen is lost when the app goes.
            director_->getEventDispatcher()->cancelAllTouches();
            if (app) app->applicationDidEnterBackground();
            // The app may be ended in the background: settings not on disk yet get their last try.
            services_->store->flush();
            return;
        case Kind::FOREGROUND:
            if (!background_) return;
            background_ = false;
            if (app) app->applicationWillEnterForeground();
            return;
        default: break;
    }
    // A scene transition holds every kind of input: touches and keys (the dispatcher holds
    // them too) and typing, which would still reach the edit box of the scene being left.
    if (!acceptsInput()) return;
    dispatch(event);
}

bool Engine::acceptsInput() const { return !background_ && !director_->getEventDispatcher()->isInputBlocked(); }

void Engine::dispatch(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    EventDispatcher* d = director_->getEventDispatcher();
    TextInput& typing = *services_->textInput;
    switch (event.kind) {
        case Kind::TOUCH_BEGAN: d->touchBegan(event.pointer, toView(event.point)); break;
        case Kind::TOUCH_MOVED: d->touchMoved(event.pointer, toView(event.point)); break;
        case Kind::TOUCH_ENDED: d->touchEnded(event.pointer, toView(event.point)); break;
        case Kind::TOUCH_CANCELLED: d->touchCancelled(event.pointer, toView(event.point)); break;
        case Kind::KEY_DOWN:
            if (!event.repeat) d->keyPressed(event.key);
            break;
        case Kind::KEY_UP: d->keyReleased(event.key); break;
        case Kind::EDIT_KEY_DOWN:
        case Kind::EDIT_KEY_UP: {
            const bool down = event.kind == Kind::EDIT_KEY_DOWN;
            const bool erase = event.key == KeyCode::BACKSPACE;
            if (typing.current()) {
                // Held backspace repeats, as a keyboard does; the return key acts once.
                if (down && (erase || !event.repeat)) {
                    if (erase)
                        typing.deleteBackward();
                    else
                        typing.insertReturn();
                }
            } else if (!event.repeat) {
                if (down)
                    d->keyPressed(event.key);
                else
                    d->keyReleased(event.key);
            }
            break;
        }
        case Kind::TEXT: typing.insertText(event.text); break;
        case Kind::PASTE: typing.paste(event.text); break;
        case Kind::COMPOSE: typing.compose(event.text); break;
        case Kind::ERASE: typing.deleteBackward(); break;
        case Kind::RETURN: typing.insertReturn(); break;
        case Kind::BACKGROUND:
        case Kind::FOREGROUND: break;
    }
}

}  // namespace stage
