#pragma once
// The consent flow of the menu: the stored consent state, every consent and verification dialog
// the menu carries (ConsentDialogs, AgeDialogs, ParentVerifyPad, LoadingIndicator), what a tap on
// each of them does, the decision taken each time the menu is built, the remote switch fetch and
// the consent answer handed to the host activity.
//
// The menu owns one flow, builds it hidden with build() and routes taps through dispatchTouch()
// before its own buttons. What belongs to the menu itself (its hub button, the policy pages, the
// web page popup's flag, ending the app) is reached through the Host interface.
//
// Consent states, as "isUserAgreeYszc" and "isBaseMode" hold them: undecided (false, false),
// consented (true, false), basic mode (false, true). Main thread only.
#include <memory>
#include <string>

#include "app/menu/AgeDialogs.h"
#include "app/menu/ConsentDialogs.h"
#include "app/menu/LoadingIndicator.h"
#include "app/menu/ParentVerifyPad.h"
#include "app/menu/VerifySwitch.h"
#include "stage/base/Lifetime.h"
#include "stage/base/Types.h"
#include "stage/ui/Widget.h"

namespace stage {
class Node;
class Ref;
}  // namespace stage

class ConsentFlow {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    enum class PolicyPage { Privacy, Agreement, Children };

    class Host {
    public:
        virtual ~Host() = default;
        // Shows or hides the menu's hub button (hidden in basic mode).
        virtual void setHubButtonVisible(bool visible) = 0;
        // Opens a policy page the way the menu's links do (click sound included).
        virtual void openPolicyPage(PolicyPage page) = 0;
        // Whether the web page popup is open over the menu.
        virtual bool popupWebViewShowing() const = 0;
        // Ends the app; runs 0.2 s after doDelayExit() with the node the delay ran on.
        virtual void doDelayExitCallback(stage::Node* node) = 0;
    };

    ConsentFlow() = default;
    ~ConsentFlow() = default;
    ConsentFlow(const ConsentFlow&) = delete;
    ConsentFlow& operator=(const ConsentFlow&) = delete;

    // Builds every dialog hidden into layer, in the order first-start, second-start, basic-mode
    // notice, age dialog, parent notice, pad with its number buttons, loading indicator.
    // baseModeCount is the process-wide count of basic-mode notices due or made unnecessary.
    void build(stage::Node* layer, const stage::Size& winSize, Host& host, int& baseModeCount);

    // The decision taken each time the menu is built: in basic mode the hub button goes and the
    // notice shows once a process; otherwise a stored use count above 0 counts as consent, and a
    // user who has not consented is asked their age.
    void startTimeDecision();

    // The menu's touch rules for its dialogs, first showing dialog first: true when a dialog,
    // the pad or the loading indicator shows (the touch is then theirs, whether or not it hit
    // anything), false when the menu itself is to handle the tap.
    bool dispatchTouch(const stage::Vec2& point);
    // Whether any dialog, the pad or the loading indicator shows.
    bool isShowing() const;

    // Which dialog shows, by name, for a fresh menu built in this one's place (the window took
    // a new size): "first_start", "second_start", "base_notice", "age", "parent", "verify",
    // "switch" (the remote switch is being asked), "exit" (the app is about to end); "" for none.
    std::string shownDialog() const;
    // The fresh menu shows that dialog instead of the one its own start-time decision chose:
    // every dialog is hidden, then the named one shown ("switch" asks the remote switch again,
    // "exit" ends the app as the old menu was about to). An unknown name hides them all.
    void showDialog(const std::string& name);

    // Consent dialogs.
    void showFirstStartYszcAndYhxy() { consent.showFirstStart(); }
    void hideFirstStartYszcAndYhxy() { consent.hideFirstStart(); }
    void showSecondStartYszcAndYhxy() { consent.showSecondStart(); }
    void hideSecondStartYszcAndYhxy() { consent.hideSecondStart(); }
    void showBaseModeConfirm() { consent.showBaseModeNotice(); }
    void hideBaseModeConfirm() { consent.hideBaseModeNotice(); }

    // Stores "isBaseMode"; leaving basic mode shows the hub button, entering it hides the button
    // and counts as the notice made unnecessary.
    void setIsBaseMode(bool on);
    void setUserAgreeYszc(bool agree);
    bool isUserAgreeYszc() const;
    // Tells the host activity the consent answer.
    static void callAndroid(bool agree);
    // The answer told to the host activity, then stored.
    void consentGranted();
    void consentRefused();
    // Ends the app 0.2 s from now (through Host::doDelayExitCallback); until then every tap on
    // the menu and its dialogs is taken and ignored.
    void doDelayExit();

    // Age dialog and parent notice.
    void showAge14Confirm() { age.showAge14Confirm(); }
    void hideAge14Confirm() { age.hideAge14Confirm(); }
    void showParentConfirm() { age.showParentConfirm(); }
    void hideParentConfirm() { age.hideParentConfirm(); }
    void onAge14ButtonClicked(stage::Ref* sender, TouchEventType type);
    void onParentButtonClicked(stage::Ref* sender, TouchEventType type);

    // The remote switch: fetched (with the loading indicator), or taken from a value.
    void showParentVerifyByNetSet();
    void showParentVerifyByPvSet(int value);
    void requestHttpsData(const std::string& address, VerifySwitch::Completion completion);
    // Drops a switch answer still to come, and its decision still queued: the menu is leaving.
    void dropPendingAnswers();

    ConsentDialogs& consentDialogs() { return consent; }
    AgeDialogs& ageDialogs() { return age; }
    ParentVerifyPad& pad() { return verifyPad; }
    LoadingIndicator& loading() { return loadingIndicator; }

private:
    // After an OK of the consent dialogs: the switch decides whether a parent must verify.
    void runVerificationSwitch();
    void takeDecision(int value);

    Host* host = nullptr;
    int* baseModeShownCount = nullptr;
    stage::Node* layer = nullptr;
    ConsentDialogs consent;
    AgeDialogs age;
    ParentVerifyPad verifyPad;
    LoadingIndicator loadingIndicator;
    // Set by doDelayExit(): the app is about to end.
    bool exitPending = false;
    // The receiver of the switch answer and of the decision queued after it: renewed when the
    // menu leaves, and gone with the flow.
    stage::Lifetime answers;
};
