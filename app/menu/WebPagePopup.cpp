#include "stage/director/Engine.h"
#include "app/menu/WebPagePopup.h"

#include "app/shell/SceneFrame.h"
#include "stage/base/RefPtr.h"
#include "stage/director/Application.h"
#include "stage/node/Sprite.h"
#include "stage/platform/storage/AppConfig.h"
#include "stage/platform/system/OpenURL.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "stage/ui/WebView.h"
#include "app/util/GameUtil.h"

const WebPagePopup::Page WebPagePopup::privacyPolicy{"file:///android_asset/www/yszc_native.html",
                                                     "/html/yszc/yszc_ovanteri_v11_2.html"};
const WebPagePopup::Page WebPagePopup::userAgreement{"file:///android_asset/www/yhxy_native.html",
                                                     "/html/yhxy/yhxy_ovanteri.html"};
const WebPagePopup::Page WebPagePopup::childrenPrivacy{"file:///android_asset/www/etyszc_native.html",
                                                       "/html/yszc/etyszc_ovanteri.html"};

namespace {

// Panel units (the panel is 800 x 480, scaled onto the window).
constexpr float kFrameX = 0.50f, kFrameY = 0.48f, kFrameScaleX = 0.9f, kFrameScaleY = 0.65f;
constexpr float kCloseX = 0.88f, kCloseY = 0.91f, kCloseScale = 0.7f;
constexpr float kViewX = 0.50f, kViewY = 0.465f, kViewWidth = 0.76f, kViewHeight = 0.71f;

// The popup's panel. Whichever way it leaves the screen, by its close button or with the scene
// it was shown on, the open flag goes down with it: a flag left up after the scene changed would
// keep the back key and the consent dialog of every later menu dead.
class PopupPanel : public stage::ui::Layout {
public:
    static PopupPanel* create(bool& openFlag) { return stage::initAndAutorelease(new PopupPanel(openFlag)); }
    void onExit() override {
        *flag_ = false;
        stage::ui::Layout::onExit();
    }

private:
    explicit PopupPanel(bool& openFlag) : flag_(&openFlag) {}
    bool* flag_;  // a class-wide static of the screen that offers the popup
};

}  // namespace

stage::ui::Layout* WebPagePopup::show(const std::string& address, bool& openFlag) {
    stage::Director* director = &stage::Director::instance();
    stage::Scene* running = director->getRunningScene();
    if (running == nullptr) return nullptr;
    const stage::Size winSize = director->getWinSize();

    PopupPanel* panel = PopupPanel::create(openFlag);
    if (panel == nullptr) return nullptr;
    panel->setContentSize(stage::Size(SceneFrame::kDesignWidth, SceneFrame::kDesignHeight));
    panel->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
    SceneFrame::place(panel, winSize, 0.5f, 0.5f);

    if (stage::Sprite* backdrop = stage::Sprite::create("resultbg.png")) {
        backdrop->setPosition(SceneFrame::kDesignWidth / 2, SceneFrame::kDesignHeight / 2);
        panel->addChild(backdrop);
    }
    if (stage::Sprite* frame = stage::Sprite::create("popup_bg.png")) {
        SceneFrame::placeInPanel(frame, kFrameX, kFrameY, kFrameScaleX, kFrameScaleY);
        panel->addChild(frame);
    }
    if (stage::ui::Button* close = stage::ui::Button::create("popup_close.png", "", "")) {
        SceneFrame::placeInPanel(close, kCloseX, kCloseY, kCloseScale);
        // The panel pointer is valid for as long as its own button can be pressed.
        close->addTouchEventListener([panel](stage::Ref*, stage::ui::Widget::TouchEventType type) {
            if (!SceneFrame::isButtonEnded(type)) return;
            SceneFrame::playClick();
            // The button holds itself for the rest of its touch, so the panel (and with it the
            // web view) can go at once; leaving clears the open flag.
            panel->removeFromParentAndCleanup(true);
        });
        panel->addChild(close);
    }
    if (stage::ui::WebView* view = stage::ui::WebView::create()) {
        view->setPosition(kViewX * SceneFrame::kDesignWidth, kViewY * SceneFrame::kDesignHeight);
        view->setContentSize(
            stage::Size(kViewWidth * SceneFrame::kDesignWidth, kViewHeight * SceneFrame::kDesignHeight));
        view->loadURL(address);
        panel->addChild(view);
    }

    running->addChild(panel, kZOrder);
    openFlag = true;
    return panel;
}

std::string WebPagePopup::shownAddress(const stage::Node* scene) {
    std::string address;
    if (scene == nullptr) return address;
    for (const stage::Node* child : scene->getSortedChildren()) {
        if (dynamic_cast<const PopupPanel*>(child) == nullptr) continue;
        for (const stage::Node* part : child->getChildren())
            if (const auto* view = dynamic_cast<const stage::ui::WebView*>(part)) address = view->getURL();
    }
    return address;
}

std::string WebPagePopup::remoteAddress(const char* path) {
    return "https://" + stage::AppConfig::instance().get("static_host") + (path != nullptr ? path : "");
}

void WebPagePopup::open(const Page& page, bool& openFlag) {
    if (GameUtil::isNative) {
        show(page.localAddress, openFlag);
        return;
    }
    if (stage::Application* app = stage::Engine::instance().application()) {
        app->openURL(remoteAddress(page.remotePath));
    } else {
        stage::openURL(remoteAddress(page.remotePath));
    }
}
