#pragma once
// The three privacy consent dialogs of the menu: the first-start dialog (policy and agreement with
// their links, OK and cancel), the second-start dialog (OK, basic mode, exit) and the basic-mode
// notice (use, show privacy). They are built hidden into the menu layer and shown in place; this
// class holds their nodes and showing flags and tells which of their nodes a tap hits. What a tap
// then does is the consent flow's business (ConsentFlow).
#include "app/menu/DialogNodes.h"
#include "stage/base/Types.h"

namespace stage {
class Label;
class Node;
class Sprite;
}  // namespace stage

class ConsentDialogs {
public:
    // The node of a dialog that a tap hit.
    enum class Hit {
        None,
        FirstOk,
        FirstCancel,
        PrivacyLink,
        AgreementLink,
        ChildrenLink,
        SecondOk,
        SecondBaseMode,
        SecondExit,
        NoticeUse,
        NoticeShowPrivacy,
    };

    // Builds every node hidden into layer at z-order 5, with all flags false.
    void build(stage::Node* layer, const stage::Size& winSize);

    void showFirstStart() { firstStart.show(); }
    void hideFirstStart() { firstStart.hide(); }
    void showSecondStart() { secondStart.show(); }
    void hideSecondStart() { secondStart.hide(); }
    void showBaseModeNotice() { baseNotice.show(); }
    void hideBaseModeNotice() { baseNotice.hide(); }

    bool isFirstStartShowing() const { return firstStart.isShowing(); }
    bool isSecondStartShowing() const { return secondStart.isShowing(); }
    bool isBaseModeNoticeShowing() const { return baseNotice.isShowing(); }

    // The button or link of the first-start dialog (OK, cancel, then the three links), of the
    // second-start dialog (OK, basic mode, exit) or of the notice (use, show privacy) that holds
    // the scene point; a node is hit while it is visible and its box holds the point.
    Hit hitFirstStart(const stage::Vec2& point) const;
    Hit hitSecondStart(const stage::Vec2& point) const;
    Hit hitBaseModeNotice(const stage::Vec2& point) const;

    // The second-start dialog's exit button, on which the delayed exit runs.
    stage::Sprite* secondExitButton() const { return secondExit; }

    // The nodes, for the screen tests.
    stage::Sprite* firstOkButton() const { return firstOk; }
    stage::Sprite* firstCancelButton() const { return firstCancel; }
    stage::Label* privacyLink() const { return firstPrivacyLink; }
    stage::Label* agreementLink() const { return firstAgreementLink; }
    stage::Label* childrenLink() const { return firstChildrenLink; }
    stage::Label* firstBody() const { return firstBodyLabel; }
    stage::Sprite* secondOkButton() const { return secondOk; }
    stage::Sprite* secondBaseModeButton() const { return secondBase; }
    stage::Sprite* noticeUseButton() const { return noticeUse; }
    stage::Sprite* noticeShowPrivacyButton() const { return noticeShowPrivacy; }

private:
    DialogNodes firstStart;
    stage::Label* firstBodyLabel = nullptr;
    stage::Label* firstPrivacyLink = nullptr;
    stage::Label* firstAgreementLink = nullptr;
    stage::Label* firstChildrenLink = nullptr;
    stage::Sprite* firstOk = nullptr;
    stage::Sprite* firstCancel = nullptr;

    DialogNodes secondStart;
    stage::Sprite* secondOk = nullptr;
    stage::Sprite* secondExit = nullptr;
    stage::Sprite* secondBase = nullptr;

    DialogNodes baseNotice;
    stage::Sprite* noticeUse = nullptr;
    stage::Sprite* noticeShowPrivacy = nullptr;
};
