#pragma once
// The parental verification pad: a picture tells the parent which six digits to type; the pad
// shows them in six boxes and accepts the code when the digits add up to the unlock sum (the
// "unlock_sum" setting), whatever their order. A right code plays "ef_right.mp3", blinks the right
// mark for 1.5 s and hides the pad; a wrong one plays "ef_wrong2.mp3", blinks the wrong mark and
// empties the code for another try. A pass of the pad runs from showParentVerify() to
// hideParentVerify() and accepts at most one code: closing, clearing or showing the pad again ends
// a mark still blinking, so that no blink of an earlier code acts on what is typed later or on the
// screen behind the pad. Built hidden into the menu layer at z-order 6 (digit labels 7,
// marks 8); the digit labels are the layer's children tagged 200 to 205.
#include <functional>
#include <vector>

#include "stage/base/Types.h"

namespace stage {
class Label;
class Node;
class Sprite;
}  // namespace stage

class ParentVerifyPad {
public:
    static constexpr int kCodeLength = 6;
    static constexpr int kEmptySlot = -1;
    // Tag of the digit label of slot 0; slot i has kDigitLabelTag + i.
    static constexpr int kDigitLabelTag = 200;
    // The unlock sum while the "unlock_sum" setting is absent: the sum that the shipped code
    // picture asks for.
    static constexpr int kDefaultUnlockSum = 27;

    // What a tap on the pad hit: a number button (digit 0 to 9), the clear or the close button.
    struct Hit {
        enum class Kind { None, Number, Clear, Close } kind = Kind::None;
        int digit = -1;
    };

    // Builds the pad hidden into layer; onAccepted runs when a right code is complete (before
    // its sound and mark).
    void build(stage::Node* layer, const stage::Size& winSize, std::function<void()> onAccepted);

    // Removes the number buttons made before from their parent, then builds the ten hidden, in
    // order 0 to 9 (each tagged with its digit).
    void setupNumberButtons();
    // Shows every pad node but the marks, with six empty boxes.
    void showParentVerify();
    // Hides every pad node, marks included, and ends a mark still blinking.
    void hideParentVerify();
    bool isShowing() const { return showing; }
    // Whether this pass of the pad accepted a code (its right mark blinks until the pad hides).
    bool hasAcceptedCode() const { return passAccepted; }

    // A typed digit: click sound, then into the first empty slot (nothing more when all six are
    // full); the sixth digit runs checkVerification().
    void onNumberButtonClicked(int digit);
    // Each digit label shows its slot's digit, or nothing for an empty slot.
    void updateCodeBoxes();
    // Empties every slot and hides both marks, ending a failure blink. Once the pass accepted a
    // code there is nothing left to clear: the pad hides as it would at the end of the right mark's
    // blink.
    void clearInput();
    // Adds the six slots (an empty one counts 0) and compares the sum with the unlock sum; the
    // first right code of a pass runs onAccepted.
    void checkVerification();

    // The number button (0 to 9 in order), then the clear button, then the close button that is
    // visible and holds the scene point.
    Hit hit(const stage::Vec2& point) const;

    static int unlockSum();

    // State and nodes, for the screen tests.
    const std::vector<int>& typedDigits() const { return digits; }
    const std::vector<stage::Sprite*>& numberButtons() const { return numbers; }
    stage::Sprite* clearButton() const { return clear; }
    stage::Sprite* closeButton() const { return close; }
    stage::Sprite* wrongMark() const { return wrong; }
    stage::Sprite* rightMark() const { return right; }
    stage::Sprite* codePicture() const { return code; }
    stage::Label* digitLabel(int slot) const;

private:
    static constexpr float kMarkBlinkSeconds = 1.5f;
    static constexpr int kMarkBlinks = 3;

    void blinkMark(stage::Sprite* mark, std::function<void()> after);
    // Stops the blink of either mark and hides both.
    void endBlinks();

    stage::Node* layer = nullptr;
    stage::Size winSize;
    std::function<void()> accepted;

    bool showing = false;
    bool passAccepted = false;
    stage::Sprite* dim = nullptr;
    stage::Sprite* panel = nullptr;
    stage::Label* tip1 = nullptr;
    stage::Sprite* code = nullptr;
    stage::Label* tip2 = nullptr;
    std::vector<stage::Sprite*> boxes;
    std::vector<int> digits = std::vector<int>(kCodeLength, kEmptySlot);
    std::vector<stage::Sprite*> numbers;
    stage::Sprite* close = nullptr;
    stage::Sprite* wrong = nullptr;
    stage::Sprite* right = nullptr;
    stage::Sprite* clear = nullptr;
};
