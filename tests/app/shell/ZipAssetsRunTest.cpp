// The program with its assets in a zip (--assets FILE.zip), as a phone reads them from its app
// package: the same screens pixel for pixel as from the assets directory, and a damaged zip is
// told in one line while the app runs on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/display/TavrelRun.h"
#include "tests/support/TestPng.h"
#include "tests/support/TestZip.h"

namespace {

using tavrelrun::at;
namespace sp = tavrelrun::scrollpanel;

constexpr int kW = 800, kH = 480;

size_t countLines(const std::string& text, const std::string& fragment) {
    size_t n = 0, at = 0;
    while ((at = text.find(fragment, at)) != std::string::npos) {
        ++n;
        at += fragment.size();
    }
    return n;
}

class ZipAssetsRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tavrelrun::binaryAvailable()) << tavrelrun::binaryPath(); }
    std::string zipOf(const std::string& name, const std::vector<testzip::Entry>& extra = {},
                      const std::string& leaveOut = "") {
        const std::string dir = session_.out(name + "-assets");
        std::filesystem::copy(TAVREL_ASSETS_DIR, dir, std::filesystem::copy_options::recursive);
        if (!leaveOut.empty()) std::filesystem::remove(dir + "/" + leaveOut);
        const std::string zip = session_.out(name + ".zip");
        EXPECT_TRUE(testzip::write(zip, dir, "", extra));
        std::filesystem::remove_all(dir);
        return zip;
    }
    // Shots of the loading screen, the scrolling text screen's panel, its banner with Chinese and
    // emoji text, and an offline page in the hub's popup, with the assets at `assets`, from a
    // fresh install each time.
    std::vector<std::string> journey(const std::string& assets, const std::string& tag) {
        tavrelrun::Session fresh;
        auto shot = [&](const std::string& n) { return "shot " + session_.out(tag + n) + "\n"; };
        const std::string display = "frames 2\n" + shot("loading.png") + tavrelrun::openWait() + shot("panel.png") +
                                    "tap " + at(sp::kEditX, sp::kTextY, kW, kH) + "\ntype LED 你好 😀\n" + "tap " +
                                    at(sp::kSubmitX, sp::kBottomY, kW, kH) + "\nwait 1\n" + shot("banner.png");
        EXPECT_EQ(fresh.run(display, kW, kH, "Game610GameSence", "--assets '" + assets + "'"), 0) << fresh.errors();
        const std::string page =
            tavrelrun::openWait() + "tap " + at(0.30, 0.19, kW, kH) + "\nwait 0.5\n" + shot("page.png");
        EXPECT_EQ(fresh.run(page, kW, kH, "MySence", "--offline-pages --assets '" + assets + "'"), 0) << fresh.errors();
        std::vector<std::string> out;
        for (const char* n : {"loading.png", "panel.png", "banner.png", "page.png"})
            out.push_back(tavrelrun::readFile(session_.out(tag + n)));
        return out;
    }
    tavrelrun::Session session_;
};

TEST_F(ZipAssetsRun, TheScreensFromAZipAreTheScreensFromTheDirectory) {
    const std::vector<std::string> fromDir = journey(TAVREL_ASSETS_DIR, "dir-");
    const std::vector<std::string> fromZip = journey(zipOf("assets"), "zip-");
    const char* names[] = {"loading", "panel", "banner", "page"};
    for (size_t i = 0; i < fromDir.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_GT(fromDir[i].size(), 1000u);
        EXPECT_TRUE(fromZip[i] == fromDir[i]);
    }
    // The pictures really came from the zip: the two runs differ where the zip lacks a picture.
    EXPECT_NE(fromDir[1], journey(zipOf("no-title", {}, "game610_title1.png"), "no-title-")[1]);
}

TEST_F(ZipAssetsRun, ADamagedZipIsToldInOneLineAndTheAppRunsOn) {
    const std::string cut = zipOf("cut");
    testzip::cutTo(cut, std::filesystem::file_size(cut) / 2);
    // The loading screen asks for this picture.
    const std::string big = zipOf("big");
    ASSERT_TRUE(testzip::declareSize(big, "ball.png", 0x80000000u));
    const std::string hostile = zipOf("hostile", {{"../ball.png", "x"}, {"/etc/ball.png", "x"}});
    // Files that would crash or exhaust a reader that trusts them: a picture whose header asks
    // for 3.6 GB, a picture cut short, a text table nesting 200,000 levels, a text of 1 MB.
    const std::string ball = testzip::readAll(std::string(TAVREL_ASSETS_DIR) + "/ball.png");
    const std::string hugeBall =
        zipOf("huge-ball",
              {{"ball.png",
                testpng::file(30000, 30000, 8, 6, testpng::rows(2, 120000, [](uint32_t, uint32_t) { return 7; }))}},
              "ball.png");
    const std::string cutBall = zipOf("cut-ball", {{"ball.png", ball.substr(0, ball.size() / 2)}}, "ball.png");
    std::string deep = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>loading</key>";
    for (int i = 0; i < 200000; ++i) deep += "<array>";
    for (int i = 0; i < 200000; ++i) deep += "</array>";
    const std::string deepTable = zipOf("deep-table", {{"strings.plist", deep + "</dict></plist>"}}, "strings.plist");
    std::string table = testzip::readAll(std::string(TAVREL_ASSETS_DIR) + "/strings.plist");
    const size_t loading = table.find("<key>loading</key>");
    ASSERT_NE(loading, std::string::npos);
    table.insert(table.find("<string>", loading) + 8, std::string(1 << 20, 'L'));
    const std::string longText = zipOf("long-text", {{"strings.plist", table}}, "strings.plist");
    struct Case {
        const char* what;
        std::string zip;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"without strings.plist", zipOf("no-plist", {}, "strings.plist"),
         "strings.plist not found; the text table is empty"},
        {"cut short", cut, "is not a readable zip archive"},
        // The picture's loader refuses it by its size before the archive is asked for it.
        {"2 GB declared", big, "ball.png: 2147483648 bytes, more than the 33554432 a picture file may have"},
        {"hostile names", hostile, "2 entries with names that could lead outside the archive were left out"},
        {"a 30000 x 30000 picture", hugeBall, "ball.png: 30000 x 30000 pixels, more than a picture may have"},
        {"a picture cut short", cutBall, "ball.png: damaged ("},
        {"a text table 200,000 deep", deepTable, "strings.plist nests deeper than 64 levels"},
        {"a text of 1 MB", longText, "strings.plist: 1 texts longer than 65536 bytes were cut"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script = tavrelrun::openWait() + "tree " + session_.out("tree.json") + "\n";
        ASSERT_EQ(session_.run(script, kW, kH, "", "--assets '" + c.zip + "'"), 0) << session_.errors();
        EXPECT_EQ(countLines(session_.errors(), c.line), 1u) << session_.errors();
        const std::vector<std::string> scenes = session_.scenes();
        EXPECT_EQ(scenes, (std::vector<std::string>{"LoadingSence", "MenuSence"})) << session_.errors();
    }
}

}  // namespace
