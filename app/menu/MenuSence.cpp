/*
 * Builds the menu layer and answers its taps and back key. init() lays out the pictures by
 * winSize, has ConsentFlow build its dialogs hidden and then lets it decide what shows first; that
 * order matters because the decision can hide the hub button. A tap is offered to the flow first
 * and reaches touchMenu() when no dialog takes it. Two animations run alongside: the title letters
 * pass a swell from one to the next, and update() adds short-lived stars. carryOver() and
 * takeOver() move an open dialog or popup to a replacement menu.
 */
#include "stage/director/Engine.h"
#include "app/menu/MenuSence.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/account/MySence.h"
#include "app/display/GateSence.h"
#include "app/shell/GameSetting.h"
#include "stage/action/Action.h"
#include "stage/director/Application.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/platform/audio/AudioPlayer.h"
#include "stage/platform/storage/AppConfig.h"
#include "stage/platform/system/OpenURL.h"
#include "stage/platform/system/Random.h"
#include "stage/render/TextureCache.h"
#include "app/util/DateUtils.h"
#include "app/util/GameUtil.h"

// Static, so it outlives one menu instance. While it is true, isShowPop() holds back the back key
// and carryOver() looks up the popup's address.
bool MenuSence::isPopupWebViewShow = false;
// Handed to ConsentFlow::build() by reference; being static, it keeps its count when the menu is
// built again, so the basic-mode notice can be limited to once a process.
int MenuSence::baseModeConfirmShowdCount = 0;

namespace {

constexpr const char* kSoundOpenPicture = "btn_sound_open.png";
constexpr const char* kSoundClosePicture = "btn_sound_close.png";
constexpr const char* kMenuMusic = "bgmusic_menu.mp3";
constexpr float kMenuMusicVolume = 0.5f;
// The filing lookup host when the settings name none.
constexpr const char* kDefaultFilingHost = "beian.miit.gov.cn";

constexpr int kTitleLetters = 7;
constexpr double kTitleScale = 0.45;
// A letter grows and shrinks in 2 x 0.5 s = 1 s, so one round of the seven letters takes 7 s.
constexpr float kTitleGrow = 1.2f, kTitleStepSeconds = 0.5f;
constexpr float kPulseFactor = 1.1f, kPulseSeconds = 0.6f;

// The star of the periodic callback.
constexpr const char* kStarPrefix = "star_ani";
constexpr int kStarFrames = 4;
constexpr float kStarScale = 0.95f, kStarFrameSeconds = 0.2f;

// Letters and stars lie above the buttons, and both stay below the dialogs at
// DialogParts::kDialogZ (5).
constexpr int kZTop = 3, kZButtons = 2;

}  // namespace

MenuSence::~MenuSence() = default;

bool MenuSence::init() {
    // 1. The common frame's first steps.
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;

    // 2. The sound switch's pictures, held so that a cache purge cannot pull them away.
    auto& cache = stage::TextureCache::instance();
    // Both are fetched before addMenuNodes(), which makes the sound button from one of them.
    soundOpenTexture.reset(cache.getTextureForKey(kSoundOpenPicture));
    soundCloseTexture.reset(cache.getTextureForKey(kSoundClosePicture));

    // 3. The mode list item to come back to.
    savedItemNo = GameSetting::get(GameSetting::savedItemNo);

    // 4. The user id, made once: six random digits and the seconds since the epoch.
    if (GameSetting::get(GameSetting::userId).empty()) {
        // The lower bound keeps the draw at six digits. The two parts are joined as text, not
        // added: 123456 and 1700000000 give "1234561700000000".
        const int drawn = stage::Random::randomInt(100000, 999999);
        const auto seconds = static_cast<std::int64_t>(DateUtils::getMillSecond());
        GameSetting::set(GameSetting::userId, std::to_string(drawn) + std::to_string(seconds));
    }

    // 5. The menu itself, 6. the dialogs, built hidden, 7. what the menu shows first.
    addMenuNodes();
    consentFlow.build(this, winSize, *this, baseModeConfirmShowdCount);
    // Needs both earlier steps: the dialogs it may show must be built, and myMenuBtn must be set,
    // since setHubButtonVisible() passes over a null button and the hiding would be lost.
    consentFlow.startTimeDecision();

    // 8.-10. Listeners and the star every 0.25 s.
    return SceneFrame::finishInit(this, SceneFrame::kMenuPeriod);
}

// ---- Layout ------------------------------------------------------------------------------------

stage::Sprite* MenuSence::cachedSprite(const std::string& file) {
    // Looks the picture up in the texture cache by its file name. Callers treat a null sprite as a
    // missing picture and leave that node out.
    return stage::Sprite::createWithTexture(stage::TextureCache::instance().getTextureForKey(file));
}

// ScaleBy multiplies the scale the node already has, so place() must have set it first: a factor
// of 0.3 swells to 0.33 and returns, 1.2 s a cycle. The reverse step brings the scale back, so it
// does not drift over the repeats.
void MenuSence::pulse(stage::Node* node) {
    if (node == nullptr) return;
    auto* grow = stage::ScaleBy::create(kPulseSeconds, kPulseFactor, kPulseFactor);
    node->runAction(stage::RepeatForever::create(stage::Sequence::create({grow, grow->reverse()})));
}

void MenuSence::addMenuNodes() {
    if (stage::Sprite* background = cachedSprite("menubg.png")) {
        SceneFrame::place(background, winSize, 0.5f, 0.5f);
        addChild(background, -1);
    }

    soundBtn = stage::Sprite::createWithTexture((GameUtil::isSoundOpen ? soundOpenTexture : soundCloseTexture).get());
    if (soundBtn != nullptr) {
        SceneFrame::place(soundBtn, winSize, 0.06f, 0.90f);
        addChild(soundBtn, kZButtons);
        // touchMenu() tests this button with hit(), so while it is hidden a tap on its corner
        // passes on to the next tests.
        soundBtn->setVisible(false);
    }

    exitBtn = cachedSprite("btn_exit.png");
    if (exitBtn != nullptr) {
        SceneFrame::place(exitBtn, winSize, 0.94f, 0.90f);
        addChild(exitBtn, kZButtons);
    }

    startBtn = cachedSprite("btn_start1.png");
    if (startBtn != nullptr) {
        SceneFrame::place(startBtn, winSize, 0.87f, 0.28f, 0.5f);
        addChild(startBtn, kZButtons);
        pulse(startBtn);
    }

    addTitleSprite();

    myMenuBtn = stage::Sprite::create("my_menu_btn.png");
    if (myMenuBtn != nullptr) {
        SceneFrame::place(myMenuBtn, winSize, 0.05f, 0.30f, 0.3f);
        addChild(myMenuBtn);
        pulse(myMenuBtn);
    }

    beianNumberBg = stage::Sprite::create("app_beian_number_bg.png");
    if (beianNumberBg != nullptr) {
        SceneFrame::place(beianNumberBg, winSize, 0.50f, 0.039f, 0.55f, 0.82f);
        addChild(beianNumberBg);
    }
    // The same flag decides the tap: touchMenu() opens the filing lookup only when isNative is
    // false.
    const std::string number =
        GameUtil::isNative ? SceneFrame::getText("app_beian_number_native") : SceneFrame::getText("app_beian_number");
    if (stage::Label* label = stage::Label::createWithSystemFont(number, SceneFrame::kLabelFont, 36)) {
        label->setColor(stage::Color3B(255, 255, 255));
        SceneFrame::place(label, winSize, 0.50f, 0.039f, 0.5f);
        addChild(label);
    }

    // This button and the one below it lead to the same place: touchMenu() shows the first-start
    // dialog for either.
    yszcShowBtn1 = cachedSprite("yszc_showbtn1.png");
    if (yszcShowBtn1 != nullptr) {
        SceneFrame::place(yszcShowBtn1, winSize, 0.05f, 0.50f, 0.3f);
        addChild(yszcShowBtn1);
        pulse(yszcShowBtn1);
    }
    yszcShowBtn2 = cachedSprite("yszc_showbtn2.png");
    if (yszcShowBtn2 != nullptr) {
        SceneFrame::place(yszcShowBtn2, winSize, 0.05f, 0.40f, 0.3f);
        addChild(yszcShowBtn2);
        pulse(yszcShowBtn2);
    }
}

void MenuSence::addTitleSprite() {
    // The letters' scale factors in double precision, as the layout fixes them.
    const double scaleX = winSize.width / static_cast<double>(SceneFrame::kDesignWidth) * kTitleScale;
    const double scaleY = winSize.height / static_cast<double>(SceneFrame::kDesignHeight) * kTitleScale;
    for (int n = 1; n <= kTitleLetters; ++n) {
        std::snprintf(textBuffer, sizeof textBuffer, "%s%d%s", "title_", n, ".png");
        stage::Sprite* letter = cachedSprite(textBuffer);
        if (letter == nullptr) continue;
        // Centres run from 11% to 89% of the width in steps of 13%, which puts letter 4 at 11 + 39
        // = 50%, the middle.
        letter->setPosition((11 + 13 * (n - 1)) / 100.f * winSize.width, 0.70f * winSize.height);
        letter->setScale(static_cast<float>(scaleX), static_cast<float>(scaleY));
        // titleMoveCallback() reads this tag to find the next letter, so it must equal the
        // letter's key in titleSprites.
        letter->setTag(n);
        letter->setRotation(0);
        addChild(letter, kZTop);
        titleSprites[n] = letter;
    }
    // Started after the loop, when every letter that could be made is in titleSprites.
    titleMove(1);
}

// Animates one letter and lets the callback at the end of its sequence start the next, so one
// letter moves at a time. A letter without an entry ends the chain, because no sequence runs to
// call back.
void MenuSence::titleMove(int n) {
    auto found = titleSprites.find(n);
    if (found == titleSprites.end() || found->second == nullptr) return;
    auto* grow = stage::ScaleBy::create(kTitleStepSeconds, kTitleGrow, kTitleGrow);
    found->second->runAction(stage::Sequence::create(
        {grow, grow->reverse(), stage::CallFuncN::create([this](stage::Node* node) { titleMoveCallback(node); })}));
}

void MenuSence::titleMoveCallback(stage::Node* node) {
    if (node == nullptr) return;
    const int tag = node->getTag();
    // Wraps after the last letter: tag 3 leads to 4, tag 7 back to 1.
    titleMove(tag >= kTitleLetters ? 1 : tag + 1);
}

// ---- Stars -------------------------------------------------------------------------------------

void MenuSence::update(float /*dt*/) {
    // x first, then y: the order the C generator's numbers are used in.
    const int x = std::rand() % 81 + 10;
    // Both values are percentages of the window: x falls in 10 to 90 and y in 20 to 80, which
    // keeps stars away from the edges.
    const int y = std::rand() % 61 + 20;
    runAnimOnce(kStarPrefix, kStarFrames, x, y, kStarScale, kStarFrameSeconds);
}

// Plays the numbered pictures once on a new sprite, which then removes itself, so the caller has
// nothing to clean up. With 4 frames of 0.2 s a star lasts 0.8 s, longer than the 0.25 s between
// calls, so several are on screen together.
void MenuSence::runAnimOnce(const char* prefix, int frameCount, int xPercent, int yPercent, float scale,
                            float delayPerFrame) {
    if (prefix == nullptr) return;
    std::snprintf(textBuffer, sizeof textBuffer, "%s%d%s", prefix, 1, ".png");
    stage::Sprite* sprite = cachedSprite(textBuffer);
    if (sprite == nullptr) return;
    SceneFrame::place(sprite, winSize, xPercent / 100.f, yPercent / 100.f, scale);
    addChild(sprite, kZTop);

    std::vector<std::string> frames;
    for (int n = 1; n <= frameCount; ++n) {
        std::snprintf(textBuffer, sizeof textBuffer, "%s%d%s", prefix, n, ".png");
        // Copied into a string because textBuffer is overwritten on the next pass.
        frames.emplace_back(textBuffer);
    }
    stage::Animation* animation = stage::Animation::create(frames, delayPerFrame, false);
    sprite->runAction(stage::Sequence::create(
        {stage::Animate::create(animation),
         stage::CallFuncN::create([](stage::Node* node) { node->removeFromParentAndCleanup(true); })}));
}

// ---- Dialogs of the consent flow ---------------------------------------------------------------

void MenuSence::setHubButtonVisible(bool visible) {
    if (myMenuBtn != nullptr) myMenuBtn->setVisible(visible);
}

void MenuSence::openPolicyPage(ConsentFlow::PolicyPage page) {
    // Each case goes to the overload taking a WebPagePopup::Page, which plays the click and opens
    // the page.
    switch (page) {
        case ConsentFlow::PolicyPage::Privacy: openPolicyPage(WebPagePopup::privacyPolicy); break;
        case ConsentFlow::PolicyPage::Agreement: openPolicyPage(WebPagePopup::userAgreement); break;
        case ConsentFlow::PolicyPage::Children: openPolicyPage(WebPagePopup::childrenPrivacy); break;
    }
}

void MenuSence::cleanup() {
    // Done before the base cleanup, so a switch answer arriving late cannot act on a menu that is
    // leaving.
    consentFlow.dropPendingAnswers();
    stage::Layer::cleanup();
}

ScreenLayer::Carried MenuSence::carryOver() const {
    Carried out;
    const std::string dialog = consentFlow.shownDialog();
    if (!dialog.empty()) out["dialog"] = dialog;
    if (isPopupWebViewShow) {
        // The search starts from the menu's parent, not from the menu itself.
        const std::string address = WebPagePopup::shownAddress(getParent());
        if (!address.empty()) out["popup"] = address;
    }
    return out;
}

void MenuSence::takeOver(const Carried& carried) {
    auto dialog = carried.find("dialog");
    // Called even when nothing was carried: the empty name hides whatever dialog this menu's own
    // init() chose. takeOver() therefore has to come after init().
    consentFlow.showDialog(dialog != carried.end() ? dialog->second : std::string());
    if (auto popup = carried.find("popup"); popup != carried.end()) showPopupWebView(popup->second);
}

bool MenuSence::isShowPop() const { return consentFlow.isShowing() || isPopupWebViewShow; }

void MenuSence::showPopupWebView(const std::string& address) { WebPagePopup::show(address, isPopupWebViewShow); }

void MenuSence::openPolicyPage(const WebPagePopup::Page& page) {
    SceneFrame::playClick();
    WebPagePopup::open(page, isPopupWebViewShow);
}

// ---- Input -------------------------------------------------------------------------------------

bool MenuSence::hit(const stage::Node* node, const stage::Vec2& point) {
    // The box is in the parent's space, so the point is compared directly with nodes that are the
    // menu's own children.
    return node != nullptr && node->isVisible() && node->getBoundingBox().containsPoint(point);
}

// Ignores visibility; touchMenu() uses it for the exit and start buttons, which are not hidden
// here.
bool MenuSence::inBox(const stage::Node* node, const stage::Vec2& point) {
    return node != nullptr && node->getBoundingBox().containsPoint(point);
}

bool MenuSence::onTouchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    const stage::Vec2 point = SceneFrame::touchPoint(touch);
    // A showing dialog, the pad or the loading indicator takes the tap (rules 1 to 7); the menu
    // answers only when none shows.
    if (!consentFlow.dispatchTouch(point)) touchMenu(point);
    // The touch is claimed whether or not it hit a button; the action has already run at touch
    // down.
    return true;
}

// The first match wins, so the order of the tests settles any overlap, with the start button last.
void MenuSence::touchMenu(const stage::Vec2& point) {
    if (hit(soundBtn, point)) {
        toggleSound();
    } else if (inBox(exitBtn, point)) {
        keyback();
    } else if (hit(yszcShowBtn1, point) || hit(yszcShowBtn2, point)) {
        SceneFrame::playClickIfSoundOn();
        showFirstStartYszcAndYhxy();
    } else if (hit(myMenuBtn, point)) {
        SceneFrame::playClickIfSoundOn();
        SceneFrame::replaceScene(MySence::createScene(), SceneFrame::Transition::Fade);
    } else if (hit(beianNumberBg, point)) {
        if (GameUtil::isNative) return;
        SceneFrame::playClickIfSoundOn();
        const std::string address = filingLookupAddress();
        if (stage::Application* app = stage::Engine::instance().application()) {
            app->openURL(address);
        } else {
            stage::openURL(address);
        }
    } else if (inBox(startBtn, point)) {
        startModeList();
    }
}

void MenuSence::toggleSound() {
    // Runs before isSoundOpen flips, so it works with the state the player is leaving. soundBtn is
    // not null here, since touchMenu() calls this after hit() accepted it.
    SceneFrame::playClickIfSoundOn();
    auto& audio = stage::AudioPlayer::instance();
    if (GameUtil::isSoundOpen) {
        GameUtil::isSoundOpen = false;
        if (audio.isBackgroundMusicPlaying()) audio.stopBackgroundMusic();
        soundBtn->setTexture(soundCloseTexture.get());
    } else {
        GameUtil::isSoundOpen = true;
        audio.setBackgroundMusicVolume(kMenuMusicVolume);
        // Turning sound off stopped the track rather than pausing it, so it is started again here,
        // looping.
        audio.playBackgroundMusic(kMenuMusic, true);
        soundBtn->setTexture(soundOpenTexture.get());
    }
}

void MenuSence::startModeList() {
    // No star is started on the way out.
    unschedule(SceneFrame::kPeriodicKey);
    // Comes before the click, which would otherwise be cut off with the other effects.
    stage::AudioPlayer::instance().stopAllEffects();
    SceneFrame::playClickIfSoundOn();
    SceneFrame::replaceScene(GateSence::createScene(savedItemNo, true), SceneFrame::Transition::FlipX);
}

void MenuSence::onKeyReleased(stage::KeyCode code, stage::Event* /*event*/) {
    SceneFrame::onBackKey(code, [this] {
        // With a dialog, the pad, the loading indicator or the popup open, the back key does
        // nothing; it does not close them.
        if (!isShowPop()) keyback();
    });
}

void MenuSence::keyback() { stage::Director::instance().end(); }

// Comes back through doDelayExitCallback() once the flow's 0.2 s delay has run.
void MenuSence::doDelayExit() { consentFlow.doDelayExit(); }

void MenuSence::doDelayExitCallback(stage::Node* /*node*/) { stage::Director::instance().end(); }

std::string MenuSence::filingLookupAddress() {
    std::string host = stage::AppConfig::instance().get("beian_host");
    // The setting is a bare host name, since the scheme and closing slash are added below; an
    // empty value falls back to the default.
    if (host.empty()) host = kDefaultFilingHost;
    return "https://" + host + "/";
}
