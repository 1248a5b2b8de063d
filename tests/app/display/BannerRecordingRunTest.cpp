// The banner kept as an animated picture (--record FILE) through the headless program, read back
// with Debian's own WebP tools (webpmux for the frames and their durations, dwebp to decode the
// first): one whole pass of what the stored settings show, whatever the script then does, at most
// 480 pixels high; a file that cannot be written is said and leaves nothing behind.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/display/TavrelRun.h"
#include "tests/host/PngPixels.h"
#include "app/display/BannerRecording.h"
#include "app/display/Game610GameSence.h"
#include "app/shell/GameSetting.h"

namespace {

using tavrelrun::Json;
using tavrelrun::Session;

// What webpmux says of an animated picture.
struct Animation {
    int width = 0, height = 0, frames = 0;
    long durationMs = 0;
};

std::string runTool(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

Animation inspect(const std::string& file) {
    Animation a;
    const std::string info = runTool("webpmux -info '" + file + "'");
    std::smatch m;
    if (std::regex_search(info, m, std::regex(R"(Canvas size: (\d+) x (\d+))"))) {
        a.width = std::stoi(m[1]);
        a.height = std::stoi(m[2]);
    }
    if (std::regex_search(info, m, std::regex(R"(Number of frames: (\d+))"))) a.frames = std::stoi(m[1]);
    // Frame lines: "  N:  width height alpha x y duration ...".
    const std::regex frame(R"(^\s*\d+:\s+\d+\s+\d+\s+\w+\s+\d+\s+\d+\s+(\d+))");
    std::istringstream lines(info);
    std::string line;
    while (std::getline(lines, line))
        if (std::regex_search(line, m, frame)) a.durationMs += std::stol(m[1]);
    EXPECT_GT(a.frames, 0) << info;
    return a;
}

// The seeded choices: a short, fast pass of the dot-matrix banner with a glow.
void seedBanner(Session& s, int speed) {
    s.seedSettings([&] {
        GameSetting::set(GameSetting::userInputContentStr, "LED 😀");
        GameSetting::set(GameSetting::userSelectdSpeedIndex, speed);
        GameSetting::set(GameSetting::userSelectdDotMatrixIndex, 1);
        GameSetting::set(GameSetting::userSelectdGlowIndex, 1);
    });
}

struct Win {
    int w, h;
};

class BannerRecordingRun : public ::testing::TestWithParam<Win> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tavrelrun::binaryAvailable()) << "no tavrel program at " << tavrelrun::binaryPath();
        ASSERT_EQ(std::system("command -v webpmux >/dev/null && command -v dwebp >/dev/null"), 0)
            << "the webp tools are missing (scripts/deps.sh installs them)";
    }
};

// One pass, as long as the screen's own pass, at most 480 high; its first frame is the screen at
// the start of a pass. The script turns the dot-matrix off and changes the speed: the picture is
// still the pass the stored settings showed.
TEST_P(BannerRecordingRun, OnePassOfTheStoredBanner) {
    const Win win = GetParam();
    Session s;
    seedBanner(s, 4);
    const std::string file = s.out("pass.webp");
    std::string script = tavrelrun::openWait() + "tree " + s.out("tree.json") + "\n";
    script += "tap " + tavrelrun::at(0.70, 0.08, win.w, win.h) + "\n";  // submit: a fresh pass starts
    script += "shot " + s.out("start.png") + "\n";
    script += "key back\ntap " + tavrelrun::at(0.22, 0.92, win.w, win.h) + "\n";  // dot-matrix off
    script += "tap " + tavrelrun::at(0.22, 0.56, win.w, win.h) + "\n";            // slowest speed
    ASSERT_EQ(s.run(script, win.w, win.h, "Game610GameSence", "--record '" + file + "'"), 0) << s.errors();
    EXPECT_NE(s.errors().find("frame"), std::string::npos) << "a progress line";
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));

    // The pass of the banner as the tree shows it (its width in window pixels).
    const Json tree = s.json("tree.json");
    auto labels =
        tavrelrun::findAll(tree, [](const Json& n) { return n["kind"].str == "label" && n["text"].str == "LED 😀"; });
    ASSERT_FALSE(labels.empty());
    const double bannerW = tavrelrun::boxOf(*labels[0]).w;
    const Game610GameSence::Pass pass = Game610GameSence::computePass(float(win.w), float(bannerW), 1, 4);

    const Animation a = inspect(file);
    const int expectedH = std::min(win.h, BannerRecording::kMaxHeight);
    EXPECT_EQ(a.height, expectedH);
    EXPECT_NEAR(a.width, double(win.w) * expectedH / win.h, 1.0);
    EXPECT_NEAR(double(a.durationMs), pass.duration * 1000.0, 2.0);
    const int frames = int(std::ceil(pass.duration * BannerRecording::kFramesPerSecond - 1e-6));
    // Frames equal to the one before are joined into it: a dot-matrix banner stands between jumps.
    EXPECT_LE(a.frames, frames);
    EXPECT_GT(a.frames, frames / 3);

    // The first frame against the screen at the start of a pass (the panel hidden), scaled down
    // as the picture is, within the encoder's colour loss.
    ASSERT_EQ(runTool("webpmux -get frame 1 '" + file + "' -o '" + s.out("first.webp") + "' && dwebp '" +
                      s.out("first.webp") + "' -o '" + s.out("first.png") + "' >/dev/null && echo ok")
                      .find("ok") != std::string::npos,
              true);
    int fw = 0, fh = 0, sw = 0, sh = 0;
    const std::vector<uint8_t> first = hosttest::readPng(s.out("first.png"), fw, fh);
    const std::vector<uint8_t> shot = hosttest::readPng(s.out("start.png"), sw, sh);
    ASSERT_EQ(fw, a.width);
    ASSERT_EQ(fh, a.height);
    ASSERT_EQ(sw, win.w);
    double diff = 0;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
            // The screen's pixels under this picture pixel, averaged.
            const int x0 = x * sw / fw, x1 = std::max(x0 + 1, (x + 1) * sw / fw);
            const int y0 = y * sh / fh, y1 = std::max(y0 + 1, (y + 1) * sh / fh);
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int yy = y0; yy < y1; ++yy)
                    for (int xx = x0; xx < x1; ++xx) sum += shot[(size_t(yy) * sw + xx) * 4 + c];
                diff += std::fabs(sum / ((y1 - y0) * (x1 - x0)) - first[(size_t(y) * fw + x) * 4 + c]);
            }
        }
    EXPECT_LT(diff / (double(fw) * fh * 3), 4.0) << "mean difference per channel";
}

INSTANTIATE_TEST_SUITE_P(Windows, BannerRecordingRun, ::testing::Values(Win{800, 480}, Win{2400, 1080}),
                         [](const auto& test) {
                             return std::to_string(test.param.w) + "x" + std::to_string(test.param.h);
                         });

// A file that cannot be written (its folder is missing, or a file stands in the folder's place):
// the run says so and ends with status 1, and nothing is left, not even the temporary file.
TEST(BannerRecordingFailure, AnUnwritableFileIsSaidAndLeavesNothing) {
    ASSERT_TRUE(tavrelrun::binaryAvailable());
    Session s;
    seedBanner(s, 4);
    std::ofstream(s.out("afile")) << "x";
    for (const std::string& file : {s.out("missing/pass.webp"), s.out("afile/pass.webp")}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(s.run("", 800, 480, "Game610GameSence", "--record '" + file + "'"), 1);
        EXPECT_NE(s.errors().find("cannot record the banner"), std::string::npos) << s.errors();
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_FALSE(std::filesystem::exists(file + ".part"));
    }
}

}  // namespace

namespace {

// The panel's record button: the picture goes into the data folder's "exports/", with a progress
// line while it is made and a notice when it is there; where "exports" cannot be a folder, the
// notice says it failed and no picture is left.
TEST(BannerRecordingButton, ThePanelKeepsThePassInExports) {
    ASSERT_TRUE(tavrelrun::binaryAvailable());
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "exports blocked by a file" : "exports free");
        Session s;
        seedBanner(s, 4);
        std::filesystem::create_directories(s.dataDir());
        if (blocked) std::ofstream(s.dataDir() + "/exports") << "not a folder";
        const std::string script = tavrelrun::openWait() + "tap " + tavrelrun::at(0.87, 0.92, 800, 480) + "\n" +
                                   "frames 1\ntree " + s.out("during.json") + "\nwait 0.5\ntree " +
                                   s.out("after.json") + "\n";
        ASSERT_EQ(s.run(script, 800, 480), 0) << s.errors();
        auto notice = [&](const char* tree) {
            const Json t = s.json(tree);
            auto found = tavrelrun::findAll(t, [](const Json& n) { return n["name"].str == "notice"; });
            if (found.empty()) return std::string();
            auto labels = tavrelrun::findAll(*found[0], [](const Json& n) { return n["kind"].str == "label"; });
            return labels.empty() ? std::string() : labels[0]->operator[]("text").str;
        };
        std::vector<std::filesystem::path> pictures;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(s.dataDir() + "/exports", ec))
            pictures.push_back(e.path());
        EXPECT_NE(notice("during.json").find("%"), std::string::npos) << "a progress line";
        if (blocked) {
            EXPECT_NE(notice("after.json").find("失败"), std::string::npos) << notice("after.json");
            EXPECT_TRUE(pictures.empty());
            EXPECT_TRUE(std::filesystem::is_regular_file(s.dataDir() + "/exports"));
        } else {
            EXPECT_NE(notice("after.json").find("exports"), std::string::npos) << notice("after.json");
            ASSERT_EQ(pictures.size(), 1u);
            EXPECT_EQ(pictures[0].extension(), ".webp");
            // Handed to the activity to share (here, without a Java VM, only reported).
            bool handed = false;
            for (const auto& e : s.events())
                handed |= e.event == "bridge" && e.fields["method"].str == "shareFile" &&
                          e.fields["arg"].str == pictures[0].string();
            EXPECT_TRUE(handed);
            const Animation a = inspect(pictures[0].string());
            EXPECT_EQ(a.width, 800);
            EXPECT_EQ(a.height, 480);
        }
    }
}

}  // namespace
