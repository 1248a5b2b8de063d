/*
 * Collects a comment and sends it once. Edits reported by the box decide whether commit is
 * enabled; commit stores and posts the text, then shows the result panel, and the panel's
 * visibility serves as the "sent" state for the tap, touch and text handlers. Ways back to the hub
 * meet in keyback: cancel and the back picture before sending, the panel's button after it. The
 * page does not wait for the back-end's answer.
 */
#include "app/account/CommentSence.h"

#include <cstdio>

#include "app/account/AccountPage.h"
#include "app/account/BackendForm.h"
#include "app/account/FeedbackEditBox.h"
#include "app/account/MySence.h"
#include "app/account/ResultPanel.h"
#include "app/shell/GameSetting.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"

// A static string built at program start, so it must not be read while the statics of another
// source file are being initialised. BackendForm reads it anew for each body.
std::string CommentSence::packge = "com.quen.tavrel";

bool CommentSence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;
    userId = GameSetting::get(GameSetting::userId);
    // The buffer holds 256 bytes: "ID:" takes 3 and the terminator 1, so up to 252 bytes of the id
    // fit and a longer one is cut off, not written past the end. Only the label is cut; requests
    // use the full userId.
    std::snprintf(idLabelText, sizeof idLabelText, "ID:%s", userId.c_str());

    SceneFrame::addBackground(this, winSize, "comment_bg.png");
    if (stage::Label* idLabel = stage::Label::createWithSystemFont(idLabelText, SceneFrame::kLabelFont, 36)) {
        idLabel->setTextColor(stage::Color4B(0, 0, 0, 255));
        // Anchored at the middle of its left edge, so the text starts 1% into the window and grows
        // to the right whatever the length of the id.
        idLabel->setAnchorPoint(stage::Vec2(0.f, 0.5f));
        SceneFrame::place(idLabel, winSize, 0.01f, 0.96f, 0.5f);
        addChild(idLabel);
    }
    // A plain sprite has no touch listener, so its pointer is kept for the hit test in
    // onTouchBegan.
    backSprite = stage::Sprite::create("btn_fallback4.png");
    if (backSprite != nullptr) {
        SceneFrame::place(backSprite, winSize, 0.93f, 0.90f);
        addChild(backSprite);
    }
    if (stage::Sprite* title = stage::Sprite::create("comment_title.png")) {
        SceneFrame::place(title, winSize, 0.5f, 0.72f, 0.5f);
        addChild(title);
    }
    // Unlike the account update form, the box is not filled with the stored comment.
    editBox = FeedbackEditBox::create(this);
    if (editBox != nullptr) {
        SceneFrame::place(editBox, winSize, 0.5f, 0.40f);
        addChild(editBox);
    }
    commitButton = stage::ui::Button::create("comment_btn_commit.png");
    if (commitButton != nullptr) {
        commitButton->setTag(kCommitTag);
        // The box starts without text; editBoxTextChanged enables the button once there is some.
        commitButton->setEnabled(false);
        SceneFrame::place(commitButton, winSize, 0.35f, 0.10f, 0.75f);
        commitButton->addTouchEventListener([this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
        addChild(commitButton);
    }
    if (stage::ui::Button* cancel = stage::ui::Button::create("comment_btn_cancel.png")) {
        cancel->setTag(kCancelTag);
        SceneFrame::place(cancel, winSize, 0.65f, 0.10f, 0.75f);
        cancel->addTouchEventListener([this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
        addChild(cancel);
    }
    initDialog();

    return SceneFrame::finishInit(this);
}

void CommentSence::update(float /*dt*/) {}

void CommentSence::initDialog() {
    resultPanel = ResultPanel::create(this, winSize, "comment_dialog_bg.png",
                                      [this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
}

void CommentSence::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type)) return;
    // Taken before the switch: commit and cancel need the panel hidden, the panel's button needs
    // it shown. Tag 1 therefore sends at first and does nothing once the panel is up.
    const bool sent = ResultPanel::isShown(resultPanel);
    switch (SceneFrame::tagOf(sender)) {
        case kCommitTag:
            if (sent) return;
            SceneFrame::playClick();
            // Runs before showSent, which is given the edit box that this call still reads.
            commitRequest();
            ResultPanel::showSent(resultPanel, {commitButton, editBox});
            break;
        case kCancelTag:
            if (!sent) keyback();
            break;
        case ResultPanel::kButtonTag:
            if (sent) keyback();
            break;
        default: break;
    }
}

// Overwrites the comment stored by an earlier visit or by the account update form, which opens
// with this value. Storing comes first and stands even if the request fails. The static handler
// keeps the request independent of the page.
void CommentSence::commitRequest() {
    const std::string text = editBox != nullptr ? editBox->getText() : std::string();
    GameSetting::set(GameSetting::userComment, text);
    BackendForm::post(BackendForm::kCommentPath, BackendForm::commentBody(text, userId), &onHttpRequestCompleted);
}

void CommentSence::onHttpRequestCompleted(stage::HttpClient* /*client*/, const stage::HttpResponse& /*response*/) {}

void CommentSence::keyback() {
    SceneFrame::playClick();
    SceneFrame::replaceScene(MySence::createScene());
}

// Returns true on each path, whether or not the back picture was hit. With the panel up the hit
// test is skipped, so the picture cannot be used to leave from behind it.
bool CommentSence::onTouchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    if (ResultPanel::isShown(resultPanel)) return true;
    if (AccountPage::touchInside(backSprite, touch)) keyback();
    return true;
}

void CommentSence::editBoxEditingDidBegin(stage::ui::EditBox* box) {
    if (box != nullptr) box->setFontSize(FeedbackEditBox::kFontSize);
}

void CommentSence::editBoxTextChanged(stage::ui::EditBox* /*box*/, const std::string& text) {
    // Once sent, the form stays closed whatever the box reports.
    if (commitButton != nullptr && !ResultPanel::isShown(resultPanel)) commitButton->setEnabled(!text.empty());
}

void CommentSence::editBoxReturn(stage::ui::EditBox* /*box*/) {}
