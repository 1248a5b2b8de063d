#include "app/account/AccountUpdateSence.h"

#include "app/account/BackendForm.h"
#include "app/account/ResultPanel.h"
#include "app/shell/GameSetting.h"
#include "stage/ui/Button.h"
#include "stage/ui/EditBox.h"

bool AccountUpdateSence::init() {
    if (!beginForm()) return false;

    SceneFrame::addBackground(this, winSize, "comment_update_bg.png");
    AccountPage::addSprite(this, winSize, "comment_update_title.png", 0.5f, 0.87f, 0.5f);
    AccountPage::addExplanation(this, winSize, SceneFrame::getText("update_acount_content"), 44.f, 0.5f, 0.595f);
    editBox = addEditBox(0.5f, 0.445f, GameSetting::get(GameSetting::userComment));
    sendButton = AccountPage::addButton(this, winSize, "comment_update_btn_ok.png", kOkTag, 0.35f, 0.10f, 0.75f,
                                        buttonHandler());
    if (sendButton != nullptr) sendButton->setEnabled(false);
    AccountPage::addButton(this, winSize, "comment_btn_cancel.png", kCancelTag, 0.65f, 0.10f, 0.75f, buttonHandler());
    initDialog();

    return SceneFrame::finishInit(this);
}

void AccountUpdateSence::initDialog() {
    resultPanel = ResultPanel::create(this, winSize, "comment_update_dialog_bg.png", buttonHandler());
}

// The text is stored before the request goes out and is not rolled back if sending fails. The
// handler is static and no receiver is given, so the request does not depend on this page and may
// finish after it. Without an edit box an empty comment is stored and sent.
void AccountUpdateSence::commitRequest() {
    const std::string text = editBox != nullptr ? editBox->getText() : std::string();
    GameSetting::set(GameSetting::userComment, text);
    BackendForm::post(BackendForm::kAccountUpdatePath, BackendForm::commentBody(text, userId), &onHttpRequestCompleted);
}
