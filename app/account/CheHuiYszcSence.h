#pragma once
// Withdrawal of consent to the privacy policy: an explanation, confirm and cancel. Confirming
// sends the deletion request (not in the offline variant), stores the consent state as undecided
// ("isBaseMode" and "isUserAgreeYszc" false), tells the host activity that the user does not
// agree and shows a panel whose only way on is ending the app, 0.2 s after its button.
#include "app/account/FormPage.h"

class CheHuiYszcSence : public FormPage {
public:
    static stage::Scene* createScene() { return SceneFrame::createScene<CheHuiYszcSence>(); }
    static CheHuiYszcSence* create() { return SceneFrame::create<CheHuiYszcSence>(); }
    CheHuiYszcSence() : FormPage(Click::IfSoundOn) {}
    bool init() override;

    // Sends the deletion request.
    void commitRequest() override;
    void initDialog();
    // The back key: back to the hub while the panel is hidden; nothing once consent is withdrawn.
    // keyback() goes back whatever shows.
    void onKeyReleased(stage::KeyCode code, stage::Event* event) override;
    // Tells the host activity the consent answer.
    void callAndroid(bool agree);
    // Ends the app 0.2 s from now.
    void doDelayExit();
    void doDelayExitCallback(stage::Node* node);

    static constexpr int kConfirmTag = kSendTag;
    static constexpr int kCancelTag = kSecondTag;
    static constexpr float kExitDelay = 0.2f;

protected:
    // The request (unless offline), then consent refused: the host first, then the store.
    void send() override;
    // The exit button: the click, then the app ends after kExitDelay.
    void onPanelButton() override;
};
