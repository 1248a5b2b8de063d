#pragma once
// The account update form: an explanation and an edit box that opens with the text last sent
// ("user_comment"). OK stays disabled until the text is edited (and while it is empty); it stores
// the new text, sends it to the back-end as an account update and shows the result panel.
#include "app/account/TextFormPage.h"

class AccountUpdateSence : public TextFormPage {
public:
    static stage::Scene* createScene() { return SceneFrame::createScene<AccountUpdateSence>(); }
    static AccountUpdateSence* create() { return SceneFrame::create<AccountUpdateSence>(); }
    AccountUpdateSence() : TextFormPage(Click::Always) {}
    bool init() override;

    // Stores the edit box's text as "user_comment" and sends it as the account update.
    void commitRequest() override;
    void initDialog();

    static constexpr int kOkTag = kSendTag;
    static constexpr int kCancelTag = kSecondTag;
};
