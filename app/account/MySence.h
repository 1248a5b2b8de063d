#pragma once
// The hub of the account and privacy pages: seven buttons, each opening one page (feedback,
// account deletion, account update, the personal information list, consent withdrawal and two
// information pages), and a back picture to the menu. With the offline-pages switch on, the
// feedback button is hidden, the others move up one place, and the two information pages open
// from the local "www" folder in the hub's own web page popup instead of the system browser.
#include <string>

#include "app/shell/SceneFrame.h"
#include "stage/ui/Widget.h"

namespace stage {
class Sprite;
}

class MySence : public ScreenLayer {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    static stage::Scene* createScene() { return SceneFrame::createScene<MySence>(); }
    static MySence* create() { return SceneFrame::create<MySence>(); }
    bool init() override;
    void update(float dt) override;  // the periodic callback: nothing to do

    // The seven page buttons (tags 1 to 7).
    void onButtonClicked(stage::Ref* sender, TouchEventType type);
    // Opens the web page popup on url, over the running scene.
    void showPopupWebView(const std::string& url);
    // Back to the menu (horizontal flip of 1.0 s); closes the popup's state on the way.
    void keyback() override;
    // Built again at a new window size: the web page popup open over the hub ("popup", its
    // address) comes back on the fresh hub.
    Carried carryOver() const override;
    void takeOver(const Carried& carried) override;
    // The back picture, while the popup is closed.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // True while the hub's web page popup is open; the hub's own flag, apart from the menu's.
    static bool isPopupWebViewShow;

    static constexpr int kCommentTag = 1;
    static constexpr int kDelAccountTag = 2;
    static constexpr int kAccountUpdateTag = 3;
    static constexpr int kCollectInfoTag = 4;
    static constexpr int kSdkPageTag = 5;
    static constexpr int kWithdrawTag = 6;
    static constexpr int kComplaintPageTag = 7;

private:
    void openPage(int tag);
    // The information page: remote in the system browser, or local in the popup when offline.
    void openInfoPage(const char* remotePath, const char* localAddress);

    stage::Size winSize;
    stage::TextTable* texts = nullptr;
    stage::Sprite* backSprite = nullptr;
};
