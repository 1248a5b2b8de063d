/*
 * Builds the pad's nodes once into a layer, then shows, hides and updates them as a code is typed.
 * hit() names the button under a point and leaves acting on it to the caller. Typed digits fill
 * the slots in order; the last one starts checkVerification(), which ends in a blinking mark whose
 * closing callback hides the pad or empties the slots. The slots, the showing flag and the
 * accepted flag carry the state between calls, so build() comes first and showParentVerify()
 * starts each pass.
 */
#include "app/menu/ParentVerifyPad.h"

#include <cstdio>
#include <utility>

#include "app/menu/DialogParts.h"
#include "app/shell/SceneFrame.h"
#include "stage/action/Action.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/platform/storage/AppConfig.h"
#include "app/util/StringUtil.h"

namespace {

constexpr int kPadZ = 6;
constexpr int kDigitZ = 7;
// The marks stand at x 0.68, near the middle of the box row, so they must lie above the digits to
// be seen.
constexpr int kMarkZ = 8;
constexpr float kBoxY = 0.62f;

}  // namespace

void ParentVerifyPad::build(stage::Node* parent, const stage::Size& size, std::function<void()> onAccepted) {
    using P = DialogParts;
    layer = parent;
    winSize = size;
    accepted = std::move(onAccepted);

    dim = P::addSprite(layer, winSize, P::kDimPicture, 0.5f, 0.5f, 1.f, kPadZ);
    panel = P::addSprite(layer, winSize, P::kPanelPicture, 0.5f, 0.5f, 0.85f, kPadZ);
    tip1 = P::addLabel(layer, winSize, SceneFrame::getText("parent_verify_tip1"), 40.f, 0.25f, 0.65f, kPadZ,
                       stage::Size(600.f, 400.f));
    // The code picture keeps its proportions: 0.45 * W / 800 on both axes.
    code = P::addSprite(layer, winSize, "validate_code_oss.png", 0.25f, 0.45f, 1.f, kPadZ);
    if (code != nullptr) code->setScale(0.45f * SceneFrame::scaleX(winSize));
    tip2 = P::addLabel(layer, winSize, SceneFrame::getText("parent_verify_tip2"), 40.f, 0.7f, 0.65f, kPadZ,
                       stage::Size(700.f, 400.f));
    boxes.clear();
    // Slot i is centred at (50 + 7i) % of the width, 0.50 for the first and 0.85 for the last; the
    // labels below repeat the formula so that each digit lands in its box.
    for (int i = 0; i < kCodeLength; ++i)
        boxes.push_back(P::addSprite(layer, winSize, "validate_box.png", (50.f + 7.f * static_cast<float>(i)) / 100.f,
                                     kBoxY, 0.18f, kPadZ));
    for (int i = 0; i < kCodeLength; ++i) {
        stage::Label* label =
            P::addLabel(layer, winSize, "", 50.f, (50.f + 7.f * static_cast<float>(i)) / 100.f, kBoxY, kDigitZ);
        // The label is not kept in a member: this tag is how digitLabel() finds it again.
        if (label != nullptr) label->setTag(kDigitLabelTag + i);
    }
    wrong = P::addSprite(layer, winSize, "validate_wrong.png", 0.68f, kBoxY, 0.5f, kMarkZ);
    right = P::addSprite(layer, winSize, "validate_right.png", 0.68f, kBoxY, 0.5f, kMarkZ);
    clear = P::addSprite(layer, winSize, "validate_clear.png", 0.92f, kBoxY, 0.5f, kPadZ);
    setupNumberButtons();
    close = P::addSprite(layer, winSize, "comment_btn_cancel.png", 0.5f, 0.14f, 0.7f, kPadZ);
    showing = false;
    passAccepted = false;
    digits.assign(kCodeLength, kEmptySlot);
}

void ParentVerifyPad::setupNumberButtons() {
    for (stage::Sprite* button : numbers)
        if (button != nullptr) button->removeFromParent();
    numbers.clear();
    char name[32];
    for (int n = 0; n <= 9; ++n) {
        std::snprintf(name, sizeof name, "validate_num%d.png", n);
        // Two rows of five: 7 gets column 2, so x is 0.70 and y 0.30.
        const int column = n < 5 ? n : n - 5;
        const float y = n < 5 ? 0.43f : 0.30f;
        stage::Sprite* button = DialogParts::addSprite(
            layer, winSize, name, (50.f + 10.f * static_cast<float>(column)) / 100.f, y, 0.6f, kPadZ);
        if (button != nullptr) button->setTag(n);
        // A missing button is stored as null too, because hit() takes the index as the digit.
        numbers.push_back(button);
    }
}

stage::Label* ParentVerifyPad::digitLabel(int slot) const {
    if (layer == nullptr) return nullptr;
    return dynamic_cast<stage::Label*>(layer->getChildByTag(kDigitLabelTag + slot));
}

void ParentVerifyPad::showParentVerify() {
    showing = true;
    stage::Node* shown[] = {dim, panel, tip1, code, tip2};
    DialogParts::setVisible(shown, 5, true);
    for (stage::Sprite* box : boxes)
        if (box != nullptr) box->setVisible(true);
    for (int i = 0; i < kCodeLength; ++i) {
        if (stage::Label* label = digitLabel(i)) {
            label->setString("");
            label->setVisible(true);
        }
    }
    for (stage::Sprite* button : numbers)
        if (button != nullptr) button->setVisible(true);
    if (clear != nullptr) clear->setVisible(true);
    if (close != nullptr) close->setVisible(true);
    endBlinks();
    passAccepted = false;
    digits.assign(kCodeLength, kEmptySlot);
}

void ParentVerifyPad::hideParentVerify() {
    // The slots and passAccepted keep their values here; showParentVerify() resets them for the
    // next pass.
    showing = false;
    // A blink left running would show its mark over whatever is under the pad, and a failure
    // blink would empty the code of the next pass when it ends.
    endBlinks();
    stage::Node* hidden[] = {dim, panel, tip1, code, tip2, clear, close, wrong, right};
    DialogParts::setVisible(hidden, 9, false);
    for (stage::Sprite* box : boxes)
        if (box != nullptr) box->setVisible(false);
    for (int i = 0; i < kCodeLength; ++i)
        if (stage::Label* label = digitLabel(i)) label->setVisible(false);
    for (stage::Sprite* button : numbers)
        if (button != nullptr) button->setVisible(false);
}

void ParentVerifyPad::onNumberButtonClicked(int digit) {
    SceneFrame::playClick();
    for (int slot = 0; slot < kCodeLength; ++slot) {
        // With 3 and 5 typed and the rest empty, a 7 goes into slot 2.
        if (digits[slot] != kEmptySlot) continue;
        digits[slot] = digit;
        updateCodeBoxes();
        if (slot == kCodeLength - 1) checkVerification();
        return;
    }
}

void ParentVerifyPad::updateCodeBoxes() {
    for (int i = 0; i < kCodeLength; ++i)
        if (stage::Label* label = digitLabel(i)) label->setString(digits[i] == kEmptySlot ? "" : int2str(digits[i]));
}

void ParentVerifyPad::clearInput() {
    // The code is accepted and consent given: an emptied pad would take a second code in the same
    // pass. The pass ends here instead of at the end of the right mark's blink.
    if (passAccepted) {
        hideParentVerify();
        return;
    }
    // A failure blink still running would empty the code again when it ends, taking digits typed
    // after this clear with it: clearing does what its end would do, so it ends here.
    endBlinks();
    digits.assign(kCodeLength, kEmptySlot);
    updateCodeBoxes();
}

void ParentVerifyPad::endBlinks() {
    for (stage::Sprite* mark : {wrong, right}) {
        if (mark == nullptr) continue;
        // Stopping drops the whole sequence, its closing callback included, so that callback can
        // no longer hide the pad or empty the slots. A blink may stop in either phase, hence the
        // explicit hiding.
        mark->stopAllActions();
        mark->setVisible(false);
    }
}

// Read anew at each check, so a changed setting counts from the next code.
int ParentVerifyPad::unlockSum() { return stage::AppConfig::instance().getInt("unlock_sum", kDefaultUnlockSum); }

void ParentVerifyPad::checkVerification() {
    int sum = 0;
    for (int d : digits) sum += d == kEmptySlot ? 0 : d;
    if (sum == unlockSum()) {
        // The flag goes up before accepted() runs, so a callback that asks hasAcceptedCode() or
        // calls clearInput() already finds the code accepted. A further right check in the same
        // pass repeats the sound and mark but not the callback.
        const bool first = !passAccepted;
        passAccepted = true;
        if (first && accepted) accepted();
        SceneFrame::playEffect("ef_right.mp3");
        blinkMark(right, [this] {
            if (right != nullptr) right->setVisible(false);
            hideParentVerify();
        });
    } else {
        SceneFrame::playEffect("ef_wrong2.mp3");
        // The slots stay full until the blink ends, which keeps the wrong code in view and blocks
        // new digits.
        blinkMark(wrong, [this] {
            if (wrong != nullptr) wrong->setVisible(false);
            digits.assign(kCodeLength, kEmptySlot);
            updateCodeBoxes();
            if (wrong != nullptr) wrong->setVisible(false);
            if (right != nullptr) right->setVisible(false);
        });
    }
}

void ParentVerifyPad::blinkMark(stage::Sprite* mark, std::function<void()> after) {
    // Without a picture the closing step runs at once; otherwise the pad would stay open or full.
    if (mark == nullptr) {
        if (after) after();
        return;
    }
    mark->setVisible(true);
    mark->setOpacity(255);
    auto* blink = stage::Blink::create(kMarkBlinkSeconds, kMarkBlinks);
    auto* then = stage::CallFunc::create(std::move(after));
    // Three blinks in 1.5 s, then the closing step. The callbacks passed in capture this, so the
    // pad must stay at its address while a mark blinks.
    if (blink != nullptr && then != nullptr) mark->runAction(stage::Sequence::create({blink, then}));
}

ParentVerifyPad::Hit ParentVerifyPad::hit(const stage::Vec2& point) const {
    Hit h;
    for (size_t n = 0; n < numbers.size(); ++n) {
        if (DialogParts::isHit(numbers[n], point)) {
            h.kind = Hit::Kind::Number;
            h.digit = static_cast<int>(n);
            return h;
        }
    }
    if (DialogParts::isHit(clear, point))
        h.kind = Hit::Kind::Clear;
    else if (DialogParts::isHit(close, point))
        h.kind = Hit::Kind::Close;
    return h;
}
