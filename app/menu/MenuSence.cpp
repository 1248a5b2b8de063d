#include "menu/MenuSence.h"

bool MenuSence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;
    SceneFrame::addBackground(this, winSize, "menubg.png");
    return SceneFrame::finishInit(this, SceneFrame::kMenuPeriod);
}

void MenuSence::keyback() { stage::Director::getInstance()->end(); }
