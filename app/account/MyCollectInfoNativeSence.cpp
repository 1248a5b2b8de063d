#include "app/account/MyCollectInfoNativeSence.h"

#include "app/account/AccountPage.h"

bool MyCollectInfoNativeSence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;
    SceneFrame::addBackground(this, winSize, "del_account_bg.png");
    addBackPicture();
    AccountPage::addLabel(this, winSize, SceneFrame::getText("my_btn_grxxqd"), 60.f, 0.5f, 0.72f, 0.5f);
    AccountPage::addExplanation(this, winSize, SceneFrame::getText("grxxqd_content_native"), 50.f);
    return SceneFrame::finishInit(this);
}
