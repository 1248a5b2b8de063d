#pragma once
// A form page whose text the user types (the feedback and account update forms): it is the edit
// box's delegate. Editing sets the box's font size again; the send button follows the text
// (enabled exactly when it is not empty) until the request has gone; the return key does nothing.
#include <string>

#include "app/account/FormPage.h"
#include "stage/ui/EditBox.h"

class TextFormPage : public FormPage, public stage::ui::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(stage::ui::EditBox* box) override;
    void editBoxTextChanged(stage::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(stage::ui::EditBox* box) override;

protected:
    using FormPage::FormPage;
    // The form's box (FeedbackEditBox) at (fx, fy) of the window, holding text; null when it
    // could not be made.
    stage::ui::EditBox* addEditBox(float fx, float fy, const std::string& text = {});
};
