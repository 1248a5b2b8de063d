#include "app/account/FormPage.h"

#include "app/account/MySence.h"
#include "app/account/ResultPanel.h"
#include "app/shell/GameSetting.h"
#include "stage/ui/Button.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/Layout.h"

void FormPage::update(float /*dt*/) {}

bool FormPage::beginForm() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;
    userId = GameSetting::get(GameSetting::userId);
    return true;
}

AccountPage::Handler FormPage::buttonHandler() {
    return [this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); };
}

void FormPage::playClick() const {
    if (click_ == Click::Always) {
        SceneFrame::playClick();
    } else {
        SceneFrame::playClickIfSoundOn();
    }
}

bool FormPage::sent() const { return ResultPanel::isShown(resultPanel); }

void FormPage::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type)) return;
    switch (SceneFrame::tagOf(sender)) {
        case kSendTag:
            if (sent() || sending_ == Sending::No) return;
            playClick();
            send();
            ResultPanel::showSent(resultPanel, {sendButton, editBox});
            break;
        case kSecondTag:
            if (!sent()) keyback();
            break;
        case ResultPanel::kButtonTag:
            if (sent()) onPanelButton();
            break;
        default: break;
    }
}

void FormPage::onHttpRequestCompleted(stage::HttpClient* /*client*/, const stage::HttpResponse& /*response*/) {}

void FormPage::keyback() {
    playClick();
    SceneFrame::replaceScene(MySence::createScene());
}
