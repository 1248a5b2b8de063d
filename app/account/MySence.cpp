#include "account/MySence.h"

#include "menu/MenuSence.h"

bool MySence::isPopupWebViewShow = false;

bool MySence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;
    SceneFrame::addBackground(this, winSize, "menubg.png");
    return SceneFrame::finishInit(this);
}

void MySence::keyback() {
    SceneFrame::playClick();
    isPopupWebViewShow = false;
    SceneFrame::replaceScene(MenuSence::createScene(), SceneFrame::Transition::FlipX);
}
