// The launch sequence, the event log with every service, the desktop window (on SDL's dummy video
// driver) and the real tavrel program.
#include <gtest/gtest.h>
#include <SDL.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/TestEngine.h"
#include "tests/host/HostTestScenes.h"
#include "tests/host/HostTestUtil.h"
#include "host/common/AppHost.h"
#include "host/common/WindowRunner.h"
#include "stage/director/FrameClock.h"
#include "stage/base/MainQueue.h"
#include "stage/base/Ref.h"
#include "stage/director/Director.h"
#include "stage/director/View.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/AppConfig.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/render/TextureCache.h"

using hosttest::Probe;
using hosttest::readFile;
using hosttest::TempDir;
using jsonlite::Json;

namespace {

// A window on SDL's dummy video driver (a window without a display) of the size given, its data in
// a folder of dir.
host::HostOptions dummyWindow(const TempDir& dir, const stage::Size& size) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    host::HostOptions o;
    o.size = size;
    o.dataDir = dir.file("data");
    o.dataDirGiven = true;
    return o;
}

}  // namespace

TEST(AppHost, LaunchRunsTheCallbacksInOrderAndSetsUpServices) {
    TempDir dir;
    std::ofstream(dir.file("test.conf"))
        << "backend_host = from.file\nstatic_host = s.file\nca_bundle = /file/ca.pem\n";
    host::HostOptions o;
    o.headless = true;
    o.size = stage::Size(1000, 600);
    o.dataDir = dir.file("data");
    o.dataDirGiven = true;
    o.configFile = dir.file("test.conf");
    o.settings = {{"backend_host", "127.0.0.1:9"}, {"ca_bundle", "/cli/ca.pem"}};
    hosttest::ProbeApp app;
    host::AppHost h;
    std::string error;
    ASSERT_TRUE(h.setUp(o, "", error)) << error;
    // Settings: the file, with the command line winning.
    stage::AppConfig& settings = stage::AppConfig::instance();
    EXPECT_EQ(settings.get("backend_host"), "127.0.0.1:9");
    EXPECT_EQ(settings.get("static_host"), "s.file");
    EXPECT_EQ(stage::HttpClient::instance().getCABundle(), "/cli/ca.pem");
    EXPECT_EQ(stage::FileUtils::instance().getWritablePath(), dir.file("data") + "/");
    EXPECT_EQ(stage::FileUtils::instance().getAssetsPath(), std::string(TAVREL_DEFAULT_ASSETS) + "/");

    ASSERT_EQ(h.launch(
                  [&app]() -> stage::Application* {
                      hosttest::registerScenes();
                      return &app;
                  },
                  error),
              0)
        << error;
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(h.contextAttrs(), (stage::GLContextAttrs{8, 8, 8, 8, 24, 8, 0}));
    // The app's view got the host's frame size.
    EXPECT_EQ(stage::Director::instance().getWinSize(), stage::Size(1000, 600));

    h.enterForeground();  // not in the background: nothing to do
    EXPECT_EQ(app.foregrounds, 0);
    h.enterBackground();
    h.enterBackground();
    EXPECT_TRUE(h.isInBackground());
    h.enterForeground();
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
    h.shutdown();
    // The host's engine has gone with it: nothing of the run is left running.
    EXPECT_FALSE(stage::Engine::isRunning());
    EXPECT_EQ(h.engine(), nullptr);
}

TEST(AppHost, AnEntryWithoutApplicationFails) {
    TempDir dir;
    host::HostOptions o;
    o.dataDir = dir.path();
    o.dataDirGiven = true;
    host::AppHost h;
    std::string error;
    ASSERT_TRUE(h.setUp(o, "", error));
    EXPECT_EQ(h.launch(
                  []() -> stage::Application* {
                      hosttest::registerScenes();
                      return nullptr;
                  },
                  error),
              1);
    EXPECT_NE(error.find("no application object"), std::string::npos);
}

TEST(AppHost, AnEventLogThatCannotBeWrittenFailsSetUp) {
    TempDir dir;
    host::HostOptions o;
    o.dataDir = dir.path();
    o.dataDirGiven = true;
    // The parent folders do not exist. The host has to report that from setUp, before an app is
    // launched, and not create them.
    o.logFile = dir.file("missing/dir/log.jsonl");
    host::AppHost h;
    std::string error;
    EXPECT_FALSE(h.setUp(o, "", error));
    EXPECT_NE(error.find("event log"), std::string::npos);
}

TEST(HostEventLogThreaded, HasALineForEveryServiceAndTheExit) {
    TempDir dir;
    // The scene sends its request to this port. A refused connection gives a quick, certain
    // failure without a server, which is what the http_done checks below rely on.
    int port = hosttest::refusedPort();
    hosttest::setRefusedPort(port);
    hosttest::setFirstScene("HostServiceSence");
    host::HostOptions o;
    o.headless = true;
    o.dataDir = dir.file("data");
    o.dataDirGiven = true;
    o.logFile = dir.file("log.jsonl");
    std::string err;
    // The app ends itself at 0.5 s: the rest of the script does not run.
    int status = hosttest::runHeadless("wait 3\ntree " + dir.file("t.json") + "\n", o, &err);
    // The first scene is state shared by the host tests. It is set again before the ASSERT, which
    // returns from the test on failure and would otherwise leave the service scene in place for
    // the tests that follow.
    hosttest::setFirstScene("HostLoadSence");
    ASSERT_EQ(status, 0) << err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.json")));

    // The map keeps the last line logged under an event name, while order keeps all the names in
    // sequence for the first and last checks.
    std::map<std::string, Json> byEvent;
    std::vector<std::string> order;
    double lastT = 0;
    for (const std::string& line : hosttest::lines(readFile(o.logFile))) {
        Json j;
        ASSERT_TRUE(jsonlite::parse(line, j)) << line;
        ASSERT_EQ(j["t"].type, Json::Type::NUMBER) << line;
        // Equal times are allowed, since several events can fall in one frame; a time that goes
        // backwards is not.
        EXPECT_GE(j["t"].num, lastT) << line;
        lastT = j["t"].num;
        order.push_back(j["event"].str);
        byEvent[j["event"].str] = j;
    }
    // Presence is checked with count before operator[] is used below. operator[] adds an empty
    // entry for a name that is not there, so a missing event then shows up as wrong values and not
    // as a crash.
    for (const char* e : {"scene", "sound", "music", "url", "http", "http_done", "bridge", "exit"})
        EXPECT_TRUE(byEvent.count(e)) << e << " missing from\n" << readFile(o.logFile);
    EXPECT_EQ(order.front(), "scene");
    EXPECT_EQ(order.back(), "exit");

    EXPECT_EQ(byEvent["scene"]["class"].str, "HostServiceSence");
    const Json& sound = byEvent["sound"];
    EXPECT_EQ(sound["file"].str, "ef_btn.mp3");
    EXPECT_FALSE(sound["loop"].b);
    EXPECT_EQ(sound["pitch"].num, 1);
    EXPECT_EQ(sound["pan"].num, 0);
    EXPECT_EQ(sound["gain"].num, 1);
    EXPECT_EQ(byEvent["music"]["action"].str, "play");
    EXPECT_EQ(byEvent["music"]["file"].str, "bgmusic_menu.mp3");
    EXPECT_EQ(byEvent["url"]["address"].str, "https://example.org/policy.html");
    std::string address = "http://127.0.0.1:" + std::to_string(port) + "/app/addComment.php";
    EXPECT_EQ(byEvent["http"]["method"].str, "POST");
    EXPECT_EQ(byEvent["http"]["address"].str, address);
    EXPECT_EQ(byEvent["http"]["body"].str, "packge=com.quen.tavrel&comment=hi");
    EXPECT_EQ(byEvent["http_done"]["address"].str, address);
    EXPECT_FALSE(byEvent["http_done"]["ok"].b);
    // No HTTP answer arrived, so there is no status code to report: ok is false and the status is
    // 0.
    EXPECT_EQ(byEvent["http_done"]["status"].num, 0);
    EXPECT_EQ(byEvent["bridge"]["method"].str, "rtnActivity");
    // The services ran in the frame after 0.1 s; the refused request was answered before the
    // next frame; the end came at 0.5 s.
    EXPECT_NEAR(byEvent["sound"]["t"].num, 0.125, 0.03);
    // The limit is one frame of 0.025 s. The extra 1e-9 absorbs the rounding left when two doubles
    // are subtracted.
    EXPECT_LE(byEvent["http_done"]["t"].num - byEvent["http"]["t"].num, 0.025 + 1e-9);
    EXPECT_NEAR(byEvent["exit"]["t"].num, 0.5, 0.03);
}

// A one-shot HTTP server on 127.0.0.1 that answers its one request after a pause.
class SlowServer {
public:
    // Binds, listens and starts the thread in that order. Once the constructor returns, a client
    // can connect even if the thread has not reached accept, because the kernel queues the
    // connection on the listening socket.
    explicit SlowServer(std::chrono::milliseconds pause) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing leaves sin_port at 0, which asks the kernel for a free port; getsockname then
        // tells which one it chose. Tests running side by side therefore do not fight over a fixed
        // number.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(fd_, 1);
        thread_ = std::thread([this, pause] {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string got;
            char buf[512];
            ssize_t n;
            // Reads until the blank line that ends the request headers, or until the peer closes
            // or recv fails. The search covers all the bytes gathered so far, so a terminator
            // split between two reads is still found.
            while (got.find("\r\n\r\n") == std::string::npos && (n = recv(c, buf, sizeof buf, 0)) > 0)
                got.append(buf, static_cast<size_t>(n));
            // The pause counts from the arrival of the request, not from the construction of the
            // server.
            std::this_thread::sleep_for(pause);
            const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\n1";
            // The minus 1 leaves out the string's closing NUL, so the body is the single byte that
            // Content-Length: 1 announces.
            send(c, reply, sizeof reply - 1, 0);
            close(c);
        });
    }
    ~SlowServer() {
        // On Linux this wakes an accept that is still blocked, so the thread ends even when no
        // client ever came. The descriptor is closed after the join, because closing it earlier
        // could let its number be reused while the thread still works with it.
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    // The thread captures this, so the object must stay where it was built. The std::thread member
    // together with the declared destructor makes it neither copyable nor movable.
    std::thread thread_;
};

TEST(AppHostThreaded, SettlingOnlyWaitsAndPicturesStillComeOneAFrameWhileARequestIsOut) {
    // The runner settles before each frame. However long the request takes, what a frame sees
    // must not change: settling runs nothing itself, the frame then gets the answer and one
    // picture, and the pictures go on one a frame.
    testsupport::TestEngine engine;
    stage::TextureCache& textures = stage::TextureCache::instance();
    stage::MainQueue& queue = stage::MainQueue::instance();
    queue.clear();
    textures.setCompletionsPerSecond(40);  // as the hosts: one a frame of 25 ms
    SlowServer server(std::chrono::milliseconds(300));
    bool answered = false;
    stage::HttpRequest request;
    request.setUrl("http://127.0.0.1:" + std::to_string(server.port()) + "/pvset.txt");
    request.setResponseCallback([&](const stage::HttpResponse& r) { answered = r.succeeded(); });
    stage::HttpClient::instance().send(std::move(request));
    int pictures = 0;
    for (const char* name : {"settle_1.png", "settle_2.png", "settle_3.png", "settle_4.png"})
        textures.addImageAsync(name, [&](stage::Texture2D*) { ++pictures; });

    ASSERT_TRUE(host::AppHost::settleBackgroundWork(10));
    EXPECT_FALSE(answered);
    EXPECT_EQ(pictures, 0);
    std::vector<int> perFrame;
    for (int frame = 0; frame < 4; ++frame) {
        queue.runPending(0.025);
        perFrame.push_back(pictures);
        if (frame == 0) {
            EXPECT_TRUE(answered);
        }
    }
    EXPECT_EQ(perFrame, (std::vector<int>{1, 2, 3, 4}));

    stage::HttpClient::instance().shutdown();
    textures.shutdown();
    textures.removeAllTextures();
    textures.setCompletionsPerSecond(0);
    queue.clear();
    stage::ReleasePool::instance().drain();  // what a frame would have released
}

TEST(WindowRunner, MouseKeysTextAndMinimiseDriveTheApp) {
    TempDir dir;
    host::HostOptions o = dummyWindow(dir, stage::Size(640, 400));
    Probe::reset();
    hosttest::ProbeApp app;
    host::WindowRunner runner(o);

    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    };
    auto key = [&](Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        push(e);
    };
    auto window = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    };
    bool backgroundSeen = false;
    double minimisedAt = 0, restoredFrameAt = 0;
    std::thread restorer;
    runner.setFrameHook([&](unsigned frame) {
        switch (frame) {
            case 10:  // the probe scene is up
                mouse(SDL_MOUSEBUTTONDOWN, 200, 100);
                mouse(SDL_MOUSEBUTTONUP, 200, 100);
                break;
            case 11:
                mouse(SDL_MOUSEBUTTONDOWN, 500, 100);
                mouse(SDL_MOUSEBUTTONUP, 500, 100);
                break;
            case 12: {
                SDL_Event e{};
                e.type = SDL_TEXTINPUT;
                SDL_strlcpy(e.text.text, "你好", sizeof e.text.text);
                push(e);
                key(SDL_KEYDOWN, SDLK_BACKSPACE);
                key(SDL_KEYUP, SDLK_BACKSPACE);
                break;
            }
            case 13:
                key(SDL_KEYDOWN, SDLK_ESCAPE);
                key(SDL_KEYUP, SDLK_ESCAPE);
                key(SDL_KEYDOWN, SDLK_AC_BACK);
                key(SDL_KEYUP, SDLK_AC_BACK);
                break;
            case 14:
                // Minimised, no frames run: the next frame comes only after the restore, which
                // arrives 0.3 s later from another thread.
                window(SDL_WINDOWEVENT_MINIMIZED);
                minimisedAt = SDL_GetTicks64() / 1000.0;
                restorer = std::thread([] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    SDL_Event e{};
                    e.type = SDL_WINDOWEVENT;
                    e.window.event = SDL_WINDOWEVENT_RESTORED;
                    SDL_PushEvent(&e);
                });
                break;
            case 15:
                restoredFrameAt = SDL_GetTicks64() / 1000.0;
                backgroundSeen = app.backgrounds == 1 && app.foregrounds == 1;
                break;
            case 16: {
                SDL_Event e{};
                e.type = SDL_QUIT;
                push(e);
                break;
            }
        }
    });
    std::ostringstream err;
    int status = runner.run(
        [&app]() -> stage::Application* {
            hosttest::registerScenes();
            return &app;
        },
        err);
    if (restorer.joinable()) restorer.join();
    // SDL's dummy video driver comes with the SDL the project depends on: a run without it fails.
    ASSERT_EQ(status, 0) << err.str();
    EXPECT_TRUE(runner.quitRequested());
    EXPECT_GE(restoredFrameAt - minimisedAt, 0.29);
    const Probe& p = Probe::get();
    EXPECT_EQ(p.buttonEnded, 1);
    EXPECT_EQ(p.editText, "你");
    EXPECT_EQ(p.keysReleased, (std::vector<int>{6, 6}));
    EXPECT_TRUE(backgroundSeen);
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
}

// The window runs a frame at every refresh of its display (SDL's dummy display reports 60 Hz; a
// display that reports none is taken as 60 Hz too), not at the app's interval of 0.025 s: the
// frames' clock measures a period of 1 / 60 s, and each frame advances by a whole number of its
// periods, mostly one (a refresh missed on a busy machine is two).
TEST(WindowRunner, FramesComeAtTheDisplaysRefreshEachSteppedByWholePeriods) {
    TempDir dir;
    host::HostOptions o = dummyWindow(dir, stage::Size(320, 200));
    Probe::reset();
    hosttest::ProbeApp app;
    host::WindowRunner runner(o);
    struct Frame {
        double time, period;
    };
    std::vector<Frame> frames;
    runner.setFrameLimit(120);
    runner.setFrameHook([&](unsigned) {
        const stage::FrameClock& clock = runner.frameClock();
        frames.push_back({stage::Director::instance().getTotalTime(), clock.period()});
    });
    std::ostringstream err;
    ASSERT_EQ(runner.run(
                  [&app]() -> stage::Application* {
                      hosttest::registerScenes();
                      return &app;
                  },
                  err),
              0)
        << err.str();
    ASSERT_EQ(frames.size(), 120u);
    int single = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        // Each step is a whole number of the period learnt by then.
        const double periods = (f.time - frames[i - 1].time) / f.period;
        EXPECT_NEAR(periods, std::round(periods), 1e-4) << "frame " << i;
        EXPECT_GE(std::lround(periods), 1) << "frame " << i;
        if (std::lround(periods) == 1) ++single;
    }
    EXPECT_GE(single, 60) << "most frames step by one refresh";
    EXPECT_NEAR(frames.back().period, 1.0 / 60, 0.03 / 60);
}

// While the window is minimised no click, typing or key reaches the app, as on a phone; once it
// is restored they do again.
TEST(WindowRunner, NothingTheUserDoesReachesTheAppWhileMinimised) {
    TempDir dir;
    host::HostOptions o = dummyWindow(dir, stage::Size(640, 400));
    Probe::reset();
    hosttest::ProbeApp app;
    host::WindowRunner runner(o);
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    };
    auto key = [&](Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        push(e);
    };
    auto text = [&](const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        push(e);
    };
    std::thread restorer;
    runner.setFrameHook([&](unsigned frame) {
        switch (frame) {
            case 10:  // the probe scene is up: the edit box is being edited
                mouse(SDL_MOUSEBUTTONDOWN, 500, 100);
                mouse(SDL_MOUSEBUTTONUP, 500, 100);
                break;
            case 11: {
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_MINIMIZED;
                push(e);
                mouse(SDL_MOUSEBUTTONDOWN, 200, 100);
                mouse(SDL_MOUSEBUTTONUP, 200, 100);
                text("ab");
                key(SDL_KEYDOWN, SDLK_BACKSPACE);
                key(SDL_KEYUP, SDLK_BACKSPACE);
                key(SDL_KEYDOWN, SDLK_ESCAPE);
                key(SDL_KEYUP, SDLK_ESCAPE);
                restorer = std::thread([] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    SDL_Event r{};
                    r.type = SDL_WINDOWEVENT;
                    r.window.event = SDL_WINDOWEVENT_RESTORED;
                    SDL_PushEvent(&r);
                });
                break;
            }
            case 12: text("c"); break;
            case 14: {
                SDL_Event e{};
                e.type = SDL_QUIT;
                push(e);
                break;
            }
        }
    });
    std::ostringstream err;
    int status = runner.run(
        [&app]() -> stage::Application* {
            hosttest::registerScenes();
            return &app;
        },
        err);
    if (restorer.joinable()) restorer.join();
    ASSERT_EQ(status, 0) << err.str();
    const Probe& p = Probe::get();
    EXPECT_EQ(p.buttonEnded, 0);
    EXPECT_EQ(p.editText, "c");
    EXPECT_TRUE(p.keysReleased.empty());
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
}

// An output of the window that cannot be written (the last frame, the event log) ends the run
// with status 1 and a line naming it, as the scripted runner does.
TEST(WindowRunner, AnOutputThatCannotBeWrittenIsStatus1) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    struct Case {
        const char* what;
        bool shot;  // else the log
        std::string file;
    };
    for (const Case& c : {Case{"shot", true, "/nonexistent/dir/last.png"},
                          Case{"shot on a full disk", true, "/dev/full"}, Case{"log", false, "/dev/full"}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        host::HostOptions o;
        o.size = stage::Size(320, 200);
        o.dataDir = dir.file("data");
        o.dataDirGiven = true;
        (c.shot ? o.shotOnExit : o.logFile) = c.file;
        hosttest::ProbeApp app;
        host::WindowRunner runner(o);
        runner.setFrameLimit(5);
        std::ostringstream err;
        EXPECT_EQ(runner.run(
                      [&app]() -> stage::Application* {
                          hosttest::registerScenes();
                          return &app;
                      },
                      err),
                  1);
        EXPECT_NE(err.str().find(c.file), std::string::npos) << err.str();
        EXPECT_EQ(app.launches, 1);
    }
}

// What "window.txt" holds or is, and the window it opens: a name that is not a regular file is
// said in one line and the window opens as on a first start (never waiting on a pipe); a size
// beyond the screen (the dummy display's 1024 x 768) is fitted into it, whether remembered or
// given.
TEST(WindowRunner, TheWindowFileOpensAWindowThatFitsTheScreen) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    struct Case {
        const char* name;
        std::string file;  // "fifo": a pipe no one writes to
        stage::Size given;
        int wantW, wantH;
        bool said;
    };
    const std::vector<Case> cases = {
        {"a pipe", "fifo", stage::Size(), 1024, 768, true},
        {"the largest size kept", "size 16384x16384\nfullscreen 0\n", stage::Size(), 1024, 768, false},
        {"wider than the screen", "size 3000x400\nfullscreen 0\n", stage::Size(), 1024, 400, false},
        {"fits", "size 700x500\nfullscreen 0\n", stage::Size(), 700, 500, false},
        {"given too large", "", stage::Size(2000, 300), 1024, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string data = dir.file("data");
        ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
        if (c.file == "fifo")
            ASSERT_EQ(::mkfifo((data + "/window.txt").c_str(), 0644), 0);
        else if (!c.file.empty())
            std::ofstream(data + "/window.txt") << c.file;
        host::HostOptions o;
        o.size = c.given;
        o.dataDir = data;
        o.dataDirGiven = true;
        hosttest::ProbeApp app;
        host::WindowRunner runner(o);
        runner.setFrameLimit(3);
        int w = 0, h = 0;
        stage::Size appSize;
        runner.setFrameHook([&](unsigned) {
            SDL_GetWindowSize(runner.window(), &w, &h);
            appSize = stage::Director::instance().getWinSize();
        });
        std::ostringstream err;
        hosttest::TaggedWarnings log("window");
        EXPECT_EQ(runner.run(
                      [&app]() -> stage::Application* {
                          hosttest::registerScenes();
                          return &app;
                      },
                      err),
                  0)
            << err.str();
        EXPECT_EQ(w, c.wantW);
        EXPECT_EQ(h, c.wantH);
        EXPECT_EQ(appSize, stage::Size(float(c.wantW), float(c.wantH)));
        EXPECT_EQ(err.str(), "");
        if (c.said)
            EXPECT_EQ(log.text(), "W/window: '" + data +
                                      "/window.txt' is not a regular file; the window opens as on a first start\n");
        else
            EXPECT_EQ(log.text(), "");
    }
}

// A --data that cannot be used stops the window before the app starts, with a message saying so.
TEST(WindowRunner, UnusableDataDirectoryIsSaidAndNothingStarts) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempDir dir;
    std::ofstream(dir.file("file")) << "x";
    host::HostOptions o;
    o.dataDir = dir.file("file");
    o.dataDirGiven = true;
    hosttest::ProbeApp app;
    host::WindowRunner runner(o);
    std::ostringstream err;
    int status = runner.run(
        [&app]() -> stage::Application* {
            hosttest::registerScenes();
            return &app;
        },
        err);
    EXPECT_NE(status, 0);
    EXPECT_EQ(err.str(), "tavrel: --data '" + dir.file("file") + "' is not a directory\n");
    EXPECT_EQ(app.launches, 0);
}

TEST(TavrelProgram, BadScriptLineExitsWithStatus2AndTheLineNumber) {
#ifdef TAVREL_BIN
    ASSERT_TRUE(std::filesystem::exists(TAVREL_BIN)) << "no tavrel program at " << TAVREL_BIN;
    TempDir dir;
    std::ofstream(dir.file("s.txt")) << "# starts\nwait 0.1\nfly away\nwait 1\n";
    std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + TAVREL_BIN + "' --headless --data '" + dir.file("data") +
                      "' --script '" + dir.file("s.txt") + "' 2>'" + dir.file("err.txt") + "' >/dev/null";
    int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only after a
    // normal exit.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    EXPECT_NE(readFile(dir.file("err.txt")).find("line 3: unknown command 'fly'"), std::string::npos)
        << readFile(dir.file("err.txt"));
#else
    FAIL() << "TAVREL_BIN not defined: the build gives the host tests the program";
#endif
}

TEST(TavrelProgram, TermAndInterruptStopAScriptedRun) {
#ifdef TAVREL_BIN
    ASSERT_TRUE(std::filesystem::exists(TAVREL_BIN)) << "no tavrel program at " << TAVREL_BIN;
    // The run has preloaded its sounds (so the audio layer is up) when the tree is written; then it
    // is in the middle of a long wait.
    for (int sig : {SIGTERM, SIGINT}) {
        TempDir dir;
        // The test keeps the write end open until the run has ended. The program therefore has to
        // carry out its script lines as they come: one that read to the end of its input first
        // would never write the tree.
        int in[2];
        ASSERT_EQ(pipe(in), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(in[0], STDIN_FILENO);
            close(in[0]);
            // Without this the child would itself hold a write end of its own input and could
            // never see it end.
            close(in[1]);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execl(TAVREL_BIN, TAVREL_BIN, "--headless", "--data", dir.file("data").c_str(), "--script", "-",
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and stream buffers
            // copied from the test process, which exit would run a second time.
            _exit(127);
        }
        close(in[0]);
        std::string script = "wait 0.5\ntree " + dir.file("t.json") + "\nwait 100000\n";
        ASSERT_EQ(write(in[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls for the tree file instead of sleeping a fixed time, so the signal is sent as soon
        // as the run is known to be in its long wait, or after 20 s at the latest.
        while (!std::filesystem::exists(dir.file("t.json")) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(std::filesystem::exists(dir.file("t.json")));
        kill(child, sig);
        int status = 0;
        pid_t done = 0;
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // With WNOHANG, waitpid returns 0 while the child still runs, and its pid once it has
        // ended and been reaped.
        while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A child that ignored the signal is killed and reaped so that it does not outlive the
        // test. done stays 0, so the check below still reports the failure.
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        close(in[1]);
        EXPECT_EQ(done, child) << "signal " << sig << " did not stop the run";
        // The run must die of the signal itself, not catch it and exit with a code. SDL by default
        // turns both signals into a quit event, which a program in the middle of a script would
        // have to act on.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    }
#else
    FAIL() << "TAVREL_BIN not defined: the build gives the host tests the program";
#endif
}

// Launches at the same moment on one data folder that does not exist yet: each makes (or finds)
// the folder, opens the settings store that the others are creating, and keeps what it stores
// (the menu's user id). A few rounds of a dozen, because whether two launches meet is timing.
TEST(TavrelProgram, LaunchesAtOnceOnANewDataFolderAllStartWithAWorkingStore) {
#ifdef TAVREL_BIN
    ASSERT_TRUE(std::filesystem::exists(TAVREL_BIN)) << "no tavrel program at " << TAVREL_BIN;
    constexpr int kRounds = 4, kLaunches = 12;
    TempDir dir;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Three levels are missing, so a launch has to create the parents as well as the folder,
        // while eleven others may be doing the same.
        const std::string data = dir.file("round" + std::to_string(round) + "/new/data");
        // Every launch waits at the gate (a lock the test holds) until the test lets go, so that
        // they start at the same moment rather than one fork after the other.
        const std::string gate = dir.file("gate" + std::to_string(round));
        // A flock lock belongs to the open file, which forked children share. O_CLOEXEC closes
        // their copies at exec; otherwise the children would keep the exclusive lock alive
        // themselves and the test's close would not open the gate.
        const int gateFd = ::open(gate.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(gateFd, 0);
        ASSERT_EQ(::flock(gateFd, LOCK_EX), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kLaunches; ++i) {
            const std::string name = std::to_string(round) + "-" + std::to_string(i);
            // The script, settings dump and error file are named by round and launch, such as
            // s0-3.txt, so that the data folder is the one thing the launches share.
            std::ofstream(dir.file("s" + name + ".txt"))
                << "wait 2\nsettings " << dir.file("v" + name + ".json") << "\n";
            // flock -s asks for a shared lock, so once the exclusive one is gone all twelve pass
            // together and not one by one. exec replaces the shell with the program, so the status
            // that waitpid gets is the program's own.
            const std::string cmd = "flock -s '" + gate + "' true && SDL_AUDIODRIVER=dummy exec '" + TAVREL_BIN +
                                    "' --headless --size 200x120 --data '" + data + "' --script '" +
                                    dir.file("s" + name + ".txt") + "' 2>'" + dir.file("e" + name + ".txt") +
                                    "' >/dev/null";
            const pid_t child = fork();
            if (child == 0) {
                execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            ASSERT_GT(child, 0);
            children.push_back(child);
        }
        // Gives the shells time to start and reach the gate before the lock is dropped.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::close(gateFd);
        for (int i = 0; i < kLaunches; ++i) {
            const std::string name = std::to_string(round) + "-" + std::to_string(i);
            int raw = 0;
            ASSERT_EQ(waitpid(children[i], &raw, 0), children[i]);
            const std::string err = readFile(dir.file("e" + name + ".txt"));
            ASSERT_TRUE(WIFEXITED(raw));
            EXPECT_EQ(WEXITSTATUS(raw), 0) << err;
            // An exit status of 0 is not taken as enough: a "settings:" message in the error
            // output fails the launch too.
            EXPECT_EQ(err.find("settings:"), std::string::npos) << err;
            jsonlite::Json values;
            ASSERT_TRUE(jsonlite::parse(readFile(dir.file("v" + name + ".json")), values)) << err;
            EXPECT_FALSE(values["user_id"].str.empty()) << "launch " << i << ": " << err;
        }
    }
#else
    FAIL() << "TAVREL_BIN not defined: the build gives the host tests the program";
#endif
}

// Another process holds the settings store (made before it used WAL) in a write transaction while
// the program opens it: switching the file to WAL cannot wait through SQLite's busy handler, so
// the open itself is tried again. Once the hold ends the store works, and what the menu stores
// (its user id) is kept.
TEST(TavrelProgram, SettingsStoreHeldAtLaunchIsWaitedFor) {
#ifdef TAVREL_BIN
    ASSERT_TRUE(std::filesystem::exists(TAVREL_BIN)) << "no tavrel program at " << TAVREL_BIN;
    TempDir dir;
    // SQLite creates a missing database file but not its folder, and here the test opens the store
    // before the program has run.
    std::filesystem::create_directories(dir.file("data"));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("data/settings.sqlite").c_str(), &holder), SQLITE_OK);
    // Its commit in turn waits for the program's reads in between its tries.
    sqlite3_busy_timeout(holder, 5000);
    // The table is committed at once, as it is created outside a transaction. begin immediate then
    // takes the write lock straight away, and the inserted row stays invisible to other
    // connections until the commit.
    ASSERT_EQ(sqlite3_exec(holder,
                           "create table kv (key text primary key not null, type text not null, value not null);"
                           "begin immediate; insert into kv values ('other', 'int', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(holder);
    std::ofstream(dir.file("s.txt")) << "wait 2\nsettings " << dir.file("v.json") << "\n";
    const std::string cmd = std::string("SDL_AUDIODRIVER=dummy exec '") + TAVREL_BIN +
                            "' --headless --size 200x120 --data '" + dir.file("data") + "' --script '" +
                            dir.file("s.txt") + "' 2>'" + dir.file("err.txt") + "' >/dev/null";
    // The child goes straight to exec without touching holder, since an SQLite connection must not
    // be used across a fork.
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    // Holds the lock long enough for the program to start and meet it when it opens the store.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // Must come before the close, because closing a connection with an open transaction rolls it
    // back and the 'other' row checked at the end would be lost.
    EXPECT_EQ(sqlite3_exec(holder, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    const std::string err = readFile(dir.file("err.txt"));
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << err;
    EXPECT_EQ(err.find("settings:"), std::string::npos) << err;
    jsonlite::Json values;
    ASSERT_TRUE(jsonlite::parse(readFile(dir.file("v.json")), values)) << err;
    EXPECT_FALSE(values["user_id"].str.empty()) << err;
    EXPECT_EQ(values["other"].num, 1) << "what the other process committed is there too";
#else
    FAIL() << "TAVREL_BIN not defined: the build gives the host tests the program";
#endif
}
