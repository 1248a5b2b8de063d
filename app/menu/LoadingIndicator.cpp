/*
 * Keeps a dim layer and an animated sprite ready in the menu layer, and starts or stops the
 * endless animation as they are shown or hidden.
 */
#include "app/menu/LoadingIndicator.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/menu/DialogParts.h"
#include "stage/action/Action.h"
#include "stage/node/Sprite.h"

namespace {

// One above DialogParts::kDialogZ (5), so the indicator lies over the dialogs.
constexpr int kZ = 6;

}  // namespace

void LoadingIndicator::build(stage::Node* layer, const stage::Size& winSize) {
    dim = DialogParts::addSprite(layer, winSize, DialogParts::kDimPicture, 0.5f, 0.5f, 1.f, kZ);
    spinner = DialogParts::addSprite(layer, winSize, "validate_loading1.png", 0.5f, 0.4f, 0.85f, kZ);
    showing = false;
}

void LoadingIndicator::showLoading() {
    // Set before the null checks, so isShowing() holds even when a picture is missing.
    showing = true;
    if (dim != nullptr) dim->setVisible(true);
    if (spinner == nullptr) return;
    spinner->setVisible(true);
    std::vector<std::string> frames;
    char name[64];
    // Picture numbers start at 1; one round takes 8 x 0.15 = 1.2 s.
    for (int i = 1; i <= kFrames; ++i) {
        std::snprintf(name, sizeof name, "%s%d%s", "validate_loading", i, ".png");
        frames.emplace_back(name);
    }
    stage::Animation* animation = stage::Animation::create(frames, kSecondsPerFrame, true);
    stage::Animate* animate = animation != nullptr ? stage::Animate::create(animation) : nullptr;
    stage::RepeatForever* forever = animate != nullptr ? stage::RepeatForever::create(animate) : nullptr;
    if (forever != nullptr) spinner->runAction(forever);
}

void LoadingIndicator::hideLoading() {
    showing = false;
    if (dim != nullptr) dim->setVisible(false);
    if (spinner != nullptr) {
        // The repeat has no end of its own; stopping it lets the next showLoading() start a single
        // fresh one.
        spinner->stopAllActions();
        spinner->setVisible(false);
    }
}
