/*
 * Forwards what the keyboard and clipboard produce to the single attached receiver. It holds a
 * plain pointer without owning it, so a receiver must be detached, or forgotten through reset(),
 * before it is destroyed.
 */
#include "stage/input/TextInput.h"

#include "stage/base/EngineSlot.h"

namespace stage {

TextInput& TextInput::instance() { return engineService<TextInput>("TextInput (text input)"); }

void TextInput::attach(TextInputReceiver* receiver) {
    if (receiver == current_) return;
    TextInputReceiver* previous = current_;
    // Switched before the old receiver is told, so a detach() it makes from its callback finds it
    // no longer current and does nothing.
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

void TextInput::paste(const std::string& utf8) {
    if (current_ && !utf8.empty()) current_->pasteText(utf8);
}

std::string TextInput::copy() const { return current_ ? current_->copyText() : std::string(); }

void TextInput::compose(const std::string& utf8) {
    if (current_) current_->setComposition(utf8);
}

bool TextInput::caretRect(Rect& out) const { return current_ && current_->caretRectInScene(out); }

}  // namespace stage
