#include "app/display/DisplayScreen.h"

void DisplayScreen::update(float /*dt*/) {}

bool DisplayScreen::onTouchBegan(stage::Touch* /*touch*/, stage::Event* /*event*/) { return true; }

void DisplayScreen::onTouchMoved(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void DisplayScreen::onTouchEnded(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void DisplayScreen::onTouchCancelled(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void DisplayScreen::keyback() { options.back(); }
