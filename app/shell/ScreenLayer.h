#pragma once
// The layer class every screen of the app derives from (and through it from the engine's layer
// class): the callbacks that the frame's touch and keyboard listeners call (SceneFrame::finishInit).
// They are virtual, so a screen writes its own with `override`, and a misspelt name or a wrong
// signature fails to compile instead of never being called. A screen keeps them public: finishInit
// refuses a screen that hides one of them.
#include "stage/input/Touch.h"
#include "stage/node/Scene.h"

class ScreenLayer : public stage::Layer {
public:
    // The screen's answer to the back key (code 6) and to its back buttons.
    virtual void keyback() = 0;

    // The one-by-one touch listener's callbacks. Touch began claims every touch, so the screen gets
    // its moved, ended and cancelled; the other three do nothing.
    virtual bool onTouchBegan(stage::Touch* touch, stage::Event* event);
    virtual void onTouchMoved(stage::Touch* touch, stage::Event* event);
    virtual void onTouchEnded(stage::Touch* touch, stage::Event* event);
    virtual void onTouchCancelled(stage::Touch* touch, stage::Event* event);

    // The keyboard listener's callback: keyback() on the back key, nothing on any other key.
    virtual void onKeyReleased(stage::KeyCode code, stage::Event* event);

protected:
    ScreenLayer() = default;
};
