#include "display/GateSence.h"

#include "menu/MenuSence.h"

int GateSence::itemNo = 1;
bool GateSence::changeBgMusic = true;

stage::Scene* GateSence::createScene(int item, bool changeMusic) {
    itemNo = item;
    changeBgMusic = changeMusic;
    return SceneFrame::createScene<GateSence>();
}

bool GateSence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;
    SceneFrame::addBackground(this, winSize, "gatebg.png");
    return SceneFrame::finishInit(this, SceneFrame::kModeListPeriod);
}

void GateSence::keyback() {
    SceneFrame::playClick();
    SceneFrame::replaceScene(MenuSence::createScene(), SceneFrame::Transition::Fade);
}
