/*
 * Creates the nodes of three dialogs on one layer, shows or hides a dialog as a block, and
 * translates a scene point into the button or link it falls on. build() must come first, because
 * showing and hit tests work on the nodes it stores. The buttons here are sprites and the links
 * labels, with no handlers of their own, so a tap has an effect only when the owner passes its
 * point to the hit method of the dialog that is showing and acts on the result.
 */
#include "app/menu/ConsentDialogs.h"

#include "app/menu/DialogParts.h"
#include "app/shell/SceneFrame.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "app/util/GameUtil.h"

namespace {

constexpr int kZ = DialogParts::kDialogZ;
// Given to the three labels that hitFirstStart() tests and to no other label here, so the colour
// marks what can be tapped.
const stage::Color3B kLinkBlue(0, 0, 255);

}  // namespace

void ConsentDialogs::build(stage::Node* layer, const stage::Size& winSize) {
    using P = DialogParts;

    // First-start dialog: the policy and agreement, the three links, OK and cancel.
    firstStart[0] = P::addSprite(layer, winSize, P::kDimPicture, 0.5f, 0.5f, 1.f, kZ);
    firstStart[1] = P::addSprite(layer, winSize, P::kPanelPicture, 0.51f, 0.47f, 0.46f, 0.85f, kZ);
    firstStart[2] = P::addLabel(layer, winSize, SceneFrame::getText("yszc_yyxy_title"), 60.f, 0.5f, 0.81f, kZ);
    // Only the wording depends on isNative; the layout and the links below are the same for both
    // texts.
    const std::string body =
        GameUtil::isNative ? SceneFrame::getText("yszc_yyxy_content_native") : SceneFrame::getText("yszc_yyxy_content");
    firstBodyLabel = P::addLabel(layer, winSize, body, 38.f, 0.5f, 0.47f, kZ, stage::Size(690.f, 500.f));
    firstStart[3] = firstBodyLabel;
    // Four labels at height 0.34 form one line: lead-in at 0.34, privacy link at 0.45, joining
    // word at 0.53, agreement link at 0.61. They are separate nodes because a hit is tested per
    // node; a longer translation would need these positions adjusted.
    firstStart[4] = P::addLabel(layer, winSize, SceneFrame::getText("yszc_yyxy_dianjichakan"), 38.f, 0.34f, 0.34f, kZ);
    firstPrivacyLink = P::addLabel(layer, winSize, SceneFrame::getText("yszc_title"), 38.f, 0.45f, 0.34f, kZ,
                                   stage::Size(), kLinkBlue);
    firstStart[5] = firstPrivacyLink;
    firstStart[6] = P::addLabel(layer, winSize, SceneFrame::getText("yszc_yyxy_ji"), 38.f, 0.53f, 0.34f, kZ);
    firstAgreementLink = P::addLabel(layer, winSize, SceneFrame::getText("yhxy_title"), 38.f, 0.61f, 0.34f, kZ,
                                     stage::Size(), kLinkBlue);
    firstStart[7] = firstAgreementLink;
    // The second link line, at height 0.24, uses the same lead-in text again, followed by the
    // children's link alone.
    firstStart[8] = P::addLabel(layer, winSize, SceneFrame::getText("yszc_yyxy_dianjichakan"), 38.f, 0.34f, 0.24f, kZ);
    firstChildrenLink = P::addLabel(layer, winSize, SceneFrame::getText("etyszc_title"), 38.f, 0.475f, 0.24f, kZ,
                                    stage::Size(), kLinkBlue);
    firstStart[9] = firstChildrenLink;
    firstOk = P::addSprite(layer, winSize, "yszc_btn_ok.png", 0.63f, 0.11f, 0.5f, kZ);
    firstStart[10] = firstOk;
    firstCancel = P::addSprite(layer, winSize, "yszc_btn_cancel.png", 0.37f, 0.11f, 0.5f, kZ);
    firstStart[11] = firstCancel;
    firstStartShowing = false;

    // Second-start dialog: OK, exit and basic mode.
    secondStart[0] = P::addSprite(layer, winSize, P::kDimPicture, 0.5f, 0.5f, 1.f, kZ);
    secondStart[1] = P::addSprite(layer, winSize, P::kPanelPicture, 0.51f, 0.39f, 0.5f, 0.6f, kZ);
    secondStart[2] =
        P::addLabel(layer, winSize, SceneFrame::getText("second_yszc_yhxy_title"), 60.f, 0.495f, 0.61f, kZ);
    secondStart[3] = P::addLabel(layer, winSize, SceneFrame::getText("second_yszc_yyxy_content"), 38.f, 0.5f, 0.4f, kZ,
                                 stage::Size(790.f, 200.f));
    // The slots run OK, exit, basic mode, but on screen the order from left to right is exit
    // (0.33), basic mode (0.5), OK (0.67). The slot order has no effect on hits, which go by the
    // named pointers.
    secondOk = P::addSprite(layer, winSize, "yszc_btn_second_ok.png", 0.67f, 0.19f, 0.6f, kZ);
    secondStart[4] = secondOk;
    secondExit = P::addSprite(layer, winSize, "yszc_btn_second_exit.png", 0.33f, 0.19f, 0.6f, kZ);
    secondStart[5] = secondExit;
    secondBase = P::addSprite(layer, winSize, "yszc_btn_second_base.png", 0.5f, 0.19f, 0.6f, kZ);
    secondStart[6] = secondBase;
    secondStartShowing = false;

    // Basic-mode notice: use, and show the privacy dialog.
    baseNotice[0] = P::addSprite(layer, winSize, P::kDimPicture, 0.5f, 0.5f, 1.f, kZ);
    baseNotice[1] = P::addSprite(layer, winSize, P::kPanelPicture, 0.495f, 0.4f, 0.5f, 0.4f, kZ);
    baseNotice[2] = P::addLabel(layer, winSize, SceneFrame::getText("basemode_content"), 38.f, 0.51f, 0.43f, kZ,
                                stage::Size(790.f, 200.f));
    noticeUse = P::addSprite(layer, winSize, "yszc_base_use.png", 0.4f, 0.31f, 0.6f, kZ);
    baseNotice[3] = noticeUse;
    noticeShowPrivacy = P::addSprite(layer, winSize, "yszc_base_showprivce.png", 0.6f, 0.31f, 0.6f, kZ);
    baseNotice[4] = noticeShowPrivacy;
    baseNoticeShowing = false;
}

// Does not hide the other two dialogs. The caller hides the old one first, since
// ConsentFlow::dispatchTouch() asks this dialog before the others and would give it the taps meant
// for them.
void ConsentDialogs::showFirstStart() {
    firstStartShowing = true;
    DialogParts::setVisible(firstStart, kFirstStartNodes, true);
}

void ConsentDialogs::hideFirstStart() {
    firstStartShowing = false;
    DialogParts::setVisible(firstStart, kFirstStartNodes, false);
}

void ConsentDialogs::showSecondStart() {
    secondStartShowing = true;
    DialogParts::setVisible(secondStart, kSecondStartNodes, true);
}

// The nodes stay in the layer after hiding. ConsentFlow relies on this: it hides the dialog and
// then runs the delayed exit as an action on the exit button.
void ConsentDialogs::hideSecondStart() {
    secondStartShowing = false;
    DialogParts::setVisible(secondStart, kSecondStartNodes, false);
}

void ConsentDialogs::showBaseModeNotice() {
    baseNoticeShowing = true;
    DialogParts::setVisible(baseNotice, kNoticeNodes, true);
}

void ConsentDialogs::hideBaseModeNotice() {
    baseNoticeShowing = false;
    DialogParts::setVisible(baseNotice, kNoticeNodes, false);
}

// The first match wins, so if a changed layout made two boxes overlap, the one tested earlier
// would take the tap. A point on the panel or the body text gives None.
ConsentDialogs::Hit ConsentDialogs::hitFirstStart(const stage::Vec2& point) const {
    if (DialogParts::isHit(firstOk, point)) return Hit::FirstOk;
    if (DialogParts::isHit(firstCancel, point)) return Hit::FirstCancel;
    if (DialogParts::isHit(firstPrivacyLink, point)) return Hit::PrivacyLink;
    if (DialogParts::isHit(firstAgreementLink, point)) return Hit::AgreementLink;
    if (DialogParts::isHit(firstChildrenLink, point)) return Hit::ChildrenLink;
    return Hit::None;
}

ConsentDialogs::Hit ConsentDialogs::hitSecondStart(const stage::Vec2& point) const {
    if (DialogParts::isHit(secondOk, point)) return Hit::SecondOk;
    if (DialogParts::isHit(secondBase, point)) return Hit::SecondBaseMode;
    if (DialogParts::isHit(secondExit, point)) return Hit::SecondExit;
    return Hit::None;
}

// None does not mean that the tap may go on to the menu: the caller keeps it as long as the notice
// is showing.
ConsentDialogs::Hit ConsentDialogs::hitBaseModeNotice(const stage::Vec2& point) const {
    if (DialogParts::isHit(noticeUse, point)) return Hit::NoticeUse;
    if (DialogParts::isHit(noticeShowPrivacy, point)) return Hit::NoticeShowPrivacy;
    return Hit::None;
}
