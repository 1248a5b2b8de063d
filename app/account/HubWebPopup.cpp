/*
 * Assembles a web page popup over the running scene and ties its state to a flag owned by the
 * caller: showing raises the flag, and the close button removes the panel and lowers it. The panel
 * is filled while it has no parent and joins the scene in the last step. A picture or web view
 * that cannot be made is left out and the rest still appears.
 */
#include "account/HubWebPopup.h"

#include "shell/SceneFrame.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "stage/ui/WebView.h"

void HubWebPopup::show(const std::string& url, bool& openFlag) {
    stage::Director* director = stage::Director::getInstance();
    stage::Scene* running = director->getRunningScene();
    if (running == nullptr) return;
    openFlag = true;
    const stage::Size winSize = director->getWinSize();
    stage::ui::Layout* panel = SceneFrame::addPanel(nullptr, winSize);
    if (panel == nullptr) return;

    if (stage::Sprite* backdrop = stage::Sprite::create("resultbg.png")) {
        SceneFrame::placeInPanel(backdrop, 0.5f, 0.5f);
        panel->addChild(backdrop);
    }
    if (stage::Sprite* frame = stage::Sprite::create("popup_bg.png")) {
        SceneFrame::placeInPanel(frame, 0.5f, 0.48f, 0.9f, 0.65f);
        panel->addChild(frame);
    }
    if (stage::ui::Button* close = stage::ui::Button::create("popup_close.png")) {
        SceneFrame::placeInPanel(close, 0.88f, 0.91f, 0.7f);
        // The listener keeps this address after show has returned, so the flag must outlive the
        // popup: a static member does, a local variable in the caller does not.
        bool* flag = &openFlag;
        close->addTouchEventListener([panel, flag](stage::Ref*, stage::ui::Widget::TouchEventType type) {
            if (!SceneFrame::isButtonEnded(type)) return;
            SceneFrame::playClick();
            panel->removeFromParentAndCleanup(true);
            *flag = false;
        });
        panel->addChild(close);
    }
    if (stage::ui::WebView* web = stage::ui::WebView::create()) {
        SceneFrame::placeInPanel(web, 0.5f, 0.465f);
        web->setContentSize(stage::Size(0.76f * SceneFrame::kDesignWidth, 0.71f * SceneFrame::kDesignHeight));
        web->loadURL(url);
        panel->addChild(web);
    }
    running->addChild(panel, kZOrder);
}
