#include "app/account/CheHuiYszcSence.h"

#include "app/account/BackendForm.h"
#include "app/account/ResultPanel.h"
#include "app/shell/GameSetting.h"
#include "app/shell/HostActivity.h"
#include "app/util/GameUtil.h"
#include "stage/action/Action.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"

namespace {

constexpr float kTitleFontSize = 40.f;

// Accepts null so that the result of a button builder can be passed straight in, even when its
// picture failed to load.
void setTitle(stage::ui::Button* button, const std::string& text) {
    if (button == nullptr) return;
    button->setTitleText(text);
    button->setTitleFontSize(kTitleFontSize);
}

}  // namespace

bool CheHuiYszcSence::init() {
    if (!beginForm()) return false;

    SceneFrame::addBackground(this, winSize, "del_account_bg.png");
    AccountPage::addLabel(this, winSize, SceneFrame::getText("my_btn_chtyyszc"), 60.f, 0.5f, 0.72f, 0.5f);
    AccountPage::addExplanation(this, winSize,
                                GameUtil::isNative ? SceneFrame::getText("my_chtyyszc_content_native")
                                                   : SceneFrame::getText("my_chtyyszc_content"),
                                50.f);
    sendButton =
        AccountPage::addButton(this, winSize, "my_btn_bg.png", kConfirmTag, 0.35f, 0.10f, 0.5f, buttonHandler());
    setTitle(sendButton, SceneFrame::getText("chtyyszc_btn_ok"));
    setTitle(AccountPage::addButton(this, winSize, "my_btn_bg.png", kCancelTag, 0.65f, 0.10f, 0.5f, buttonHandler()),
             SceneFrame::getText("chtyyszc_btn_cancel"));
    initDialog();

    return SceneFrame::finishInit(this);
}

void CheHuiYszcSence::initDialog() {
    resultPanel = ResultPanel::createShaded(this, winSize);
    if (resultPanel == nullptr) return;
    if (stage::Sprite* frame = stage::Sprite::create("my_dialog_bg.png")) {
        SceneFrame::placeInPanel(frame, 0.5f, 0.42f, 0.9f);
        resultPanel->addChild(frame);
    }
    if (stage::Label* message = stage::Label::createWithSystemFont(SceneFrame::getText("chtyyszc_dialog_title"),
                                                                   SceneFrame::kLabelFont, 70.f)) {
        message->setTextColor(stage::Color4B(0, 0, 0, 255));
        SceneFrame::placeInPanel(message, 0.5f, 0.5f, 0.5f);
        resultPanel->addChild(message);
    }
    setTitle(ResultPanel::addButton(resultPanel, "my_btn_bg.png", 0.5f, 0.22f, 0.5f, buttonHandler()),
             SceneFrame::getText("chtyyszc_dialog_btn_exit"));
}

void CheHuiYszcSence::send() {
    if (sendButton != nullptr) sendButton->setEnabled(false);
    if (!GameUtil::isNative) commitRequest();
    GameSetting::set(GameSetting::isBaseMode, false);
    callAndroid(false);
    GameSetting::set(GameSetting::isUserAgreeYszc, false);
}

void CheHuiYszcSence::onPanelButton() {
    playClick();
    doDelayExit();
}

// Uses the same path and body as an account deletion, with the user id read in init. The static
// handler needs no page, so no receiver is given.
void CheHuiYszcSence::commitRequest() {
    BackendForm::post(BackendForm::kDeleteAccountPath, BackendForm::deletionBody(userId), &onHttpRequestCompleted);
}

void CheHuiYszcSence::onKeyReleased(stage::KeyCode code, stage::Event* /*event*/) {
    SceneFrame::onBackKey(code, [this] {
        if (!sent()) keyback();
    });
}

void CheHuiYszcSence::callAndroid(bool agree) { HostActivity::reportConsent(agree); }

void CheHuiYszcSence::doDelayExit() {
    if (sendButton == nullptr) {
        doDelayExitCallback(nullptr);
        return;
    }
    sendButton->runAction(
        stage::Sequence::create({stage::DelayTime::create(kExitDelay),
                                 stage::CallFuncN::create([this](stage::Node* node) { doDelayExitCallback(node); })}));
}

void CheHuiYszcSence::doDelayExitCallback(stage::Node* /*node*/) { stage::Director::instance().end(); }
