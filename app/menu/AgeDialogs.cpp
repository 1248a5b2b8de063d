/*
 * Builds two sets of dialog nodes into one layer and registers each set in its own DialogNodes, so
 * that a dialog is shown and hidden as a unit. Button presses go to the two handlers given to
 * build, while the link is a plain label that the owner has to test with hitsParentLink. build
 * must run before the buttons and the link can be used.
 */
#include "app/menu/AgeDialogs.h"

#include "app/menu/DialogParts.h"
#include "app/shell/SceneFrame.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"

namespace {

constexpr int kZ = DialogParts::kDialogZ;

}  // namespace

void AgeDialogs::build(stage::Node* layer, const stage::Size& winSize, Handler onAgeButton, Handler onParentButton) {
    using P = DialogParts;

    // Every node has the same z-order, so the nodes are added from back to front: dim picture,
    // panel, texts, buttons.
    ageNodes.add(P::addSprite(layer, winSize, P::kDimPicture, 0.5f, 0.5f, 1.f, kZ));
    ageNodes.add(P::addSprite(layer, winSize, P::kPanelPicture, 0.5f, 0.4f, 0.6f, 0.45f, kZ));
    ageNodes.add(P::addLabel(layer, winSize, SceneFrame::getText("confirm_age14_title"), 60.f, 0.5f, 0.56f, kZ));
    ageNodes.add(P::addLabel(layer, winSize, SceneFrame::getText("confirm_age14_content"), 38.f, 0.5f, 0.38f, kZ,
                             stage::Size(1000.f, 200.f)));
    // add returns the node it registers, so one statement both groups the button and keeps its
    // pointer. Tags 0 and 1 are used again by the parent notice, which is why each dialog needs a
    // handler of its own.
    ageLess = ageNodes.add(P::addButton(layer, winSize, SceneFrame::getText("confirm_age14_btn_less"), kUnder14Tag,
                                        0.35f, 0.25f, kZ, onAgeButton));
    ageMore = ageNodes.add(P::addButton(layer, winSize, SceneFrame::getText("confirm_age14_btn_more"), kAge14OrMoreTag,
                                        0.65f, 0.25f, kZ, onAgeButton));

    parentNodes.add(P::addSprite(layer, winSize, P::kDimPicture, 0.5f, 0.5f, 1.f, kZ));
    parentNodes.add(P::addSprite(layer, winSize, P::kPanelPicture, 0.5f, 0.4f, 0.6f, 0.55f, kZ));
    parentNodes.add(P::addLabel(layer, winSize, SceneFrame::getText("confirm_parent_title"), 60.f, 0.5f, 0.61f, kZ));
    parentNodes.add(P::addLabel(layer, winSize, SceneFrame::getText("confirm_parent_content"), 38.f, 0.5f, 0.41f, kZ,
                                stage::Size(1000.f, 200.f)));
    parentNodes.add(
        P::addLabel(layer, winSize, SceneFrame::getText("confirm_parent_diancichakan"), 38.f, 0.295f, 0.36f, kZ));
    // The link is a separate label beside its lead-in text, at the same height of 0.36, so that
    // only the blue words count as a hit.
    parentLinkLabel = parentNodes.add(P::addLabel(layer, winSize, SceneFrame::getText("confirm_parent_etyszc"), 38.f,
                                                  0.45f, 0.36f, kZ, stage::Size(), stage::Color3B(0, 0, 255)));
    parentExit = parentNodes.add(P::addButton(layer, winSize, SceneFrame::getText("confirm_parent_btn_exit"),
                                              kParentExitTag, 0.35f, 0.21f, kZ, onParentButton));
    parentYes = parentNodes.add(P::addButton(layer, winSize, SceneFrame::getText("confirm_parent_btn_yes"),
                                             kParentYesTag, 0.65f, 0.21f, kZ, onParentButton));
}

bool AgeDialogs::hitsParentLink(const stage::Vec2& point) const { return DialogParts::isHit(parentLinkLabel, point); }
