#pragma once
// The first screen: loads the app's pictures into the texture cache in the background, preloads
// the sound effects, shows the progress in percent and hands over to the menu once every picture
// request has reported back (found or not). It has no back key and takes no touches.
#include "app/shell/SceneFrame.h"
#include "stage/base/Lifetime.h"

namespace stage {
class Label;
class Texture2D;
}  // namespace stage

class LoadingSence : public stage::Layer {
public:
    // Number of items of the mode list.
    static int objNum;

    static stage::Scene* createScene() { return SceneFrame::createScene<LoadingSence>(); }
    static LoadingSence* create() { return SceneFrame::create<LoadingSence>(); }
    bool init() override;
    // Leaving the screen, or freeing it, cancels the picture requests still out: their answers
    // never reach a screen that is gone.
    void onExit() override;
    ~LoadingSence() override;

    // One picture request has reported back; the texture (null when the load failed) is not
    // looked at.
    void loadingCallBack(stage::Texture2D* texture);

    int getTotal() const { return total; }
    int getLoaded() const { return loaded; }

private:
    stage::Size winSize;
    stage::TextTable* texts = nullptr;
    char textBuffer[255] = {};
    stage::Label* titleLabel = nullptr;
    stage::Label* progressLabel = nullptr;
    int total = 0;
    int loaded = 0;
    // The receiver of the picture requests: renewed on leaving, and gone with the screen.
    stage::Lifetime requests;
};
