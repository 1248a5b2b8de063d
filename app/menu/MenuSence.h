#pragma once
// The main menu: the title, the start button to the mode list, the hub button, the exit button,
// the two privacy shortcuts and the filing plate, with a twinkling star every 0.25 s. The consent
// and verification dialogs are node groups of this screen, built hidden with it and shown over it;
// the touch dispatcher hands a tap to the dialog that shows, else to the menu itself.
//
// The dialogs and the start-time decision belong to the consent flow; this class keeps their
// showing flags (all false until the flow shows a dialog), the dispatcher's rules for them and the
// places in the initialisation where they are built and decided.
#include <map>
#include <string>

#include "menu/WebPagePopup.h"
#include "shell/SceneFrame.h"

namespace stage {
class Sprite;
class Texture2D;
}  // namespace stage

class MenuSence : public stage::Layer {
public:
    static stage::Scene* createScene() { return SceneFrame::createScene<MenuSence>(); }
    static MenuSence* create() { return SceneFrame::create<MenuSence>(); }

    ~MenuSence() override;
    // The periodic callback (every 0.25 s): a star at a random place.
    void update(float dt) override;
    bool init() override;
    // The touch dispatcher; always claims the touch.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event);
    void onTouchMoved(stage::Touch*, stage::Event*) {}
    void onTouchEnded(stage::Touch*, stage::Event*) {}
    void onTouchCancelled(stage::Touch*, stage::Event*) {}
    // The back key ends the app, unless a dialog or the web page popup shows.
    void onKeyReleased(stage::KeyCode code, stage::Event* event);

    // The seven title letters, then the title animation from letter 1.
    void addTitleSprite();
    // Letter n grows to 1.2 times its size in 0.5 s, shrinks back, then hands on to the next.
    void titleMove(int n);
    void titleMoveCallback(stage::Node* node);
    // Plays the pictures prefix1.png .. prefixN.png once at (x %, y %) of the window, scale factor
    // `scale`, z-order 3, and removes the sprite at the end.
    void runAnimOnce(const char* prefix, int frameCount, int xPercent, int yPercent, float scale, float delayPerFrame);
    // Ends the app 0.2 s from now (refused consent).
    void doDelayExit();
    void doDelayExitCallback(stage::Node* node);
    // Ends the app at once.
    void keyback();
    // Whether a dialog, the loading indicator or the web page popup shows.
    bool isShowPop() const;

    // The web page popup over the running scene, on this screen's open flag.
    void showPopupWebView(const std::string& address);
    // A policy link: click sound, then the page in the popup (offline pages) or the browser.
    void openPolicyPage(const WebPagePopup::Page& page);

    // The first-start consent dialog, which both privacy shortcuts open.
    void showFirstStartYszcAndYhxy();
    void hideFirstStartYszcAndYhxy();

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

    // Step 6 of the initialisation: every dialog, built hidden.
    void addDialogs();
    // Step 7: the start-time decision of the consent flow.
    void startTimeDecision();

    // The dispatcher's rules for the dialogs (each runs only while its dialog shows) and for the
    // menu itself.
    void touchFirstStart(const stage::Vec2& point);
    void touchSecondStart(const stage::Vec2& point);
    void touchBaseModeConfirm(const stage::Vec2& point);
    void touchParentNotice(const stage::Vec2& point);
    void touchParentVerify(const stage::Vec2& point);
    void touchMenu(const stage::Vec2& point);
    // The sound switch's tap action.
    void toggleSound();
    void startModeList();

    // 1. Window size and text table.
    stage::Size winSize;
    stage::Configuration* texts = nullptr;
    // 2. Picture names with a number in them.
    char textBuffer[255] = {};
    // 3. The stored "savedItemNo", handed to the mode list.
    int savedItemNo = 1;
    // 4. The sound switch's two pictures (held while the menu lives) and the corner buttons.
    stage::Texture2D* soundOpenTexture = nullptr;
    stage::Texture2D* soundCloseTexture = nullptr;
    stage::Sprite* soundBtn = nullptr;
    stage::Sprite* exitBtn = nullptr;
    stage::Sprite* startBtn = nullptr;
    // 5. The title letters by number (1 to 7).
    std::map<int, stage::Sprite*> titleSprites;
    // 6. The hub button and the filing plate.
    stage::Sprite* myMenuBtn = nullptr;
    stage::Sprite* beianNumberBg = nullptr;
    // 7. The first-start dialog.
    bool isFirstStartYszcShow = false;
    // 8. The second-start dialog.
    bool isSecondStartYszcShow = false;
    // 9. The two privacy shortcuts.
    stage::Sprite* yszcShowBtn1 = nullptr;
    stage::Sprite* yszcShowBtn2 = nullptr;
    // 10. The basic-mode notice.
    bool isBaseModeConfirmShow = false;
    // 11. The age dialog.
    bool isAgeConfirmShow = false;
    // 12. The parent notice.
    bool isParentNoticeShow = false;
    // 13. The verification pad.
    bool isParentVerifyShow = false;
    // 14. The loading indicator.
    bool isLoadingShow = false;
};
