#include "app/account/AccountUpdateNativeSence.h"

#include "app/account/ResultPanel.h"
#include "stage/ui/Button.h"

bool AccountUpdateNativeSence::init() {
    if (!beginForm()) return false;

    SceneFrame::addBackground(this, winSize, "del_account_bg.png");
    AccountPage::addSprite(this, winSize, "comment_update_title.png", 0.5f, 0.72f, 0.5f);
    AccountPage::addExplanation(this, winSize, SceneFrame::getText("update_acount_content_native"), 54.f);
    sendButton = AccountPage::addButton(this, winSize, "comment_update_btn_ok.png", kOkTag, 0.35f, 0.10f, 0.75f,
                                        buttonHandler());
    if (sendButton != nullptr) {
        sendButton->setEnabled(false);
        sendButton->setVisible(false);
    }
    AccountPage::addButton(this, winSize, "comment_btn_back.png", kBackTag, 0.5f, 0.10f, 0.75f, buttonHandler());
    initDialog();

    return SceneFrame::finishInit(this);
}

void AccountUpdateNativeSence::initDialog() {
    resultPanel = ResultPanel::create(this, winSize, "comment_update_dialog_bg.png", buttonHandler());
}

void AccountUpdateNativeSence::commitRequest() {}
