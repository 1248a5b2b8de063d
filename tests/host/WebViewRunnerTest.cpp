// A web view through the scripted runner: its node in the tree carries the page's address and
// the scroll offset, and a swipe in the window scrolls it. Hostile pages in place of the privacy
// policy, opened as a user opens it, through the program: each is shown, the app goes on, and a
// link opens the address the page wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/HostTestScenes.h"
#include "tests/host/HostTestUtil.h"
#include "stage/director/SceneRegistry.h"
#include "stage/node/Scene.h"
#include "stage/ui/WebView.h"

namespace {

using hosttest::TempDir;
using jsonlite::Json;

constexpr const char* kPage = "file:///android_asset/www/yszc_native.html";

// A scene holding one web view over most of an 800 x 480 window, tag 19.
stage::Scene* webViewScene() {
    stage::Scene* scene = stage::Scene::create();
    stage::ui::WebView* view = stage::ui::WebView::create();
    view->setTag(19);
    view->setContentSize(stage::Size(608, 340.8f));
    view->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
    view->setPosition(stage::Vec2(400, 240));
    view->loadURL(kPage);
    scene->addChild(view);
    return scene;
}

Json treeOf(const std::string& path) {
    Json j;
    const std::string text = hosttest::readFile(path);
    EXPECT_TRUE(jsonlite::parse(text, j)) << text;
    return j;
}

TEST(WebViewRunner, TheTreeShowsTheAddressAndTheScrollOffsetThatASwipeChanges) {
    TempDir dir;
    hosttest::addScene("HostWebViewSence", webViewScene);
    hosttest::setFirstScene("HostWebViewSence");
    host::HostOptions o;
    o.headless = true;
    o.dataDir = dir.file("data");
    o.dataDirGiven = true;
    o.assetsDir = TAVREL_ASSETS_DIR;
    const std::string script = "frames 2\ntree " + dir.file("a.json") + "\nswipe 400 380 400 120 0.5\nframes 1\ntree " +
                               dir.file("b.json") + "\nshot " + dir.file("b.png") + "\n";
    std::string err;
    const int status = hosttest::runHeadless(script, o, &err);
    hosttest::setFirstScene("HostLoadSence");
    ASSERT_EQ(status, 0) << err;

    Json a = treeOf(dir.file("a.json")), b = treeOf(dir.file("b.json"));
    const Json* before = hosttest::findTag(a, 19);
    const Json* after = hosttest::findTag(b, 19);
    ASSERT_TRUE(before && after);
    EXPECT_EQ((*before)["kind"].str, "web_view");
    EXPECT_EQ((*before)["address"].str, kPage);
    EXPECT_EQ((*before)["scroll"].num, 0);
    EXPECT_EQ((*after)["address"].str, kPage);
    // The finger went up by 260 window pixels: the page moved with it, past the drag threshold.
    EXPECT_NEAR((*after)["scroll"].num, 260, 1);
    EXPECT_FALSE(hosttest::readFile(dir.file("b.png")).empty());
}

// A copy of the assets, by links, with the privacy policy replaced by `page` and `files` added
// beside it in www/.
void hostileAssets(const std::string& dir, const std::string& page,
                   const std::vector<std::pair<std::string, std::string>>& files) {
    namespace fs = std::filesystem;
    fs::create_directories(dir + "/www");
    for (const auto& entry : fs::directory_iterator(TAVREL_ASSETS_DIR))
        if (entry.path().filename() != "www")
            fs::create_symlink(entry.path(), dir + "/" + entry.path().filename().string());
    std::ofstream(dir + "/www/yszc_native.html", std::ios::binary) << page;
    for (const auto& [name, content] : files) std::ofstream(dir + "/www/" + name, std::ios::binary) << content;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(WebViewRunner, HostilePagesInThePrivacyPolicyPopupAreShownAndTheAppGoesOn) {
#ifdef TAVREL_BIN
    // A 2 x 2 green picture; a GIF whose screen is 1 x 1 but whose frame is 20000 x 20000.
    const std::string tile(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06\x00"
        "\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x10\x49\x44\x41\x54\x78\xda\x63\x60\x38\xc1\xf0\x1f\x8c\x61\x0c\x00"
        "\x3b\xa4\x07\x1d\x65\xa6\xca\xc9\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        73);
    static const char kGif[] =
        "GIF89a\x01\x00\x01\x00\x00\x00\x00\x2c\0\0\0\0\x20\x4e\x20\x4e\x00\x02\x02\x44\x01\x00\x3b";
    const std::string gif(kGif, sizeof kGif - 1);
    struct Case {
        const char* name;
        std::string page;
        std::vector<std::pair<std::string, std::string>> files;
    };
    const std::vector<Case> cases = {
        {"negative rowspan", "<table><tr><td rowspan=-1000000>a</td></tr><tr><td>b</td></tr></table>", {}},
        {"picture bomb", "<p>x</p><img src='b.gif'>", {{"b.gif", gif}}},
        {"5000 backtracking rules",
         "<style>" + repeat("*:not(p) * * * *{color:red}", 5000) + "</style>" +
             repeat("<div><div><div><div><div><p>x</p></div></div></div></div></div>", 1700),
         {}},
        {"far background positions",
         repeat("<div style='height:20px; background:url(t.png) repeat; background-position:2000000000px 0'>a</div>",
                400),
         {{"t.png", tile}}},
        {"escaped ampersand",
         "<a href='https://h/q?a=1&amp;b=2' style='display:block; height:400px; font-size:40px'>link</a>",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        hostileAssets(dir.file("assets"), c.page, c.files);
        // A fresh install: 14 or older, then the privacy policy's link; a tap in the page; the
        // popup's close button.
        std::ofstream(dir.file("s.txt")) << "wait 3\ntap 520 360\nwait 0.5\ntap 360 317\nwait 1\ntree "
                                         << dir.file("open.json")
                                         << "\ntap 400 200\nwait 0.5\ntap 704 43\nwait 0.5\ntree "
                                         << dir.file("closed.json") << "\n";
        const std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + TAVREL_BIN +
                                "' --headless --offline-pages --data '" + dir.file("data") + "' --assets '" +
                                dir.file("assets") + "' --script '" + dir.file("s.txt") + "' --log '" +
                                dir.file("log.jsonl") + "' 2>'" + dir.file("err.txt") + "' >/dev/null";
        const int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
        ASSERT_EQ(WEXITSTATUS(raw), 0) << hosttest::readFile(dir.file("err.txt"));
        Json open = treeOf(dir.file("open.json")), closed = treeOf(dir.file("closed.json"));
        const Json* view = hosttest::findNode(open, "kind", "web_view");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ((*view)["address"].str, kPage);
        EXPECT_EQ(hosttest::findNode(closed, "kind", "web_view"), nullptr);  // the close button worked
        // Only the link opens an address, the one the page wrote.
        std::vector<std::string> opened;
        for (const std::string& line : hosttest::lines(hosttest::readFile(dir.file("log.jsonl")))) {
            Json event;
            if (jsonlite::parse(line, event) && event["event"].str == "url") opened.push_back(event["address"].str);
        }
        if (std::string(c.name) == "escaped ampersand")
            EXPECT_EQ(opened, (std::vector<std::string>{"https://h/q?a=1&b=2"}));
        else
            EXPECT_TRUE(opened.empty());
    }
#else
    FAIL() << "TAVREL_BIN not defined: the build gives the host tests the program";
#endif
}

}  // namespace
