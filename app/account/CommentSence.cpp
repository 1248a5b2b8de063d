#include "app/account/CommentSence.h"

#include <cstdio>

#include "app/account/BackendForm.h"
#include "app/account/ResultPanel.h"
#include "app/shell/GameSetting.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/EditBox.h"

// A static string built at program start, so it must not be read while the statics of another
// source file are being initialised. BackendForm reads it anew for each body.
std::string CommentSence::packge = "com.quen.tavrel";

bool CommentSence::init() {
    if (!beginForm()) return false;
    std::snprintf(idLabelText, sizeof idLabelText, "ID:%s", userId.c_str());

    SceneFrame::addBackground(this, winSize, "comment_bg.png");
    if (stage::Label* idLabel = AccountPage::addLabel(this, winSize, idLabelText, 36.f, 0.01f, 0.96f, 0.5f))
        idLabel->setAnchorPoint(stage::Vec2(0.f, 0.5f));
    backSprite = AccountPage::addSprite(this, winSize, "btn_fallback4.png", 0.93f, 0.90f, 1.f);
    AccountPage::addSprite(this, winSize, "comment_title.png", 0.5f, 0.72f, 0.5f);
    editBox = addEditBox(0.5f, 0.40f);
    sendButton = AccountPage::addButton(this, winSize, "comment_btn_commit.png", kCommitTag, 0.35f, 0.10f, 0.75f,
                                        buttonHandler());
    if (sendButton != nullptr) sendButton->setEnabled(false);
    AccountPage::addButton(this, winSize, "comment_btn_cancel.png", kCancelTag, 0.65f, 0.10f, 0.75f, buttonHandler());
    initDialog();

    return SceneFrame::finishInit(this);
}

void CommentSence::initDialog() {
    resultPanel = ResultPanel::create(this, winSize, "comment_dialog_bg.png", buttonHandler());
}

// Overwrites the comment stored by an earlier visit or by the account update form, which opens
// with this value. Storing comes first and stands even if the request fails. The static handler
// keeps the request independent of the page.
void CommentSence::commitRequest() {
    const std::string text = editBox != nullptr ? editBox->getText() : std::string();
    GameSetting::set(GameSetting::userComment, text);
    BackendForm::post(BackendForm::kCommentPath, BackendForm::commentBody(text, userId), &onHttpRequestCompleted);
}

bool CommentSence::onTouchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    if (sent()) return true;
    if (AccountPage::touchInside(backSprite, touch)) keyback();
    return true;
}
