#pragma once
// The account update page of the offline variant: an explanation and a back button. It sends
// nothing: its OK button is hidden, so its result panel never shows.
#include "app/account/TextFormPage.h"

class AccountUpdateNativeSence : public TextFormPage {
public:
    static stage::Scene* createScene() { return SceneFrame::createScene<AccountUpdateNativeSence>(); }
    static AccountUpdateNativeSence* create() { return SceneFrame::create<AccountUpdateNativeSence>(); }
    AccountUpdateNativeSence() : TextFormPage(Click::Always, Sending::No) {}
    bool init() override;

    // The page has no text to send; nothing to do.
    void commitRequest() override;
    void initDialog();

    static constexpr int kOkTag = kSendTag;
    static constexpr int kBackTag = kSecondTag;
};
