#pragma once
// Account deletion: an explanation, confirm and back. Confirming forgets the last feedback text
// ("user_comment" becomes empty), sends the deletion request to the back-end and shows the
// result panel. In the offline variant the page only explains; it has no confirm button.
#include "app/account/FormPage.h"

class DelAccountSence : public FormPage {
public:
    static stage::Scene* createScene() { return SceneFrame::createScene<DelAccountSence>(); }
    static DelAccountSence* create() { return SceneFrame::create<DelAccountSence>(); }
    DelAccountSence() : FormPage(Click::IfSoundOn) {}
    bool init() override;

    // Empties "user_comment" and sends the deletion request.
    void commitRequest() override;
    void initDialog();

    static constexpr int kConfirmTag = kSendTag;
    static constexpr int kBackTag = kSecondTag;
};
