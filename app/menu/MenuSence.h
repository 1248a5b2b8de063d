#pragma once
// The main menu: the title, the start button to the mode list, the hub button, the exit button,
// the two privacy shortcuts and the filing plate, with a twinkling star every 0.25 s. The consent
// and verification dialogs are node groups of this screen, built hidden with it and shown over it;
// the touch dispatcher hands a tap to the dialog that shows, else to the menu itself.
//
// The dialogs, their showing flags, what a tap on them does and the start-time decision belong to
// the menu's consent flow (ConsentFlow); the menu builds it with its other nodes, asks it first in
// the touch dispatcher and the back key, and gives it the hub button, the policy pages, the web
// page popup's flag and the delayed exit. The consent operations below hand over to it.
#include <map>
#include <string>

#include "app/menu/ConsentFlow.h"
#include "app/menu/WebPagePopup.h"
#include "app/shell/SceneFrame.h"
#include "stage/base/RefPtr.h"
#include "stage/render/Texture2D.h"  // held through RefPtr by the inline create()

namespace stage {
class Sprite;
}  // namespace stage

class MenuSence : public ScreenLayer, public ConsentFlow::Host {
public:
    static stage::Scene* createScene() { return SceneFrame::createScene<MenuSence>(); }
    static MenuSence* create() { return SceneFrame::create<MenuSence>(); }

    ~MenuSence() override;
    // The periodic callback (every 0.25 s): a star at a random place.
    void update(float dt) override;
    bool init() override;
    // The touch dispatcher; always claims the touch.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch*, stage::Event*) override {}
    void onTouchEnded(stage::Touch*, stage::Event*) override {}
    void onTouchCancelled(stage::Touch*, stage::Event*) override {}
    // The back key ends the app, unless a dialog or the web page popup shows.
    void onKeyReleased(stage::KeyCode code, stage::Event* event) override;

    // The seven title letters, then the title animation from letter 1.
    void addTitleSprite();
    // Letter n grows to 1.2 times its size in 0.5 s, shrinks back, then hands on to the next.
    void titleMove(int n);
    void titleMoveCallback(stage::Node* node);
    // Plays the pictures prefix1.png .. prefixN.png once at (x %, y %) of the window, scale factor
    // `scale`, z-order 3, and removes the sprite at the end.
    void runAnimOnce(const char* prefix, int frameCount, int xPercent, int yPercent, float scale, float delayPerFrame);
    // Ends the app 0.2 s from now (refused consent): the delay runs on the second-start dialog's
    // exit button.
    void doDelayExit();
    void doDelayExitCallback(stage::Node* node) override;
    // Ends the app at once.
    void keyback() override;
    // Whether a dialog, the loading indicator or the web page popup shows.
    bool isShowPop() const;

    // The web page popup over the running scene, on this screen's open flag.
    void showPopupWebView(const std::string& address);
    // A policy link: click sound, then the page in the popup (offline pages) or the browser.
    void openPolicyPage(const WebPagePopup::Page& page);

    // ---- Consent flow --------------------------------------------------------------------------
    // The consent dialogs; both privacy shortcuts open the first-start dialog.
    void showFirstStartYszcAndYhxy() { consentFlow.showFirstStartYszcAndYhxy(); }
    void hideFirstStartYszcAndYhxy() { consentFlow.hideFirstStartYszcAndYhxy(); }
    void showSecondStartYszcAndYhxy() { consentFlow.showSecondStartYszcAndYhxy(); }
    void hideSecondStartYszcAndYhxy() { consentFlow.hideSecondStartYszcAndYhxy(); }
    void showBaseModeConfirm() { consentFlow.showBaseModeConfirm(); }
    void hideBaseModeConfirm() { consentFlow.hideBaseModeConfirm(); }
    // Stores "isBaseMode"; on hides the hub button (and counts the notice as made unnecessary),
    // off shows it.
    void setIsBaseMode(bool on) { consentFlow.setIsBaseMode(on); }
    void setUserAgreeYszc(bool agree) { consentFlow.setUserAgreeYszc(agree); }
    bool isUserAgreeYszc() const { return consentFlow.isUserAgreeYszc(); }
    // Tells the host activity the consent answer.
    static void callAndroid(bool agree) { ConsentFlow::callAndroid(agree); }

    // The age dialog and the parent notice.
    void showAge14Confirm() { consentFlow.showAge14Confirm(); }
    void hideAge14Confirm() { consentFlow.hideAge14Confirm(); }
    void showParentConfirm() { consentFlow.showParentConfirm(); }
    void hideParentConfirm() { consentFlow.hideParentConfirm(); }
    void onAge14ButtonClicked(stage::Ref* sender, ConsentFlow::TouchEventType type) {
        consentFlow.onAge14ButtonClicked(sender, type);
    }
    void onParentButtonClicked(stage::Ref* sender, ConsentFlow::TouchEventType type) {
        consentFlow.onParentButtonClicked(sender, type);
    }

    // The verification pad and the loading indicator.
    void setupNumberButtons() { consentFlow.pad().setupNumberButtons(); }
    void showParentVerify() { consentFlow.pad().showParentVerify(); }
    void hideParentVerify() { consentFlow.pad().hideParentVerify(); }
    void onNumberButtonClicked(int digit) { consentFlow.pad().onNumberButtonClicked(digit); }
    void updateCodeBoxes() { consentFlow.pad().updateCodeBoxes(); }
    void clearInput() { consentFlow.pad().clearInput(); }
    void checkVerification() { consentFlow.pad().checkVerification(); }
    void showLoading() { consentFlow.loading().showLoading(); }
    void hideLoading() { consentFlow.loading().hideLoading(); }

    // The remote verification switch.
    void showParentVerifyByNetSet() { consentFlow.showParentVerifyByNetSet(); }
    void showParentVerifyByPvSet(int value) { consentFlow.showParentVerifyByPvSet(value); }
    void requestHttpsData(const std::string& address, VerifySwitch::Completion completion) {
        consentFlow.requestHttpsData(address, std::move(completion));
    }

    // The flow with its dialogs, for the screen tests.
    ConsentFlow& consent() { return consentFlow; }

    // What the consent flow asks of the menu.
    void setHubButtonVisible(bool visible) override;
    void openPolicyPage(ConsentFlow::PolicyPage page) override;
    bool popupWebViewShowing() const override { return isPopupWebViewShow; }

    // Built again at a new window size: the dialog that shows ("dialog") and the web page popup
    // open over the menu ("popup", its address) come back on the fresh menu.
    Carried carryOver() const override;
    void takeOver(const Carried& carried) override;

    // Leaving the screen: a switch answer still to come is dropped with it.
    void cleanup() override;

    // True while the menu's web page popup is open.
    static bool isPopupWebViewShow;
    // How often, in this process, the basic-mode notice was due or made unnecessary.
    static int baseModeConfirmShowdCount;

    // "https://" + the filing lookup host (setting "beian_host") + "/".
    static std::string filingLookupAddress();

private:
    // Menu layout.
    void addMenuNodes();
    // A sprite of a picture the loading screen put into the texture cache; a picture it did not
    // load gives an empty sprite, which shows nothing.
    static stage::Sprite* cachedSprite(const std::string& file);
    // Runs the menu's pulse for ever: scale by 1.1 in 0.6 s and back.
    static void pulse(stage::Node* node);
    // Visible and the point inside its bounding box / the bounding box alone.
    static bool hit(const stage::Node* node, const stage::Vec2& point);
    static bool inBox(const stage::Node* node, const stage::Vec2& point);

    // The dispatcher's rule for the menu itself (no dialog showing).
    void touchMenu(const stage::Vec2& point);
    // The sound switch's tap action.
    void toggleSound();
    void startModeList();

    // 1. Window size and text table.
    stage::Size winSize;
    stage::TextTable* texts = nullptr;
    // 2. Picture names with a number in them.
    char textBuffer[255] = {};
    // 3. The stored "savedItemNo", handed to the mode list.
    int savedItemNo = 1;
    // 4. The sound switch's two pictures (held while the menu lives) and the corner buttons.
    stage::RefPtr<stage::Texture2D> soundOpenTexture;
    stage::RefPtr<stage::Texture2D> soundCloseTexture;
    stage::Sprite* soundBtn = nullptr;
    stage::Sprite* exitBtn = nullptr;
    stage::Sprite* startBtn = nullptr;
    // 5. The title letters by number (1 to 7).
    std::map<int, stage::Sprite*> titleSprites;
    // 6. The hub button and the filing plate.
    stage::Sprite* myMenuBtn = nullptr;
    stage::Sprite* beianNumberBg = nullptr;
    // 9. The two privacy shortcuts.
    stage::Sprite* yszcShowBtn1 = nullptr;
    stage::Sprite* yszcShowBtn2 = nullptr;
    // 7., 8., 10.-14. The consent and verification dialogs with their showing flags; at most one
    // shows at a time.
    ConsentFlow consentFlow;
};
