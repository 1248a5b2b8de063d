#pragma once
// What the account and privacy pages that send a request share: the stored user id read at
// start, the button that sends (tag 1), the page's second button (tag 2, back to the hub while
// the result panel is hidden), the result panel's button (tag 3, back to the hub while it shows),
// the result panel that shows once the request has gone, the way back to the hub (a fade, after
// the click sound), the empty periodic callback and the answer handler that ignores the answer.
// A page builds its own content and panel and says what its request is (commitRequest), what
// else sending does (send) and what its panel's button does (onPanelButton).
#include <string>

#include "app/account/AccountPage.h"
#include "app/shell/SceneFrame.h"
#include "stage/ui/Widget.h"

namespace stage {
class HttpClient;
class HttpResponse;
namespace ui {
class Button;
class EditBox;
class Layout;
}  // namespace ui
}  // namespace stage

class FormPage : public ScreenLayer {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    static constexpr int kSendTag = 1;
    static constexpr int kSecondTag = 2;

    void update(float dt) override;  // the periodic callback: nothing to do

    // On the ended event only. Tag 1 while the panel is hidden: the click, send(), then the send
    // button and the edit box disabled and the panel shown (a page that cannot send ignores it).
    // Tag 2 while the panel is hidden: keyback(). Tag 3 while it shows: onPanelButton().
    void onButtonClicked(stage::Ref* sender, TouchEventType type);
    // The page's request to the back-end.
    virtual void commitRequest() = 0;
    // The back-end's answer: nothing of it is shown or kept.
    static void onHttpRequestCompleted(stage::HttpClient* client, const stage::HttpResponse& response);
    // Back to the hub, after the click sound.
    void keyback() override;

protected:
    // Whether the page's click sound follows the sound switch GameUtil::isSoundOpen, and whether
    // the page sends at all (a page of the offline variant only explains).
    enum class Click { Always, IfSoundOn };
    enum class Sending { Yes, No };
    explicit FormPage(Click click, Sending sending = Sending::Yes) : click_(click), sending_(sending) {}

    // Steps 1 to 4 of the frame, then the stored "user_id".
    bool beginForm();
    // What every button of the page and of its panel calls: onButtonClicked.
    AccountPage::Handler buttonHandler();
    // The click sound, as the page plays it.
    void playClick() const;
    // Whether the request has gone (the result panel shows).
    bool sent() const;

    // Tag 1 after the click, before the panel shows: the request.
    virtual void send() { commitRequest(); }
    // Tag 3 while the panel shows: back to the hub.
    virtual void onPanelButton() { keyback(); }

    stage::Size winSize;
    stage::TextTable* texts = nullptr;
    std::string userId;
    stage::ui::Button* sendButton = nullptr;
    stage::ui::EditBox* editBox = nullptr;  // the text forms': disabled too once sent
    stage::ui::Layout* resultPanel = nullptr;

private:
    Click click_;
    Sending sending_;
};
