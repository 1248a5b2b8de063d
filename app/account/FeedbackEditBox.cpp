/*
 * Builds one styled input box per call and returns it without a parent or a position, so the
 * caller has to place it, add it to a node and cope with a null result.
 */
#include "app/account/FeedbackEditBox.h"

#include "app/shell/SceneFrame.h"

stage::ui::EditBox* FeedbackEditBox::create(stage::ui::EditBoxDelegate* delegate) {
    stage::ui::EditBox* box = stage::ui::EditBox::create(stage::Size(528.f, 228.f), "comment_editbox_bg.png");
    if (box == nullptr) return nullptr;
    box->setFont(SceneFrame::kEditBoxFont, kFontSize);
    box->setFontColor(stage::Color3B::BLACK);
    box->setPlaceHolder(SceneFrame::getText("please_input"));
    box->setPlaceholderFontColor(stage::Color3B::GRAY);
    box->setPlaceholderFontSize(kFontSize);
    box->setMaxLength(kMaxLength);
    box->setInputMode(stage::ui::EditBox::InputMode::ANY);
    box->setDelegate(delegate);
    return box;
}
