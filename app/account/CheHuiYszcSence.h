#pragma once
// Withdrawal of consent to the privacy policy: an explanation, confirm and cancel. Confirming
// sends the deletion request (not in the offline variant), stores the consent state as undecided
// ("isBaseMode" and "isUserAgreeYszc" false), tells the host activity that the user does not
// agree and shows a panel whose only way on is ending the app, 0.2 s after its button.
#include <string>

#include "app/shell/SceneFrame.h"
#include "stage/ui/Widget.h"

namespace stage {
class HttpClient;
class HttpResponse;
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace stage

class CheHuiYszcSence : public ScreenLayer {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    static stage::Scene* createScene() { return SceneFrame::createScene<CheHuiYszcSence>(); }
    static CheHuiYszcSence* create() { return SceneFrame::create<CheHuiYszcSence>(); }
    bool init() override;
    void update(float dt) override;  // the periodic callback: nothing to do

    // Confirm (tag 1), cancel (tag 2) and the panel's exit button (tag 3).
    void onButtonClicked(stage::Ref* sender, TouchEventType type);
    // Sends the deletion request.
    void commitRequest();
    // The back-end's answer: nothing of it is shown or kept.
    static void onHttpRequestCompleted(stage::HttpClient* client, const stage::HttpResponse& response);
    void initDialog();
    // Back to the hub, whatever shows.
    void keyback() override;
    // The back key: back to the hub while the panel is hidden; nothing once consent is withdrawn.
    void onKeyReleased(stage::KeyCode code, stage::Event* event) override;
    // Tells the host activity the consent answer.
    void callAndroid(bool agree);
    // Ends the app 0.2 s from now.
    void doDelayExit();
    void doDelayExitCallback(stage::Node* node);

    static constexpr int kConfirmTag = 1;
    static constexpr int kCancelTag = 2;
    static constexpr float kExitDelay = 0.2f;

private:
    stage::Size winSize;
    stage::Configuration* texts = nullptr;
    std::string userId;
    stage::ui::Button* confirmButton = nullptr;
    stage::ui::Button* cancelButton = nullptr;
    stage::ui::Layout* resultPanel = nullptr;
};
