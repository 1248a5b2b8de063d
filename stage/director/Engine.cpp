#include "stage/director/Engine.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

#include "stage/base/EngineSlot.h"
#include "stage/base/MainThread.h"
#include "stage/base/Ref.h"
#include "stage/director/Application.h"
#include "stage/director/Director.h"
#include "stage/director/View.h"
#include "stage/input/EventDispatcher.h"
#include "stage/input/TextInput.h"
#include "stage/node/NodeServices.h"
#include "stage/platform/audio/AudioPlayer.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/AppConfig.h"
#include "stage/platform/storage/TextTable.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/platform/system/JavaBridge.h"
#include "stage/platform/system/Observer.h"
#include "stage/platform/system/OpenURL.h"
#include "stage/base/Log.h"
#include "stage/render/Font.h"
#include "stage/render/GlyphCache.h"
#include "stage/render/TextureCache.h"

namespace stage {

namespace {

// The running engine (the host owns it); set while its services start, until they have stopped.
std::atomic<Engine*> g_running{nullptr};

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

}  // namespace

// The services, as members in the start-up order (see Engine.h). Made one after another in the
// constructor's body, so that each finds the ones before it in their slots. The engine's locals
// come before them all and go after them all.
struct Engine::Services {
    std::unique_ptr<EngineLocals> locals;
    std::unique_ptr<NodeServices> nodeServices;
    std::unique_ptr<TextInput> textInput;
    std::unique_ptr<ReleasePool> releasePool;
    std::unique_ptr<MainQueue> mainQueue;
    std::unique_ptr<FileUtils> files;
    std::unique_ptr<TextTable> configuration;
    std::unique_ptr<AppConfig> appSettings;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<FontLibrary> fonts;
    std::unique_ptr<GlyphCache> glyphs;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<AudioPlayer> audio;
    std::unique_ptr<Director> director;
};

std::unique_ptr<Engine> Engine::create(EngineConfig config) {
    if (g_running.load()) {
        logError("engine", "an engine was made while another runs: one engine runs at a time");
        std::abort();
    }
    return std::unique_ptr<Engine>(new Engine(std::move(config)));
}

Engine& Engine::instance() {
    Engine* engine = g_running.load();
    if (!engine) engineServiceMissing("Engine (the engine object)");
    return *engine;
}

bool Engine::isRunning() { return g_running.load() != nullptr; }

Engine::Engine(EngineConfig config) : config_(std::move(config)), services_(std::make_unique<Services>()) {
    g_running.store(this);
    // The sink that was there (a host's own, set when its library loaded) comes back at the end.
    if (config_.logSink) outerLogSink_ = setLogSink(config_.logSink);
    Services& s = *services_;
    s.locals = open(new EngineLocals());
    // What reaches the host from the first service on.
    if (config_.observer) ServiceObserver::set(config_.observer);
    if (config_.javaVM)
        JavaBridge::setJavaVM(static_cast<JavaVM*>(config_.javaVM));
    else if (config_.javaEnv)
        JavaBridge::setEnv(static_cast<JNIEnv*>(config_.javaEnv));
    if (!config_.urlLauncherJavaClass.empty())
        setURLLauncherJava(config_.urlLauncherJavaClass);
    else if (config_.urlLauncher)
        setURLLauncher(config_.urlLauncher);
    s.nodeServices = open(new NodeServices());
    s.textInput = open(new TextInput());
    s.releasePool = open(new ReleasePool());
    s.mainQueue = open(new MainQueue());
    s.files = open(new FileUtils());
    if (!config_.assetsArchive.empty())
        s.files->setAssetsArchive(config_.assetsArchive, config_.assetsArchiveFolder);
    else if (!config_.assetsPath.empty())
        s.files->setAssetsPath(config_.assetsPath);
    if (!config_.writablePath.empty()) s.files->setWritablePath(config_.writablePath);
    s.configuration = open(new TextTable());
    s.appSettings = open(new AppConfig());
    for (const auto& [key, value] : config_.settings) s.appSettings->set(key, value);
    if (!config_.settingsFile.empty()) s.appSettings->load(config_.settingsFile);
    s.store = open(new SettingsStore());
    s.http = open(new HttpClient());
    s.http->setCABundle(s.appSettings->get("ca_bundle"));
    s.fonts = open(new FontLibrary());
    if (!config_.fontsDir.empty()) s.fonts->useFontsDirectory(config_.fontsDir);
    s.glyphs = open(new GlyphCache());
    s.textures = open(new TextureCache());
    if (config_.pictureCompletionsPerSecond > 0)
        s.textures->setCompletionsPerSecond(config_.pictureCompletionsPerSecond);
    s.audio = open(new AudioPlayer());
    s.director = open(new Director(config_.viewSize));
    director_ = s.director.get();
    inputLane_ = s.mainQueue->addLane();
}

Engine::~Engine() {
    Services& s = *services_;
    // The scenes go first: their nodes still reach timers, listeners, text input and textures.
    s.director->reset();
    close(s.director);
    director_ = nullptr;
    AudioPlayer::end();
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
    close(s.locals);
    if (config_.logSink) setLogSink(std::move(outerLogSink_));
    g_running.store(nullptr);
}

double Engine::frameInterval() const {
    const double dt = director_->getAnimationInterval();
    return dt > 0 && std::isfinite(dt) ? dt : kDefaultFrameInterval;
}

void Engine::setViewSize(const Size& size) {
    director_->setViewSize(size);
    if (View* view = director_->getView()) view->setFrameSize(size);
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
        if (Engine* engine = g_running.load()) engine->handle(event);
    });
}

void Engine::runFrame(float dt) {
    STAGE_ASSERT_MAIN_THREAD();
    // Input posted from other threads first, also while the loop is stopped (it may be the
    // foreground that starts it again).
    services_->mainQueue->runPending(inputLane_);
    // Settings set while another process held the store's file are written once it lets go.
    services_->store->poll(dt);
    director_->drawFrame(dt);
}

void Engine::handle(const InputEvent& event) {
    STAGE_ASSERT_MAIN_THREAD();
    using Kind = InputEvent::Kind;
    Application* app = app_;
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
