#pragma once
// The layer class every screen of the app derives from (and through it from the engine's layer
// class): the callbacks that the frame's touch and keyboard listeners call (SceneFrame::finishInit).
// They are virtual, so a screen writes its own with `override`, and a misspelt name or a wrong
// signature fails to compile instead of never being called. A screen keeps them public: finishInit
// refuses a screen that hides one of them.
#include <map>
#include <string>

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

    // When the window takes a new size the host builds a fresh screen of the same class in this
    // one's place. What the user has on the screen and the screen has not stored (text typed into
    // a box and not yet saved, the dialog or popup that shows) is handed over: carryOver() of the
    // old screen, then takeOver() of the fresh one once it runs. Short names to short texts; a
    // screen keeps nothing by default. carryOver() writes nothing anywhere.
    using Carried = std::map<std::string, std::string>;
    virtual Carried carryOver() const { return {}; }
    virtual void takeOver(const Carried& carried) { (void)carried; }

protected:
    ScreenLayer() = default;
};
