#pragma once
// A one-box text field. A tap on an enabled box starts editing: it attaches to stage::TextInput,
// so typed text goes into it. Backspace erases one code point; the return key ends a single-line
// edit; a line break typed in ANY mode is text; a tap outside ends editing. The length limit is
// counted in code points. Draws its background picture stretched to its size and the text (or
// the placeholder when empty) inside: a single-line box shows a line break of its text as a
// space (the text keeps it), an any-text box wraps and shows whole lines only, the last ones
// while editing. While editing, a caret in the text colour blinks where typing goes.
#include <string>

#include "stage/input/TextInput.h"
#include "stage/ui/Widget.h"

namespace stage {

class Label;
class Texture2D;

namespace ui {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* /*box*/) {}
    virtual void editBoxTextChanged(EditBox* /*box*/, const std::string& /*text*/) {}
    // The return key ended a single-line edit (after editBoxEditingDidEnd).
    virtual void editBoxReturn(EditBox* box) = 0;
    virtual void editBoxEditingDidEnd(EditBox* /*box*/) {}
};

class EditBox : public Widget, public TextInputReceiver {
public:
    enum class InputMode { ANY, SINGLE_LINE };

    static EditBox* create(const Size& size, const std::string& backgroundFile);
    bool initWithSizeAndBackgroundSprite(const Size& size, const std::string& backgroundFile);
    const char* kind() const override { return "edit_box"; }
    // "text", "placeholder", "enabled".
    void describe(ValueFields& out) const override;

    void setText(const std::string& text);  // cut to the length limit
    std::string getText() const { return text_; }
    void setFontName(const std::string& name);
    void setFontSize(int size);
    int getFontSize() const { return fontSize_; }
    void setFontColor(const Color3B& color);
    void setFont(const std::string& name, int size) {
        setFontName(name);
        setFontSize(size);
    }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceholderFontSize(int size);
    void setPlaceholderFontName(const std::string& name);
    // 0 or less: no limit. Counted in code points.
    void setMaxLength(int length);
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode);
    InputMode getInputMode() const { return mode_; }
    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    void setEnabled(bool enabled) override;

    bool isEditing() const { return editing_; }
    // The caret blinks: shown for this long, then hidden for as long.
    static constexpr double CARET_BLINK = 0.5;
    // Whether the caret is drawn now, and where (local space: the bottom-left corner and size).
    bool isCaretShown() const;
    Rect getCaretRect() const;
    void openKeyboard();   // starts editing, as a tap does (only while on the running scene)
    void closeKeyboard();  // ends editing

    // TextInputReceiver
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void insertReturn() override;
    void detachedFromInput() override;
    void pasteText(const std::string& utf8) override;
    std::string copyText() const override { return text_; }
    void setComposition(const std::string& utf8) override;
    bool caretRectInScene(Rect& out) const override;

    // The input method's text being composed (empty when none), at most this many code points.
    const std::string& getComposition() const { return composition_; }
    static constexpr size_t MAX_COMPOSITION = 100;
    // The underline under the composed text, one rectangle a line (local space).
    std::vector<Rect> getCompositionUnderline() const;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onExit() override;
    void draw(Canvas& queue, const AffineTransform& world, float opacity) override;
    // The text is clipped to the box.
    void visit(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) override;

protected:
    EditBox() = default;
    ~EditBox() override;
    void refreshLabel();
    void endEditing(bool returned);
    void restartBlink();
    Rect textArea() const;  // where the text is shown (inside the padding)

    RefPtr<Texture2D> background_;
    std::string backgroundFile_;
    Label* label_ = nullptr;  // child: shows the text or the placeholder
    std::string text_;
    std::string composition_;  // shown after the text, not part of it
    std::string placeholder_;
    std::string fontName_ = "Arial";
    std::string placeholderFontName_ = "Arial";
    int fontSize_ = 20;
    int placeholderFontSize_ = 20;
    Color3B fontColor_ = Color3B::WHITE;
    Color3B placeholderColor_ = Color3B::GRAY;
    int maxLength_ = 0;
    InputMode mode_ = InputMode::ANY;
    EditBoxDelegate* delegate_ = nullptr;
    bool editing_ = false;
    double blinkStart_ = 0.0;  // director time when the caret last appeared
};

}  // namespace ui
}  // namespace stage
