/*
 * Builds a page that can only be left: init places the pictures and the text, and a finished tap
 * goes through onButtonClicked to keyback, which opens the hub. Whether the result panel is
 * visible is the one state that the tap handler consults. The request and edit box hooks are
 * empty.
 */
#include "app/account/AccountUpdateNativeSence.h"

#include "app/account/AccountPage.h"
#include "app/account/MySence.h"
#include "app/account/ResultPanel.h"
#include "app/shell/GameSetting.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"

bool AccountUpdateNativeSence::init() {
    // This has to come first: the placements below use winSize, which nothing else in the class
    // fills in. On failure init stops before a picture or button is added.
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;
    userId = GameSetting::get(GameSetting::userId);
    auto handler = [this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); };

    SceneFrame::addBackground(this, winSize, "del_account_bg.png");
    AccountPage::addSprite(this, winSize, "comment_update_title.png", 0.5f, 0.72f, 0.5f);
    AccountPage::addExplanation(this, winSize, SceneFrame::getText("update_acount_content_native"), 54.f);
    okButton = AccountPage::addButton(this, winSize, "comment_update_btn_ok.png", kOkTag, 0.35f, 0.10f, 0.75f, handler);
    if (okButton != nullptr) {
        // Nothing in this class enables or shows the button again, so its tag needs no branch in
        // onButtonClicked.
        okButton->setEnabled(false);
        okButton->setVisible(false);
    }
    AccountPage::addButton(this, winSize, "comment_btn_back.png", kBackTag, 0.5f, 0.10f, 0.75f, handler);
    initDialog();

    return SceneFrame::finishInit(this);
}

void AccountUpdateNativeSence::update(float /*dt*/) {}

// The panel's button reports to the same handler as the page's own buttons. The lambda holds a
// plain pointer to the page, so the panel must not outlive it.
void AccountUpdateNativeSence::initDialog() {
    resultPanel = ResultPanel::create(this, winSize, "comment_update_dialog_bg.png",
                                      [this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
}

void AccountUpdateNativeSence::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type)) return;
    const bool shown = ResultPanel::isShown(resultPanel);
    const int tag = SceneFrame::tagOf(sender);
    // The two buttons exclude each other. With the panel hidden, tag 2 leaves and tag 3 does
    // nothing; with it shown, the reverse holds. Tag 1 matches neither side.
    if ((tag == kBackTag && !shown) || (tag == ResultPanel::kButtonTag && shown)) keyback();
}

void AccountUpdateNativeSence::commitRequest() {}

void AccountUpdateNativeSence::onHttpRequestCompleted(stage::HttpClient* /*client*/,
                                                      const stage::HttpResponse& /*response*/) {}

void AccountUpdateNativeSence::keyback() {
    SceneFrame::playClick();
    SceneFrame::replaceScene(MySence::createScene());
}

void AccountUpdateNativeSence::editBoxEditingDidBegin(stage::ui::EditBox* /*box*/) {}
void AccountUpdateNativeSence::editBoxTextChanged(stage::ui::EditBox* /*box*/, const std::string& /*text*/) {}
void AccountUpdateNativeSence::editBoxReturn(stage::ui::EditBox* /*box*/) {}
