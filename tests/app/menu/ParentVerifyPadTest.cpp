// The parental verification pad as a parent uses it: six digits through the number buttons,
// checked against the unlock sum, with its sounds, marks, clear and close buttons.
#include <string>

#include "tests/app/menu/ConsentTestSupport.h"

namespace consenttest {
namespace {

// The tests work the pad through the menu's own flow: taps on its buttons, waits for the blink,
// then checks on the shown boxes, the stored consent, the sounds and the bridged values. Consent
// has to be unset when openPad() runs, because a menu with stored consent asks nothing.
class ParentVerifyPadTest : public ConsentTest {
protected:
    // A fresh install answered "14 or older", OK pressed, switch "2": the pad shows.
    ConsentProbeSence* openPad() {
        // Served before the menu opens, since pressing OK below sends the request that this
        // answers.
        server.serve("2");
        ConsentProbeSence* menu = open();
        if (menu == nullptr) return nullptr;
        tap(menu->flow.ageDialogs().age14OrMoreButton());
        tap(menu->flow.consentDialogs().firstOkButton());
        // OK first shows the loading screen; the pad comes up only once the answer has been
        // handled.
        settle();
        // A wrong screen is recorded but the menu is still returned: the ASSERT macros cannot be
        // used in a function that returns a value. Callers have only null to check.
        EXPECT_EQ(screenOf(menu->flow), "Pad");
        return menu;
    }
    // The code as shown, one character per box: "_" for an empty box and "?" for a missing label.
    // After 3, 8 and 1 it reads "381___".
    static std::string boxes(ConsentProbeSence* menu) {
        std::string out;
        for (int i = 0; i < ParentVerifyPad::kCodeLength; ++i) {
            stage::Label* label = menu->flow.pad().digitLabel(i);
            out += label == nullptr ? "?" : label->getString().empty() ? "_" : label->getString();
        }
        return out;
    }
};

TEST_F(ParentVerifyPadTest, AnyCodeWithTheUnlockSumGrantsConsent) {
    // The digits of each code add up to 27, e.g. 3+8+1+5+4+6. The last code is the first one
    // reversed, so order does not matter.
    for (const std::string code : {"381546", "999000", "645183"}) {
        SCOPED_TRACE(code);
        ConsentProbeSence* menu = openPad();
        ASSERT_NE(menu, nullptr);
        // Cleared after openPad(), so that the counts below cover only the six digit taps and
        // their result.
        sounds_.clear();
        bridged.clear();
        typeCode(menu, code.substr(0, 3));
        EXPECT_EQ(boxes(menu), code.substr(0, 3) + "___");
        EXPECT_FALSE(GameSetting::get(GameSetting::isUserAgreeYszc));
        typeCode(menu, code.substr(3));
        // Consent is stored at once; the right mark blinks 1.5 s over the pad.
        EXPECT_EQ(boxes(menu), code);
        EXPECT_TRUE(GameSetting::get(GameSetting::isUserAgreeYszc));
        EXPECT_EQ(bridged, std::vector<std::string>{"true"});
        EXPECT_EQ(count("ef_btn.mp3"), 6);
        EXPECT_EQ(count("ef_right.mp3"), 1);
        EXPECT_EQ(count("ef_wrong2.mp3"), 0);
        EXPECT_EQ(menu->flow.pad().rightMark()->getOpacity(), 255);
        EXPECT_FALSE(menu->flow.pad().wrongMark()->isVisible());
        EXPECT_EQ(screenOf(menu->flow), "Pad");
        // The two waits straddle the end of the 1.5 s blink: at 1.4 s the pad is still up, at 1.55
        // s it is gone.
        wait(1.4);
        EXPECT_EQ(screenOf(menu->flow), "Pad");
        wait(0.15);
        EXPECT_EQ(screenOf(menu->flow), "Menu");
        EXPECT_FALSE(menu->flow.pad().rightMark()->isVisible());
        for (stage::Sprite* n : menu->flow.pad().numberButtons()) EXPECT_FALSE(n->isVisible());
        // Consent given: a new menu asks nothing.
        stage::Director::instance().reset();
        useWindow(stage::Size(800, 480));
        ConsentProbeSence* again = open();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(screenOf(again->flow), "Menu");
        // Consent is withdrawn again, or the next code's openPad() would meet a menu without the
        // age question.
        GameSetting::set(GameSetting::isUserAgreeYszc, false);
        stage::Director::instance().reset();
        useWindow(stage::Size(800, 480));
    }
}

TEST_F(ParentVerifyPadTest, AWrongSumBlinksTheWrongMarkAndEmptiesTheCode) {
    ConsentProbeSence* menu = openPad();
    ASSERT_NE(menu, nullptr);
    ParentVerifyPad& pad = menu->flow.pad();
    sounds_.clear();
    typeCode(menu, "123456");  // 21
    EXPECT_EQ(count("ef_wrong2.mp3"), 1);
    EXPECT_EQ(count("ef_right.mp3"), 0);
    EXPECT_EQ(boxes(menu), "123456");
    EXPECT_EQ(pad.wrongMark()->getOpacity(), 255);
    EXPECT_FALSE(pad.rightMark()->isVisible());
    EXPECT_FALSE(GameSetting::get(GameSetting::isUserAgreeYszc));

    // A seventh digit only clicks.
    sounds_.clear();
    // The button at index 7 carries the digit 7. All six boxes stay full while the mark blinks, so
    // there is no room for it.
    tap(pad.numberButtons()[7]);
    EXPECT_EQ(count("ef_btn.mp3"), 1);
    EXPECT_EQ(sounds_.size(), 1u);
    EXPECT_EQ(boxes(menu), "123456");

    wait(1.5);
    EXPECT_FALSE(pad.wrongMark()->isVisible());
    EXPECT_FALSE(pad.rightMark()->isVisible());
    EXPECT_EQ(boxes(menu), "______");
    // -1 stands for a box with nothing typed, which keeps it apart from a typed 0.
    EXPECT_EQ(pad.typedDigits(), std::vector<int>(6, -1));
    EXPECT_EQ(screenOf(menu->flow), "Pad");
    EXPECT_TRUE(bridged.empty());

    // A sum above the unlock sum is as wrong as one below it.
    sounds_.clear();
    typeCode(menu, "999100");  // 28
    EXPECT_EQ(count("ef_wrong2.mp3"), 1);
    EXPECT_EQ(count("ef_right.mp3"), 0);
    EXPECT_FALSE(GameSetting::get(GameSetting::isUserAgreeYszc));
    wait(1.5);
    EXPECT_EQ(boxes(menu), "______");

    // Another try after the failures succeeds.
    typeCode(menu, "381546");
    EXPECT_TRUE(GameSetting::get(GameSetting::isUserAgreeYszc));
}

TEST_F(ParentVerifyPadTest, ClearEmptiesAtOnceAlsoDuringTheBlink) {
    ConsentProbeSence* menu = openPad();
    ASSERT_NE(menu, nullptr);
    ParentVerifyPad& pad = menu->flow.pad();
    typeCode(menu, "12");
    sounds_.clear();
    tap(pad.clearButton());
    EXPECT_EQ(count("ef_btn.mp3"), 1);
    EXPECT_EQ(boxes(menu), "______");

    // The sum is 6, so the wrong mark starts blinking and clear is pressed in the middle of it.
    typeCode(menu, "111111");
    wait(0.5);
    tap(pad.clearButton());
    EXPECT_EQ(boxes(menu), "______");
    EXPECT_EQ(pad.typedDigits(), std::vector<int>(6, -1));
    // 0.5 s and 1.1 s together pass the 1.5 s at which the blink would have ended, so a late
    // effect of it would show here.
    wait(1.1);
    EXPECT_EQ(boxes(menu), "______");
    EXPECT_FALSE(pad.wrongMark()->isVisible());
    EXPECT_EQ(screenOf(menu->flow), "Pad");
}

TEST_F(ParentVerifyPadTest, CloseReturnsToTheFirstStartDialogAndTheNextPadStartsEmpty) {
    ConsentProbeSence* menu = openPad();
    ASSERT_NE(menu, nullptr);
    // Four digits, so no check has run and the pad is closed with a half-typed code.
    typeCode(menu, "3815");
    sounds_.clear();
    tap(menu->flow.pad().closeButton());
    EXPECT_EQ(count("ef_btn.mp3"), 1);
    EXPECT_EQ(screenOf(menu->flow), "FirstStart");
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(menu->flow.pad().digitLabel(i)->isVisible());
    EXPECT_FALSE(menu->flow.pad().codePicture()->isVisible());

    // OK runs the switch again; the pad is back, empty.
    const int before = server.requests();
    tap(menu->flow.consentDialogs().firstOkButton());
    EXPECT_EQ(screenOf(menu->flow), "Loading");
    settle();
    // Exactly one more request: the switch is asked for again instead of the first answer being
    // reused.
    EXPECT_EQ(server.requests(), before + 1);
    EXPECT_EQ(screenOf(menu->flow), "Pad");
    EXPECT_EQ(boxes(menu), "______");
    EXPECT_EQ(menu->flow.pad().typedDigits(), std::vector<int>(6, -1));
    typeCode(menu, "46");  // the old four digits are gone: only two typed
    EXPECT_EQ(boxes(menu), "46____");
}

TEST_F(ParentVerifyPadTest, CloseEndsTheFailureBlink) {
    ConsentProbeSence* menu = openPad();
    ASSERT_NE(menu, nullptr);
    ParentVerifyPad& pad = menu->flow.pad();
    typeCode(menu, "111111");
    wait(0.1);
    tap(pad.closeButton());
    EXPECT_EQ(screenOf(menu->flow), "FirstStart");
    // Over the first-start dialog the wrong mark stays hidden for the rest of the blink.
    for (int i = 0; i < 8; ++i) {
        // Looked at in small steps, because a blinking mark is hidden part of the time and a
        // single look could miss it.
        wait(0.05);
        EXPECT_FALSE(pad.wrongMark()->isVisible()) << "after " << (i + 1) * 0.05 << " s";
    }

    // The pad shown again within the old blink's time keeps what is typed on it.
    tap(menu->flow.consentDialogs().firstOkButton());
    settle();
    ASSERT_EQ(screenOf(menu->flow), "Pad");
    // These five digits already add up to 27, yet nothing is checked before the sixth is typed.
    typeCode(menu, "99900");
    EXPECT_EQ(boxes(menu), "99900_");
    EXPECT_FALSE(pad.wrongMark()->isVisible());
    // Long enough for the old blink's end to pass. Had closing left it running, it would have
    // emptied these boxes.
    wait(1.5);
    EXPECT_EQ(boxes(menu), "99900_");
    EXPECT_FALSE(pad.wrongMark()->isVisible());
    typeCode(menu, "0");
    EXPECT_TRUE(GameSetting::get(GameSetting::isUserAgreeYszc));
}

TEST_F(ParentVerifyPadTest, ClearOrCloseDuringTheSuccessBlinkEndsThePassOnce) {
    enum class Button { Clear, Close };
    for (const Button button : {Button::Clear, Button::Close}) {
        SCOPED_TRACE(button == Button::Clear ? "clear" : "close");
        ConsentProbeSence* menu = openPad();
        ASSERT_NE(menu, nullptr);
        ParentVerifyPad& pad = menu->flow.pad();
        bridged.clear();
        typeCode(menu, "381546");
        wait(0.2);
        // Either button cuts the blink short after 0.2 s. Consent was stored with the sixth digit,
        // so close leads to the menu here and not back to the first-start dialog.
        tap(button == Button::Clear ? pad.clearButton() : pad.closeButton());
        // Consent is given: the pad goes and no consent dialog comes back.
        EXPECT_EQ(screenOf(menu->flow), "Menu");
        EXPECT_FALSE(pad.rightMark()->isVisible());
        // The number buttons are gone: taps where they were take no second code.
        typeCode(menu, "381546");
        typeCode(menu, "111111");
        // 40 steps of 0.05 s make 2 s, more than a whole blink, so a mark started by the taps
        // above or left from the pass would be seen.
        for (int i = 0; i < 40; ++i) {
            wait(0.05);
            EXPECT_FALSE(pad.rightMark()->isVisible());
            EXPECT_FALSE(pad.wrongMark()->isVisible());
        }
        EXPECT_EQ(screenOf(menu->flow), "Menu");
        EXPECT_TRUE(GameSetting::get(GameSetting::isUserAgreeYszc));
        // Still a single report: neither the button, the blink's normal end nor the later taps
        // added another.
        EXPECT_EQ(bridged, std::vector<std::string>{"true"});
        GameSetting::set(GameSetting::isUserAgreeYszc, false);
        stage::Director::instance().reset();
        useWindow(stage::Size(800, 480));
    }
}

TEST_F(ParentVerifyPadTest, TheUnlockSumIsTheSetting) {
    // Set before the pad opens. With 30 as the sum, the code that passes in the other tests has to
    // fail.
    stage::AppConfig::instance().set("unlock_sum", "30");
    ConsentProbeSence* menu = openPad();
    ASSERT_NE(menu, nullptr);
    typeCode(menu, "381546");  // 27
    EXPECT_FALSE(GameSetting::get(GameSetting::isUserAgreeYszc));
    // Past the end of the failure blink, which empties the boxes; digits typed earlier would be
    // ignored.
    wait(1.6);
    typeCode(menu, "999300");  // 30
    EXPECT_TRUE(GameSetting::get(GameSetting::isUserAgreeYszc));
}

TEST_F(ParentVerifyPadTest, SetupNumberButtonsReplacesTheButtons) {
    ConsentProbeSence* menu = open();
    ASSERT_NE(menu, nullptr);
    ParentVerifyPad& pad = menu->flow.pad();
    // The same count after the call shows that the old buttons left the menu, since ten leftovers
    // would raise it.
    const size_t children = menu->getChildrenCount();
    pad.setupNumberButtons();
    EXPECT_EQ(menu->getChildrenCount(), children);
    ASSERT_EQ(pad.numberButtons().size(), 10u);
    for (int n = 0; n < 10; ++n) {
        // Index, tag and digit agree, which is what lets the other tests pick a digit's button by
        // its index.
        EXPECT_EQ(pad.numberButtons()[n]->getTag(), n);
        EXPECT_EQ(pad.numberButtons()[n]->getParent(), menu);
        // The pad has not been shown in this test, so the new buttons must be hidden like the ones
        // they replace.
        EXPECT_FALSE(pad.numberButtons()[n]->isVisible());
    }
}

}  // namespace
}  // namespace consenttest
