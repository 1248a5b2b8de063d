#pragma once
// The mode list screen. For now it keeps what its callers hand to createScene and shows its
// background; its back key returns to the menu.
#include "shell/SceneFrame.h"

class GateSence : public stage::Layer {
public:
    // Stores the item to bring into view and the music flag, then builds the screen.
    static stage::Scene* createScene(int itemNo, bool changeBgMusic);
    static GateSence* create() { return SceneFrame::create<GateSence>(); }
    bool init() override;
    // Back to the menu (fade of 1.0 s).
    void keyback();

    // Number (1-based) of the item to scroll into view when the list is built.
    static int itemNo;
    // Set by createScene; nothing reads it.
    static bool changeBgMusic;

private:
    stage::Size winSize;
    stage::Configuration* texts = nullptr;
};
