#include "host/common/WindowRunner.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "host/common/Utf8.h"
#include "host/common/WindowClipboard.h"
#include "host/common/WindowState.h"
#include "stage/director/Director.h"
#include "stage/director/Engine.h"
#include "stage/input/Touch.h"
#include "stage/node/Scene.h"
#include "stage/render/Presenter.h"
#include "stage/render/Renderer.h"
#include "stage/render/Texture2D.h"
#include "stage/base/Log.h"
#include "stage/render/sdl/WindowPresenter.h"
#include "stage/director/View.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/input/TextInput.h"
#include "stage/ui/WheelScroll.h"

namespace host {

namespace {

constexpr int kTouchId = 0;
constexpr const char* kLogTag = "window";
// In the background nothing is drawn: the runner only wakes for events, and this often to look
// whether the app ended.
constexpr double kIdleWaitSeconds = 0.5;
// Longest a frame waits for background work when asked to settle it (as the scripted runner).
constexpr double kSettleSeconds = 45.0;
// A new window size rebuilds the screen once it has held this long (not at every step of a drag
// of the window's edge).
constexpr double kResizeSettleSeconds = 0.3;
// One step of the mouse wheel scrolls as a drag of this many window units.
constexpr float kWheelStep = 48.f;
// The refresh assumed when the display reports none.
constexpr double kDefaultRefreshHz = 60.0;
// Frames presented in step with the display start no sooner than this share of a period apart.
constexpr double kVsyncLeastShare = 0.75;

double secondsNow() {
    static const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / freq;
}

// Ctrl+V / Shift+Insert paste the clipboard's text into the box being edited, Ctrl+C copies its
// text; true when the key was one of them. A clipboard that is cut or cannot be had is a warning
// in the log.
bool clipboardKey(const SDL_KeyboardEvent& key, AppHost& host) {
    const Uint16 mod = key.keysym.mod;
    const bool ctrl = (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_GUI)) == 0;
    const SDL_Keycode sym = key.keysym.sym;
    const bool paste = (ctrl && sym == SDLK_v) || ((mod & KMOD_SHIFT) != 0 && !ctrl && sym == SDLK_INSERT);
    const bool copy = ctrl && (sym == SDLK_c || sym == SDLK_INSERT);
    if (!paste && !copy) return false;
    stage::TextInput& input = stage::TextInput::instance();
    if (key.type != SDL_KEYDOWN || !input.current()) return true;
    if (paste) {
        const WindowClipboard::Text text = WindowClipboard::read([] { SDL_PumpEvents(); });
        if (!text.note.empty()) stage::logWarning(kLogTag, "%s", text.note.c_str());
        if (!text.utf8.empty()) host.input(stage::InputEvent::pasted(text.utf8));
    } else if (!key.repeat) {
        const std::string text = input.copy();
        if (!text.empty()) SDL_SetClipboardText(text.c_str());
    }
    return true;
}

}  // namespace

WindowRunner::WindowRunner(HostOptions options) : options_(std::move(options)) { options_.headless = false; }

WindowRunner::~WindowRunner() {
    host_.shutdown();
    closeWindow();
}

void WindowRunner::closeWindow() {
    renderer_.reset();
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sdlStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdlStarted_ = false;
    }
}

int WindowRunner::run(const AppFactory& entry, std::ostream& err) {
    stage::Size size = options_.effectiveSize();
    auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return !v || !*v;
    };
    if (unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
        err << "tavrel: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); run with "
               "--headless for the scripted runner\n";
        return 1;
    }
    // Only the display systems that are there, so that a display that cannot be reached fails
    // here instead of falling back to a driver that shows nothing.
    // SIGINT / SIGTERM become a quit event, handled like the close button.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    if (unset("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, unset("WAYLAND_DISPLAY") ? "x11" : "wayland,x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        err << "tavrel: no display to open a window on (" << SDL_GetError()
            << "); run with --headless for the scripted runner\n";
        return 1;
    }
    sdlStarted_ = true;
    // Without a display SDL falls back to a driver that shows nothing; only take one of those
    // when it was asked for by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (unset("SDL_VIDEODRIVER") && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        err << "tavrel: no display to open a window on (no X11 or Wayland display found); run with --headless "
               "for the scripted runner\n";
        closeWindow();
        return 1;
    }
    // Drivers without a display of their own have no way to sleep until an event: SDL would poll
    // there, so the runner sleeps itself.
    driverWaits_ = !(driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0));

    std::string error;
    // The window opens as it was last closed, unless the options say otherwise; full screen is
    // the desktop's own, at the screen's size. The app starts at the size the window will have.
    HostPlatform platform;
    platform.viewSize = [this, &size](const std::string& writableDir) {
        std::string refused;
        const WindowState remembered = WindowState::load(writableDir, refused);
        if (!refused.empty()) stage::logWarning(kLogTag, "%s; the window opens as on a first start", refused.c_str());
        const bool sizeGiven = options_.size.width > 0 && options_.size.height > 0;
        if (!sizeGiven && remembered.size.width > 0) size = remembered.size;
        // Never larger than the part of the screen a window may take (the desktop's panels left
        // out): a remembered or given size beyond it would open a window partly off the screen,
        // drawn at a size no one sees.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            size = WindowState::fitInto(size, stage::Size(float(usable.w), float(usable.h)));
        windowedSize_ = size;
        fullscreen_ = options_.fullscreen || (!sizeGiven && remembered.fullscreen);
        // The window is made at its windowed size (the size it returns to when it leaves full
        // screen).
        stage::Size appSize = size;
        SDL_DisplayMode desktop;
        if (fullscreen_ && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
            appSize = stage::Size(float(desktop.w), float(desktop.h));
        return appSize;
    };
    if (!host_.setUp(options_, defaultDesktopDataDir(), error, std::move(platform))) {
        err << "tavrel: " << error << "\n";
        closeWindow();
        return 1;
    }

    host_.setClock([this] { return clock_; });
    int status = host_.start(entry, error);
    if (status != 0) {
        err << "tavrel: " << error << "\n";
        host_.shutdown();
        closeWindow();
        return status;
    }

    const stage::GLContextAttrs& attrs = host_.contextAttrs();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attrs.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attrs.multisamplingCount);

    window_ = SDL_CreateWindow("Tavrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(size.width),
                               static_cast<int>(size.height),
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                   (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) |
                                   (stage::WindowPresenter::needsOpenGLWindow(presenterKind_) ? SDL_WINDOW_OPENGL : 0));
    if (!window_) {
        err << "tavrel: no display to open a window on (" << SDL_GetError()
            << "); run with --headless for the scripted runner\n";
        host_.shutdown();
        closeWindow();
        return 1;
    }
    setWindowIcon();
    // On a high-density screen the app's screen is the window's size in pixels.
    scale_ = currentScale();
    stage::Engine& engine = *host_.engine();
    engine.setViewSize(scale_.viewSize());
    engine.setSurfaceSize(scale_.surfaceSize());
    renderer_ = stage::createWindowRenderer(window_, presenterKind_);
    if (!renderer_) {
        err << "tavrel: cannot draw into the window (" << SDL_GetError() << ")\n";
        host_.shutdown();
        closeWindow();
        return 1;
    }
    // Which way the window draws, and why: once.
    stage::logInfo(kLogTag, "drawing with %s", renderer_->presenter()->description().c_str());
    // Making the renderer may hide and show the window again; that is no trip to the background.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    host_.setDrawTarget([this](stage::Scene* scene) { renderer_->render(scene); });
    status = host_.finishLaunching(error);
    if (status != 0) {
        err << "tavrel: " << error << "\n";
        host_.shutdown();
        closeWindow();
        return status;
    }
    // Text typed through the system (an input method included) arrives as text events; what an
    // input method composes, however long, as text-editing events.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_StartTextInput();

    refreshPeriod_ = displayPeriod();
    frameClock_ = stage::FrameClock(refreshPeriod_);
    double next = secondsNow();
    unsigned frames = 0;
    while (!quit_ && !host_.hasEnded()) {
        // Until the frame is due. Events that come meanwhile wait for it (the frame is the first
        // thing that can show what they did) and are read once, right before it.
        const double wait = next - secondsNow();
        if (wait > 0) sleepFor(wait);
        handlePendingEvents();
        if (quit_) break;

        if (host_.isInBackground() || !stage::Director::instance().isAnimating()) {
            // No frames: nothing to draw until the app comes back, and the time away is not run.
            waitForEvents(kIdleWaitSeconds);
            next = secondsNow();
            frameClock_.restart();
            continue;
        }
        const double period = refreshPeriod_;
        const double now = secondsNow();
        if (now < next) continue;  // woken before it was due
        rebuildAfterResize();
        if (settle_) AppHost::settleBackgroundWork(kSettleSeconds);
        // The time this frame stands for on the display (tests: the scripted runner's step).
        double dt = frameClock_.tick(now);
        if (settle_) {
            dt = host_.engine()->frameInterval();
        }
        stage::Presenter* presenter = renderer_->presenter();
        const uint64_t presentsBefore = presenter ? presenter->presents() : 0;
        clock_ += dt;
        host_.frame(static_cast<float>(dt));
        ++frames;
        placeCandidateWindow();
        if (frameHook_) frameHook_(frames);
        if (frameLimit_ && frames >= frameLimit_) break;
        if (presenter && presenter->waitsForRefresh() && presenter->presents() != presentsBefore) {
            // The present waited for the display's refresh: the next frame follows at once (a
            // present that did not wait still leaves most of a period between frames).
            next = std::max(secondsNow(), now + kVsyncLeastShare * period);
        } else {
            // A timer at the display's rate. A refresh that was missed is missed (the display
            // shows one picture a refresh): the next frame comes at the next tick still ahead,
            // never in a burst of frames to catch up.
            next += period;
            const double after = secondsNow();
            if (next <= after) next += period * std::ceil((after - next) / period + 1e-9);
        }
    }

    status = 0;
    if (!options_.shotOnExit.empty() && !renderer_->saveScreenshot(options_.shotOnExit)) {
        err << "tavrel: cannot write " << options_.shotOnExit << "\n";
        status = 1;
    }
    rememberWindowState();

    host_.shutdown();
    closeWindow();
    // As in the scripted runner: a log that misses events is a failed output.
    if (host_.eventLog().hasFailed()) {
        err << "tavrel: cannot write the event log " << options_.logFile << "\n";
        status = 1;
    }
    return status;
}

void WindowRunner::rebuildAfterResize() {
    if (!resizePending_ || secondsNow() - resizedAt_ < kResizeSettleSeconds) return;
    const WindowScale scale = currentScale();
    if (scale.viewSize() == stage::Director::instance().getWinSize()) {
        resizePending_ = false;
        return;
    }
    if (!host_.rebuildAtSize(scale.viewSize())) return;  // asked again next frame
    resizePending_ = false;
    // The mouse's points map onto the view of the new size.
    scale_ = scale;
    stage::Engine::instance().setSurfaceSize(scale_.surfaceSize());
    // A renderer of the new size; the old one drew at the old size.
    if (auto fresh = stage::createWindowRenderer(window_, presenterKind_)) renderer_ = std::move(fresh);
}

double WindowRunner::displayPeriod() const {
    SDL_DisplayMode mode;
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return 1.0 / kDefaultRefreshHz;
}

WindowScale WindowRunner::currentScale() const {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    return WindowScale(stage::Size(float(w), float(h)), stage::Size(float(pw), float(ph)));
}

void WindowRunner::toggleFullscreen() {
    if (!window_) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowRunner::setWindowIcon() {
    // The app's picture: the first letter of its name on a red tile.
    // Decoded as every picture of the assets is (its size checked first; from a zip too).
    const std::string path = stage::FileUtils::instance().fullPathForFilename("title_1.png");
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!stage::decodeImageFile(path, w, h, rgba)) return;
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
}

void WindowRunner::rememberWindowState() {
    if (!window_) return;
    WindowState state;
    state.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (state.fullscreen) {
        state.size = windowedSize_;
    } else {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        state.size = stage::Size(float(w), float(h));
    }
    state.save(stage::FileUtils::instance().getWritablePath());
}

namespace {

// Whole milliseconds, rounded up: a frame is never run early, and a wait is never zero.
int waitMs(double seconds) { return std::max(1, static_cast<int>(std::ceil(seconds * 1000.0))); }

}  // namespace

void WindowRunner::handlePendingEvents() {
    // The display's events read once (each SDL_PollEvent would read the connection again), then
    // handled from SDL's queue.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handleEvent(event);
}

void WindowRunner::sleepFor(double seconds) { SDL_Delay(static_cast<Uint32>(waitMs(seconds))); }

void WindowRunner::waitForEvents(double seconds) {
    const int ms = waitMs(seconds);
    if (!driverWaits_) {
        SDL_Delay(static_cast<Uint32>(ms));
        return;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms)) handleEvent(event);
}

void WindowRunner::placeCandidateWindow() {
    // The input method's candidate window goes at the caret of the box being edited.
    stage::Rect caret;
    if (!window_ || !stage::TextInput::instance().caretRect(caret)) return;
    // The caret is in the view's pixels, the candidate window's place in the window's units.
    const stage::Rect at = scale_.toWindowRect(caret);
    SDL_Rect r{int(std::lround(at.getMinX())), int(std::lround(at.getMinY())),
               std::max(1, int(std::lround(at.size.width))), std::max(1, int(std::lround(at.size.height)))};
    const std::array<int, 4> place{r.x, r.y, r.w, r.h};
    if (place == candidateRect_) return;
    candidateRect_ = place;
    SDL_SetTextInputRect(&r);
}

void WindowRunner::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
            // Only this window's (SDL may open others of its own for a moment).
            if (window_ && event.window.windowID != 0 && event.window.windowID != SDL_GetWindowID(window_)) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                    if (renderer_) renderer_->windowExposed();
                    break;
                case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    resizePending_ = true;
                    resizedAt_ = secondsNow();
                    if (window_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN))
                        windowedSize_ = stage::Size(float(event.window.data1), float(event.window.data2));
                    break;
#if SDL_VERSION_ATLEAST(2, 0, 18)
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    // Another display, perhaps another rate.
                    refreshPeriod_ = displayPeriod();
                    break;
#endif
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: host_.enterBackground(); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED: host_.enterForeground(); break;
                default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: host_.enterBackground(); break;
        case SDL_APP_DIDENTERFOREGROUND: host_.enterForeground(); break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
            mouseDown_ = true;
            host_.input(stage::InputEvent::touch(stage::InputEvent::Kind::TOUCH_BEGAN, kTouchId,
                                                 stage::Vec2(float(event.button.x), float(event.button.y))));
            break;
        case SDL_MOUSEMOTION:
            if (!mouseDown_) break;
            host_.input(stage::InputEvent::touch(stage::InputEvent::Kind::TOUCH_MOVED, kTouchId,
                                                 stage::Vec2(float(event.motion.x), float(event.motion.y))));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            host_.input(stage::InputEvent::touch(stage::InputEvent::Kind::TOUCH_ENDED, kTouchId,
                                                 stage::Vec2(float(event.button.x), float(event.button.y))));
            break;
        case SDL_MOUSEWHEEL: {
            if (!stage::Engine::isRunning() || !stage::Engine::instance().acceptsInput()) break;
            // Where the pointer is, as a drag: a step down shows what lies further down.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            // Pointer and steps in the window's units, mapped onto the view as the finger's are.
            const stage::Vec2 drag = scale_.toViewDistance(
                stage::Vec2(flip * event.wheel.preciseX * kWheelStep, -flip * event.wheel.preciseY * kWheelStep));
            const stage::Vec2 at =
                stage::Engine::instance().toView(stage::Vec2(float(event.wheel.mouseX), float(event.wheel.mouseY)));
            const float h = stage::Director::instance().getWinSize().height;
            stage::ui::scrollWheelAt(stage::Director::instance().getRunningScene(), stage::Vec2(at.x, h - at.y), drag);
            break;
        }
        case SDL_TEXTINPUT:
            for (const std::string& cp : splitCodePoints(event.text.text)) host_.input(stage::InputEvent::typed(cp));
            break;
        case SDL_TEXTEDITING: host_.input(stage::InputEvent::composing(event.edit.text)); break;
        case SDL_TEXTEDITING_EXT:
            host_.input(stage::InputEvent::composing(event.editExt.text ? event.editExt.text : ""));
            SDL_free(event.editExt.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            const bool repeat = event.key.repeat != 0;
            const SDL_Keycode sym = event.key.keysym.sym;
            if (clipboardKey(event.key, host_)) break;
            if (sym == SDLK_F11) {
                if (down && !repeat) toggleFullscreen();
                break;
            }
            if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
                if (repeat) break;
                host_.input(down ? stage::InputEvent::keyDown(stage::KeyCode::BACK)
                                 : stage::InputEvent::keyUp(stage::KeyCode::BACK));
            } else if (sym == SDLK_BACKSPACE || sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
                // Typing when an edit box is being edited, else a key: the engine decides.
                const stage::KeyCode code = sym == SDLK_BACKSPACE ? stage::KeyCode::BACKSPACE : stage::KeyCode::ENTER;
                host_.input(stage::InputEvent::editKey(code, down, repeat));
            }
            break;
        }
        default: break;
    }
}

}  // namespace host
