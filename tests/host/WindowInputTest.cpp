// The desktop window's input beyond the finger and the keys: the clipboard (Ctrl+V, Shift+Insert,
// Ctrl+C) through the X server's clipboard, the input method's composed text, and the mouse
// wheel on the lists; and the window's own state: its icon, full screen, the size it reopens at. The real app runs in a
// real X11 window on an Xvfb server started here; the keys and the mouse come from xdotool, the clipboard from xclip,
// as a user's would.
#include <sys/prctl.h>
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/menu/MenuSence.h"
#include "app/menu/WebPagePopup.h"
#include "app/shell/AppEntry.h"
#include "tests/host/HostTestScenes.h"
#include "tests/host/HostTestUtil.h"
#include "tests/host/PngPixels.h"
#include "tests/host/XvfbServer.h"
#include "host/common/HeadlessRunner.h"
#include "host/common/WindowRunner.h"
#include "stage/director/Engine.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/ui/Layout.h"
#include "stage/base/Utf8.h"
#include "stage/director/Application.h"
#include "stage/director/Director.h"
#include "stage/node/Scene.h"
#include "stage/render/Renderer.h"
#include "stage/input/TextInput.h"
#include "stage/node/Label.h"
#include "stage/ui/Button.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/ListView.h"
// Last: it brings in Xlib, whose macros (None, Bool, Status) would clash with the headers above.
#include <SDL_syswm.h>

using hosttest::TempDir;
using stage::utf8Length;
using stage::utf8PrefixBytes;
using stage::utf8Repair;

namespace {

const std::string kZhong = "\xE4\xB8\xAD";  // 中

host::AppFactory appEntry() {
    return [] {
        tavrelEntry(nullptr);
        return stage::Engine::instance().application();
    };
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The first edit box of the tree, in drawing order.
stage::ui::EditBox* findEditBox(stage::Node* node) {
    if (!node) return nullptr;
    if (auto* box = dynamic_cast<stage::ui::EditBox*>(node)) return box;
    for (stage::Node* child : node->getSortedChildren())
        if (stage::ui::EditBox* box = findEditBox(child)) return box;
    return nullptr;
}

stage::ui::EditBox* runningEditBox() { return findEditBox(stage::Director::instance().getRunningScene()); }

// Runs a shell command on the test's X server; its exit status.
int shell(const std::string& cmd) { return std::system(cmd.c_str()); }

unsigned long xWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

// A run of the window driven step by step from its frame hook: each step is asked once a frame
// until it says it is done; the run ends after the last one (or at the frame limit, a failure).
class WindowSession {
public:
    using Step = std::function<bool(unsigned frame)>;

    explicit WindowSession(const std::string& screen = "1024x768x24") : xvfb_(screen) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_VIDEODRIVER");
        xvfb_.use();
    }
    bool serverUp() const { return !xvfb_.display().empty(); }

    // Runs `scene` through the steps; false (with a failure recorded) when they did not all end.
    void run(const std::string& scene, const std::vector<Step>& steps, const std::string& dataDir,
             const std::function<void(host::HostOptions&)>& change = {}) {
        host::HostOptions o;
        o.size = stage::Size(640, 384);
        o.dataDir = dataDir;
        o.dataDirGiven = true;
        o.sceneName = scene;
        if (change) change(o);
        host::WindowRunner window(o);
        if (prepare_) prepare_(window);
        window_ = &window;
        size_t next = 0;
        window.setFrameLimit(1200);
        window.setFrameHook([&](unsigned n) {
            while (next < steps.size() && steps[next](n)) ++next;
            if (next == steps.size()) window.handleEvent(quitEvent());
        });
        std::ostringstream err;
        hosttest::TaggedWarnings log("window");
        EXPECT_EQ(window.run(appEntry(), err), 0) << err.str();
        EXPECT_EQ(next, steps.size()) << "step " << next << " of " << scene << " did not end";
        window_ = nullptr;
        lastErr_ = err.str();
        lastLog_ = log.text();
    }
    // What the last run said on its error stream, and the window's warnings in the log.
    const std::string& lastErr() const { return lastErr_; }
    const std::string& lastLog() const { return lastLog_; }

    host::WindowRunner& window() { return *window_; }
    // Called with each run's window before it opens (e.g. to settle background work).
    void setPrepare(std::function<void(host::WindowRunner&)> prepare) { prepare_ = std::move(prepare); }
    std::string windowId() { return std::to_string(xWindowOf(window_->window())); }

    // Keys and clicks as the user gives them, to the window (given the focus first).
    void keys(const std::string& keys) {
        ASSERT_EQ(shell("xdotool windowfocus --sync " + windowId() + " key --clearmodifiers " + keys), 0);
    }
    // A click on a scene point (origin bottom left).
    void click(const stage::Vec2& scenePoint) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_->window(), &w, &h);
        ASSERT_EQ(shell("xdotool mousemove --window " + windowId() + " " + std::to_string(int(scenePoint.x)) + " " +
                        std::to_string(h - int(scenePoint.y)) + " click 1"),
                  0);
    }
    // Owns the X clipboard with these bytes (xclip stays in the background serving them).
    void setClipboard(const std::string& bytes, const std::string& file) {
        std::ofstream(file, std::ios::binary) << bytes;
        ASSERT_EQ(shell("xclip -selection clipboard -i " + file), 0);
        // xclip hands the selection to a child of its own, which may take it only after the
        // command has returned: wait until the clipboard gives these bytes back, so a key sent
        // next finds them (and a copy made next is not overwritten by them afterwards).
        bool held = false;
        for (int i = 0; i < 200 && !held; ++i) {
            held = shell("xclip -selection clipboard -o 2>/dev/null | cmp -s - " + file) == 0;
            if (!held) usleep(25000);
        }
        ASSERT_TRUE(held) << "the clipboard never held " << file;
    }

    // Steps: wait for a condition or a number of frames.
    static Step waitUntil(std::function<bool()> cond) {
        return [cond](unsigned) { return cond(); };
    }
    static Step waitFrames(unsigned count) {
        auto start = std::make_shared<unsigned>(0);
        return [start, count](unsigned n) {
            if (*start == 0) *start = n;
            return n >= *start + count;
        };
    }
    static Step act(std::function<void()> f) {
        return [f](unsigned) {
            f();
            return true;
        };
    }

private:
    static SDL_Event quitEvent() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        return e;
    }
    hosttest::Xvfb xvfb_;
    host::WindowRunner* window_ = nullptr;
    std::function<void(host::WindowRunner&)> prepare_;
    std::string lastErr_, lastLog_;
};

// Steps that open the scene's edit box with a click and wait for it to edit.
std::vector<WindowSession::Step> startEditing(WindowSession& s) {
    return {
        WindowSession::waitUntil([] {
            stage::ui::EditBox* b = runningEditBox();
            return b && b->isRunning() && b->isVisible();
        }),
        WindowSession::waitFrames(45),  // past the scene's entrance
        WindowSession::act([&s] {
            stage::ui::EditBox* b = runningEditBox();
            s.click(b->convertToWorldSpace(
                stage::Vec2(b->getContentSize().width * 0.5f, b->getContentSize().height * 0.5f)));
        }),
        WindowSession::waitUntil([] { return runningEditBox()->isEditing(); }),
        // From an empty box (the banner's starts with the stored text).
        WindowSession::act([] { runningEditBox()->setText(""); }),
    };
}

// The clipboard's text pasted into each kind of box: cut to its limit, line breaks as the box
// treats them; Ctrl+C puts the box's text back on the clipboard.
TEST(WindowInput, APasteThroughTheXClipboardKeepsEachBoxsLimit) {
    struct Case {
        const char* scene;
        const char* keys;
        std::string clipboard, want;
    };
    const std::string mixed = repeat(kZhong + "a\nb", 150);  // 600 code points with line breaks
    const std::vector<Case> cases = {
        {"Game610GameSence", "ctrl+v", std::string(60, 'x'), std::string(50, 'x')},             // the banner's box
        {"CommentSence", "shift+Insert", mixed, mixed.substr(0, utf8PrefixBytes(mixed, 500))},  // feedback
        {"Game610TopicUpdateSence", "ctrl+v", "one\r\ntwo " + repeat(kZhong, 60),
         "one\ntwo " + repeat(kZhong, 42)},  // the editor
    };
    WindowSession s;
    ASSERT_TRUE(s.serverUp()) << "Xvfb did not start (scripts/deps.sh installs it)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        TempDir dir;
        std::vector<WindowSession::Step> steps = startEditing(s);
        std::string copied;
        steps.push_back(WindowSession::act([&] {
            s.setClipboard(c.clipboard, dir.file("clip"));
            s.keys(c.keys);
        }));
        steps.push_back(WindowSession::waitUntil([] { return !runningEditBox()->getText().empty(); }));
        steps.push_back(WindowSession::act([&] {
            EXPECT_EQ(runningEditBox()->getText(), c.want);
            EXPECT_TRUE(runningEditBox()->isEditing());
            s.setClipboard("old", dir.file("clip2"));
            s.keys("ctrl+c");
        }));
        // The key has reached the window once the clipboard gives its text (xclip held "old").
        steps.push_back(WindowSession::waitUntil([&] {
            char* now = SDL_GetClipboardText();
            const bool copiedYet = now && c.want == now;
            SDL_free(now);
            return copiedYet;
        }));
        // Read back by another X client while the window runs (and answers it).
        steps.push_back(WindowSession::act([&] {
            ASSERT_EQ(shell("(xclip -selection clipboard -o > " + dir.file("copied") + ".part; mv " +
                            dir.file("copied") + ".part " + dir.file("copied") + ") &"),
                      0);
        }));
        steps.push_back(WindowSession::waitUntil([&] {
            copied = hosttest::readFile(dir.file("copied"));
            return !copied.empty();
        }));
        // Pasted back from the window's own clipboard (it answers while the paste waits).
        steps.push_back(WindowSession::act([&] {
            runningEditBox()->setText("");
            s.keys(c.keys);
        }));
        steps.push_back(WindowSession::waitUntil([] { return !runningEditBox()->getText().empty(); }));
        steps.push_back(WindowSession::act([&] { EXPECT_EQ(runningEditBox()->getText(), c.want); }));
        s.run(c.scene, steps, dir.file("data"));
        EXPECT_EQ(copied, c.want);
        EXPECT_EQ(s.lastErr(), "");
        EXPECT_EQ(s.lastLog(), "");  // nothing cut but by the box's limit
    }
}

// What no clipboard should hold: megabytes (the largest handed over in pieces, as owners do
// with large texts), broken UTF-8 and NUL bytes. Each paste is had at once and cut to the box's
// limit, again on a second Ctrl+V; a clipboard cut to what a paste reads is said in one line.
TEST(WindowInput, ABadClipboardKeepsTheLimitAndTheTextWhole) {
    auto big = [](size_t bytes) {
        std::string out(bytes, 'z');
        for (size_t i = 0; i < out.size(); i += 1031) out[i] = '\xFF';
        return out;
    };
    const std::string cutLine =
        "W/window: the clipboard holds more than 64 KiB of text: only its first 64 KiB are pasted\n";
    struct Case {
        const char* name;
        std::string clip, want, line;
    };
    const std::string bigWant = "\xEF\xBF\xBD" + std::string(499, 'z');
    const std::vector<Case> cases = {
        {"1 MB", big(1u << 20), bigWant, cutLine},
        {"10 MB, in pieces", big(10u << 20), bigWant, cutLine},
        {"a NUL ends it", std::string("ab\xC3(\0cd", 7), "ab\xEF\xBF\xBD(", ""},
        // The cut sequences are U+FFFD, 700 of them after the first.
        {"broken sequences", std::string("\xF0\x9F\x98", 3) + repeat("\xE4\xB8", 700), repeat("\xEF\xBF\xBD", 500), ""},
    };
    WindowSession s;
    ASSERT_TRUE(s.serverUp()) << "Xvfb did not start (scripts/deps.sh installs it)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<WindowSession::Step> steps = startEditing(s);
        steps.push_back(WindowSession::act([&] {
            s.setClipboard(c.clip, dir.file("clip"));
            s.keys("ctrl+v");
        }));
        for (int paste = 0; paste < 2; ++paste) {
            steps.push_back(WindowSession::waitUntil([] { return !runningEditBox()->getText().empty(); }));
            steps.push_back(WindowSession::act([&, paste] {
                SCOPED_TRACE(paste == 0 ? "first paste" : "second paste");
                const std::string text = runningEditBox()->getText();
                EXPECT_TRUE(runningEditBox()->isEditing());
                EXPECT_EQ(text, c.want);
                if (paste == 0) {
                    runningEditBox()->setText("");
                    s.keys("ctrl+v");
                }
            }));
        }
        s.run("CommentSence", steps, dir.file("data"));
        EXPECT_EQ(s.lastErr(), "");
        EXPECT_EQ(s.lastLog(), c.line + c.line);
    }
}

}  // namespace

namespace {

SDL_Event editingEvent(const std::string& text) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::snprintf(e.edit.text, sizeof e.edit.text, "%s", text.c_str());
    e.edit.start = 0;
    e.edit.length = 0;
    return e;
}

// The input method's text as SDL hands it over: shown underlined at the caret of the feedback box,
// not typed; the typed text takes its place. A composition far longer than the box is cut and
// never stored.
TEST(WindowInput, TheInputMethodsCompositionShowsAtTheCaretUntilTyped) {
    WindowSession s;
    ASSERT_TRUE(s.serverUp()) << "Xvfb did not start (scripts/deps.sh installs it)";
    TempDir dir;
    std::vector<WindowSession::Step> steps = startEditing(s);
    steps.push_back(WindowSession::act([] {
        runningEditBox()->setText("ab");
        SDL_Event e = editingEvent("nihao");
        SDL_PushEvent(&e);
    }));
    steps.push_back(WindowSession::waitUntil([] { return !runningEditBox()->getComposition().empty(); }));
    steps.push_back(WindowSession::waitFrames(2));
    steps.push_back(WindowSession::act([&] {
        stage::ui::EditBox* box = runningEditBox();
        EXPECT_EQ(box->getComposition(), "nihao");
        EXPECT_EQ(box->getText(), "ab");
        // The underline in the window, in the text colour (black), under the composed letters.
        ASSERT_TRUE(s.window().renderer()->saveScreenshot(dir.file("composing.png")));
        const std::vector<stage::Rect> lines = box->getCompositionUnderline();
        ASSERT_EQ(lines.size(), 1u);
        const stage::AffineTransform world = box->getNodeToWorldTransform();
        const stage::Rect r = world.applyRect(lines[0]);
        int w = 0, h = 0;
        SDL_GetWindowSize(s.window().window(), &w, &h);
        int dark = 0, lit = 0;
        for (float x = r.getMinX() + 1.f; x < r.getMaxX() - 1.f; x += 1.f) {
            const stage::Color4B on = s.window().renderer()->pixelAt(int(x), h - 1 - int(r.getMidY()));
            const stage::Color4B below = s.window().renderer()->pixelAt(int(x), h - 1 - int(r.getMinY()) + 3);
            if (on.r < 80 && on.g < 80 && on.b < 80) ++dark;
            if (below.r > 120 || below.g > 120 || below.b > 120) ++lit;
        }
        EXPECT_GT(dark, int(r.size.width * 0.7f));
        EXPECT_GT(lit, int(r.size.width * 0.7f));
        // What the input method types replaces it.
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "\xE4\xBD\xA0\xE5\xA5\xBD");
        SDL_PushEvent(&typed);
    }));
    steps.push_back(WindowSession::waitUntil([] { return runningEditBox()->getText() != "ab"; }));
    steps.push_back(WindowSession::act([] {
        EXPECT_EQ(runningEditBox()->getText(), "ab\xE4\xBD\xA0\xE5\xA5\xBD");
        EXPECT_EQ(runningEditBox()->getComposition(), "");
        // A composition of 3000 characters, broken bytes and a NUL among them (the long form SDL
        // hands over in memory of its own).
        const std::string lng = repeat(kZhong, 3000) + "\xFF";
        SDL_Event e{};
        e.type = SDL_TEXTEDITING_EXT;
        e.editExt.text = static_cast<char*>(SDL_malloc(lng.size() + 1));
        std::memcpy(e.editExt.text, lng.c_str(), lng.size() + 1);
        SDL_PushEvent(&e);
    }));
    steps.push_back(WindowSession::waitUntil([] { return !runningEditBox()->getComposition().empty(); }));
    steps.push_back(WindowSession::waitFrames(2));
    steps.push_back(WindowSession::act([&] {
        EXPECT_EQ(utf8Length(runningEditBox()->getComposition()), stage::ui::EditBox::MAX_COMPOSITION);
        EXPECT_EQ(runningEditBox()->getText(), "ab\xE4\xBD\xA0\xE5\xA5\xBD");
        ASSERT_TRUE(s.window().renderer()->saveScreenshot(dir.file("long.png")));
        SDL_Event e = editingEvent("");
        SDL_PushEvent(&e);
    }));
    steps.push_back(WindowSession::waitUntil([] { return runningEditBox()->getComposition().empty(); }));
    s.run("CommentSence", steps, dir.file("data"));
    if (const char* keep = std::getenv("TAVREL_KEEP_SHOTS")) {
        std::string cmd = std::string("cp ") + dir.file("composing.png") + " " + dir.file("long.png") + " " + keep;
        EXPECT_EQ(shell(cmd), 0);
    }
}

}  // namespace

namespace {

stage::ui::ListView* findList(stage::Node* node) {
    if (!node) return nullptr;
    if (auto* list = dynamic_cast<stage::ui::ListView*>(node)) return list;
    for (stage::Node* child : node->getSortedChildren())
        if (stage::ui::ListView* list = findList(child)) return list;
    return nullptr;
}

stage::ui::ListView* runningList() { return findList(stage::Director::instance().getRunningScene()); }

// The saved list of 30 texts: the wheel over it scrolls it step by step to its end, and back.
TEST(WindowInput, TheWheelScrollsTheSavedListToItsEnd) {
    WindowSession s;
    ASSERT_TRUE(s.serverUp()) << "Xvfb did not start (scripts/deps.sh installs it)";
    TempDir dir;
    const std::string data = dir.file("data");
    ASSERT_EQ(shell("mkdir -p " + data), 0);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data + "/user_record.db3").c_str(), &db), SQLITE_OK);
        std::string sql = "create table t_topic_game610(id integer primary key autoincrement,d_content text);";
        for (int i = 1; i <= 30; ++i)
            sql += "insert into t_topic_game610(d_content) values('text " + std::to_string(i) + "');";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    std::string pointer;
    float start = 0.f, afterTwo = 0.f;
    std::vector<WindowSession::Step> steps = {
        WindowSession::waitUntil([] {
            stage::ui::ListView* l = runningList();
            return l && l->isRunning() && l->getItems().size() == 30;
        }),
        WindowSession::waitFrames(45),
        WindowSession::act([&] {
            stage::ui::ListView* l = runningList();
            start = l->getInnerContainerPosition().y;
            const stage::Vec2 mid = l->convertToWorldSpace(
                stage::Vec2(l->getContentSize().width * 0.5f, l->getContentSize().height * 0.5f));
            int w = 0, h = 0;
            SDL_GetWindowSize(s.window().window(), &w, &h);
            pointer = std::to_string(int(mid.x)) + " " + std::to_string(h - int(mid.y));
            ASSERT_EQ(shell("xdotool mousemove --window " + s.windowId() + " " + pointer + " click --repeat 2 5"), 0);
        }),
        WindowSession::waitFrames(10),
        WindowSession::act([&] {
            afterTwo = runningList()->getInnerContainerPosition().y;
            ASSERT_EQ(
                shell("xdotool mousemove --window " + s.windowId() + " " + pointer + " click --repeat 200 --delay 1 5"),
                0);
        }),
        WindowSession::waitFrames(10),
        WindowSession::act([&] {
            stage::ui::ListView* l = runningList();
            // At the end: the inner container's top-left stands at the list's top, the last row in view.
            EXPECT_FLOAT_EQ(l->getInnerContainerPosition().y, 0.f);
            EXPECT_LT(start, -200.f);                 // the rows did not fit at the start
            EXPECT_GT(afterTwo, start + 50.f);        // two steps moved it ...
            EXPECT_LT(afterTwo, start + 200.f);       // ... by about two steps
            EXPECT_EQ(l->getCurSelectedIndex(), -1);  // scrolling selects nothing
            ASSERT_EQ(
                shell("xdotool mousemove --window " + s.windowId() + " " + pointer + " click --repeat 200 --delay 1 4"),
                0);
        }),
        WindowSession::waitFrames(10),
        WindowSession::act([&] { EXPECT_FLOAT_EQ(runningList()->getInnerContainerPosition().y, start); }),
    };
    s.run("Game610TopicListSence", steps, data);
}

}  // namespace

namespace {

// A window manager on the test's X server, for as long as the object lives.
class WindowManager {
public:
    WindowManager() {
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // dies with the test, as the X server does
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~WindowManager() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    // Waits until the window manager runs on the screen, up to 20 s; false if it never did or
    // ended. A window opened before it runs is taken over meanwhile (moved into a frame of its
    // own, focused anew) while the test clicks or types into it. It runs once it answers a
    // request that only its event loop answers: asked for the frame a window of ours would get,
    // it sets it on the window. Asked again every 100 ms (a request sent before it watches the
    // screen goes to no one).
    bool runsOnTheScreen() const {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return false;
        const Window root = DefaultRootWindow(display);
        const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
        const Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(display, probe, PropertyChangeMask);
        bool answered = false;
        for (int i = 0; i < 2000 && !answered && running(); ++i) {
            if (i % 10 == 0) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = probe;
                e.xclient.message_type = request;
                e.xclient.format = 32;
                XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
                XFlush(display);
            }
            usleep(10 * 1000);
            while (XPending(display) > 0) {
                XEvent e;
                XNextEvent(display, &e);
                if (e.type == PropertyNotify && e.xproperty.atom == extents) answered = true;
            }
        }
        XDestroyWindow(display, probe);
        XCloseDisplay(display);
        return answered;
    }

private:
    pid_t pid_ = -1;
};

// The window reopens at the size and full-screen state it was closed with; --size overrides the
// remembered size, --fullscreen covers the screen (1024 x 768) and the app sees that size. The window has the app's
// name and icon.
TEST(WindowInput, TheWindowReopensAsItWasClosedAndFullScreenCoversTheScreen) {
    WindowSession s;
    ASSERT_TRUE(s.serverUp()) << "Xvfb did not start (scripts/deps.sh installs it)";
    WindowManager wm;
    TempDir dir;
    const std::string data = dir.file("data");
    ASSERT_EQ(shell("mkdir -p " + data), 0);
    ASSERT_TRUE(wm.runsOnTheScreen()) << "openbox did not start (scripts/deps.sh installs it)";

    struct Run {
        const char* name;
        stage::Size size;  // the option; zero: none
        bool fullscreen;   // the option
        int wantW, wantH;  // the window and the app's screen
        bool wantFullscreen;
        std::string fileAfter;
        std::string fileBefore = "";  // written before the run; empty: the last run's
    };
    const std::vector<Run> runs = {
        {"first start, --size", stage::Size(500, 300), false, 500, 300, false, "size 500x300\nfullscreen 0\n"},
        {"remembered size", stage::Size(), false, 500, 300, false, "size 500x300\nfullscreen 0\n"},
        {"--fullscreen", stage::Size(), true, 1024, 768, true, "size 500x300\nfullscreen 1\n"},
        {"remembered full screen", stage::Size(), false, 1024, 768, true, "size 500x300\nfullscreen 1\n"},
        {"--size over it", stage::Size(400, 240), false, 400, 240, false, "size 400x240\nfullscreen 0\n"},
        {"remembered beyond the screen", stage::Size(), false, 1024, 768, false, "size 1024x768\nfullscreen 0\n",
         "size 16384x16384\nfullscreen 0\n"},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        if (!r.fileBefore.empty()) std::ofstream(data + "/window.txt") << r.fileBefore;
        std::string icon, name;
        std::vector<WindowSession::Step> steps = {
            WindowSession::waitFrames(20),
            WindowSession::act([&] {
                int w = 0, h = 0;
                SDL_GetWindowSize(s.window().window(), &w, &h);
                EXPECT_EQ(w, r.wantW);
                EXPECT_EQ(h, r.wantH);
                const stage::Size app = stage::Director::instance().getWinSize();
                EXPECT_EQ(app.width, float(r.wantW));
                EXPECT_EQ(app.height, float(r.wantH));
                EXPECT_EQ((SDL_GetWindowFlags(s.window().window()) & SDL_WINDOW_FULLSCREEN) != 0, r.wantFullscreen);
                const std::string id = s.windowId();
                ASSERT_EQ(shell("xprop -id " + id + " _NET_WM_ICON WM_NAME > " + dir.file("props") + " 2>&1"), 0);
                const std::string props = hosttest::readFile(dir.file("props"));
                EXPECT_NE(props.find("_NET_WM_ICON(CARDINAL) = 	Icon (180 x 180)"), std::string::npos) << props;
                EXPECT_NE(props.find("WM_NAME(STRING) = \"Tavrel\""), std::string::npos) << props;
            }),
        };
        s.run("MenuSence", steps, data, [&](host::HostOptions& o) {
            o.size = r.size;
            o.fullscreen = r.fullscreen;
        });
        EXPECT_EQ(hosttest::readFile(data + "/window.txt"), r.fileAfter);
    }
}

// F11 toggles full screen and a resized window keeps its new size: once a size has held for a
// moment, the running screen is built again at it (the app sees the new size) without a
// transition; the window reopens at its last windowed size.
TEST(WindowInput, F11AndResizingRebuildTheScreenAtTheNewSize) {
    WindowSession s;
    ASSERT_TRUE(s.serverUp()) << "Xvfb did not start (scripts/deps.sh installs it)";
    WindowManager wm;
    TempDir dir;
    const std::string data = dir.file("data");
    ASSERT_EQ(shell("mkdir -p " + data), 0);
    ASSERT_TRUE(wm.runsOnTheScreen()) << "openbox did not start (scripts/deps.sh installs it)";
    stage::Scene* first = nullptr;
    auto appSize = [] { return stage::Director::instance().getWinSize(); };
    auto layerOf = [] {
        stage::Scene* scene = stage::Director::instance().getRunningScene();
        return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
    };
    stage::Node* firstLayer = nullptr;
    std::string firstClass;
    std::vector<WindowSession::Step> steps = {
        WindowSession::waitUntil([&] {
            stage::Node* layer = layerOf();
            return layer && std::string(typeid(*layer).name()).find("MenuSence") != std::string::npos;
        }),
        WindowSession::waitFrames(10),
        WindowSession::act([&] {
            first = stage::Director::instance().getRunningScene();
            firstLayer = layerOf();
            ASSERT_NE(firstLayer, nullptr);
            firstClass = typeid(*firstLayer).name();
            EXPECT_EQ(appSize(), stage::Size(500, 300));
            s.keys("F11");
        }),
        WindowSession::waitUntil([&] { return appSize() == stage::Size(1024, 768); }),
        WindowSession::waitFrames(2),
        WindowSession::act([&] {
            // A fresh screen of the same class, shown at once (no transition between).
            EXPECT_NE(stage::Director::instance().getRunningScene(), first);
            EXPECT_NE(layerOf(), firstLayer);
            ASSERT_NE(layerOf(), nullptr);
            EXPECT_EQ(std::string(typeid(*layerOf()).name()), firstClass);
            int w = 0, h = 0;
            SDL_GetWindowSize(s.window().window(), &w, &h);
            EXPECT_EQ(w, 1024);
            EXPECT_EQ(h, 768);
            const std::vector<uint8_t> px = s.window().renderer()->readPixels();
            EXPECT_EQ(px.size(), size_t(1024) * 768 * 4);
            s.keys("F11");
        }),
        WindowSession::waitUntil([&] { return appSize() == stage::Size(500, 300); }),
        WindowSession::act([&] { ASSERT_EQ(shell("xdotool windowsize --sync " + s.windowId() + " 600 360"), 0); }),
        WindowSession::waitUntil([&] { return appSize() == stage::Size(600, 360); }),
    };
    s.run("MenuSence", steps, data, [&](host::HostOptions& o) { o.size = stage::Size(500, 300); });
    EXPECT_EQ(hosttest::readFile(data + "/window.txt"), "size 600x360\nfullscreen 0\n");
}

// A start in full screen (by --fullscreen or as remembered) left with F11 goes back to the
// remembered windowed size, or the default 1280 x 768 when none is remembered, never to a window
// as large as the screen; the file keeps the windowed size, not the screen's.
TEST(WindowInput, F11AfterAStartInFullScreenGoesBackToTheWindowedSize) {
    WindowSession s("1600x1000x24");
    ASSERT_TRUE(s.serverUp()) << "Xvfb did not start (scripts/deps.sh installs it)";
    WindowManager wm;
    ASSERT_TRUE(wm.runsOnTheScreen()) << "openbox did not start (scripts/deps.sh installs it)";
    struct Case {
        const char* name;
        std::string fileBefore;
        bool fullscreenOption;
        int wantW, wantH;
    };
    const std::vector<Case> cases = {
        {"--fullscreen over a remembered size", "size 500x300\nfullscreen 0\n", true, 500, 300},
        {"remembered full screen and size", "size 600x360\nfullscreen 1\n", false, 600, 360},
        {"remembered full screen, no size", "fullscreen 1\n", false, 1280, 768},
    };
    auto appSize = [] { return stage::Director::instance().getWinSize(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string data = dir.file("data");
        ASSERT_EQ(shell("mkdir -p " + data), 0);
        std::ofstream(data + "/window.txt") << c.fileBefore;
        const stage::Size want(float(c.wantW), float(c.wantH));
        std::vector<WindowSession::Step> steps = {
            WindowSession::waitUntil([&] { return appSize() == stage::Size(1600, 1000); }),
            WindowSession::waitFrames(5),
            WindowSession::act([&] { s.keys("F11"); }),
            WindowSession::waitUntil([&] { return appSize() == want; }),
            // Held: no later step of the window manager's makes it the screen's size again.
            WindowSession::waitFrames(20),
            WindowSession::act([&] {
                int w = 0, h = 0;
                SDL_GetWindowSize(s.window().window(), &w, &h);
                EXPECT_EQ(w, c.wantW);
                EXPECT_EQ(h, c.wantH);
                EXPECT_EQ(appSize(), want);
                EXPECT_EQ(SDL_GetWindowFlags(s.window().window()) & SDL_WINDOW_FULLSCREEN, 0u);
            }),
        };
        s.run("MenuSence", steps, data, [&](host::HostOptions& o) {
            o.size = stage::Size();
            o.fullscreen = c.fullscreenOption;
        });
        EXPECT_EQ(hosttest::readFile(data + "/window.txt"),
                  "size " + std::to_string(c.wantW) + "x" + std::to_string(c.wantH) + "\nfullscreen 0\n");
    }
}

// ---- Resizing: what the fresh screen shows and keeps ----------------------------------------

// Every key of the settings store with its value, one a line.
std::string storeText() {
    std::string out;
    for (const auto& [key, value] : stage::SettingsStore::instance().allValues())
        out += key + "=" + value.asString() + "\n";
    return out;
}

using hosttest::readPng;

// Pixels whose colour (and alpha, unless colourOnly) differ; "where" names the first.
size_t pixelDifferences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, bool colourOnly,
                        std::string& where) {
    if (a.size() != b.size()) {
        where = "sizes differ";
        return a.size() + b.size() + 1;
    }
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2] && (colourOnly || a[i + 3] == b[i + 3]))
            continue;
        if (n++ == 0) where = "(" + std::to_string(int(i / 4) % w) + ", " + std::to_string(int(i / 4) / w) + ")";
    }
    return n;
}

stage::Size appSize() { return stage::Director::instance().getWinSize(); }

stage::Node* runningLayer() {
    stage::Scene* scene = stage::Director::instance().getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

bool runningIs(const char* cls) {
    stage::Node* layer = runningLayer();
    return layer && std::string(typeid(*layer).name()).find(cls) != std::string::npos;
}

// The option panel of the running display screen (its 800 x 480 layout).
stage::ui::Layout* runningPanel() {
    stage::Node* layer = runningLayer();
    if (!layer) return nullptr;
    for (stage::Node* child : layer->getChildren())
        if (auto* panel = dynamic_cast<stage::ui::Layout*>(child)) return panel;
    return nullptr;
}

// Steps: resize the window (through the window manager, as a drag of its edge does) and wait
// until the app runs at that size.
std::vector<WindowSession::Step> resizeTo(WindowSession& s, int w, int h, bool sync = true) {
    return {
        WindowSession::act([&s, w, h, sync] {
            ASSERT_EQ(shell("xdotool windowsize " + std::string(sync ? "--sync " : "") + s.windowId() + " " +
                            std::to_string(w) + " " + std::to_string(h)),
                      0);
        }),
        WindowSession::waitUntil([w, h] { return appSize() == stage::Size(float(w), float(h)); }),
    };
}

// A resize to 1000 x 600 and to 2400 x 1080 builds the banner screen again at that size: its
// frames are those of a scripted run at that size, frame for frame from the screen's first, kept
// and shown; the window is drawn at its own pixels (the same as its size here, so the mouse's
// points go to the engine as they are); the store is as it was.
TEST(WindowInput, AResizedWindowDrawsTheScreenAsAScriptedRunAtThatSize) {
    struct Target {
        int w, h;
        std::string shot;
        unsigned frames = 0;  // the frames the banner screen has run by the shot
    };
    std::vector<Target> targets = {{1000, 600, "", 0}, {2400, 1080, "", 0}};
    TempDir dir;
    constexpr unsigned kShotFrame = 90;
    constexpr double kFrameInterval = 0.025;
    for (size_t i = 0; i < targets.size(); ++i) {
        Target& t = targets[i];
        host::HostOptions o;
        o.headless = true;
        o.size = stage::Size(float(t.w), float(t.h));
        o.dataDir = dir.file("headless" + std::to_string(i));
        o.dataDirGiven = true;
        o.sceneName = "Game610GameSence";
        o.logFile = dir.file("log" + std::to_string(i));
        t.shot = dir.file("shot" + std::to_string(i) + ".png");
        host::HeadlessRunner headless(o);
        std::istringstream in("frames " + std::to_string(kShotFrame) + "\nshot " + t.shot + "\n");
        std::ostringstream err;
        ASSERT_EQ(headless.run(appEntry(), in, err), 0) << err.str();
        // The frame in which the banner screen first ran.
        long first = 0;
        for (const std::string& line : hosttest::lines(hosttest::readFile(o.logFile))) {
            jsonlite::Json e;
            if (jsonlite::parse(line, e) && e["event"].str == "scene" && e["class"].str == "Game610GameSence")
                first = std::lround(e["t"].num / kFrameInterval);
        }
        ASSERT_GT(first, 0);
        ASSERT_LT(first, long(kShotFrame));
        t.frames = unsigned(long(kShotFrame) - first + 1);
    }

    WindowSession s("2560x1200x24");
    ASSERT_TRUE(s.serverUp()) << "Xvfb did not start (scripts/deps.sh installs it)";
    WindowManager wm;
    ASSERT_TRUE(wm.runsOnTheScreen()) << "openbox did not start (scripts/deps.sh installs it)";
    s.setPrepare([](host::WindowRunner& w) { w.setSettleBackgroundWork(true); });
    std::string stored;
    unsigned fresh = 0;
    int compared = 0;
    std::vector<WindowSession::Step> steps = {
        WindowSession::waitUntil([] { return runningIs("Game610GameSence"); }),
        WindowSession::waitFrames(3),
        WindowSession::act([&] { stored = storeText(); }),
    };
    for (const Target& t : targets) {
        for (WindowSession::Step& step : resizeTo(s, t.w, t.h)) steps.push_back(step);
        // The hook runs after each frame: the fresh screen has run one frame when its size shows.
        steps.back() = [&fresh, inner = steps.back()](unsigned n) {
            if (!inner(n)) return false;
            fresh = n;
            return true;
        };
        steps.push_back([&, t](unsigned n) {
            if (n < fresh + t.frames - 1) return false;
            EXPECT_TRUE(runningIs("Game610GameSence"));
            int w = 0, h = 0, pw = 0, ph = 0;
            SDL_GetWindowSize(s.window().window(), &w, &h);
            SDL_GetWindowSizeInPixels(s.window().window(), &pw, &ph);
            EXPECT_EQ(pw, t.w);
            EXPECT_EQ(ph, t.h);
            EXPECT_EQ(stage::Engine::instance().getSurfaceSize(), stage::Size());
            const std::vector<uint8_t> want = readPng(t.shot, w, h);
            EXPECT_EQ(w, t.w);
            EXPECT_EQ(h, t.h);
            std::string where;
            EXPECT_EQ(pixelDifferences(want, s.window().renderer()->readPixels(), w, false, where), 0u)
                << t.w << "x" << t.h << " kept, first at " << where;
            EXPECT_EQ(pixelDifferences(want, s.window().renderer()->readShownPixels(), w, true, where), 0u)
                << t.w << "x" << t.h << " shown, first at " << where;
            EXPECT_EQ(storeText(), stored);
            if (HasFailure()) s.window().renderer()->saveScreenshot(t.shot + ".window.png");

            ++compared;
            return true;
        });
    }
    s.run("Game610GameSence", steps, dir.file("window"), [](host::HostOptions& o) { o.size = stage::Size(320, 192); });
    EXPECT_EQ(compared, int(targets.size()));
}

// The text typed into a banner screen's box and not yet submitted stays in the fresh box after a
// resize, which still edits it (what is typed next goes on from it), even through a 1 x 1 window;
// nothing is stored that the user did not store. Submitted, the text is stored and the panel
// hidden; a resize keeps it hidden and the store as the user left it.
TEST(WindowInput, AResizeKeepsTheTypedTextOfTheBannerAndItsHiddenPanel) {
    struct Case {
        const char* scene;
        const char* key;  // where the screen stores its text
    };
    for (const Case& c :
         {Case{"Game610GameSence", "userInputContentStr"}, Case{"Game610GameSence2", "userInputContentStr2"}}) {
        SCOPED_TRACE(c.scene);
        WindowSession s;
        ASSERT_TRUE(s.serverUp()) << "Xvfb did not start (scripts/deps.sh installs it)";
        WindowManager wm;
        TempDir dir;
        ASSERT_TRUE(wm.runsOnTheScreen()) << "openbox did not start (scripts/deps.sh installs it)";
        std::string stored;
        auto boxText = [] {
            stage::ui::EditBox* b = runningEditBox();
            return b ? b->getText() : std::string("(no box)");
        };
        std::vector<WindowSession::Step> steps = startEditing(s);
        auto add = [&steps](std::vector<WindowSession::Step> more) {
            for (WindowSession::Step& step : more) steps.push_back(step);
        };
        add({
            WindowSession::act([&] { s.keys("a b c"); }),
            WindowSession::waitUntil([&] { return boxText() == "abc"; }),
            WindowSession::act([&] { stored = storeText(); }),
        });
        add(resizeTo(s, 480, 288));
        add({
            WindowSession::waitFrames(2),
            WindowSession::act([&] {
                EXPECT_EQ(boxText(), "abc");
                ASSERT_NE(runningEditBox(), nullptr);
                EXPECT_TRUE(runningEditBox()->isEditing());
                EXPECT_EQ(storeText(), stored);
                EXPECT_EQ(stored.find(std::string(c.key) + "=abc"), std::string::npos);
                s.keys("d");
            }),
            WindowSession::waitUntil([&] { return boxText() == "abcd"; }),
        });
        // As small as the window manager lets it be.
        add({WindowSession::act([&] { ASSERT_EQ(shell("xdotool windowsize " + s.windowId() + " 1 1"), 0); }),
             WindowSession::waitUntil([] { return appSize().width < 100 && appSize().height < 100; }),
             WindowSession::waitFrames(2), WindowSession::act([&] {
                 EXPECT_EQ(boxText(), "abcd");
                 EXPECT_EQ(storeText(), stored);
             })});
        add(resizeTo(s, 400, 240));
        add({
            WindowSession::waitFrames(2),
            WindowSession::act([&] {
                EXPECT_EQ(boxText(), "abcd");
                EXPECT_EQ(storeText(), stored);
                // Return ends the edit (the animated text stores it there), the submit button
                // (the panel's last child) hides the panel (the banner stores it there).
                s.keys("Return");
                stage::ui::Layout* panel = runningPanel();
                ASSERT_NE(panel, nullptr);
                stage::Node* submit = panel->getChildren().back();
                s.click(submit->convertToWorldSpace(
                    stage::Vec2(submit->getContentSize().width * 0.5f, submit->getContentSize().height * 0.5f)));
            }),
            WindowSession::waitUntil([] { return runningPanel() && !runningPanel()->isVisible(); }),
            WindowSession::act([&] {
                stored = storeText();
                EXPECT_NE(stored.find(std::string(c.key) + "=abcd\n"), std::string::npos) << stored;
            }),
        });
        add(resizeTo(s, 440, 264));
        add({
            WindowSession::waitFrames(2),
            WindowSession::act([&] {
                ASSERT_NE(runningPanel(), nullptr);
                EXPECT_FALSE(runningPanel()->isVisible());
                EXPECT_EQ(storeText(), stored);
            }),
        });
        s.run(c.scene, steps, dir.file("data"), [](host::HostOptions& o) { o.size = stage::Size(400, 240); });
    }
}

// The running display screen's first label of its own (the banner, or the animated text).
stage::Label* runningShownText() {
    stage::Node* layer = runningLayer();
    if (!layer) return nullptr;
    for (stage::Node* child : layer->getChildren())
        if (auto* label = dynamic_cast<stage::Label*>(child)) return label;
    return nullptr;
}

// A box the user emptied (the submit button goes grey, the animated text shows nothing) is
// empty on the fresh screen after a resize, with the button grey and the animated text empty
// again, though the store still holds the last text submitted; the box is still edited and the
// input method's candidate window is placed at its caret in the resized window.
TEST(WindowInput, AResizeKeepsAnEmptiedBoxAndTheCandidateWindowAtItsCaret) {
    struct Case {
        const char* scene;
        bool showsTyping;  // the animated text shows what is typed; the banner only what is submitted
    };
    for (const Case& c : {Case{"Game610GameSence", false}, Case{"Game610GameSence2", true}}) {
        SCOPED_TRACE(c.scene);
        WindowSession s;
        ASSERT_TRUE(s.serverUp()) << "Xvfb did not start (scripts/deps.sh installs it)";
        WindowManager wm;
        TempDir dir;
        ASSERT_TRUE(wm.runsOnTheScreen()) << "openbox did not start (scripts/deps.sh installs it)";
        std::string stored, shownAtStart;
        std::array<int, 4> placeBefore{};
        auto submit = []() -> stage::ui::Button* {
            // The panel's button with the submit picture (its tag is shared with the rows' first).
            if (stage::ui::Layout* panel = runningPanel())
                for (stage::Node* child : panel->getChildren())
                    if (auto* b = dynamic_cast<stage::ui::Button*>(child);
                        b && b->getNormalFile() == "game610_button_submit.png")
                        return b;
            return nullptr;
        };
        // The screen's state with the box emptied, before and after the resize.
        auto expectEmptied = [&] {
            ASSERT_NE(runningEditBox(), nullptr);
            EXPECT_EQ(runningEditBox()->getText(), "");
            EXPECT_TRUE(runningEditBox()->isEditing());
            ASSERT_NE(submit(), nullptr);
            EXPECT_FALSE(submit()->isEnabled());
            ASSERT_NE(runningShownText(), nullptr);
            EXPECT_EQ(runningShownText()->getString(), c.showsTyping ? "" : shownAtStart);
            EXPECT_EQ(storeText(), stored);
        };
        std::vector<WindowSession::Step> steps = {
            WindowSession::waitUntil([] { return runningEditBox() && runningShownText(); }),
            WindowSession::act([&] {
                shownAtStart = runningShownText()->getString();
                ASSERT_FALSE(shownAtStart.empty());  // the stored (default) text
            }),
        };
        for (WindowSession::Step& step : startEditing(s)) steps.push_back(step);
        auto add = [&steps](std::vector<WindowSession::Step> more) {
            for (WindowSession::Step& step : more) steps.push_back(step);
        };
        add({
            WindowSession::act([&] { s.keys("a"); }),
            WindowSession::waitUntil([] { return runningEditBox()->getText() == "a"; }),
            WindowSession::act([&] {
                EXPECT_TRUE(submit()->isEnabled());
                s.keys("BackSpace");
            }),
            WindowSession::waitUntil([] { return runningEditBox()->getText().empty(); }),
            WindowSession::waitFrames(2),
            WindowSession::act([&] {
                stored = storeText();
                expectEmptied();
                placeBefore = s.window().candidateWindowPlace();
                EXPECT_GE(placeBefore[0], 0);
            }),
        });
        add(resizeTo(s, 560, 336));
        add({
            WindowSession::waitFrames(2),
            WindowSession::act([&] {
                expectEmptied();
                // The caret (scene coordinates, y up) in the window's units (y down) is where the
                // candidate window was placed; the window grew, so it moved.
                stage::Rect caret;
                ASSERT_TRUE(stage::TextInput::instance().caretRect(caret));
                int w = 0, h = 0;
                SDL_GetWindowSize(s.window().window(), &w, &h);
                const std::array<int, 4> place = s.window().candidateWindowPlace();
                EXPECT_EQ(place[0], int(std::lround(caret.getMinX())));
                EXPECT_EQ(place[1], int(std::lround(float(h) - caret.getMaxY())));
                EXPECT_EQ(place[2], std::max(1, int(std::lround(caret.size.width))));
                EXPECT_EQ(place[3], std::max(1, int(std::lround(caret.size.height))));
                EXPECT_NE(place, placeBefore);
                // Inside the box, as the box stands in the resized window.
                stage::ui::EditBox* box = runningEditBox();
                const stage::Rect r = box->getNodeToWorldTransform().applyRect(
                    stage::Rect(0, 0, box->getContentSize().width, box->getContentSize().height));
                EXPECT_GE(place[0], int(r.getMinX()) - 1);
                EXPECT_LE(place[0], int(r.getMaxX()) + 1);
                EXPECT_GE(place[1], int(float(h) - r.getMaxY()) - 1);
                EXPECT_LE(place[1] + place[3], int(float(h) - r.getMinY()) + 1);
            }),
        });
        s.run(c.scene, steps, dir.file("data"), [](host::HostOptions& o) { o.size = stage::Size(400, 240); });
    }
}

// The menu built again at a new size shows the dialog that showed before, not the one its own
// start-time decision picks, and the web page popup that was open over it, once; nothing is stored.
TEST(WindowInput, AResizeKeepsTheMenusDialogAndItsWebPagePopup) {
    WindowSession s;
    ASSERT_TRUE(s.serverUp()) << "Xvfb did not start (scripts/deps.sh installs it)";
    WindowManager wm;
    TempDir dir;
    ASSERT_TRUE(wm.runsOnTheScreen()) << "openbox did not start (scripts/deps.sh installs it)";
    const std::string page = WebPagePopup::privacyPolicy.localAddress;
    auto menu = [] { return dynamic_cast<MenuSence*>(runningLayer()); };
    auto popups = [] {
        int n = 0;
        for (stage::Node* child : stage::Director::instance().getRunningScene()->getChildren())
            if (child->getLocalZOrder() == WebPagePopup::kZOrder) ++n;
        return n;
    };
    std::string stored;
    std::vector<WindowSession::Step> steps = {
        // A new user is asked their age first; past it, the consent dialog shows.
        WindowSession::waitUntil([&] { return menu() && menu()->consent().ageDialogs().isAge14ConfirmShowing(); }),
        WindowSession::waitFrames(5),  // the menu --scene opens in place of the one handed over to
        WindowSession::act([&] {
            ASSERT_TRUE(menu()->consent().ageDialogs().isAge14ConfirmShowing());
            menu()->hideAge14Confirm();
            menu()->showFirstStartYszcAndYhxy();
            menu()->showPopupWebView(page);
            stored = storeText();
        }),
    };
    for (WindowSession::Step& step : resizeTo(s, 480, 288)) steps.push_back(step);
    steps.push_back(WindowSession::waitFrames(2));
    steps.push_back(WindowSession::act([&] {
        ASSERT_NE(menu(), nullptr);
        EXPECT_TRUE(menu()->consent().consentDialogs().isFirstStartShowing());
        EXPECT_FALSE(menu()->consent().ageDialogs().isAge14ConfirmShowing());
        EXPECT_EQ(menu()->consent().shownDialog(), "first_start");
        EXPECT_TRUE(MenuSence::isPopupWebViewShow);
        EXPECT_EQ(WebPagePopup::shownAddress(stage::Director::instance().getRunningScene()), page);
        EXPECT_EQ(popups(), 1);
        EXPECT_EQ(storeText(), stored);
    }));
    s.run("MenuSence", steps, dir.file("data"), [](host::HostOptions& o) { o.size = stage::Size(400, 240); });
}

}  // namespace
