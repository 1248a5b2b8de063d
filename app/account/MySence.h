#pragma once
// The hub screen. For now an empty screen of the common frame: its back key returns to the menu.
#include "shell/SceneFrame.h"

class MySence : public stage::Layer {
public:
    static stage::Scene* createScene() { return SceneFrame::createScene<MySence>(); }
    static MySence* create() { return SceneFrame::create<MySence>(); }
    bool init() override;
    // Back to the menu (horizontal flip of 1.0 s).
    void keyback();

    // True while the hub's web page popup is open.
    static bool isPopupWebViewShow;

private:
    stage::Size winSize;
    stage::Configuration* texts = nullptr;
};
