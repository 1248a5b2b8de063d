#pragma once
// The personal information page of the offline variant: a title and one explanation.
#include "app/shell/SceneFrame.h"

namespace stage {
class Sprite;
}

class MyCollectInfoNativeSence : public ScreenLayer {
public:
    static stage::Scene* createScene() { return SceneFrame::createScene<MyCollectInfoNativeSence>(); }
    static MyCollectInfoNativeSence* create() { return SceneFrame::create<MyCollectInfoNativeSence>(); }
    bool init() override;
    void update(float dt) override;  // the periodic callback: nothing to do

    // Back to the hub (horizontal flip of 1.0 s).
    void keyback() override;
    // The back picture.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

private:
    stage::Size winSize;
    stage::Configuration* texts = nullptr;
    stage::Sprite* backSprite = nullptr;
};
