// The remembered window state: its file's text both ways, and what a damaged or missing file
// reads as (nothing remembered, never a size the window cannot take).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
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
    EXPECT_EQ(WindowState::load(data).size.width, 0.f);  // none yet
    WindowState s;
    s.size = stage::Size(700, 420);
    ASSERT_TRUE(s.save(data));
    EXPECT_EQ(hosttest::readFile(dir.file("window.txt")), "size 700x420\nfullscreen 0\n");
    const WindowState back = WindowState::load(data);
    EXPECT_EQ(back.size.width, 700.f);
    EXPECT_EQ(back.size.height, 420.f);
    EXPECT_FALSE(back.fullscreen);
    // A directory that cannot take it: false, nothing left behind.
    EXPECT_FALSE(s.save(dir.file("missing/deeper")));
}

}  // namespace
