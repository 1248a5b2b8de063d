#pragma once
// The account update page of the offline variant: an explanation and a back button. It sends
// nothing: its OK button is hidden, so its result panel never shows.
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

class AccountUpdateNativeSence : public ScreenLayer, public stage::ui::EditBoxDelegate {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    static stage::Scene* createScene() { return SceneFrame::createScene<AccountUpdateNativeSence>(); }
    static AccountUpdateNativeSence* create() { return SceneFrame::create<AccountUpdateNativeSence>(); }
    bool init() override;
    void update(float dt) override;  // the periodic callback: nothing to do

    // The back button (tag 2) and the result panel's button (tag 3).
    void onButtonClicked(stage::Ref* sender, TouchEventType type);
    // The page has no text to send; nothing to do.
    void commitRequest();
    static void onHttpRequestCompleted(stage::HttpClient* client, const stage::HttpResponse& response);
    void initDialog();
    // Back to the hub.
    void keyback() override;

    // EditBoxDelegate (the page has no edit box; these never run)
    void editBoxEditingDidBegin(stage::ui::EditBox* box) override;
    void editBoxTextChanged(stage::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(stage::ui::EditBox* box) override;

    static constexpr int kOkTag = 1;
    static constexpr int kBackTag = 2;

private:
    stage::Size winSize;
    stage::Configuration* texts = nullptr;
    std::string userId;
    stage::ui::Button* okButton = nullptr;
    stage::ui::Layout* resultPanel = nullptr;
};
