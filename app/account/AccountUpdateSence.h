#pragma once
// The account update form: an explanation and an edit box that opens with the text last sent
// ("user_comment"). OK stays disabled until the text is edited (and while it is empty); it stores
// the new text, sends it to the back-end as an account update and shows the result panel.
#include <string>

#include "app/shell/SceneFrame.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/Widget.h"

namespace stage {
class HttpClient;
class HttpResponse;
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace stage

class AccountUpdateSence : public ScreenLayer, public stage::ui::EditBoxDelegate {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    static stage::Scene* createScene() { return SceneFrame::createScene<AccountUpdateSence>(); }
    static AccountUpdateSence* create() { return SceneFrame::create<AccountUpdateSence>(); }
    bool init() override;
    void update(float dt) override;  // the periodic callback: nothing to do

    // OK (tag 1), cancel (tag 2) and the result panel's back button (tag 3).
    void onButtonClicked(stage::Ref* sender, TouchEventType type);
    // Stores the edit box's text as "user_comment" and sends it as the account update.
    void commitRequest();
    // The back-end's answer: nothing of it is shown or kept.
    static void onHttpRequestCompleted(stage::HttpClient* client, const stage::HttpResponse& response);
    void initDialog();
    // Back to the hub.
    void keyback() override;

    // EditBoxDelegate
    void editBoxEditingDidBegin(stage::ui::EditBox* box) override;
    void editBoxTextChanged(stage::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(stage::ui::EditBox* box) override;

    static constexpr int kOkTag = 1;
    static constexpr int kCancelTag = 2;

private:
    stage::Size winSize;
    stage::Configuration* texts = nullptr;
    std::string userId;
    stage::ui::EditBox* editBox = nullptr;
    stage::ui::Button* okButton = nullptr;
    stage::ui::Layout* resultPanel = nullptr;
};
