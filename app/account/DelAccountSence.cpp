#include "app/account/DelAccountSence.h"

#include "app/account/BackendForm.h"
#include "app/account/ResultPanel.h"
#include "app/shell/GameSetting.h"
#include "app/util/GameUtil.h"
#include "stage/ui/Button.h"

bool DelAccountSence::init() {
    if (!beginForm()) return false;

    SceneFrame::addBackground(this, winSize, "del_account_bg.png");
    AccountPage::addSprite(this, winSize, "del_account_title.png", 0.5f, 0.72f, 0.5f);
    AccountPage::addExplanation(this, winSize,
                                GameUtil::isNative ? SceneFrame::getText("del_acount_content_native")
                                                   : SceneFrame::getText("del_acount_content"),
                                54.f);
    sendButton = AccountPage::addButton(this, winSize, "del_account_btn_ok.png", kConfirmTag, 0.35f, 0.10f, 0.75f,
                                        buttonHandler());
    if (sendButton != nullptr && GameUtil::isNative) sendButton->setVisible(false);
    AccountPage::addButton(this, winSize, "comment_btn_back.png", kBackTag, GameUtil::isNative ? 0.5f : 0.65f, 0.10f,
                           0.75f, buttonHandler());
    initDialog();

    return SceneFrame::finishInit(this);
}

void DelAccountSence::initDialog() {
    resultPanel = ResultPanel::create(this, winSize, "del_account_dialog_bg.png", buttonHandler());
}

void DelAccountSence::commitRequest() {
    // Runs before the post and without waiting for its answer, so the setting changes even when
    // the request fails. MyCollectInfoSence reads the same setting each time it opens.
    GameSetting::set(GameSetting::userComment, "");
    BackendForm::post(BackendForm::kDeleteAccountPath, BackendForm::deletionBody(userId), &onHttpRequestCompleted);
}
