#pragma once
// The keyboard / input method: text typed by the user goes to the one receiver that is being
// edited (an edit box attaches itself when a tap starts editing).
#include <string>

#include "stage/base/Types.h"

namespace stage {

class TextInputReceiver {
public:
    virtual ~TextInputReceiver() = default;
    virtual void insertText(const std::string& utf8) = 0;  // may contain "\n"
    virtual void deleteBackward() = 0;                     // erases one character (code point)
    virtual void insertReturn() = 0;                       // the return key
    virtual void detachedFromInput() {}                    // another receiver took over, or detach()
    // Text from the clipboard; by default it goes in as typed text.
    virtual void pasteText(const std::string& utf8) { insertText(utf8); }
    // What a copy takes from the receiver (nothing by default).
    virtual std::string copyText() const { return {}; }
    // The input method's text while it composes (not yet typed); empty when it is done.
    virtual void setComposition(const std::string& /*utf8*/) {}
    // Where the caret is, in scene coordinates (for the input method's candidate window);
    // false when there is none.
    virtual bool caretRectInScene(Rect& /*out*/) const { return false; }
};

class TextInput {
public:
    static TextInput& instance();
    void attach(TextInputReceiver* receiver);  // detaches the previous one
    void detach(TextInputReceiver* receiver);  // only if it is the current one
    TextInputReceiver* current() const { return current_; }
    // Host side: what the keyboard produced. Ignored when nothing is attached.
    void insertText(const std::string& utf8);
    void deleteBackward();
    void insertReturn();
    void paste(const std::string& utf8);
    std::string copy() const;  // empty when nothing is attached
    void compose(const std::string& utf8);
    bool caretRect(Rect& out) const;
    // Forgets the receiver without telling it (the director's reset, when it may be gone).
    void reset() { current_ = nullptr; }

private:
    TextInputReceiver* current_ = nullptr;
};

}  // namespace stage
