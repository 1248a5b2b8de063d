/*
 * Builds the account deletion page and runs its one-way flow: confirming sends the request and
 * reveals the result panel, after which the click handler accepts only the panel's own button. All
 * three buttons share that handler and are told apart by tag. The panel's visibility is the record
 * that the request has gone, so there is no separate flag to keep in step.
 */
#include "app/account/DelAccountSence.h"

#include "app/account/AccountPage.h"
#include "app/account/BackendForm.h"
#include "app/account/MySence.h"
#include "app/account/ResultPanel.h"
#include "app/shell/GameSetting.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "app/util/GameUtil.h"

bool DelAccountSence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;
    userId = GameSetting::get(GameSetting::userId);
    auto handler = [this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); };

    SceneFrame::addBackground(this, winSize, "del_account_bg.png");
    AccountPage::addSprite(this, winSize, "del_account_title.png", 0.5f, 0.72f, 0.5f);
    AccountPage::addExplanation(this, winSize,
                                GameUtil::isNative ? SceneFrame::getText("del_acount_content_native")
                                                   : SceneFrame::getText("del_acount_content"),
                                54.f);
    confirmButton =
        AccountPage::addButton(this, winSize, "del_account_btn_ok.png", kConfirmTag, 0.35f, 0.10f, 0.75f, handler);
    // Hidden rather than left out, so confirmButton still points to a real widget; the back button
    // then moves from 0.65 to the middle of the page at 0.5.
    if (confirmButton != nullptr && GameUtil::isNative) confirmButton->setVisible(false);
    backButton = AccountPage::addButton(this, winSize, "comment_btn_back.png", kBackTag,
                                        GameUtil::isNative ? 0.5f : 0.65f, 0.10f, 0.75f, handler);
    initDialog();

    return SceneFrame::finishInit(this);
}

void DelAccountSence::update(float /*dt*/) {}

void DelAccountSence::initDialog() {
    resultPanel = ResultPanel::create(this, winSize, "del_account_dialog_bg.png",
                                      [this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
}

void DelAccountSence::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type)) return;
    // Before sending, tags 1 and 2 act; afterwards only tag 3 does. A missing panel reads as not
    // shown, so back keeps working, and a second confirm is then held off only by the disabled
    // button.
    const bool deleted = ResultPanel::isShown(resultPanel);
    switch (SceneFrame::tagOf(sender)) {
        case kConfirmTag:
            if (deleted) return;
            SceneFrame::playClickIfSoundOn();
            commitRequest();
            ResultPanel::showSent(resultPanel, {confirmButton});
            break;
        case kBackTag:
            if (!deleted) keyback();
            break;
        case ResultPanel::kButtonTag:
            if (deleted) keyback();
            break;
        default: break;
    }
}

void DelAccountSence::commitRequest() {
    // Runs before the post and without waiting for its answer, so the setting changes even when
    // the request fails. MyCollectInfoSence reads the same setting each time it opens.
    GameSetting::set(GameSetting::userComment, "");
    BackendForm::post(BackendForm::kDeleteAccountPath, BackendForm::deletionBody(userId), &onHttpRequestCompleted);
}

void DelAccountSence::onHttpRequestCompleted(stage::HttpClient* /*client*/, const stage::HttpResponse& /*response*/) {}

void DelAccountSence::keyback() {
    SceneFrame::playClickIfSoundOn();
    SceneFrame::replaceScene(MySence::createScene());
}
