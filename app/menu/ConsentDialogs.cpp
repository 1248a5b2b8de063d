/*
 * Lays out three dialogs from sprites and labels and maps a scene point to the button or link
 * under it. None of the buttons is a widget, so nothing here reacts to a touch by itself: the
 * owner passes the point to the hit method of the dialog that is showing and acts on the result.
 * build fills the node pointers that the hit methods read, so it has to come first. Each
 * DialogNodes group shows and hides its nodes together.
 */
#include "app/menu/ConsentDialogs.h"

#include "app/menu/DialogParts.h"
#include "app/shell/SceneFrame.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "app/util/GameUtil.h"

namespace {

constexpr int kZ = DialogParts::kDialogZ;
const stage::Color3B kLinkBlue(0, 0, 255);

}  // namespace

void ConsentDialogs::build(stage::Node* layer, const stage::Size& winSize) {
    using P = DialogParts;

    // First-start dialog: the policy and agreement, the three links, OK and cancel.
    firstStart.add(P::addSprite(layer, winSize, P::kDimPicture, 0.5f, 0.5f, 1.f, kZ));
    // Within each dialog the nodes share one z-order and are added from back to front, so keep the
    // dim picture first, the panel second and the rest after them.
    firstStart.add(P::addSprite(layer, winSize, P::kPanelPicture, 0.51f, 0.47f, 0.46f, 0.85f, kZ));
    firstStart.add(P::addLabel(layer, winSize, SceneFrame::getText("yszc_yyxy_title"), 60.f, 0.5f, 0.81f, kZ));
    // Native builds have a body text of their own; the layout around it is the same for both.
    const std::string body =
        GameUtil::isNative ? SceneFrame::getText("yszc_yyxy_content_native") : SceneFrame::getText("yszc_yyxy_content");
    firstBodyLabel =
        firstStart.add(P::addLabel(layer, winSize, body, 38.f, 0.5f, 0.47f, kZ, stage::Size(690.f, 500.f)));
    // The sentence with the links is put together from separate labels, because a hit is tested
    // against a whole node's box. Lead-in, privacy link, joining word and agreement link stand at
    // x 0.34, 0.45, 0.53 and 0.61 on the row at 0.34. These positions are fixed and not measured
    // from the neighbouring labels, so a text of another length may need new values.
    firstStart.add(P::addLabel(layer, winSize, SceneFrame::getText("yszc_yyxy_dianjichakan"), 38.f, 0.34f, 0.34f, kZ));
    firstPrivacyLink = firstStart.add(P::addLabel(layer, winSize, SceneFrame::getText("yszc_title"), 38.f, 0.45f, 0.34f,
                                                  kZ, stage::Size(), kLinkBlue));
    firstStart.add(P::addLabel(layer, winSize, SceneFrame::getText("yszc_yyxy_ji"), 38.f, 0.53f, 0.34f, kZ));
    firstAgreementLink = firstStart.add(P::addLabel(layer, winSize, SceneFrame::getText("yhxy_title"), 38.f, 0.61f,
                                                    0.34f, kZ, stage::Size(), kLinkBlue));
    // The second row repeats the lead-in text at 0.24 for the children's link.
    firstStart.add(P::addLabel(layer, winSize, SceneFrame::getText("yszc_yyxy_dianjichakan"), 38.f, 0.34f, 0.24f, kZ));
    firstChildrenLink = firstStart.add(P::addLabel(layer, winSize, SceneFrame::getText("etyszc_title"), 38.f, 0.475f,
                                                   0.24f, kZ, stage::Size(), kLinkBlue));
    firstOk = firstStart.add(P::addSprite(layer, winSize, "yszc_btn_ok.png", 0.63f, 0.11f, 0.5f, kZ));
    firstCancel = firstStart.add(P::addSprite(layer, winSize, "yszc_btn_cancel.png", 0.37f, 0.11f, 0.5f, kZ));

    // Second-start dialog: OK, exit and basic mode.
    secondStart.add(P::addSprite(layer, winSize, P::kDimPicture, 0.5f, 0.5f, 1.f, kZ));
    secondStart.add(P::addSprite(layer, winSize, P::kPanelPicture, 0.51f, 0.39f, 0.5f, 0.6f, kZ));
    secondStart.add(
        P::addLabel(layer, winSize, SceneFrame::getText("second_yszc_yhxy_title"), 60.f, 0.495f, 0.61f, kZ));
    secondStart.add(P::addLabel(layer, winSize, SceneFrame::getText("second_yszc_yyxy_content"), 38.f, 0.5f, 0.4f, kZ,
                                stage::Size(790.f, 200.f)));
    // The three buttons share the row at 0.19 and stand 0.17 apart: exit at 0.33, basic mode at
    // 0.5 and OK at 0.67.
    secondOk = secondStart.add(P::addSprite(layer, winSize, "yszc_btn_second_ok.png", 0.67f, 0.19f, 0.6f, kZ));
    secondExit = secondStart.add(P::addSprite(layer, winSize, "yszc_btn_second_exit.png", 0.33f, 0.19f, 0.6f, kZ));
    secondBase = secondStart.add(P::addSprite(layer, winSize, "yszc_btn_second_base.png", 0.5f, 0.19f, 0.6f, kZ));

    // Basic-mode notice: use, and show the privacy dialog.
    baseNotice.add(P::addSprite(layer, winSize, P::kDimPicture, 0.5f, 0.5f, 1.f, kZ));
    baseNotice.add(P::addSprite(layer, winSize, P::kPanelPicture, 0.495f, 0.4f, 0.5f, 0.4f, kZ));
    baseNotice.add(P::addLabel(layer, winSize, SceneFrame::getText("basemode_content"), 38.f, 0.51f, 0.43f, kZ,
                               stage::Size(790.f, 200.f)));
    noticeUse = baseNotice.add(P::addSprite(layer, winSize, "yszc_base_use.png", 0.4f, 0.31f, 0.6f, kZ));
    noticeShowPrivacy = baseNotice.add(P::addSprite(layer, winSize, "yszc_base_showprivce.png", 0.6f, 0.31f, 0.6f, kZ));
}

ConsentDialogs::Hit ConsentDialogs::hitFirstStart(const stage::Vec2& point) const {
    // The first match wins, so if two boxes overlapped, the earlier test would decide: buttons
    // before links.
    if (DialogParts::isHit(firstOk, point)) return Hit::FirstOk;
    if (DialogParts::isHit(firstCancel, point)) return Hit::FirstCancel;
    if (DialogParts::isHit(firstPrivacyLink, point)) return Hit::PrivacyLink;
    if (DialogParts::isHit(firstAgreementLink, point)) return Hit::AgreementLink;
    if (DialogParts::isHit(firstChildrenLink, point)) return Hit::ChildrenLink;
    return Hit::None;
}

// Only this dialog's nodes are tested. A tap on the panel or the dim picture gives None, which the
// caller still has to swallow so that it does not reach the menu below.
ConsentDialogs::Hit ConsentDialogs::hitSecondStart(const stage::Vec2& point) const {
    if (DialogParts::isHit(secondOk, point)) return Hit::SecondOk;
    if (DialogParts::isHit(secondBase, point)) return Hit::SecondBaseMode;
    if (DialogParts::isHit(secondExit, point)) return Hit::SecondExit;
    return Hit::None;
}

// The same scheme for the notice: at most one of its two buttons is reported, and None means the
// tap met neither.
ConsentDialogs::Hit ConsentDialogs::hitBaseModeNotice(const stage::Vec2& point) const {
    if (DialogParts::isHit(noticeUse, point)) return Hit::NoticeUse;
    if (DialogParts::isHit(noticeShowPrivacy, point)) return Hit::NoticeShowPrivacy;
    return Hit::None;
}
