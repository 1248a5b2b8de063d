#pragma once
// The feedback form: the user's id, an edit box for up to 500 characters of any text (line breaks
// included), commit and cancel. Commit stores the text as "user_comment", sends it with the user
// id and the package name to the back-end and shows the result panel; from then on only the
// panel's back button, the back key and keyback() act.
//
// The class also holds the app's package name: the "packge" field of every back-end form
// request, a path segment of the remote verification switch and a value the personal
// information list shows.
#include <string>

#include "app/shell/SceneFrame.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/Widget.h"

namespace stage {
class HttpClient;
class HttpResponse;
class Sprite;
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace stage

class CommentSence : public ScreenLayer, public stage::ui::EditBoxDelegate {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    static std::string packge;

    static stage::Scene* createScene() { return SceneFrame::createScene<CommentSence>(); }
    static CommentSence* create() { return SceneFrame::create<CommentSence>(); }
    bool init() override;
    void update(float dt) override;  // the periodic callback: nothing to do

    // Commit (tag 1), cancel (tag 2) and the result panel's back button (tag 3).
    void onButtonClicked(stage::Ref* sender, TouchEventType type);
    // Stores the edit box's text as "user_comment" and sends it to the back-end.
    void commitRequest();
    // The back-end's answer: nothing of it is shown or kept.
    static void onHttpRequestCompleted(stage::HttpClient* client, const stage::HttpResponse& response);
    // Builds the hidden result panel.
    void initDialog();
    // Back to the hub.
    void keyback() override;
    // The back picture, while the result panel is hidden.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // EditBoxDelegate
    void editBoxEditingDidBegin(stage::ui::EditBox* box) override;
    void editBoxTextChanged(stage::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(stage::ui::EditBox* box) override;

    static constexpr int kCommitTag = 1;
    static constexpr int kCancelTag = 2;

private:
    stage::Size winSize;
    stage::Configuration* texts = nullptr;
    std::string userId;
    char idLabelText[256];
    stage::Sprite* backSprite = nullptr;
    stage::ui::EditBox* editBox = nullptr;
    stage::ui::Button* commitButton = nullptr;
    stage::ui::Layout* resultPanel = nullptr;
};
