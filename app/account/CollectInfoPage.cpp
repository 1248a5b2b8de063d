#include "app/account/CollectInfoPage.h"

#include "app/account/AccountPage.h"
#include "app/account/MySence.h"

void CollectInfoPage::update(float /*dt*/) {}

void CollectInfoPage::keyback() {
    SceneFrame::playClick();
    SceneFrame::replaceScene(MySence::createScene(), SceneFrame::Transition::FlipX);
}

bool CollectInfoPage::onTouchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    if (AccountPage::touchInside(backSprite, touch)) keyback();
    return true;
}

void CollectInfoPage::addBackPicture() {
    backSprite = AccountPage::addSprite(this, winSize, "btn_fallback.png", 0.93f, 0.90f, 1.f);
}
