// A web view through the scripted runner: its node in the tree carries the page's address and
// the scroll offset, and a swipe in the window scrolls it.
#include <gtest/gtest.h>

#include <string>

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
    stage::SceneRegistry::add("HostWebViewSence", webViewScene);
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

}  // namespace
