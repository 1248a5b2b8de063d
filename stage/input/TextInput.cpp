#include "stage/input/TextInput.h"

#include "stage/base/EngineSlot.h"

namespace stage {

TextInput& TextInput::instance() { return engineService<TextInput>(); }

void TextInput::attach(TextInputReceiver* receiver) {
    if (receiver == current_) return;
    TextInputReceiver* previous = current_;
    current_ = receiver;
    if (previous) previous->detachedFromInput();
}

void TextInput::detach(TextInputReceiver* receiver) {
    if (!receiver || receiver != current_) return;
    current_ = nullptr;
    receiver->detachedFromInput();
}

void TextInput::insertText(const std::string& utf8) {
    if (current_ && !utf8.empty()) current_->insertText(utf8);
}

void TextInput::deleteBackward() {
    if (current_) current_->deleteBackward();
}

void TextInput::insertReturn() {
    if (current_) current_->insertReturn();
}

}  // namespace stage
