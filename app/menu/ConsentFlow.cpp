/*
 * Leads the user from the age question through the parent notice and the consent dialogs to a
 * parental check or straight to consent, storing each answer as it is given. Taps enter through
 * dispatchTouch, except those on the age and parent buttons, which arrive through the callbacks
 * set in build. Agreeing leads to runVerificationSwitch, whose value, fixed or fetched,
 * takeDecision turns into the pad or consentGranted. Refusing ends in basic mode or in a delayed
 * exit, during which exitPending blocks further input. build has to run before the rest.
 */
#include "app/menu/ConsentFlow.h"

#include <utility>

#include "app/shell/GameSetting.h"
#include "app/shell/HostActivity.h"
#include "app/shell/SceneFrame.h"
#include "stage/action/Action.h"
#include "stage/base/MainQueue.h"
#include "stage/node/Sprite.h"
#include "app/util/GameUtil.h"

namespace {

constexpr float kExitDelaySeconds = 0.2f;

}  // namespace

void ConsentFlow::build(stage::Node* parent, const stage::Size& winSize, Host& menu, int& baseModeCount) {
    // The menu and the counter are kept as pointers, so both must outlive their use here. The
    // counter belongs to the caller, which lets it go on counting when this object is built anew.
    host = &menu;
    baseModeShownCount = &baseModeCount;
    layer = parent;
    consent.build(layer, winSize);
    age.build(
        layer, winSize, [this](stage::Ref* sender, TouchEventType type) { onAge14ButtonClicked(sender, type); },
        [this](stage::Ref* sender, TouchEventType type) { onParentButtonClicked(sender, type); });
    // The pad calls this when it accepts a code, so consent is already stored by the time the pad
    // closes.
    verifyPad.build(layer, winSize, [this] { consentGranted(); });
    loadingIndicator.build(layer, winSize);
}

void ConsentFlow::startTimeDecision() {
    if (GameSetting::get(GameSetting::isBaseMode)) {
        if (host != nullptr) host->setHubButtonVisible(false);
        if (baseModeShownCount != nullptr) {
            // The notice is shown only while the counter is 0. The first call shows it and leaves
            // 1; a second call with the same counter shows nothing and leaves 2.
            if (*baseModeShownCount == 0) showBaseModeConfirm();
            ++*baseModeShownCount;
        }
        return;
    }
    if (GameSetting::get(GameSetting::appUseTimeNew) > 0) {
        // The stored value is reset, so this branch runs once for each positive value.
        // consentGranted sets the agreement, and the check below therefore skips the age question.
        GameSetting::set(GameSetting::appUseTimeNew, 0);
        consentGranted();
    }
    if (!isUserAgreeYszc()) showAge14Confirm();
}

bool ConsentFlow::isShowing() const {
    return consent.isFirstStartShowing() || consent.isSecondStartShowing() || consent.isBaseModeNoticeShowing() ||
           age.isAge14ConfirmShowing() || age.isParentConfirmShowing() || verifyPad.isShowing() ||
           loadingIndicator.isShowing();
}

std::string ConsentFlow::shownDialog() const {
    // The pending exit is tested first because the parent notice can still be showing then. Apart
    // from the empty string, each name returned here is one that showDialog accepts.
    if (exitPending) return "exit";
    if (loadingIndicator.isShowing()) return "switch";
    if (verifyPad.isShowing()) return "verify";
    if (consent.isFirstStartShowing()) return "first_start";
    if (consent.isSecondStartShowing()) return "second_start";
    if (consent.isBaseModeNoticeShowing()) return "base_notice";
    if (age.isAge14ConfirmShowing()) return "age";
    if (age.isParentConfirmShowing()) return "parent";
    return {};
}

void ConsentFlow::showDialog(const std::string& name) {
    // Everything is hidden first, so only the named dialog can be showing afterwards. An empty or
    // unknown name leaves them all hidden.
    consent.hideFirstStart();
    consent.hideSecondStart();
    consent.hideBaseModeNotice();
    age.hideAge14Confirm();
    age.hideParentConfirm();
    verifyPad.hideParentVerify();
    loadingIndicator.hideLoading();
    if (name == "first_start")
        consent.showFirstStart();
    else if (name == "second_start")
        consent.showSecondStart();
    else if (name == "base_notice")
        consent.showBaseModeNotice();
    else if (name == "age")
        age.showAge14Confirm();
    else if (name == "parent")
        age.showParentConfirm();
    else if (name == "verify")
        verifyPad.showParentVerify();
    else if (name == "switch")
        runVerificationSwitch();
    else if (name == "exit") {
        consent.showSecondStart();  // the exit button the delay runs on
        doDelayExit();
    }
}

// Returns true when the tap is used up and must not reach the menu. The first showing dialog in
// this order takes the tap, even if it hits none of its buttons, so a dialog that is left showing
// would keep later ones from getting any.
bool ConsentFlow::dispatchTouch(const stage::Vec2& point) {
    using Hit = ConsentDialogs::Hit;
    // The user chose to leave: nothing more is started in the moment before the app ends.
    if (exitPending) return true;
    if (consent.isFirstStartShowing()) {
        // While a policy page is open over the dialog, taps are swallowed so that they cannot
        // press the buttons beneath it.
        if (host != nullptr && host->popupWebViewShowing()) return true;
        switch (consent.hitFirstStart(point)) {
            case Hit::FirstOk:
                SceneFrame::playClick();
                // The dialog goes before the check starts. If it stayed, it would be asked first
                // above and the pad would never see a tap.
                hideFirstStartYszcAndYhxy();
                setIsBaseMode(false);
                runVerificationSwitch();
                break;
            case Hit::FirstCancel:
                SceneFrame::playClick();
                hideFirstStartYszcAndYhxy();
                showSecondStartYszcAndYhxy();
                break;
            // The links leave the dialog where it is.
            case Hit::PrivacyLink:
                if (host != nullptr) host->openPolicyPage(PolicyPage::Privacy);
                break;
            case Hit::AgreementLink:
                if (host != nullptr) host->openPolicyPage(PolicyPage::Agreement);
                break;
            case Hit::ChildrenLink:
                if (host != nullptr) host->openPolicyPage(PolicyPage::Children);
                break;
            default: break;
        }
        return true;
    }
    if (consent.isSecondStartShowing()) {
        switch (consent.hitSecondStart(point)) {
            case Hit::SecondOk:
                SceneFrame::playClick();
                hideSecondStartYszcAndYhxy();
                setIsBaseMode(false);
                runVerificationSwitch();
                break;
            case Hit::SecondBaseMode:
                SceneFrame::playClick();
                hideSecondStartYszcAndYhxy();
                // Basic mode is stored together with a refusal. The next startTimeDecision takes
                // its basic-mode branch and does not ask for the age.
                setIsBaseMode(true);
                consentRefused();
                break;
            case Hit::SecondExit:
                SceneFrame::playClick();
                hideSecondStartYszcAndYhxy();
                // With basic mode off and consent refused, the next startTimeDecision asks for the
                // age again, unless appUseTimeNew is positive.
                setIsBaseMode(false);
                consentRefused();
                doDelayExit();
                break;
            default: break;
        }
        return true;
    }
    if (consent.isBaseModeNoticeShowing()) {
        switch (consent.hitBaseModeNotice(point)) {
            case Hit::NoticeUse:
                SceneFrame::playClick();
                hideBaseModeConfirm();
                break;
            case Hit::NoticeShowPrivacy:
                SceneFrame::playClick();
                hideBaseModeConfirm();
                showFirstStartYszcAndYhxy();
                break;
            default: break;
        }
        return true;
    }
    // The age dialog's buttons are widgets that take their own touches.
    if (age.isAge14ConfirmShowing()) return true;
    if (age.isParentConfirmShowing()) {
        // Opening the policy leaves the notice in place, and a tap that misses the link is
        // swallowed as well.
        if (age.hitsParentLink(point) && host != nullptr) host->openPolicyPage(PolicyPage::Children);
        return true;
    }
    if (verifyPad.isShowing()) {
        const ParentVerifyPad::Hit hit = verifyPad.hit(point);
        switch (hit.kind) {
            case ParentVerifyPad::Hit::Kind::Number: verifyPad.onNumberButtonClicked(hit.digit); break;
            case ParentVerifyPad::Hit::Kind::Clear:
                SceneFrame::playClick();
                verifyPad.clearInput();
                break;
            case ParentVerifyPad::Hit::Kind::Close: {
                SceneFrame::playClick();
                // After a right code consent is given: closing only ends the pass early, the
                // way the right mark's blink ends it, and asks for consent no more.
                const bool consented = verifyPad.hasAcceptedCode();
                // The accepted state is read before hiding, so the choice below does not depend on
                // what hiding does to the pad. Closing without a right code leads back to the
                // first-start dialog.
                verifyPad.hideParentVerify();
                if (!consented) showFirstStartYszcAndYhxy();
                break;
            }
            case ParentVerifyPad::Hit::Kind::None: break;
        }
        return true;
    }
    // While the request runs, the indicator swallows taps. With nothing showing this is false and
    // the menu gets the tap.
    return loadingIndicator.isShowing();
}

void ConsentFlow::setIsBaseMode(bool on) {
    GameSetting::set(GameSetting::isBaseMode, on);
    if (host != nullptr) host->setHubButtonVisible(!on);
    // Choosing basic mode raises the counter from 0 to 1, so a later startTimeDecision with the
    // same counter does not show the notice to a user who has just picked the mode.
    if (on && baseModeShownCount != nullptr) ++*baseModeShownCount;
}

void ConsentFlow::setUserAgreeYszc(bool agree) { GameSetting::set(GameSetting::isUserAgreeYszc, agree); }

bool ConsentFlow::isUserAgreeYszc() const { return GameSetting::get(GameSetting::isUserAgreeYszc); }

void ConsentFlow::callAndroid(bool agree) { HostActivity::reportConsent(agree); }

void ConsentFlow::consentGranted() {
    callAndroid(true);
    setUserAgreeYszc(true);
}

void ConsentFlow::consentRefused() {
    callAndroid(false);
    setUserAgreeYszc(false);
}

void ConsentFlow::doDelayExit() {
    // Set before anything else, so that taps and button events are ignored from now on. Nothing in
    // this code sets it back.
    exitPending = true;
    stage::Node* target = consent.secondExitButton();
    if (target == nullptr) target = layer;
    if (target == nullptr) return;
    // The callback captures the host pointer and not this object, so it needs only the menu to be
    // alive when the delay ends.
    Host* menu = host;
    auto* delay = stage::DelayTime::create(kExitDelaySeconds);
    auto* then = stage::CallFuncN::create([menu](stage::Node* node) {
        if (menu != nullptr) menu->doDelayExitCallback(node);
    });
    if (delay != nullptr && then != nullptr) target->runAction(stage::Sequence::create({delay, then}));
}

void ConsentFlow::onAge14ButtonClicked(stage::Ref* sender, TouchEventType type) {
    // Widget buttons do not pass through dispatchTouch, so the pending exit has to be checked here
    // too.
    if (!SceneFrame::isButtonEnded(type) || exitPending) return;
    SceneFrame::playClick();
    switch (SceneFrame::tagOf(sender)) {
        case AgeDialogs::kAge14OrMoreTag:
            // The answer is stored now because takeDecision reads it later, when it weighs the
            // switch value.
            GameSetting::set(GameSetting::age14more, true);
            hideAge14Confirm();
            showFirstStartYszcAndYhxy();
            break;
        case AgeDialogs::kUnder14Tag:
            GameSetting::set(GameSetting::age14more, false);
            hideAge14Confirm();
            showParentConfirm();
            break;
        default: break;
    }
}

void ConsentFlow::onParentButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type) || exitPending) return;
    SceneFrame::playClick();
    // Exit has the same tag value as "under 14" in the age dialog, so this handler must stay
    // separate from that one.
    switch (SceneFrame::tagOf(sender)) {
        case AgeDialogs::kParentYesTag:
            hideParentConfirm();
            showFirstStartYszcAndYhxy();
            break;
        case AgeDialogs::kParentExitTag:
            // The notice stays on screen until the app ends.
            setIsBaseMode(false);
            consentRefused();
            doDelayExit();
            break;
        default: break;
    }
}

void ConsentFlow::runVerificationSwitch() {
    // A native build makes no request and decides at once with the value 0.
    if (GameUtil::isNative) {
        showParentVerifyByPvSet(0);
    } else {
        showParentVerifyByNetSet();
    }
}

void ConsentFlow::showParentVerifyByNetSet() {
    loadingIndicator.showLoading();
    requestHttpsData(VerifySwitch::address(), [this](bool ok, const std::string& body) {
        // A failed request counts as consent: no pad is shown, and this happens at once without a
        // posted task.
        if (!ok) {
            loadingIndicator.hideLoading();
            consentGranted();
            return;
        }
        // The decision runs on a later frame, like any task handed to the main thread. The
        // indicator stays until then, so that no tap reaches the menu in the frames between the
        // answer and the decision (a dialog opened there would lie under the pad).
        stage::MainQueue::instance().post(answers.ref(), [this, value = VerifySwitch::valueOfBody(body)] {
            // The value was worked out from the body when the answer came and captured by value,
            // so this task does not need the body any more. The indicator is hidden just before
            // the decision, which leaves no frame between them for a tap.
            loadingIndicator.hideLoading();
            takeDecision(value);
        });
    });
}

void ConsentFlow::showParentVerifyByPvSet(int value) { takeDecision(value); }

void ConsentFlow::takeDecision(int value) {
    // The fixed and the fetched value meet here. Without the pad, consent is granted directly;
    // with it, consent waits for an accepted code.
    if (VerifySwitch::decide(value, GameSetting::get(GameSetting::age14more)) == VerifySwitch::Decision::ShowPad) {
        verifyPad.showParentVerify();
    } else {
        consentGranted();
    }
}

void ConsentFlow::requestHttpsData(const std::string& address, VerifySwitch::Completion completion) {
    // The reference ties the answer to this object's current receiver, which dropPendingAnswers
    // replaces. The posted decision carries one as well, since its callback also uses this object.
    VerifySwitch::requestHttpsData(address, std::move(completion), answers.ref());
}

void ConsentFlow::dropPendingAnswers() {
    // The client aborts the switch request itself once it sees its receiver gone.
    answers.renew();
}
