// The web view in the menu's page popup, with offline pages on: each policy page (and the two
// information pages the hub shows the same way) opens in the popup showing the page, its text
// inside the frame at 800 x 480 and 2400 x 1080; a drag scrolls down to the bottom of the longest
// page; the close button still closes the popup. The real menu scene, drawn by the headless
// renderer; set TAVREL_SHOT_DIR to keep the frames as PNG pictures.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/display/InProcessScreen.h"
#include "app/menu/MenuSence.h"
#include "app/menu/WebPagePopup.h"
#include "stage/platform/system/OpenURL.h"
#include "stage/render/Renderer.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "stage/ui/WebView.h"
#include "app/util/GameUtil.h"

namespace {

using stage::ui::WebView;

struct SizeCase {
    const char* name;
    float w, h;
};

std::string titleOf(const std::string& address) {
    const std::string file = std::string(TAVREL_ASSETS_DIR) + "/www/" + address.substr(address.rfind('/') + 1);
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    std::smatch m;
    std::string text = s.str();
    return std::regex_search(text, m, std::regex("<title>([^<]*)</title>")) ? m[1].str() : std::string();
}

class WebViewPopupTest : public ::testing::TestWithParam<SizeCase> {
protected:
    void SetUp() override {
        W_ = GetParam().w;
        H_ = GetParam().h;
        screens_ = std::make_unique<inprocess::Screens>(stage::Size(W_, H_));
        GameUtil::isNative = true;
        stage::setURLLauncher([](const std::string&) { return true; });
        menu_ = screens_->open<MenuSence>(MenuSence::createScene());
        ASSERT_NE(menu_, nullptr);
        screens_->frames(2);
        renderer_ = stage::Renderer::createHeadless(stage::Size(W_, H_));
        ASSERT_TRUE(renderer_);
    }
    void TearDown() override {
        renderer_.reset();
        screens_.reset();
        GameUtil::isNative = false;
        MenuSence::isPopupWebViewShow = false;
    }
    stage::ui::Layout* panel() const {
        stage::Scene* scene = screens_->director()->getRunningScene();
        for (stage::Node* child : scene->getChildren())
            if (child->getLocalZOrder() == WebPagePopup::kZOrder)
                if (auto* p = dynamic_cast<stage::ui::Layout*>(child)) return p;
        return nullptr;
    }
    WebView* view() const { return inprocess::Screens::childOfKind<WebView>(panel(), "web_view"); }
    // The web view's rectangle in window pixels, origin top left.
    stage::Rect viewBox() const {
        const stage::Size cs = view()->getContentSize();
        stage::Rect r = view()->getNodeToWorldTransform().applyRect(stage::Rect(0, 0, cs.width, cs.height));
        return stage::Rect(r.getMinX(), H_ - r.getMaxY(), r.size.width, r.size.height);
    }
    void drawFrame(const std::string& shot) {
        renderer_->render(screens_->director()->getRunningScene());
        if (const char* dir = std::getenv("TAVREL_SHOT_DIR"))
            renderer_->saveScreenshot(std::string(dir) + "/" + shot + "_" + GetParam().name + ".png");
    }
    // Dark pixels (text) in a window rectangle, origin top left, sampled every `step` pixels.
    int ink(const stage::Rect& r, int step = 1) const {
        int n = 0;
        for (int y = int(r.getMinY()); y < int(r.getMaxY()); y += step)
            for (int x = int(r.getMinX()); x < int(r.getMaxX()); x += step) {
                stage::Color4B c = renderer_->pixelAt(x, y);
                if (int(c.r) + c.g + c.b < 3 * 140) ++n;
            }
        return n;
    }
    // A finger from one window point (origin top left) to another, a frame per step.
    void drag(float x, float y0, float y1, int steps = 8) {
        auto* d = screens_->director()->getEventDispatcher();
        d->touchBegan(1, stage::Vec2(x, y0));
        for (int i = 1; i <= steps; ++i) {
            screens_->frames(1);
            d->touchMoved(1, stage::Vec2(x, y0 + (y1 - y0) * float(i) / float(steps)));
        }
        screens_->frames(1);
        d->touchEnded(1, stage::Vec2(x, y1));
        screens_->frames(1);
    }
    float W_ = 0, H_ = 0;
    std::unique_ptr<inprocess::Screens> screens_;
    MenuSence* menu_ = nullptr;
    std::unique_ptr<stage::Renderer> renderer_;
};

TEST_P(WebViewPopupTest, EachPageOpensInThePopupWithItsTextInsideTheFrame) {
    const std::vector<std::string> addresses = {
        WebPagePopup::privacyPolicy.localAddress, WebPagePopup::userAgreement.localAddress,
        WebPagePopup::childrenPrivacy.localAddress, "file:///android_asset/www/grxx_tsjb.html",
        "file:///android_asset/www/sdk_collect_info_stagekit_gromore_csj.html"};
    const float css = std::min(W_ / 800.f, H_ / 480.f);  // screen pixels per CSS pixel
    for (size_t i = 0; i < addresses.size(); ++i) {
        SCOPED_TRACE(addresses[i]);
        if (i < 3) {
            const WebPagePopup::Page* pages[] = {&WebPagePopup::privacyPolicy, &WebPagePopup::userAgreement,
                                                 &WebPagePopup::childrenPrivacy};
            WebPagePopup::open(*pages[i], MenuSence::isPopupWebViewShow);
        } else {
            WebPagePopup::show(addresses[i], MenuSence::isPopupWebViewShow);
        }
        ASSERT_NE(view(), nullptr);
        EXPECT_TRUE(MenuSence::isPopupWebViewShow);
        EXPECT_EQ(view()->getURL(), addresses[i]);
        EXPECT_EQ(view()->getPageState(), WebView::PageState::SHOWN);
        EXPECT_EQ(view()->getTitle(), titleOf(addresses[i]));
        screens_->frames(1);
        drawFrame("page" + std::to_string(i));
        const stage::Rect box = viewBox();
        EXPECT_EQ(view()->getLayoutWidth(), int(std::lround(box.size.width / css)));
        // The page's heading and first paragraphs: text over the upper part of the view ...
        const stage::Rect upper(box.getMinX() + 4, box.getMinY() + 4, box.size.width - 8, box.size.height * 0.6f);
        EXPECT_GT(ink(upper, 2), int(300 * css * css)) << GetParam().name;
        // ... the heading in the page's accent colour near its top ...
        int accent = 0;
        for (int y = int(box.getMinY()); y < int(box.getMinY() + 70 * css); ++y)
            for (int x = int(box.getMinX()); x < int(box.getMinX() + box.size.width / 2); x += 2) {
                stage::Color4B c = renderer_->pixelAt(x, y);
                if (std::abs(c.r - 0x5b) < 40 && std::abs(c.g - 0x5f) < 40 && std::abs(c.b - 0xef) < 40) ++accent;
            }
        EXPECT_GT(accent, int(20 * css));
        // ... and the page's white, not its text, just outside the view: the view clips.
        EXPECT_EQ(ink(stage::Rect(box.getMinX() + 10, box.getMaxY() + 2, box.size.width - 20, 3)), 0);

        stage::ui::Button* close = inprocess::Screens::childOfKind<stage::ui::Button>(panel(), "button");
        screens_->tap(close);
        screens_->frames(1);
        EXPECT_EQ(panel(), nullptr);
        EXPECT_FALSE(MenuSence::isPopupWebViewShow);
    }
}

TEST_P(WebViewPopupTest, ADragReachesTheBottomOfTheLongestPageAndCloseStillWorks) {
    WebPagePopup::open(WebPagePopup::privacyPolicy, MenuSence::isPopupWebViewShow);
    ASSERT_NE(view(), nullptr);
    screens_->frames(1);
    drawFrame("top");
    const stage::Rect box = viewBox();
    const float x = box.getMidX();
    EXPECT_FLOAT_EQ(view()->getScrollOffset(), 0.f);
    // One drag upwards by half the view: the page follows the finger.
    drag(x, box.getMaxY() - 10, box.getMaxY() - 10 - box.size.height / 2);
    const float css = std::min(W_ / 800.f, H_ / 480.f);
    EXPECT_NEAR(view()->getScrollOffset(), box.size.height / 2 / css, 0.5f);
    ASSERT_GT(view()->getMaxScrollOffset(), 1000.f);
    for (int i = 0; i < 40 && view()->getScrollOffset() < view()->getMaxScrollOffset(); ++i)
        drag(x, box.getMaxY() - 10, box.getMinY() + 10);
    EXPECT_FLOAT_EQ(view()->getScrollOffset(), view()->getMaxScrollOffset());
    drawFrame("bottom");
    // The footer line is the last text of the page: ink in the lower part of the view, and
    // nothing of the page below the view.
    EXPECT_GT(ink(stage::Rect(box.getMinX() + 4, box.getMinY() + box.size.height * 0.5f, box.size.width - 8,
                              box.size.height * 0.5f - 4),
                  2),
              int(100 * css * css));
    stage::ValueFields fields;
    view()->describe(fields);
    bool address = false, scroll = false;
    for (auto& [k, v] : fields) {
        if (k == "address") address = v.asString() == WebPagePopup::privacyPolicy.localAddress;
        if (k == "scroll") scroll = std::abs(v.asDouble() - view()->getMaxScrollOffset()) < 0.01;
    }
    EXPECT_TRUE(address);
    EXPECT_TRUE(scroll);

    // The back key does nothing while the popup is open; the close button closes it.
    auto* d = screens_->director()->getEventDispatcher();
    d->keyPressed(stage::KeyCode::BACK);
    d->keyReleased(stage::KeyCode::BACK);
    screens_->frames(1);
    EXPECT_NE(panel(), nullptr);
    screens_->tap(inprocess::Screens::childOfKind<stage::ui::Button>(panel(), "button"));
    screens_->frames(1);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_FALSE(MenuSence::isPopupWebViewShow);
    drawFrame("closed");
}

INSTANTIATE_TEST_SUITE_P(Sizes, WebViewPopupTest,
                         ::testing::Values(SizeCase{"800x480", 800, 480}, SizeCase{"2400x1080", 2400, 1080}),
                         [](const ::testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });

}  // namespace
