/*
 * Runs a one-shot form whose progress is held in the visibility of the result panel rather than in
 * a flag of its own. While the panel is hidden, edits switch OK on and off, and OK or cancel act.
 * OK stores and posts the text, then shows the panel; after that only the panel's button gets
 * through onButtonClicked. The answer is not waited for, so the panel means that the request was
 * handed over, not that the back-end accepted it.
 */
#include "app/account/AccountUpdateSence.h"

#include "app/account/AccountPage.h"
#include "app/account/BackendForm.h"
#include "app/account/FeedbackEditBox.h"
#include "app/account/MySence.h"
#include "app/account/ResultPanel.h"
#include "app/shell/GameSetting.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"

bool AccountUpdateSence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;
    userId = GameSetting::get(GameSetting::userId);
    auto handler = [this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); };

    SceneFrame::addBackground(this, winSize, "comment_update_bg.png");
    AccountPage::addSprite(this, winSize, "comment_update_title.png", 0.5f, 0.87f, 0.5f);
    AccountPage::addExplanation(this, winSize, SceneFrame::getText("update_acount_content"), 44.f, 0.5f, 0.595f);
    editBox = FeedbackEditBox::create(this);
    if (editBox != nullptr) {
        SceneFrame::place(editBox, winSize, 0.5f, 0.445f);
        // CommentSence stores its text under the same setting, so feedback sent there also turns
        // up here. The box is filled before okButton exists: a change reported at this point finds
        // a null button and is ignored, and OK starts disabled although the box may hold text.
        editBox->setText(GameSetting::get(GameSetting::userComment));
        addChild(editBox);
    }
    okButton = AccountPage::addButton(this, winSize, "comment_update_btn_ok.png", kOkTag, 0.35f, 0.10f, 0.75f, handler);
    if (okButton != nullptr) okButton->setEnabled(false);
    AccountPage::addButton(this, winSize, "comment_btn_cancel.png", kCancelTag, 0.65f, 0.10f, 0.75f, handler);
    initDialog();

    return SceneFrame::finishInit(this);
}

void AccountUpdateSence::update(float /*dt*/) {}

void AccountUpdateSence::initDialog() {
    resultPanel = ResultPanel::create(this, winSize, "comment_update_dialog_bg.png",
                                      [this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
}

void AccountUpdateSence::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type)) return;
    // Read once before the switch, so the OK branch works with the state from before showSent
    // changes it.
    const bool sent = ResultPanel::isShown(resultPanel);
    switch (SceneFrame::tagOf(sender)) {
        case kOkTag:
            if (sent) return;
            SceneFrame::playClick();
            // The text is read and posted before showSent is given the edit box and the button.
            commitRequest();
            ResultPanel::showSent(resultPanel, {okButton, editBox});
            break;
        case kCancelTag:
            // Unsent edits are dropped here: only commitRequest writes the setting, so the next
            // visit opens with the earlier text.
            if (!sent) keyback();
            break;
        case ResultPanel::kButtonTag:
            if (sent) keyback();
            break;
        default: break;
    }
}

// The text is stored before the request goes out and is not rolled back if sending fails. The
// handler is static and no receiver is given, so the request does not depend on this page and may
// finish after it. Without an edit box an empty comment is stored and sent.
void AccountUpdateSence::commitRequest() {
    const std::string text = editBox != nullptr ? editBox->getText() : std::string();
    GameSetting::set(GameSetting::userComment, text);
    BackendForm::post(BackendForm::kAccountUpdatePath, BackendForm::commentBody(text, userId), &onHttpRequestCompleted);
}

void AccountUpdateSence::onHttpRequestCompleted(stage::HttpClient* /*client*/,
                                                const stage::HttpResponse& /*response*/) {}

void AccountUpdateSence::keyback() {
    SceneFrame::playClick();
    SceneFrame::replaceScene(MySence::createScene());
}

void AccountUpdateSence::editBoxEditingDidBegin(stage::ui::EditBox* box) {
    if (box != nullptr) box->setFontSize(FeedbackEditBox::kFontSize);
}

void AccountUpdateSence::editBoxTextChanged(stage::ui::EditBox* /*box*/, const std::string& text) {
    // Once sent, the form stays closed whatever the box reports.
    if (okButton != nullptr && !ResultPanel::isShown(resultPanel)) okButton->setEnabled(!text.empty());
}

void AccountUpdateSence::editBoxReturn(stage::ui::EditBox* /*box*/) {}
