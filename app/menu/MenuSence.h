#pragma once
// The menu screen.
#include "shell/SceneFrame.h"

class MenuSence : public stage::Layer {
public:
    static stage::Scene* createScene() { return SceneFrame::createScene<MenuSence>(); }
    static MenuSence* create() { return SceneFrame::create<MenuSence>(); }
    bool init() override;
    // The back key ends the app.
    void keyback();

private:
    stage::Size winSize;
    stage::Configuration* texts = nullptr;
};
