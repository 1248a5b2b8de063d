// The web view: the app's pages laid out and drawn inside the view at its on-screen width,
// addresses refused or missing, pages fetched over HTTPS, scrolling, links, and hostile pages
// kept within bounds.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/stage/StageFixture.h"
#include "stage/base/MainQueue.h"
#include "stage/input/EventListener.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/system/OpenURL.h"
#include "stage/ui/WebView.h"
#include "stage/ui/web/CssBounds.h"
#include "stage/ui/WheelScroll.h"
#include "stage/ui/web/HtmlBounds.h"
#include "stage/ui/web/HtmlContainer.h"
#include "stage/ui/web/HtmlPage.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestServerProcess.h"
#include "stage/ui/web/PageImages.h"

using namespace stage;
using stage::ui::WebView;
using State = stage::ui::WebView::PageState;
namespace web = stage::ui::web;
namespace fs = std::filesystem;

namespace {

const char* const kPages[] = {"yszc_native.html", "yhxy_native.html", "etyszc_native.html", "grxx_tsjb.html",
                              "sdk_collect_info_stagekit_gromore_csj.html"};

std::string asset(const std::string& name) { return std::string("file:///android_asset/www/") + name; }

void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A PNG file that is only a header, claiming w x h pixels.
void writePngHeader(const std::string& path, uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
    s += std::string("\x08\x06\0\0\0", 5);
    writeFile(path, s);
}

// A GIF whose screen is 1 x 1 but whose one frame is w x h at (left, top) (the picture data is a
// few bytes).
std::string gifWithFrame(uint16_t w, uint16_t h, uint16_t left = 0, uint16_t top = 0) {
    std::string g("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13);
    g += '\x2c';
    for (uint16_t v : {left, top, w, h}) {
        g.push_back(char(v & 0xFF));
        g.push_back(char(v >> 8));
    }
    g += std::string("\x00\x02\x02\x44\x01\x00\x3b", 7);
    return g;
}

class WebViewTest : public stagetest::StageTest {
protected:
    explicit WebViewTest(Size window = Size(800, 480)) : stagetest::StageTest(window) {}
    void SetUp() override {
        stagetest::StageTest::SetUp();
        setURLLauncher([this](const std::string& a) {
            opened_.push_back(a);
            return true;
        });
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            ++sceneTouches_;
            return true;
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, scene_);
    }
    void TearDown() override { stagetest::StageTest::TearDown(); }
    // The popup's web view: 608 x 340.8 centred on an 800 x 480 design space, scaled by (sx, sy).
    WebView* makeView(float sx = 1.f, float sy = 1.f) {
        WebView* w = WebView::create();
        w->setContentSize(Size(608, 340.8f));
        w->setAnchorPoint(Vec2(0.5f, 0.5f));
        w->setPosition(Vec2(window_.width / 2, window_.height / 2));
        w->setScaleX(sx);
        w->setScaleY(sy);
        scene_->addChild(w);
        return w;
    }
    // Pixels darker than a light grey inside the window rectangle [x0, x1) x [y0, y1) (scene
    // coordinates): the text drawn there.
    int ink(float x0, float y0, float x1, float y1) const {
        int n = 0;
        for (float y = y0; y < y1; y += 1.f)
            for (float x = x0; x < x1; x += 1.f) {
                Color4B c = at(x, y);
                if (int(c.r) + c.g + c.b < 3 * 140) ++n;
            }
        return n;
    }
    // Lets background work (pictures, HTTP) finish and hands its answers to the main thread.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            TextureCache::instance().waitForPendingLoads();
            HttpClient::instance().waitForAnswers(10);
            MainQueue::instance().runPending();
        }
    }
    void drag(const Vec2& from, const Vec2& to, int steps = 10) {
        press(from);
        for (int i = 1; i <= steps; ++i) move(from + (to - from) * (float(i) / float(steps)));
        release(to);
    }
    std::vector<std::string> opened_;
    int sceneTouches_ = 0;
    stagetest::TempPictures temp_;  // a scratch assets directory
};

TEST_F(WebViewTest, TheAppsPagesAreLaidOutAtTheViewWidthAndDrawnInsideIt) {
    for (const char* name : kPages) {
        SCOPED_TRACE(name);
        WebView* w = makeView();
        w->loadURL(asset(name));
        EXPECT_EQ(w->getPageState(), State::SHOWN);
        EXPECT_FALSE(w->getTitle().empty());
        draw();
        EXPECT_EQ(w->getLayoutWidth(), 608);
        EXPECT_GT(w->getPageHeight(), 700.f);  // longer than the view: it scrolls
        EXPECT_NEAR(w->getMaxScrollOffset(), w->getPageHeight() - 340.8f, 0.5f);
        // The title and first paragraphs are there, inside the view; nothing outside it.
        EXPECT_GT(ink(110, 240, 690, 400), 2000);
        EXPECT_TRUE(stagetest::near(at(200, 60), 0, 0, 0)) << at(200, 60);
        EXPECT_TRUE(stagetest::near(at(90, 240), 0, 0, 0)) << at(90, 240);
        EXPECT_TRUE(stagetest::near(at(98, 405), 255, 255, 255) || stagetest::near(at(98, 405), 245, 246, 251))
            << at(98, 405);
        w->removeFromParent();
    }
    // The privacy policy: its title in the accent colour near the top.
    WebView* w = makeView();
    w->loadURL(asset("yszc_native.html"));
    EXPECT_EQ(w->getTitle(), "\xE9\x9A\x90\xE7\xA7\x81\xE6\x94\xBF\xE7\xAD\x96");  // 隐私政策
    draw();
    int accent = 0;
    for (float y = 350; y < 390; ++y)
        for (float x = 110; x < 400; ++x)
            if (stagetest::near(at(x, y), 0x5b, 0x5f, 0xef, 40)) ++accent;
    EXPECT_GT(accent, 100);
}

class WebViewLargeWindowTest : public WebViewTest {
protected:
    WebViewLargeWindowTest() : WebViewTest(Size(2400, 1080)) {}
};

TEST_F(WebViewLargeWindowTest, ALargeWindowLaysThePageOutWiderAndDrawsItsTextLarger) {
    WebView* w = makeView(3.f, 2.25f);  // the popup on a 2400 x 1080 window
    w->loadURL(asset("yszc_native.html"));
    draw();
    // One CSS pixel is 2.25 screen pixels both ways: 608 * 3 / 2.25 CSS pixels across.
    EXPECT_EQ(w->getLayoutWidth(), 811);
    EXPECT_NEAR(w->getMaxScrollOffset(), w->getPageHeight() - 340.8f, 0.5f);
    // The view covers x 288..2112, y 157..924; the text is there at the larger size.
    EXPECT_GT(ink(330, 500, 2070, 900), 2000 * 2.25f * 2.25f);
    EXPECT_TRUE(stagetest::near(at(280, 540), 0, 0, 0)) << at(280, 540);
    EXPECT_TRUE(stagetest::near(at(1200, 150), 0, 0, 0)) << at(1200, 150);

    // The same page at 800 x 480 is narrower, so it wraps into more lines.
    WebView* small = WebView::create();
    small->setContentSize(Size(608, 340.8f));
    small->loadURL(asset("yszc_native.html"));
    scene_->addChild(small);
    small->layoutNow();
    EXPECT_EQ(small->getLayoutWidth(), 608);
    EXPECT_GT(small->getPageHeight(), w->getPageHeight() + 100.f);
}

TEST_F(WebViewTest, AddressesOutsideTheAppsPagesAreRefusedWithAMessage) {
    // A scratch assets directory: pages, a link out of www/ and a directory.
    const std::string root = temp_.dir() + "/assets";
    writeFile(root + "/www/ok.html", "<title>OK</title><p>fine</p>");
    writeFile(root + "/www/sub/inner.html", "<title>Inner</title><p>fine</p>");
    writeFile(root + "/secret.html", "<title>SECRET</title>");
    writeFile(root + "/app.conf", "x = 1");
    ASSERT_EQ(symlink((root + "/secret.html").c_str(), (root + "/www/link.html").c_str()), 0);
    ASSERT_EQ(symlink(root.c_str(), (root + "/www/up").c_str()), 0);
    FileUtils::instance().setAssetsPath(root);
    struct Case {
        std::string address;
        State state;
        std::string title;
    };
    const std::vector<Case> cases = {
        {asset("ok.html"), State::SHOWN, "OK"},
        {asset("sub/inner.html"), State::SHOWN, "Inner"},
        {asset("ok.html#part"), State::SHOWN, "OK"},
        {"file:///etc/passwd", State::REFUSED, ""},
        {"file://" + root + "/www/ok.html", State::REFUSED, ""},
        {"file:///android_asset/app.conf", State::REFUSED, ""},
        {asset("../app.conf"), State::REFUSED, ""},
        {asset("sub/../../secret.html"), State::REFUSED, ""},
        {asset("%2e%2e/secret.html"), State::REFUSED, ""},
        {asset("sub//inner.html"), State::REFUSED, ""},
        {asset("link.html"), State::REFUSED, ""},
        {asset("up/secret.html"), State::REFUSED, ""},
        {asset("missing.html"), State::FAILED, ""},
        {asset("sub"), State::FAILED, ""},
        {"javascript:alert(1)", State::REFUSED, ""},
        {"http://example.com/", State::REFUSED, ""},
        {"data:text/html,<title>x</title>", State::REFUSED, ""},
        {"", State::REFUSED, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        WebView* w = makeView();
        w->loadURL(c.address);
        EXPECT_EQ(w->getURL(), c.address);
        EXPECT_EQ(w->getPageState(), c.state);
        if (!c.title.empty())
            EXPECT_EQ(w->getTitle(), c.title);
        else
            EXPECT_NE(w->getTitle(), "SECRET");
        draw();
        // Something is always shown: the page or the message, on the view's white.
        EXPECT_GT(ink(96, 69, 704, 410), 50);
        EXPECT_TRUE(stagetest::near(at(100, 75), 255, 255, 255)) << at(100, 75);
        w->removeFromParent();
    }
}

TEST_F(WebViewTest, ADragScrollsWithinThePageAndATapOpensOnlyHttpsLinks) {
    WebView* w = makeView();  // x 96..704, y 69.6..410.4
    w->loadHTMLString(
        "<body style='margin:0'>"
        "<a href='https://example.com/a?x=1&amp;y=2' style='display:block; height:50px'>A</a>"
        "<a href='javascript:alert(1)' style='display:block; height:50px'>J</a>"
        "<a href='other.html' style='display:block; height:50px'>R</a>"
        "<a href='/abs' style='display:block; height:50px'>S</a>"
        "<div style='height:2000px; background-color:#ff0000'></div>"
        "<div style='height:100px; background-color:#0000ff'></div></body>",
        asset("t.html"));
    draw();
    EXPECT_FLOAT_EQ(w->getPageHeight(), 2300.f);
    const float top = 410.4f;
    tap(Vec2(300, top - 25));   // the https link
    tap(Vec2(300, top - 75));   // javascript:
    tap(Vec2(300, top - 125));  // a page of the assets
    tap(Vec2(300, top - 175));  // made absolute against a file address: not https either
    tap(Vec2(300, top - 300));  // no link
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://example.com/a?x=1&y=2"}));
    EXPECT_EQ(sceneTouches_, 0);  // the view took them all

    // Up by 200 scene pixels: 200 CSS pixels further down the page.
    drag(Vec2(300, 150), Vec2(300, 350));
    EXPECT_NEAR(w->getScrollOffset(), 200.f, 0.01f);
    draw();
    EXPECT_TRUE(stagetest::near(at(300, top - 5), 255, 0, 0)) << at(300, top - 5);
    EXPECT_TRUE(stagetest::near(at(300, top + 5), 0, 0, 0)) << at(300, top + 5);  // clipped
    // A drag that ends on a link does not open it.
    drag(Vec2(300, 350), Vec2(300, 150));
    EXPECT_NEAR(w->getScrollOffset(), 0.f, 0.01f);
    EXPECT_EQ(opened_.size(), 1u);

    // Far beyond the end: it stops at the bottom, which shows the last block.
    for (int i = 0; i < 12; ++i) drag(Vec2(300, 80), Vec2(300, 400));
    EXPECT_NEAR(w->getScrollOffset(), 2300.f - 340.8f, 0.01f);
    draw();
    EXPECT_TRUE(stagetest::near(at(300, 75), 0, 0, 255)) << at(300, 75);
    EXPECT_TRUE(stagetest::near(at(300, 60), 0, 0, 0)) << at(300, 60);
    // And back above the top: it stops at 0.
    for (int i = 0; i < 12; ++i) drag(Vec2(300, 400), Vec2(300, 80));
    EXPECT_FLOAT_EQ(w->getScrollOffset(), 0.f);

    // Touches outside the view are the scene's.
    drag(Vec2(50, 100), Vec2(50, 400));
    tap(Vec2(750, 240));
    EXPECT_EQ(sceneTouches_, 2);
    EXPECT_FLOAT_EQ(w->getScrollOffset(), 0.f);

    // The node tree sees the address and the offset.
    w->setScrollOffset(123.456f);
    ValueFields fields;
    w->describe(fields);
    bool address = false, scroll = false;
    for (auto& [k, v] : fields) {
        if (k == "address") address = v.asString() == asset("t.html");
        if (k == "scroll") scroll = std::abs(v.asDouble() - 123.46) < 0.001f;
    }
    EXPECT_TRUE(address);
    EXPECT_TRUE(scroll);
}

// The mouse wheel over the view scrolls the page as a drag of the same distance, within its
// height; over the scene beside it, it does nothing.
TEST_F(WebViewTest, TheWheelScrollsThePageAsADragWould) {
    WebView* w = makeView();  // x 96..704, y 69.6..410.4
    w->loadHTMLString("<body style='margin:0'><div style='height:2300px'></div></body>", asset("t.html"));
    EXPECT_FALSE(ui::scrollWheelAt(scene_, Vec2(300, 240), Vec2(0, 50)));  // not laid out yet: no height
    draw();
    EXPECT_TRUE(ui::scrollWheelAt(scene_, Vec2(300, 240), Vec2(0, 200)));
    EXPECT_NEAR(w->getScrollOffset(), 200.f, 0.01f);
    EXPECT_TRUE(ui::scrollWheelAt(scene_, Vec2(300, 240), Vec2(0, -50)));
    EXPECT_NEAR(w->getScrollOffset(), 150.f, 0.01f);
    EXPECT_FALSE(ui::scrollWheelAt(scene_, Vec2(50, 240), Vec2(0, 200)));
    EXPECT_NEAR(w->getScrollOffset(), 150.f, 0.01f);
    for (int i = 0; i < 20; ++i) ui::scrollWheelAt(scene_, Vec2(300, 240), Vec2(0, 200));
    EXPECT_NEAR(w->getScrollOffset(), 2300.f - 340.8f, 0.01f);
    ui::scrollWheelAt(scene_, Vec2(300, 240), Vec2(0, -1e6f));
    EXPECT_FLOAT_EQ(w->getScrollOffset(), 0.f);
    ui::scrollWheelAt(scene_, Vec2(300, 240), Vec2(0, std::nanf("")));
    EXPECT_FLOAT_EQ(w->getScrollOffset(), 0.f);
}

TEST_F(WebViewTest, PicturesComeFromTheAppsPagesAndOnlyWhenTheyAreSafeToDecode) {
    const std::string root = temp_.dir() + "/assets";
    fs::create_directories(root + "/www/img");
    temp_.solid("green.png", 40, 30, {0, 200, 0, 255});
    fs::copy_file(temp_.file("green.png"), root + "/www/img/green.png");
    writePngHeader(root + "/www/img/huge.png", 100000, 100000);
    writePngHeader(root + "/www/img/wide.png", 20000, 10);
    writeFile(root + "/www/img/broken.png", "not a picture at all");
    writeFile(root + "/www/img/bomb.gif", gifWithFrame(5000, 5000));
    writeFile(root + "/www/img/far.gif", gifWithFrame(2, 2, 60000, 0));  // decoded as wide as its frame reaches
    temp_.solid("outside.png", 40, 30, {200, 0, 0, 255});
    FileUtils::instance().setAssetsPath(root);
    writeFile(root + "/www/p.html",
              "<body style='margin:0'>"
              "<div style='height:40px'><img src='img/green.png'></div>"
              "<div style='height:40px'><img src='img/huge.png'></div>"
              "<div style='height:40px'><img src='img/wide.png'></div>"
              "<div style='height:40px'><img src='img/broken.png'></div>"
              "<div style='height:40px'><img src='img/missing.png'></div>"
              "<div style='height:40px'><img src='file://" +
                  temp_.file("outside.png") +
                  "'></div>"
                  "<div style='height:40px'><img src='../../outside.png'></div>"
                  "<div style='height:40px; background-color:#0000ff'></div>"
                  "<img src='img/bomb.gif'><img src='img/far.gif'></body>");
    WebView* w = makeView();
    w->loadURL(asset("p.html"));
    draw();
    settle();
    draw();
    const float top = 410.4f;
    EXPECT_TRUE(stagetest::near(at(100, top - 15), 0, 200, 0)) << at(100, top - 15);      // loaded and drawn
    EXPECT_TRUE(stagetest::near(at(140, top - 15), 255, 255, 255)) << at(140, top - 15);  // at its size
    for (int row = 1; row < 7; ++row)                                                     // nothing of the others
        EXPECT_TRUE(stagetest::near(at(110, top - 40.f * float(row) - 15), 255, 255, 255)) << row;
    EXPECT_TRUE(stagetest::near(at(110, top - 300), 0, 0, 255)) << at(110, top - 300);  // the page goes on
    EXPECT_EQ(TextureCache::instance().getTextureForKey(root + "/www/img/huge.png"), nullptr);
    // A GIF's size is that of its largest frame, not the screen its header gives.
    int gw = 0, gh = 0;
    EXPECT_TRUE(web::PageImages::probeSize(FileUtils::instance().getDataFromFile(root + "/www/img/bomb.gif"), gw, gh));
    EXPECT_EQ(gw, 5000);
    EXPECT_EQ(gh, 5000);
    EXPECT_TRUE(web::PageImages::probeSize(FileUtils::instance().getDataFromFile(root + "/www/img/far.gif"), gw, gh));
    EXPECT_EQ(gw, 60002);
    EXPECT_EQ(gh, 2);
    for (const char* gif : {"bomb.gif", "far.gif"})
        EXPECT_EQ(TextureCache::instance().getTextureForKey(fs::canonical(root + "/www/img/" + gif).string()), nullptr)
            << gif;
    // The page's pictures leave the texture cache with it.
    EXPECT_NE(TextureCache::instance().getTextureForKey(fs::canonical(root + "/www/img/green.png").string()), nullptr);
    w->removeFromParent();
    ReleasePool::instance().drain();
    EXPECT_EQ(TextureCache::instance().getTextureForKey(fs::canonical(root + "/www/img/green.png").string()), nullptr);
}

TEST_F(WebViewTest, HostilePagesShowWhatTheyCanWithinBoundedDepthAndMemory) {
    struct Case {
        const char* name;
        std::string html;
        bool truncated;
    };
    std::string nesting;
    const std::string open = "<div>", text = "deep";
    nesting.reserve(10u << 20);
    nesting = "<p>before</p>";
    while (nesting.size() < (10u << 20)) nesting += open;
    std::string misnested = "<p>start</p>";
    for (int i = 0; i < 100000; ++i) misnested += "<b><i>x</b>";
    std::string tables;
    for (int i = 0; i < 20000; ++i) tables += "<table><tr><td>cell";
    std::string words = "<p>";
    while (words.size() < (2u << 20)) words += "ab \xE4\xB8\xAD ";
    std::string unclosedAttr = "<p>visible</p><div title=\"never closed>" + std::string(100000, 'a');
    std::string spannedRows = "<p>visible</p><table>";
    for (int i = 0; i < 200; ++i) spannedRows += "<tr><td colspan=100000 rowspan=100000>x</td></tr>";
    // One wide row makes every row as wide.
    std::string wideGrid = "<p>visible</p><table><tr>";
    for (int i = 0; i < 4000; ++i) wideGrid += "<td>x";
    for (int i = 0; i < 3000; ++i) wideGrid += "<tr><td>y";
    // Rules whose matching backtracks over every ancestor, over as many elements as a page has.
    std::string matching = "<style>";
    for (int i = 0; i < 5000; ++i) matching += "*:not(p) * * * *{color:red}";
    matching += "</style><p>visible</p>";
    while (matching.size() < 240000) matching += "<div><div><div><div><div><p>x</p></div></div></div></div></div>";
    // Every element a table row, nested, around 60 KB of words.
    std::string tableRows = "<style>body *{display:table-row}</style><p>visible</p>";
    for (int i = 0; i < 16; ++i) tableRows += "<div>";
    while (tableRows.size() < 60000) tableRows += "words ";
    const std::vector<Case> cases = {
        {"unclosed tags", "<html><body><div><p>visible text<ul><li>one<li>two<table><tr><td>cell<td>cell", false},
        {"10 MB of nesting", nesting, true},
        {"misnested formatting", misnested, true},
        {"nested tables", tables, true},
        {"2 MB of words", words, true},
        {"unterminated attribute", unclosedAttr, false},
        {"binary garbage", std::string("<p>visible</p>\0\xff\xfe<\x01<</<!--", 27), false},
        {"negative rowspan", "<table><tr><td rowspan=-1000000>visible</td></tr><tr><td>b</td></tr></table>", false},
        {"rowspan before its row", "<p>visible</p><table><td rowspan=-1><tr><td rowspan=100>x", false},
        {"largest colspan", "<table><tr><td colspan=2147483647>visible</td></tr></table>", false},
        {"200 rows of huge spans", spannedRows, false},
        {"a wide grid", wideGrid, false},
        {"5000 backtracking rules", matching, false},
        {"huge sizes",
         "<p>visible</p><div style='width:2000000000px; height:2000000000px; margin-left:-2000000000px'>x</div>"
         "<img width='2000000000' height='2000000000' src='none.png'><p style='font-size:100000px'>big</p>"
         "<div style='width:30000000pt; margin-left:-2000000000pt'>x</div>",
         false},
        {"the root a table row", "<style>html{display:table-row}</style>visible", false},
        {"the root a table cell", "<style>:root{display:TABLE-CELL !important}</style>visible", false},
        {"the root's own style a table row", "<html style='display:table-row'>visible", false},
        {"table display split by comments", "<style>*{dis/**/play:table/* x */-cell}</style>visible", false},
        {"the root a table row in a media rule", "<style>@media screen{html{display:table-row}}</style>visible", false},
        {"table rows nested 16 deep around 60 KB of words", tableRows, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web::HtmlBoundsReport report;
        web::boundHtml(c.html, web::HtmlLimits(), &report);
        EXPECT_EQ(report.truncated, c.truncated);
        EXPECT_LE(report.deepest, web::HtmlLimits().maxDepth);
        EXPECT_LE(report.elements, web::HtmlLimits().maxElements);
        EXPECT_LE(report.tableCells, web::HtmlLimits().maxTableCells);

        WebView* w = makeView();
        testing::internal::CaptureStderr();
        w->loadHTMLString(c.html, asset("hostile.html"));
        const std::string said = testing::internal::GetCapturedStderr();
        // What the bounds changed is said in one line that names the page.
        const std::string changed = web::describeBounds(report);
        if (changed.empty()) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(asset("hostile.html") + " is shown within the page bounds: " + changed),
                      std::string::npos)
                << said;
        }
        EXPECT_EQ(w->getPageState(), State::SHOWN);
        draw();
        EXPECT_GT(ink(96, 69, 704, 410), 30);  // the visible text
        EXPECT_LE(w->getMaxScrollOffset(), float(web::HtmlPage::kMaxHeight));
        w->setScrollOffset(w->getMaxScrollOffset());
        draw();
        w->removeFromParent();
    }
    // The display list of the deepest page stays small.
    web::HtmlPage page(nesting, asset("n.html"));
    page.layout(608, 341);
    EXPECT_LT(page.displayList().byteSize(), 4u << 20);
}

TEST_F(WebViewTest, APagesPicturesTogetherStayWithinItsBudget) {
    // Two pictures each within the limit of one, but not together: the first one asked for is
    // shown, the second is not loaded.
    const std::string root = temp_.dir() + "/assets";
    fs::create_directories(root + "/www");
    const int side = 3000;  // 9 M pixels each; a page has 4096 x 4096
    temp_.solid("a.png", side, side, {0, 200, 0, 255});
    temp_.solid("b.png", side, side, {200, 0, 0, 255});
    fs::copy_file(temp_.file("a.png"), root + "/www/a.png");
    fs::copy_file(temp_.file("b.png"), root + "/www/b.png");
    FileUtils::instance().setAssetsPath(root);
    writeFile(root + "/www/p.html",
              "<body style='margin:0'><img src='a.png' style='display:block; width:100px; height:100px'>"
              "<img src='b.png' style='display:block; width:100px; height:100px'></body>");
    WebView* w = makeView();
    w->loadURL(asset("p.html"));
    draw();
    settle();
    draw();
    const float top = 410.4f;
    EXPECT_TRUE(stagetest::near(at(150, top - 50), 0, 200, 0)) << at(150, top - 50);
    EXPECT_TRUE(stagetest::near(at(150, top - 150), 255, 255, 255)) << at(150, top - 150);
    EXPECT_EQ(TextureCache::instance().getTextureForKey(fs::canonical(root + "/www/b.png").string()), nullptr);
    w->removeFromParent();
    ReleasePool::instance().drain();
}

TEST_F(WebViewTest, APageWithManyPicturesAsksForABoundedNumberAndIsLaidOutOnceTheyAreIn) {
    const std::string root = temp_.dir() + "/assets";
    fs::create_directories(root + "/www");
    std::string html = "<body style='margin:0'>";
    for (int i = 0; i < 300; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        temp_.solid(name, 1, 1, {0, 200, 0, 255});
        fs::copy_file(temp_.file(name), root + "/www/" + name);
        html += "<img src='" + name + "'>";
    }
    FileUtils::instance().setAssetsPath(root);
    web::HtmlPage page(html, asset("p.html"));
    EXPECT_TRUE(page.layout(608, 341));
    EXPECT_EQ(page.pendingImages(), web::PageImages::kMaxPictures);
    // As the hosts hand them out: 40 completions a second, one a frame of 25 ms.
    TextureCache& cache = TextureCache::instance();
    cache.setCompletionsPerSecond(40);
    int layouts = 0, frames = 0;
    for (; frames < 400 && (page.pendingImages() > 0 || frames < 300); ++frames) {
        cache.waitForPendingLoads();
        MainQueue::instance().runPending(0.025);
        if (page.layout(608, 341)) ++layouts;
    }
    cache.setCompletionsPerSecond(0);
    EXPECT_EQ(page.pendingImages(), 0u);
    EXPECT_EQ(layouts, 1);
    EXPECT_GE(page.displayList().itemCount(), web::PageImages::kMaxPictures);  // and drawn
}

// A page that goes while its picture is being decoded hears nothing of it, and the texture cache
// does not keep a picture that nobody shows.
TEST_F(WebViewTest, APicturePageThatGoesBeforeItsPictureArrivesLeavesNothingInTheCache) {
    const std::string root = temp_.dir() + "/assets";
    fs::create_directories(root + "/www");
    temp_.solid("late.png", 4, 4, {0, 200, 0, 255});
    fs::copy_file(temp_.file("late.png"), root + "/www/late.png");
    FileUtils::instance().setAssetsPath(root);
    const std::string key = fs::canonical(root + "/www/late.png").string();
    TextureCache& cache = TextureCache::instance();
    {
        web::HtmlPage page("<img src='late.png'>", asset("p.html"));
        EXPECT_TRUE(page.layout(608, 341));
        EXPECT_EQ(page.pendingImages(), 1u);
        cache.waitForPendingLoads();  // decoded; its completion waits for the main thread
        EXPECT_EQ(page.pendingImages(), 1u);
    }
    MainQueue::instance().runPending();
    EXPECT_EQ(cache.getTextureForKey(key), nullptr);

    // The same picture for a page that stays is kept while the page shows it.
    web::HtmlPage page("<img src='late.png'>", asset("p.html"));
    EXPECT_TRUE(page.layout(608, 341));
    cache.waitForPendingLoads();
    MainQueue::instance().runPending();
    EXPECT_EQ(page.pendingImages(), 0u);
    EXPECT_NE(cache.getTextureForKey(key), nullptr);
}

TEST(HtmlContainerTest, BackgroundTilesStartAtTheFirstOneThatShows) {
    struct Case {
        int position, size, clipStart, clipSize;
        bool repeat;
        long long count;  // -1: check only where they fall
    };
    const std::vector<Case> cases = {
        {0, 10, 0, 100, true, 10},
        {5, 10, 0, 100, true, 11},
        {-3, 10, 0, 100, true, 11},
        {2000000000, 2, 0, 608, true, 304},
        {-2000000000, 3, 0, 608, true, -1},
        {2147483647, 7, -2147483647 - 1, 2147483647, true, -1},
        {-2147483647 - 1, 2147483647, 2147483000, 2147483647, true, -1},
        {0, 10, 0, 0, true, 0},
        {2000000000, 2, 0, 608, false, 0},
        {-2147483647 - 1, 2147483647, 0, 608, false, 0},
        {100, 20, 0, 608, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.size) + " " + std::to_string(c.clipStart));
        const web::HtmlContainer::Tiles t =
            web::HtmlContainer::tiles(c.position, c.size, c.clipStart, c.clipSize, c.repeat);
        if (c.count >= 0) {
            EXPECT_EQ(t.count, c.count);
        }
        if (!c.repeat || t.count == 0) continue;
        // The first tile is on the picture's grid, covers the clip box's start, and the tiles
        // reach its end.
        EXPECT_EQ((t.first - c.position) % c.size, 0);
        EXPECT_LE(t.first, c.clipStart);
        EXPECT_GT(t.first + c.size, c.clipStart);
        EXPECT_GE(t.first + t.count * c.size, (long long)c.clipStart + c.clipSize);
        EXPECT_LT(t.first + (t.count - 1) * c.size, (long long)c.clipStart + c.clipSize);
    }
}

TEST(CssBoundsTest, RulesAreKeptWhileTheirMatchingFitsThePagesBudget) {
    struct Cost {
        const char* selector;
        double cost;
    };
    // (1 + pseudo-classes) x (1 + combinators) x the ways to place the descendant combinators
    // among 16 ancestors, x 256 for each general sibling combinator.
    const std::vector<Cost> costs = {
        {"p", 1},
        {"div p", 32},
        {"a:hover", 2},
        {"ul > li", 2},
        {"h1 + p", 2},
        {"h1 ~ p", 512},
        {"*:not(p) * * * *", 2 * 5 * 1820},
        {"a[title=\"x y\"]", 1},
    };
    for (const Cost& c : costs) EXPECT_DOUBLE_EQ(web::selectorCost(c.selector), c.cost) << c.selector;

    web::CssLimits limits;
    limits.maxMatchWork = 1000;
    web::CssBounder bounder(10, limits);  // a page of 10 elements: 100 selector costs
    EXPECT_EQ(bounder.bound("p { color: red } /* c */ div p{x:y} *:not(p) * * * * {color:blue}\n"
                            "@media screen { b, i {c:d} h1 ~ p {e:f} } @font-face {src: url(x)} @import 'x.css';"
                            "em{a:b} q{"),
              "p { color: red }div p{x:y}@media screen {b, i {c:d}}@import 'x.css';em{a:b}q{}");
    EXPECT_EQ(bounder.report().selectors, 6u);
    EXPECT_EQ(bounder.report().droppedRules, 3u);
    EXPECT_DOUBLE_EQ(bounder.report().work, 10.0 * (1 + 32 + 1 + 1 + 1 + 1));
    // The budget is the page's: a second sheet only gets what is left.
    EXPECT_EQ(bounder.bound("a b c{x:y} a{x:y}"), "a{x:y}");

    // The number of selectors is bounded too, and so is elements x selectors.
    limits = web::CssLimits();
    limits.maxSelectors = 3;
    web::CssBounder few(1, limits);
    EXPECT_EQ(few.bound("a,b{x:y} c{x:y} d{x:y}"), "a,b{x:y}c{x:y}");
    limits = web::CssLimits();
    limits.maxMatches = 5000;
    web::CssBounder many(1000, limits);
    EXPECT_EQ(many.bound("a{} b{} c{} d{} e{} f{}"), "a{}b{}c{}d{}e{}");

    // @media and @supports keep the rules inside them four deep; deeper ones go.
    web::CssBounder nested(10);
    EXPECT_EQ(nested.bound("@media a{@supports b{@media c{@media d{p{x:y}}}}}"),
              "@media a{@supports b{@media c{@media d{p{x:y}}}}}");
    EXPECT_EQ(nested.report().droppedRules, 0u);
    EXPECT_EQ(nested.bound("@media a{@supports b{@media c{@media d{@media e{p{x:y}}}}}}"),
              "@media a{@supports b{@media c{@media d{}}}}");
    EXPECT_EQ(nested.report().droppedRules, 1u);

    // Through the page filter the element count is the document's, style sheets anywhere in it.
    // A general sibling combinator scans the earlier siblings: as many as the page has elements.
    std::string page = "<style>p{color:red} *:not(p) * * * *{color:blue} q ~ p{color:green}</style>";
    for (int i = 0; i < 5000; ++i) page += "<p>x</p>";
    web::HtmlBoundsReport report;
    const std::string out = web::boundHtml(page, web::HtmlLimits(), &report);
    EXPECT_EQ(out.substr(0, 27), "<style>p{color:red}</style>");
    EXPECT_EQ(report.droppedRules, 2u);
}

TEST_F(WebViewTest, LengthsInPointsBecomePixelsWithinAnInt) {
    web::PageImages images;
    web::HtmlContainer container(images, asset("p.html"));
    struct Case {
        int pt, px;
    };
    const std::vector<Case> cases = {
        {72, 96},           {-72, -96},         {3, 4}, {30000000, 40000000}, {-30000000, -40000000},
        {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(container.pt_to_px(c.pt), c.px) << c.pt;
}

TEST(CssBoundsTest, ThePagesOwnStylesMakeNoTableParts) {
    struct Case {
        const char* in;
        const char* out;
    };
    const std::vector<Case> cases = {
        {"color: red; display: table-row", "color: red; display:block"},
        {"display:TABLE-CELL !important", "display:inline-block !important"},
        {"display: inline-table", "display:inline-block"},
        {"display:table-column-group;x:y", "display:none;x:y"},
        {"display: table", "display:block"},
        {"DISPLAY : table-header-group;", "DISPLAY :block;"},
        {"dis/**/play:table/* c */-caption", "display:block"},
        {"content: 'display:table'; display: inline", "content: 'display:table'; display: inline"},
        {"border-collapse: collapse; table-layout: fixed", "border-collapse: collapse; table-layout: fixed"},
        {"display: block /* a table */", "display: block "},
        {"margin: 0", "margin: 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(web::withoutTableDisplay(c.in), c.out) << c.in;

    // In the style sheets' rules, inside @media too, and in style attributes.
    web::CssBounder bounder(10);
    EXPECT_EQ(bounder.bound("html{display:table-row} @media screen{td, p{display:table-cell}} table{color:red}"),
              "html{display:block}@media screen{td, p{display:inline-block}}table{color:red}");
    web::HtmlBoundsReport report;
    EXPECT_EQ(web::boundHtml("<style>body *{display:table-row}</style><div style='display:table-row; color:red'>x",
                             web::HtmlLimits(), &report),
              "<style>body *{display:block}</style><div style=\"display:block; color:red\">x</div>");
    EXPECT_EQ(web::describeBounds(report), "2 table displays of its styles laid out as flow");
    report.truncated = true;
    report.droppedTags = 3;
    report.droppedRules = 1;
    EXPECT_EQ(web::describeBounds(report),
              "cut short, 3 tags left out, 1 style rules left out, 2 table displays of its styles laid out as flow");
    EXPECT_EQ(web::describeBounds(web::HtmlBoundsReport()), "");
}

TEST_F(WebViewTest, BoxesNestedPastTheFlowDepthAreLaidOutAsPlainFlow) {
    // Two boxes of 300 x 100, side by side while they float or sit in a line (100 high), the one
    // below the other once held to plain flow (200 high). Held only below the flow depth, whatever
    // the page's styles say, !important included.
    struct Case {
        const char* what;
        std::string css;
        std::string boxes;
        int depth;
        float height;
    };
    const std::string box = "<div class=b></div>";
    const std::string sized = "width:300px; height:100px";
    const int deep = int(web::HtmlLimits().flowDepth);
    const std::vector<Case> cases = {
        {"inline blocks", ".b{display:inline-block; " + sized + "}", box + box, 0, 100.f},
        {"inline blocks, nested", ".b{display:inline-block; " + sized + "}", box + box, deep, 200.f},
        {"inline blocks, nested, !important", ".b{display:inline-block !important; " + sized + "}", box + box, deep,
         200.f},
        {"floats", ".b{float:left; " + sized + "}", box + box, 0, 100.f},
        {"floats in floats, nested", "div{float:left} .b{" + sized + "}", box + box, deep, 200.f},
        {"floats, nested, !important", ".b{float:left !important; " + sized + "}", box + box, deep, 200.f},
        {"floats, nested, in their own style", ".b{" + sized + "}",
         "<div class=b style='float:left'></div><div class=b style='float:left'></div>", deep, 200.f},
        {"placed boxes", ".b{position:absolute; " + sized + "}", box + box, 0, 100.f},  // one over the other
        {"placed boxes, nested", ".b{position:absolute; " + sized + "}", box + box, deep, 200.f},
        {"placed boxes, nested, !important", ".b{position:absolute !important; " + sized + "}", box + box, deep, 200.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string html = "<style>" + c.css + "</style><body style='margin:0'>";
        for (int i = 0; i < c.depth; ++i) html += "<div>";
        html += c.boxes;
        web::HtmlPage page(html, asset("boxes.html"));
        ASSERT_TRUE(page.layout(608, 341));
        EXPECT_NEAR(page.contentHeight(), c.height, 4.f);
    }
}

using testtls::Certificates;

TEST_F(WebViewTest, HttpsPagesAreShownWhenTheyArriveAndFailuresShowAMessage) {
    Certificates certs;
    ASSERT_TRUE(certs.ok) << "could not make test certificates with openssl";
    testserver::Process server(certs);
    ASSERT_TRUE(server.ok()) << server.why();
    testserver::Route page;
    page.pattern = "/page.html";
    page.type = "text/html";
    page.text = "<title>Remote</title><p>from the network</p><a href='next.html' style='display:block'>next</a>";
    testserver::Route missing = page;
    missing.pattern = "/missing.html";
    missing.status = 404;
    missing.text = "<title>Not here</title>";
    testserver::Route slow = page;
    slow.pattern = "/slow.html";
    slow.delayMs = 300;
    slow.text = "<title>Slow</title>";
    for (const testserver::Route& r : {page, missing, slow}) ASSERT_TRUE(server.route(r));
    HttpClient& client = HttpClient::instance();
    const std::string savedCa = client.getCABundle();
    client.setCABundle(certs.ca);
    const std::string origin = server.tlsOrigin();

    WebView* w = makeView();
    w->loadURL(origin + "/page.html");
    EXPECT_EQ(w->getPageState(), State::LOADING);
    draw();
    EXPECT_GT(ink(96, 69, 704, 410), 30);  // the loading message
    settle();
    EXPECT_EQ(w->getPageState(), State::SHOWN);
    EXPECT_EQ(w->getTitle(), "Remote");
    draw();
    // A relative link of a remote page is made absolute against it, and opens in the browser.
    tap(Vec2(110, 410.4f - 60));
    EXPECT_EQ(opened_, (std::vector<std::string>{origin + "/next.html"}));

    w->loadURL(origin + "/missing.html");
    settle();
    EXPECT_EQ(w->getPageState(), State::FAILED);
    EXPECT_NE(w->getTitle(), "Not here");
    // A server the CA bundle does not vouch for is not trusted.
    client.setCABundle(certs.dir + "/other-ca.pem");
    w->loadURL(origin + "/page.html");
    settle();
    EXPECT_EQ(w->getPageState(), State::FAILED);
    client.setCABundle(certs.ca);

    // A view that goes while its page is on the way takes its request with it.
    w->loadURL(origin + "/slow.html");
    EXPECT_EQ(client.pendingCount(), 1u);
    w->removeFromParent();
    ReleasePool::instance().drain();
    EXPECT_EQ(client.pendingCount(), 0u);
    settle();

    client.setCABundle(savedCa);
}

TEST(HtmlBoundsTest, WritesWellFormedHtmlAsABrowserWouldReadIt) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"<p>a<p>b", "<p>a</p><p>b</p>"},
        {"<p>a<div>b</div>", "<p>a</p><div>b</div>"},
        {"<b><i>x</b>y", "<b><i>x</i></b>y"},
        {"<ul><li>a<li>b</ul>c", "<ul><li>a</li><li>b</li></ul>c"},
        {"<ul><li>a<ul><li>b</ul></ul>", "<ul><li>a<ul><li>b</li></ul></li></ul>"},
        {"<table><tr><td>1<td>2<tr><th>3</table>", "<table><tr><td>1</td><td>2</td></tr><tr><th>3</th></tr></table>"},
        {"<dl><dt>a<dd>b<dt>c</dl>", "<dl><dt>a</dt><dd>b</dd><dt>c</dt></dl>"},
        {"<script>alert('<b>')</script>t", "t"},
        {"<style>p>b { color: red }</style>t", "<style>p>b { color: red }</style>t"},
        {"<title>a &amp; b</title>", "<title>a &amp; b</title>"},
        {"<div onclick=\"x()\" class='a\"b' id=z>", "<div class=\"a&quot;b\" id=\"z\"></div>"},
        {"<!-- <b> --><br/>x</p></span>", "<br>x"},
        {"a < b <3", "a &lt; b &lt;3"},
        {"<DIV Class=\"A\">x</Div>", "<div class=\"A\">x</div>"},
        {"<p>text<div", "<p>text</p>"},
        {"<html><head><title>t</title></head><body>b</body></html>", "<html><head><title>t</title><body>b"},
        {"<div/>x", "x"},
        {"<img src=a.png>", "<img src=\"a.png\">"},
        // Character references reach the parser as written, to be read once.
        {"<a href=\"https://h/q?a=1&amp;b=2\" title='x &lt; y & z'>",
         "<a href=\"https://h/q?a=1&amp;b=2\" title=\"x &lt; y & z\"></a>"},
        // Spans as HTML reads them, within what HTML allows and what the table has.
        {"<table><tr><td rowspan=-1000000>a</td></tr><tr><td>b</td></tr></table>",
         "<table><tr><td>a</td></tr><tr><td>b</td></tr></table>"},
        {"<table><tr><td colspan=2147483647>x</td></tr></table>",
         "<table><tr><td colspan=\"1000\">x</td></tr></table>"},
        {"<table><tr><td colspan=' +3x' rowspan=0>x<td colspan=0 rowspan=abc>y</table>",
         "<table><tr><td colspan=\"3\" rowspan=\"1    \">x</td><td>y</td></tr></table>"},
        {"<table><tr><td rowspan=100>x<tr><td>y<tr><td>z</table>",
         "<table><tr><td rowspan=\"3    \">x</td></tr><tr><td>y</td></tr><tr><td>z</td></tr></table>"},
        {"<table><td rowspan=-1>a<tr><td rowspan=100>x",
         "<table><td>a</td><tr><td rowspan=\"1    \">x</td></tr></table>"},
        {"<table><tr><td>a<tbody><td>b</table>", "<table><tr><td>a</td></tr><tbody><td>b</td></tbody></table>"},
    };
    for (const Case& c : cases) EXPECT_EQ(web::boundHtml(c.in), c.out) << c.in;

    // Nesting past the limit: the deeper tags go, their text and the tags around them stay.
    web::HtmlLimits limits;
    limits.maxDepth = 4;
    limits.maxElements = 100;
    web::HtmlBoundsReport report;
    std::string deep;
    for (int i = 0; i < 6; ++i) deep += "<div>";
    deep += "x";
    for (int i = 0; i < 6; ++i) deep += "</div>";
    deep += "<p>after</p>";
    EXPECT_EQ(web::boundHtml(deep, limits, &report), "<div><div><div><div>x</div></div></div></div><p>after</p>");
    EXPECT_EQ(report.deepest, 4u);
    EXPECT_EQ(report.droppedTags, 2u);
    // And past the element count.
    limits.maxDepth = 100;
    limits.maxElements = 3;
    EXPECT_EQ(web::boundHtml("<p>1</p><p>2</p><p>3</p><p>4</p>", limits, &report), "<p>1</p><p>2</p><p>3</p>4");
    limits.maxBytes = 10;
    EXPECT_EQ(web::boundHtml("<p>12345678901234</p>", limits, &report), "<p>1234567</p>");
    EXPECT_TRUE(report.truncated);

    // Table grids: every row is as wide as the widest, so a wide row and many rows make a large
    // grid. Past the page's budget a table takes no more cells or rows (their text goes on in
    // the last cell), and a colspan gets what is left.
    limits = web::HtmlLimits();
    limits.maxTableCells = 6;
    EXPECT_EQ(web::boundHtml("<table><tr><td>1<td>2<td>3<tr><td>4<td>5<td>6<tr><td>7</td></tr></table><p>after", limits,
                             &report),
              "<table><tr><td>1</td><td>2</td><td>3</td></tr><tr><td>4</td><td>5</td><td>67</td></tr></table>"
              "<p>after</p>");
    EXPECT_EQ(report.tableCells, 6u);
    EXPECT_EQ(web::boundHtml("<table><tr><td>a<tr><td colspan=9>b</table><table><tr><td>c</table>", limits, &report),
              "<table><tr><td>a</td></tr><tr><td colspan=\"3\">b</td></tr></table><table>c</table>");
    EXPECT_EQ(report.clampedSpans, 1u);
    // Cells that a rowspan holds down widen the rows below it.
    EXPECT_EQ(
        web::boundHtml("<table><tr><td rowspan=3>a<td>b<td>c<tr><td>d<td>e<tr><td>f<td>g</table>", limits, &report),
        "<table><tr><td rowspan=\"2    \">a</td><td>b</td><td>c</td></tr><tr><td>d</td><td>efg</td></tr>"
        "</table>");
}

}  // namespace
