#pragma once
// Account deletion: an explanation, confirm and back. Confirming forgets the last feedback text
// ("user_comment" becomes empty), sends the deletion request to the back-end and shows the
// result panel. In the offline variant the page only explains; it has no confirm button.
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

class DelAccountSence : public ScreenLayer {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    static stage::Scene* createScene() { return SceneFrame::createScene<DelAccountSence>(); }
    static DelAccountSence* create() { return SceneFrame::create<DelAccountSence>(); }
    bool init() override;
    void update(float dt) override;  // the periodic callback: nothing to do

    // Confirm (tag 1), back (tag 2) and the result panel's back button (tag 3).
    void onButtonClicked(stage::Ref* sender, TouchEventType type);
    // Empties "user_comment" and sends the deletion request.
    void commitRequest();
    // The back-end's answer: nothing of it is shown or kept.
    static void onHttpRequestCompleted(stage::HttpClient* client, const stage::HttpResponse& response);
    void initDialog();
    // Back to the hub.
    void keyback() override;

    static constexpr int kConfirmTag = 1;
    static constexpr int kBackTag = 2;

private:
    stage::Size winSize;
    stage::Configuration* texts = nullptr;
    std::string userId;
    stage::ui::Button* confirmButton = nullptr;
    stage::ui::Button* backButton = nullptr;
    stage::ui::Layout* resultPanel = nullptr;
};
