/*
 * Shows a fixed page of one heading and one explanation over a background, reading no stored data.
 * The back picture is a plain sprite, not a button, so onTouchBegan has to test each touch against
 * it and calls keyback on a hit, as soon as the finger goes down.
 */
#include "app/account/MyCollectInfoNativeSence.h"

#include "app/account/AccountPage.h"
#include "app/account/MySence.h"

bool MyCollectInfoNativeSence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;
    SceneFrame::addBackground(this, winSize, "del_account_bg.png");
    backSprite = AccountPage::addSprite(this, winSize, "btn_fallback.png", 0.93f, 0.90f, 1.f);
    AccountPage::addLabel(this, winSize, SceneFrame::getText("my_btn_grxxqd"), 60.f, 0.5f, 0.72f, 0.5f);
    AccountPage::addExplanation(this, winSize, SceneFrame::getText("grxxqd_content_native"), 50.f);
    return SceneFrame::finishInit(this);
}

void MyCollectInfoNativeSence::update(float /*dt*/) {}

void MyCollectInfoNativeSence::keyback() {
    SceneFrame::playClick();
    SceneFrame::replaceScene(MySence::createScene(), SceneFrame::Transition::FlipX);
}

bool MyCollectInfoNativeSence::onTouchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    if (AccountPage::touchInside(backSprite, touch)) keyback();
    return true;
}
