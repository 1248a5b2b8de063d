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

#include "app/account/TextFormPage.h"

namespace stage {
class Sprite;
}

class CommentSence : public TextFormPage {
public:
    static std::string packge;

    static stage::Scene* createScene() { return SceneFrame::createScene<CommentSence>(); }
    static CommentSence* create() { return SceneFrame::create<CommentSence>(); }
    CommentSence() : TextFormPage(Click::Always) {}
    bool init() override;

    // Stores the edit box's text as "user_comment" and sends it to the back-end.
    void commitRequest() override;
    // Builds the hidden result panel.
    void initDialog();
    // The back picture, while the result panel is hidden.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    static constexpr int kCommitTag = kSendTag;
    static constexpr int kCancelTag = kSecondTag;

private:
    char idLabelText[256] = {};
    stage::Sprite* backSprite = nullptr;
};
