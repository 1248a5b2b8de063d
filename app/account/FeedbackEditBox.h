#pragma once
// The text box of the feedback and account update forms: 528 x 228 units on
// "comment_editbox_bg.png", "Marker Felt" 30 in black, the grey placeholder "please_input" at
// size 30, at most 500 characters of any text, line breaks included.
#include "stage/ui/EditBox.h"

class FeedbackEditBox {
public:
    static constexpr int kMaxLength = 500;
    static constexpr int kFontSize = 30;
    // The box with delegate as its delegate; null when it could not be made.
    static stage::ui::EditBox* create(stage::ui::EditBoxDelegate* delegate);
};
