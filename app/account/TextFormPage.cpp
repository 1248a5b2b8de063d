/*
 * Lets the send button follow the typed text and makes edit boxes that report to this page.
 */
#include "app/account/TextFormPage.h"

#include "app/account/FeedbackEditBox.h"
#include "app/account/ResultPanel.h"
#include "stage/ui/Button.h"

void TextFormPage::editBoxEditingDidBegin(stage::ui::EditBox* box) {
    if (box != nullptr) box->setFontSize(FeedbackEditBox::kFontSize);
}

void TextFormPage::editBoxTextChanged(stage::ui::EditBox* /*box*/, const std::string& text) {
    // Once sent, the form stays closed whatever the box reports.
    if (sendButton != nullptr && !sent()) sendButton->setEnabled(!text.empty());
}

void TextFormPage::editBoxReturn(stage::ui::EditBox* /*box*/) {}

// An empty text is not set, so the box keeps the content it was created with. A box that could not
// be made adds nothing to the page.
stage::ui::EditBox* TextFormPage::addEditBox(float fx, float fy, const std::string& text) {
    stage::ui::EditBox* box = FeedbackEditBox::create(this);
    if (box == nullptr) return nullptr;
    SceneFrame::place(box, winSize, fx, fy);
    if (!text.empty()) box->setText(text);
    addChild(box);
    return box;
}
