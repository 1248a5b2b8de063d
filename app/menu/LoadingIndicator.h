#pragma once
// The indicator the menu shows while it fetches the verification switch: a dim layer and a sprite
// that cycles through "validate_loading1.png" to "validate_loading8.png", 0.15 s a picture, for as
// long as it shows. Built hidden into the menu layer at z-order 6. While it shows, the menu takes
// no taps and its back key does nothing.
#include "stage/base/Types.h"

namespace stage {
class Node;
class Sprite;
}  // namespace stage

class LoadingIndicator {
public:
    static constexpr int kFrames = 8;
    static constexpr float kSecondsPerFrame = 0.15f;

    void build(stage::Node* layer, const stage::Size& winSize);
    void showLoading();
    void hideLoading();
    bool isShowing() const { return showing; }

    stage::Sprite* sprite() const { return spinner; }

private:
    bool showing = false;
    stage::Sprite* dim = nullptr;
    stage::Sprite* spinner = nullptr;
};
