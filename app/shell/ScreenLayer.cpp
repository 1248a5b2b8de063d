/*
 * Gives screens their default input handling: a touch is claimed and then ignored, while a
 * released key goes to SceneFrame::onBackKey together with the screen's own keyback() as the
 * action.
 */
#include "app/shell/ScreenLayer.h"

#include "app/shell/SceneFrame.h"

bool ScreenLayer::onTouchBegan(stage::Touch* /*touch*/, stage::Event* /*event*/) { return true; }

void ScreenLayer::onTouchMoved(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void ScreenLayer::onTouchEnded(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void ScreenLayer::onTouchCancelled(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void ScreenLayer::onKeyReleased(stage::KeyCode code, stage::Event* /*event*/) {
    SceneFrame::onBackKey(code, [this] { keyback(); });
}
