#pragma once
// What the two personal information pages share: the back picture "btn_fallback.png" at
// (93 %, 90 %), and the way back to the hub (the back key, keyback() and a touch that begins on
// the back picture: the click sound, then a horizontal flip of 1.0 s), and the empty periodic
// callback. Each page builds the rest of its content.
#include "app/shell/SceneFrame.h"

namespace stage {
class Sprite;
}

class CollectInfoPage : public ScreenLayer {
public:
    void update(float dt) override;  // the periodic callback: nothing to do

    // Back to the hub (horizontal flip of 1.0 s).
    void keyback() override;
    // The back picture.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

protected:
    // Adds the back picture to the page.
    void addBackPicture();

    stage::Size winSize;
    stage::TextTable* texts = nullptr;
    stage::Sprite* backSprite = nullptr;
};
