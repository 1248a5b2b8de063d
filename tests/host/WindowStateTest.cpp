// The remembered window state: its file's text both ways, and what a damaged or missing file
// reads as (nothing remembered, never a size the window cannot take).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/host/HostTestScenes.h"
#include "host/common/WindowState.h"

using host::WindowState;

namespace {

TEST(WindowState, ReadsWhatItWritesAndNothingFromADamagedFile) {
    struct Case {
        const char* name;
        std::string text;
        float w, h;
        bool fullscreen;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"both lines", "size 900x500\nfullscreen 1\n", 900, 500, true},
        {"windows line ends", "fullscreen 0\r\nsize 640x384\r\n", 640, 384, false},
        {"no file", "", 0, 0, false},
        {"not a size", "size big\nfullscreen 1\n", 0, 0, true},
        {"zero side", "size 0x500\n", 0, 0, false},
        {"negative", "size -5x500\n", 0, 0, false},
        {"too large", "size 99999x500\n", 0, 0, false},
        {"overflow", "size 99999999999999999999x5\n", 0, 0, false},
        {"other value", "fullscreen yes\n", 0, 0, false},
        {"unknown lines and NUL", std::string("x\0y\nsize 300x200\n", 17), 300, 200, false},
        {"too long to be it", "size 300x200\n" + std::string(5000, '#'), 0, 0, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowState s = WindowState::parse(c.text);
        EXPECT_EQ(s.size.width, c.w);
        EXPECT_EQ(s.size.height, c.h);
        EXPECT_EQ(s.fullscreen, c.fullscreen);
    }
    WindowState s;
    s.size = stage::Size(1280, 720);
    s.fullscreen = true;
    EXPECT_EQ(s.text(), "size 1280x720\nfullscreen 1\n");
    s.size = stage::Size();  // no size: only the full-screen line
    EXPECT_EQ(s.text(), "fullscreen 1\n");
}

TEST(WindowState, KeptInAFileOfItsOwnInTheDataDirectory) {
    hosttest::TempDir dir;
    const std::string data = dir.file("");
    std::string refused;
    EXPECT_EQ(WindowState::load(data, refused).size.width, 0.f);  // none yet
    EXPECT_EQ(refused, "");                                       // and nothing to say about it
    WindowState s;
    s.size = stage::Size(700, 420);
    ASSERT_TRUE(s.save(data));
    EXPECT_EQ(hosttest::readFile(dir.file("window.txt")), "size 700x420\nfullscreen 0\n");
    const WindowState back = WindowState::load(data, refused);
    EXPECT_EQ(refused, "");
    EXPECT_EQ(back.size.width, 700.f);
    EXPECT_EQ(back.size.height, 420.f);
    EXPECT_FALSE(back.fullscreen);
    // A directory that cannot take it: false, nothing left behind.
    EXPECT_FALSE(s.save(dir.file("missing/deeper")));
    // A pipe where the temporary file goes is replaced, not written into (that would wait for a
    // reader for good).
    ASSERT_EQ(::mkfifo(dir.file("window.txt.part").c_str(), 0644), 0);
    s.size = stage::Size(720, 430);
    ASSERT_TRUE(s.save(data));
    EXPECT_EQ(hosttest::readFile(dir.file("window.txt")), "size 720x430\nfullscreen 0\n");
}

// A "window.txt" that is not a regular file is not read: loading returns at once with nothing
// remembered and one line naming it. A pipe without a writer would otherwise block the start.
TEST(WindowState, ANameThatIsNotARegularFileIsRefusedWithoutWaiting) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
    };
    const std::vector<Case> cases = {
        {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"directory", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); }},
        {"device", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hosttest::TempDir dir;
        const std::string path = dir.file("window.txt");
        c.make(path);
        std::promise<std::pair<WindowState, std::string>> done;
        std::future<std::pair<WindowState, std::string>> result = done.get_future();
        std::thread loader([&] {
            std::string refused;
            WindowState s = WindowState::load(dir.path(), refused);
            done.set_value({s, refused});
        });
        if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "load() is still waiting on the " << c.name;
            // A writer that opens and closes the pipe lets the reader go.
            ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
        }
        loader.join();
        const auto [state, refused] = result.get();
        EXPECT_EQ(state.size.width, 0.f);
        EXPECT_FALSE(state.fullscreen);
        EXPECT_EQ(refused, "'" + path + "' is not a regular file");
    }
}

TEST(WindowState, ASizeIsFittedIntoTheScreen) {
    struct Case {
        stage::Size size, bounds, want;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {{16384, 16384}, {1920, 1050}, {1920, 1050}},  // the largest kept, on a screen with a panel
        {{3000, 500}, {1920, 1050}, {1920, 500}},      // one side only
        {{500, 3000}, {1920, 1050}, {500, 1050}},
        {{1280, 768}, {1920, 1050}, {1280, 768}},      // fits: as it is
        {{1920, 1050}, {1920, 1050}, {1920, 1050}},
        {{1280, 768}, {0, 0}, {1280, 768}},            // no bounds known
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.size.width)) + "x" + std::to_string(int(c.size.height)));
        EXPECT_EQ(WindowState::fitInto(c.size, c.bounds), c.want);
    }
}

}  // namespace
