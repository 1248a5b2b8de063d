/*
 * Builds the hub from two constant tables and sends each button press either to a new scene or to
 * a web page. A press enters at onButtonClicked, and openPage then picks the target by the
 * button's tag. GameUtil::isNative is read twice over: init uses it for the layout, and openPage
 * and openInfoPage use it to choose between the two variants of a page. The static
 * isPopupWebViewShow ties the rest together: while it is true, the buttons and the back picture do
 * nothing, and carryOver has an address to hand to the next hub's takeOver.
 */
#include "app/account/MySence.h"

#include "app/account/AccountPage.h"
#include "app/account/AccountUpdateNativeSence.h"
#include "app/account/AccountUpdateSence.h"
#include "app/account/CheHuiYszcSence.h"
#include "app/account/CommentSence.h"
#include "app/account/DelAccountSence.h"
#include "app/account/MyCollectInfoNativeSence.h"
#include "app/account/MyCollectInfoSence.h"
#include "app/menu/MenuSence.h"
#include "app/menu/WebPagePopup.h"
#include "stage/node/Sprite.h"
#include "stage/platform/system/OpenURL.h"
#include "stage/ui/Button.h"
#include "app/util/GameUtil.h"

// Static, so the value outlasts one hub object and is what the next one finds. That is why keyback
// sets it to false before leaving.
bool MySence::isPopupWebViewShow = false;

namespace {

constexpr float kButtonScale = 0.5f;

struct HubButton {
    int tag;
    float fx, fy;
    float titleSize;
};

// In the order they are built (tag 7 before 6).
constexpr HubButton kButtons[] = {
    {MySence::kCommentTag, 0.30f, 0.70f, 40.f},       {MySence::kDelAccountTag, 0.30f, 0.53f, 40.f},
    {MySence::kAccountUpdateTag, 0.30f, 0.36f, 40.f}, {MySence::kCollectInfoTag, 0.30f, 0.19f, 35.f},
    {MySence::kSdkPageTag, 0.70f, 0.70f, 35.f},       {MySence::kComplaintPageTag, 0.70f, 0.53f, 35.f},
    {MySence::kWithdrawTag, 0.70f, 0.36f, 35.f},
};

// Places with the offline-pages switch on: the feedback button is gone and every other one
// takes the place before it.
struct Place {
    int tag;
    float fx, fy;
};
// Positions only: titles and handlers stay as built. The tag 5 button is the one that changes
// column, from the top right (0.70, 0.70) to the bottom left (0.30, 0.19).
constexpr Place kOfflinePlaces[] = {
    {MySence::kDelAccountTag, 0.30f, 0.70f},    {MySence::kAccountUpdateTag, 0.30f, 0.53f},
    {MySence::kCollectInfoTag, 0.30f, 0.36f},   {MySence::kSdkPageTag, 0.30f, 0.19f},
    {MySence::kComplaintPageTag, 0.70f, 0.70f}, {MySence::kWithdrawTag, 0.70f, 0.53f},
};

// A tag without a case here gets an empty title, so a new entry in kButtons needs its own case as
// well.
std::string titleOf(int tag) {
    switch (tag) {
        case MySence::kCommentTag: return SceneFrame::getText("my_btn_yjfk");
        case MySence::kDelAccountTag: return SceneFrame::getText("my_btn_xxzx");
        case MySence::kAccountUpdateTag: return SceneFrame::getText("my_btn_xxgz");
        case MySence::kCollectInfoTag: return SceneFrame::getText("my_btn_grxxqd");
        case MySence::kSdkPageTag: return SceneFrame::getText("my_btn_sdkgxqd");
        case MySence::kComplaintPageTag: return SceneFrame::getText("my_btn_grxxtsjb");
        case MySence::kWithdrawTag: return SceneFrame::getText("my_btn_chtyyszc");
        default: return {};
    }
}

}  // namespace

bool MySence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;

    SceneFrame::addBackground(this, winSize, "my_bg.png");
    backSprite = AccountPage::addSprite(this, winSize, "btn_fallback4.png", 0.93f, 0.90f, 1.f);

    // The tag does double duty: openPage switches on it, and getChildByTag finds the button again
    // below.
    for (const HubButton& entry : kButtons) {
        stage::ui::Button* button =
            AccountPage::addButton(this, winSize, "my_btn_bg.png", entry.tag, entry.fx, entry.fy, kButtonScale,
                                   [this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
        // A button that could not be made is skipped and the others are still built, so the
        // lookups by tag below test for null too.
        if (button == nullptr) continue;
        button->setTitleText(titleOf(entry.tag));
        button->setTitleFontSize(entry.titleSize);
    }
    if (GameUtil::isNative) {
        // Hidden, not removed: it stays a child of the hub under its tag.
        if (stage::Node* feedback = getChildByTag(kCommentTag)) feedback->setVisible(false);
        for (const Place& place : kOfflinePlaces) {
            // The table holds fractions of the window, so 0.30 in a window 1000 wide gives x =
            // 300.
            if (stage::Node* button = getChildByTag(place.tag))
                button->setPosition(place.fx * winSize.width, place.fy * winSize.height);
        }
    }

    return SceneFrame::finishInit(this);
}

void MySence::update(float /*dt*/) {}

void MySence::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    // The other touch phases are dropped here, so one press opens at most one page. The click
    // sound comes before the popup test, so a press made under the open popup can still be heard
    // although it opens nothing.
    if (!SceneFrame::isButtonEnded(type)) return;
    SceneFrame::playClickIfSoundOn();
    const int tag = SceneFrame::tagOf(sender);
    // The popup covers the hub: its buttons wait until it is closed.
    if (isPopupWebViewShow) return;
    openPage(tag);
}

void MySence::openPage(int tag) {
    switch (tag) {
        case kCommentTag: SceneFrame::replaceScene(CommentSence::createScene()); break;
        case kDelAccountTag: SceneFrame::replaceScene(DelAccountSence::createScene()); break;
        case kAccountUpdateTag:
            // The variant is chosen at the moment of the press, not when the hub was built.
            SceneFrame::replaceScene(GameUtil::isNative ? AccountUpdateNativeSence::createScene()
                                                        : AccountUpdateSence::createScene());
            break;
        case kCollectInfoTag:
            SceneFrame::replaceScene(GameUtil::isNative ? MyCollectInfoNativeSence::createScene()
                                                        : MyCollectInfoSence::createScene());
            break;
        case kSdkPageTag:
            openInfoPage("/html/sdk_collect/sdk_collect_info_stagekit_gromore_csj.html",
                         "file:///android_asset/www/sdk_collect_info_stagekit_gromore_csj.html");
            break;
        case kWithdrawTag: SceneFrame::replaceScene(CheHuiYszcSence::createScene()); break;
        case kComplaintPageTag:
            openInfoPage("/html/grxx_tsjb/grxx_tsjb.html", "file:///android_asset/www/grxx_tsjb.html");
            break;
        // An unknown tag opens nothing and leaves the hub as it is.
        default: break;
    }
}

// Just one of the two addresses is used per call: the local one goes to the popup as it stands,
// while the remote path is first turned into a full address by WebPagePopup::remoteAddress.
void MySence::openInfoPage(const char* remotePath, const char* localAddress) {
    if (GameUtil::isNative) {
        showPopupWebView(localAddress);
    } else {
        stage::openURL(WebPagePopup::remoteAddress(remotePath));
    }
}

void MySence::showPopupWebView(const std::string& url) {
    // The hub's own flag: the menu's popups keep theirs.
    WebPagePopup::show(url, isPopupWebViewShow);
}

// The result is empty when no popup is open. An empty address is left out as well, so takeOver
// never opens a popup from it.
ScreenLayer::Carried MySence::carryOver() const {
    Carried out;
    if (!isPopupWebViewShow) return out;
    // The popup is looked up from the hub's parent, not among the hub's own children.
    const std::string address = WebPagePopup::shownAddress(getParent());
    if (!address.empty()) out["popup"] = address;
    return out;
}

void MySence::takeOver(const Carried& carried) {
    if (auto popup = carried.find("popup"); popup != carried.end()) showPopupWebView(popup->second);
}

void MySence::keyback() {
    SceneFrame::playClick();
    isPopupWebViewShow = false;
    SceneFrame::replaceScene(MenuSence::createScene(), SceneFrame::Transition::FlipX);
}

// Every touch is claimed, whether or not it hits the back picture.
bool MySence::onTouchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    if (isPopupWebViewShow) return true;
    if (AccountPage::touchInside(backSprite, touch)) keyback();
    return true;
}
