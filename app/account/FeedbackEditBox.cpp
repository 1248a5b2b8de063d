#include "app/account/FeedbackEditBox.h"

#include "app/shell/SceneFrame.h"

stage::ui::EditBox* FeedbackEditBox::create(stage::ui::EditBoxDelegate* delegate) {
    return SceneFrame::makeEditBox(stage::Size(528.f, 228.f), "comment_editbox_bg.png", kFontSize,
                                   SceneFrame::getText("please_input"), kFontSize, kMaxLength, false, delegate);
}
