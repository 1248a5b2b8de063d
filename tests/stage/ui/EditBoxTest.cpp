// Edit boxes: starting and ending an edit, typing through stage::TextInput, the length limit in
// code points, and the delegate calls.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/stage/StageFixture.h"
#include "stage/base/Utf8.h"
#include "stage/input/TextInput.h"
#include "stage/node/Label.h"
#include "stage/render/Font.h"
#include "stage/ui/EditBox.h"

using namespace stage;
using stage::ui::EditBox;

namespace {

const std::string kZhong = "\xE4\xB8\xAD";  // 中, three bytes

class Recorder : public ui::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back("begin"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { calls.push_back("changed:" + text); }
    void editBoxReturn(EditBox*) override { calls.push_back("return"); }
    void editBoxEditingDidEnd(EditBox*) override { calls.push_back("end"); }
    std::vector<std::string> calls;
};

class EditBoxTest : public stagetest::StageTest {
protected:
    EditBox* addBox(EditBox::InputMode mode = EditBox::InputMode::SINGLE_LINE) {
        EditBox* b = EditBox::create(Size(200, 40), pictures_.solid("bg.png", 20, 10, {255, 255, 255, 255}));
        b->setPosition(Vec2(200, 150));  // x 100..300, y 130..170
        b->setInputMode(mode);
        b->setDelegate(&rec_);
        b->setFontColor(Color3B::BLACK);
        scene_->addChild(b);
        return b;
    }
    TextInput& input() { return TextInput::instance(); }
    Recorder rec_;
};

TEST_F(EditBoxTest, ATapStartsEditingAndTypedTextGoesIn) {
    EditBox* b = addBox();
    EXPECT_FALSE(b->isEditing());
    input().insertText("lost");  // nothing attached: ignored
    tap({200, 150});
    EXPECT_TRUE(b->isEditing());
    EXPECT_EQ(input().current(), b);
    input().insertText("ab");
    input().insertText(kZhong);
    input().deleteBackward();  // one code point, all three bytes
    input().deleteBackward();
    EXPECT_EQ(b->getText(), "a");
    EXPECT_EQ(rec_.calls,
              (std::vector<std::string>{"begin", "changed:ab", "changed:ab" + kZhong, "changed:ab", "changed:a"}));
}

TEST_F(EditBoxTest, ReturnEndsASingleLineEditAndIsTextOtherwise) {
    EditBox* b = addBox();
    tap({200, 150});
    input().insertText("hi");
    rec_.calls.clear();
    input().insertReturn();
    EXPECT_FALSE(b->isEditing());
    EXPECT_EQ(input().current(), nullptr);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"end", "return"}));
    EXPECT_EQ(b->getText(), "hi");
    // A line break inside typed text in single-line mode acts as return too.
    tap({200, 150});
    rec_.calls.clear();
    input().insertText("x\ny");
    EXPECT_EQ(b->getText(), "hix");
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"changed:hix", "end", "return"}));

    EditBox* multi = addBox(EditBox::InputMode::ANY);
    multi->setPosition(Vec2(200, 50));
    tap({200, 50});
    ASSERT_TRUE(multi->isEditing());
    input().insertText("one");
    input().insertReturn();
    input().insertText("two\nthree");
    EXPECT_TRUE(multi->isEditing());
    EXPECT_EQ(multi->getText(), "one\ntwo\nthree");
}

TEST_F(EditBoxTest, FiftyChineseCharactersFitAFiftyCharacterBox) {
    EditBox* b = addBox();
    b->setMaxLength(50);
    tap({200, 150});
    for (int i = 0; i < 50; ++i) input().insertText(kZhong);
    EXPECT_EQ(utf8Length(b->getText()), 50u);
    EXPECT_EQ(b->getText().size(), 150u);
    size_t changes = rec_.calls.size();
    input().insertText(kZhong);  // the 51st is refused, and nothing changed
    EXPECT_EQ(utf8Length(b->getText()), 50u);
    EXPECT_EQ(rec_.calls.size(), changes);
    // Room for two: a pasted run is cut to the limit, never inside a character.
    input().deleteBackward();
    input().deleteBackward();
    input().insertText(kZhong + "a" + kZhong + kZhong);
    EXPECT_EQ(utf8Length(b->getText()), 50u);
    EXPECT_EQ(b->getText().substr(b->getText().size() - 4), kZhong + "a");
    // setText is cut the same way; a smaller limit cuts the text in place.
    b->setText(std::string(60, 'x'));
    EXPECT_EQ(b->getText(), std::string(50, 'x'));
    b->setMaxLength(3);
    EXPECT_EQ(b->getText(), "xxx");
    b->setMaxLength(0);
    b->setText(std::string(60, 'y'));
    EXPECT_EQ(b->getText().size(), 60u);
}

TEST_F(EditBoxTest, ATapOutsideOrAnotherBoxEndsEditing) {
    EditBox* b = addBox();
    tap({200, 150});
    ASSERT_TRUE(b->isEditing());
    rec_.calls.clear();
    tap({20, 20});
    EXPECT_FALSE(b->isEditing());
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"end"}));
    // Another box that starts editing takes the input over.
    EditBox* other = addBox();
    other->setPosition(Vec2(200, 50));
    tap({200, 150});
    tap({200, 50});
    EXPECT_FALSE(b->isEditing());
    EXPECT_TRUE(other->isEditing());
    input().insertText("z");
    EXPECT_EQ(other->getText(), "z");
    EXPECT_EQ(b->getText(), "");
    // Leaving the scene lets go of the input.
    other->removeFromParent();
    EXPECT_EQ(input().current(), nullptr);
}

TEST_F(EditBoxTest, DisabledBoxesIgnoreTapsAndDescribeThemselves) {
    EditBox* b = addBox();
    b->setPlaceHolder("type here");
    b->setEnabled(false);
    tap({200, 150});
    EXPECT_FALSE(b->isEditing());
    EXPECT_TRUE(rec_.calls.empty());
    b->setText("abc");
    ValueFields f;
    b->describe(f);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].first, "text");
    EXPECT_EQ(f[0].second.asString(), "abc");
    EXPECT_EQ(f[1].first, "placeholder");
    EXPECT_EQ(f[1].second.asString(), "type here");
    EXPECT_EQ(f[2].first, "enabled");
    EXPECT_FALSE(f[2].second.asBool());
    EXPECT_EQ(std::string(b->kind()), "edit_box");
    // Disabling while editing ends the edit.
    b->setEnabled(true);
    tap({200, 150});
    ASSERT_TRUE(b->isEditing());
    b->setEnabled(false);
    EXPECT_FALSE(b->isEditing());
}

TEST_F(EditBoxTest, DrawsItsBackgroundStretchedAndThePlaceholderOrText) {
    renderer_->setClearColor(Color4B(0, 0, 80, 255));
    EditBox* b = addBox();
    b->setPlaceHolder("\xE8\xAF\xB7\xE8\xBE\x93\xE5\x85\xA5");  // 请输入
    b->setPlaceholderFontColor(Color3B(255, 0, 0));
    b->setFontSize(30);
    b->setPlaceholderFontSize(30);
    draw();
    EXPECT_TRUE(stagetest::near(at(101, 131), 255, 255, 255)) << at(101, 131);  // background corner
    EXPECT_TRUE(stagetest::near(at(299, 169), 255, 255, 255)) << at(299, 169);
    EXPECT_TRUE(stagetest::near(at(98, 150), 0, 0, 80)) << at(98, 150);
    auto count = [&](int r, int g, int bl) {
        int n = 0;
        for (int x = 100; x < 300; ++x)
            for (int y = 131; y < 170; ++y)
                if (stagetest::near(at(float(x), float(y)), r, g, bl, 40)) ++n;
        return n;
    };
    EXPECT_GT(count(255, 0, 0), 30);  // red placeholder
    EXPECT_EQ(count(0, 0, 0), 0);
    b->setText("Text");
    draw();
    EXPECT_EQ(count(255, 0, 0), 0);
    EXPECT_GT(count(0, 0, 0), 30);  // black text
}

// An any-text box wraps its text at its width, from the top down; a single-line box keeps one
// line through its middle.
TEST_F(EditBoxTest, AnyTextBoxesWrapAtTheirWidth) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += kZhong;  // about 480 wide at size 24: three lines in 200
    auto inks = [&](EditBox::InputMode mode) {
        EditBox* b = EditBox::create(Size(200, 120), pictures_.solid("bg.png", 20, 10, {255, 255, 255, 255}));
        b->setPosition(Vec2(200, 150));  // x 100..300, y 90..210
        b->setInputMode(mode);
        b->setFontColor(Color3B::BLACK);
        b->setFontSize(24);
        b->setText(text);
        scene_->addChild(b);
        draw();
        // Dark pixels in three bands of the box: top, middle, bottom (scene y up).
        std::vector<int> bands(3, 0);
        for (int x = 100; x < 300; ++x)
            for (int y = 91; y < 210; ++y)
                if (stagetest::near(at(float(x), float(y)), 0, 0, 0, 60)) ++bands[y >= 170 ? 0 : y >= 130 ? 1 : 2];
        b->removeFromParent();
        return bands;
    };
    const std::vector<int> wrapped = inks(EditBox::InputMode::ANY);
    EXPECT_GT(wrapped[0], 30);  // the first line at the top
    EXPECT_GT(wrapped[2], 30);  // the third line near the bottom
    const std::vector<int> single = inks(EditBox::InputMode::SINGLE_LINE);
    EXPECT_EQ(single[0], 0);
    EXPECT_GT(single[1], 30);
    EXPECT_EQ(single[2], 0);
}

// Bytes that are not UTF-8 never reach the text as they are: each broken byte becomes U+FFFD,
// whether typed (even split over two calls) or set, so the text stays whole code points that
// erase and count one at a time.
TEST_F(EditBoxTest, BrokenUtf8BecomesReplacementCharacters) {
    const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD
    const std::string kE = "\xC3\xA9";        // é
    struct Case {
        const char* name;
        std::vector<std::string> typed;
        std::string text;
        std::string setAsOne;  // the typed pieces joined and set with setText
    } cases[] = {
        {"lead byte then its continuation in the next call", {"\xC3", "\xA9"}, kBad + kBad, kE},
        {"lone continuation bytes after a letter", {"a\x80\x80"}, "a" + kBad + kBad, "a" + kBad + kBad},
        {"cut off sequence at the end", {"b\xE4\xB8"}, "b" + kBad + kBad, "b" + kBad + kBad},
        {"overlong slash", {"\xC0\xAF"}, kBad + kBad, kBad + kBad},
        {"surrogate half", {"\xED\xA0\x80"}, kBad + kBad + kBad, kBad + kBad + kBad},
        {"beyond U+10FFFF", {"\xF4\x90\x80\x80"}, kBad + kBad + kBad + kBad, kBad + kBad + kBad + kBad},
        {"valid text stays", {kE, kZhong}, kE + kZhong, kE + kZhong},
    };
    EditBox* b = addBox();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b->setText("");
        tap({200, 150});
        ASSERT_TRUE(b->isEditing());
        for (const std::string& t : c.typed) input().insertText(t);
        EXPECT_EQ(b->getText(), c.text);
        b->setText(std::string());
        std::string joined;
        for (const std::string& t : c.typed) joined += t;
        b->setText(joined);
        EXPECT_EQ(b->getText(), c.setAsOne);
        b->closeKeyboard();
    }
    // Erasing after a broken byte takes the replacement only, never the letter before it.
    tap({200, 150});
    b->setText("a\x80");
    input().deleteBackward();
    EXPECT_EQ(b->getText(), "a");
    // The limit counts each replacement as one character.
    b->setMaxLength(3);
    b->setText("\xFF\xFF\xFF\xFF\xFF");
    EXPECT_EQ(b->getText(), kBad + kBad + kBad);
}

// The box may go away in the middle of its own tap (a handler that removes it) or while it
// edits outside any scene: it never edits once it left, and freeing it lets go of the input.
TEST_F(EditBoxTest, ABoxRemovedByItsHandlerOrFreedWhileEditingLetsGoOfTheInput) {
    EditBox* b = addBox();
    b->addTouchEventListener([](Ref* sender, ui::Widget::TouchEventType e) {
        if (e == ui::Widget::TouchEventType::ENDED) static_cast<Node*>(sender)->removeFromParent();
    });
    tap({200, 150});
    EXPECT_EQ(input().current(), nullptr);
    EXPECT_TRUE(rec_.calls.empty());
    ReleasePool::instance().drain();  // the box is gone
    input().insertText("x");          // reaches nothing

    // A box made and opened without ever being shown, then dropped with the pool.
    EditBox* loose = EditBox::create(Size(100, 30), "");
    loose->setDelegate(&rec_);
    loose->openKeyboard();
    EXPECT_FALSE(loose->isEditing());
    ReleasePool::instance().drain();
    EXPECT_EQ(input().current(), nullptr);
}

// A delegate call may remove its box from the scene and so free it: the box holds itself until
// the call that did it is over, so the rest of a typed line, the return call after the end of an
// edit and the text handed to the delegate never reach a freed box.
TEST_F(EditBoxTest, ADelegateMayRemoveItsBoxInAnyCall) {
    class Remover : public ui::EditBoxDelegate {
    public:
        explicit Remover(std::string on, Node* victim = nullptr) : on_(std::move(on)), victim_(victim) {}
        void editBoxEditingDidBegin(EditBox* box) override { record(box, "begin"); }
        void editBoxTextChanged(EditBox* box, const std::string& text) override {
            record(box, "changed");
            calls.back() += ":" + text;  // read after the box has gone from the scene
        }
        void editBoxReturn(EditBox* box) override { record(box, "return"); }
        void editBoxEditingDidEnd(EditBox* box) override { record(box, "end"); }
        std::vector<std::string> calls;

    private:
        void record(EditBox* box, const std::string& call) {
            Node* victim = victim_ ? victim_ : box;
            if (call == on_ && victim->getParent()) victim->removeFromParent();
            calls.push_back(call);
        }
        std::string on_;
        Node* victim_;  // null: the box of the call
    };
    struct Case {
        const char* removeOn;
        void (*act)(TextInput&);
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"begin", [](TextInput&) {}, {"begin"}},
        {"changed", [](TextInput& in) { in.insertText("x\ny"); }, {"begin", "changed:hix"}},
        {"changed", [](TextInput& in) { in.deleteBackward(); }, {"begin", "changed:h"}},
        {"end", [](TextInput& in) { in.insertReturn(); }, {"begin", "end", "return"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removeOn + std::string(" ") + c.calls.back());
        Remover remover(c.removeOn);
        EditBox* b = addBox();
        b->setText("hi");
        b->setDelegate(&remover);
        frames(1, 0.f);  // only the scene holds the box now
        tap({200, 150});
        c.act(input());
        EXPECT_EQ(remover.calls, c.calls);
        EXPECT_TRUE(scene_->getChildren().empty());
        EXPECT_EQ(input().current(), nullptr);
    }

    // The box's touch handler removes it as the tap ends, before the tap would open it.
    EditBox* tapped = addBox();
    tapped->addTouchEventListener([](Ref* sender, ui::Widget::TouchEventType e) {
        if (e == ui::Widget::TouchEventType::ENDED) static_cast<Node*>(sender)->removeFromParent();
    });
    frames(1, 0.f);
    tap({200, 150});
    EXPECT_TRUE(rec_.calls.empty());
    EXPECT_EQ(input().current(), nullptr);

    // Opening a box ends the edit of another, whose delegate removes the box being opened.
    EditBox* editing = addBox();
    EditBox* opened = addBox();
    opened->setPosition(Vec2(200, 50));
    Remover removesOpened("end", opened);
    editing->setDelegate(&removesOpened);
    frames(1, 0.f);
    tap({200, 150});
    ASSERT_TRUE(editing->isEditing());
    opened->openKeyboard();
    EXPECT_EQ(removesOpened.calls, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
    EXPECT_EQ(input().current(), nullptr);
}

}  // namespace

namespace {

// While editing, a caret in the text colour blinks at the end of the text (after trailing
// spaces, at the start of a new line after a line break, at the start when empty); it moves
// with every character and is gone once the edit ends.
TEST_F(EditBoxTest, TheCaretBlinksWhereTypingGoes) {
    for (auto mode : {EditBox::InputMode::SINGLE_LINE, EditBox::InputMode::ANY}) {
        SCOPED_TRACE(mode == EditBox::InputMode::ANY ? "any" : "single line");
        scene_->removeAllChildren();
        EditBox* b = addBox(mode);
        b->setContentSize(Size(200, 120));
        b->setFontColor(Color3B(200, 0, 0));
        b->setPlaceHolder("type here");
        EXPECT_FALSE(b->isCaretShown());
        tap({200, 150});
        ASSERT_TRUE(b->isEditing());
        ASSERT_TRUE(b->isCaretShown());
        const Rect empty = b->getCaretRect();
        EXPECT_NEAR(empty.getMinX(), 8.f, 0.5f);
        EXPECT_GT(empty.size.height, 10.f);
        input().insertText("ab");
        const Rect ab = b->getCaretRect();
        input().insertText("  ");
        const Rect spaced = b->getCaretRect();
        EXPECT_GT(ab.getMinX(), empty.getMinX() + 10.f);
        EXPECT_GT(spaced.getMinX(), ab.getMinX() + 4.f);
        EXPECT_FLOAT_EQ(spaced.getMinY(), ab.getMinY());
        // Drawn in the text colour inside the box (box at 100..300 x 90..210 in the window).
        draw();
        const Color4B c = at(100 + spaced.getMidX(), 90 + spaced.getMidY());
        EXPECT_TRUE(stagetest::near(c, 200, 0, 0, 30)) << c;
        // Half a second later it is hidden, then back; a keystroke shows it at once.
        frames(int(EditBox::CARET_BLINK * 40) + 1, 1.f / 40.f);
        EXPECT_FALSE(b->isCaretShown());
        draw();
        EXPECT_FALSE(stagetest::near(at(100 + spaced.getMidX(), 90 + spaced.getMidY()), 200, 0, 0, 30));
        frames(int(EditBox::CARET_BLINK * 40), 1.f / 40.f);
        EXPECT_TRUE(b->isCaretShown());
        frames(int(EditBox::CARET_BLINK * 40) / 2 + 1, 1.f / 40.f);
        input().insertText("c");
        EXPECT_TRUE(b->isCaretShown());
        if (mode == EditBox::InputMode::ANY) {
            input().insertReturn();  // a new line: the caret goes to its start, one line down
            const Rect next = b->getCaretRect();
            EXPECT_NEAR(next.getMinX(), 8.f, 0.5f);
            EXPECT_LT(next.getMinY(), spaced.getMinY() - 10.f);
        }
        input().insertReturn();
        b->closeKeyboard();
        EXPECT_FALSE(b->isCaretShown());
    }
}

// A single-line box shows a line break of its text as a space on one line and keeps the text;
// an any-text box shows whole lines only: while 50 Chinese characters are typed, every line in
// view is whole (the first one starts right at the top of the text area).
TEST_F(EditBoxTest, SingleLineBoxesShowOneLineAndAnyTextBoxesWholeLines) {
    EditBox* one = addBox();
    one->setText("first\nsecond");
    EXPECT_EQ(one->getText(), "first\nsecond");
    ASSERT_EQ(one->getChildren().size(), 1u);
    const auto* label = static_cast<const Label*>(one->getChildren().front());
    EXPECT_EQ(label->getStringNumLines(), 1u);
    EXPECT_LE(label->getContentSize().height, 40.f);

    scene_->removeAllChildren();
    EditBox* any = addBox(EditBox::InputMode::ANY);
    any->setContentSize(Size(386, 161));  // the editor's box on screen: 516 x 216 at 0.75
    any->setFontSize(30);
    tap({200, 150});
    ASSERT_TRUE(any->isEditing());
    const auto* text = static_cast<const Label*>(any->getChildren().front());
    const float areaTop = 161.f - 8.f, areaBottom = 8.f;
    for (int i = 0; i < 50; ++i) {
        input().insertText(kZhong);
        const float skip = text->getLineHeight();
        const float top = text->getPosition().y;  // the label's top edge (anchor at its top)
        // Lines above the area are whole lines away; the lines in it fit whole.
        const float hidden = top - areaTop;
        EXPECT_NEAR(std::fmod(hidden + 0.001f, skip), 0.f, 0.01f) << i;
        const float shownBottom = top - float(text->getStringNumLines()) * skip;
        EXPECT_GE(shownBottom, areaBottom - 0.01f) << i;
    }
    // Ending the edit shows the text from its start again.
    any->closeKeyboard();
    EXPECT_FLOAT_EQ(text->getPosition().y, areaTop);
}

}  // namespace

namespace {

// A paste goes in as one piece of typed text: the limit cuts it, a single-line box takes its
// first line (the line break ends the edit like the return key), an any-text box keeps its line
// breaks (CR LF and CR read as LF); broken bytes are U+FFFD and control characters are dropped.
TEST_F(EditBoxTest, APasteGoesInAsTypedTextWithinTheBoxsLimits) {
    struct Case {
        const char* name;
        EditBox::InputMode mode;
        int maxLength;
        std::string before, clipboard, after;
        bool stillEditing;
    };
    const std::string sixty(60, 'x');
    const std::string six100 = [] {
        std::string s;
        for (int i = 0; i < 600; ++i) s += kZhong;
        return s;
    }();
    const std::string five00 = six100.substr(0, 500 * 3);
    // clang-format off
    const std::vector<Case> cases = {
        {"cut to the limit", EditBox::InputMode::SINGLE_LINE, 50, "", sixty, std::string(50, 'x'), true},
        {"cut to the room left", EditBox::InputMode::SINGLE_LINE, 50, "ab", sixty, "ab" + std::string(48, 'x'), true},
        {"full box", EditBox::InputMode::ANY, 3, "abc", "def", "abc", true},
        {"Chinese, counted in code points", EditBox::InputMode::ANY, 500, "", six100, five00, true},
        {"first line of a single-line box", EditBox::InputMode::SINGLE_LINE, 50, "", "one\r\ntwo", "one", false},
        {"line breaks of an any-text box", EditBox::InputMode::ANY, 500, "", "a\r\nb\rc\nd", "a\nb\nc\nd", true},
        {"NUL and controls dropped", EditBox::InputMode::ANY, 10, "", std::string("a\0b\x01\x7F" "c", 6), "abc", true},
        {"broken bytes", EditBox::InputMode::ANY, 10, "", "a\xC3(\xFF", "a\xEF\xBF\xBD(\xEF\xBF\xBD", true},
        {"only controls", EditBox::InputMode::ANY, 10, "k", std::string("\0\x02", 2), "k", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        rec_.calls.clear();
        EditBox* b = addBox(c.mode);
        b->setMaxLength(c.maxLength);
        b->setText(c.before);
        tap({200, 150});
        ASSERT_TRUE(b->isEditing());
        input().paste(c.clipboard);
        EXPECT_EQ(b->getText(), c.after);
        EXPECT_EQ(b->isEditing(), c.stillEditing);
        // One change call at most for the whole paste.
        const size_t changes = size_t(std::count_if(rec_.calls.begin(), rec_.calls.end(),
                                                    [](const std::string& s) { return s.rfind("changed:", 0) == 0; }));
        EXPECT_EQ(changes, c.after == c.before ? 0u : 1u);
    }
}

TEST_F(EditBoxTest, PasteAndCopyActOnlyOnTheBoxBeingEdited) {
    EditBox* b = addBox();
    b->setText("kept");
    input().paste("lost");  // nothing attached
    EXPECT_EQ(input().copy(), "");
    EXPECT_EQ(b->getText(), "kept");
    tap({200, 150});
    EXPECT_EQ(input().copy(), "kept");
    input().paste(kZhong);
    EXPECT_EQ(input().copy(), "kept" + kZhong);
    b->closeKeyboard();
    EXPECT_EQ(input().copy(), "");
}

// Ten megabytes of clipboard into a 500-character box: cut at once, nothing more kept.
TEST_F(EditBoxTest, AHugePasteKeepsTheLimit) {
    EditBox* b = addBox(EditBox::InputMode::ANY);
    b->setMaxLength(500);
    tap({200, 150});
    std::string huge(10u << 20, 'y');
    for (size_t i = 0; i < huge.size(); i += 4099) huge[i] = (i % 3) ? '\n' : '\0';
    input().paste(huge);
    EXPECT_EQ(utf8Length(b->getText()), 500u);
    EXPECT_EQ(b->getText().find('\0'), std::string::npos);
}

// What the input method composes shows after the text, underlined, with the caret after it; it
// is not text until the input method types it, which replaces it.
TEST_F(EditBoxTest, TheComposedTextShowsUnderlinedUntilItIsTyped) {
    for (auto mode : {EditBox::InputMode::SINGLE_LINE, EditBox::InputMode::ANY}) {
        SCOPED_TRACE(mode == EditBox::InputMode::ANY ? "any" : "single line");
        scene_->removeAllChildren();
        rec_.calls.clear();
        EditBox* b = addBox(mode);
        b->setContentSize(Size(200, 120));
        b->setFontColor(Color3B(200, 0, 0));
        b->setMaxLength(4);
        input().compose("lost");  // nothing attached
        tap({200, 150});
        input().insertText("ab");
        const Rect before = b->getCaretRect();
        EXPECT_TRUE(b->getCompositionUnderline().empty());
        input().compose("zhong\nguo");  // no line breaks in a composition
        EXPECT_EQ(b->getComposition(), "zhong guo");
        EXPECT_EQ(b->getText(), "ab");
        EXPECT_EQ(rec_.calls, (std::vector<std::string>{"begin", "changed:ab"}));
        const Rect composing = b->getCaretRect();
        EXPECT_GT(composing.getMinX(), before.getMinX() + 30.f);
        const std::vector<Rect> line = b->getCompositionUnderline();
        ASSERT_EQ(line.size(), 1u);
        // From the end of "ab" to the caret, just under the baseline.
        EXPECT_NEAR(line[0].getMinX(), before.getMinX(), 1.5f);
        EXPECT_NEAR(line[0].getMaxX(), composing.getMinX(), 1.5f);
        EXPECT_LT(line[0].getMaxY(), composing.getMinY() + composing.size.height * 0.5f);
        // Drawn in the text colour (box at 100..300 x 90..210 in the window).
        draw();
        EXPECT_TRUE(stagetest::near(at(100 + line[0].getMidX(), 90 + line[0].getMidY()), 200, 0, 0, 40));
        const Color4B gap = at(100 + line[0].getMidX(), 90 + line[0].getMinY() - 3.f);
        EXPECT_FALSE(stagetest::near(gap, 200, 0, 0, 40)) << gap;
        // The caret for the candidate window, in scene coordinates.
        Rect scene;
        ASSERT_TRUE(input().caretRect(scene));
        EXPECT_NEAR(scene.getMinX(), 100.f + composing.getMinX(), 0.01f);
        EXPECT_NEAR(scene.getMinY(), 90.f + composing.getMinY(), 0.01f);
        // The typed text takes its place, within the limit; the composition is gone.
        input().insertText(kZhong + kZhong + kZhong);
        EXPECT_EQ(b->getText(), "ab" + kZhong + kZhong);
        EXPECT_EQ(b->getComposition(), "");
        EXPECT_TRUE(b->getCompositionUnderline().empty());
        // Ending the edit drops a composition; a later one is ignored.
        input().compose("ni");
        EXPECT_EQ(b->getComposition(), "ni");
        b->closeKeyboard();
        EXPECT_EQ(b->getComposition(), "");
        input().compose("hao");
        EXPECT_EQ(b->getComposition(), "");
        EXPECT_FALSE(input().caretRect(scene));
    }
}

// A composition longer than the box or the limit: shown cut to its own maximum, never stored.
TEST_F(EditBoxTest, ALongOrBrokenCompositionIsCutAndNeverStored) {
    EditBox* b = addBox();
    b->setMaxLength(5);
    tap({200, 150});
    std::string lng;
    for (int i = 0; i < 1000; ++i) lng += kZhong;
    input().compose(lng + std::string("\0x", 2));
    EXPECT_EQ(utf8Length(b->getComposition()), EditBox::MAX_COMPOSITION);
    EXPECT_EQ(b->getText(), "");
    draw();
    // While it is longer than the box, the caret at its end stays in view.
    EXPECT_LE(b->getCaretRect().getMaxX(), 200.f + 0.5f);
    input().compose("a\xFF");
    EXPECT_EQ(b->getComposition(), "a\xEF\xBF\xBD");
    input().compose("");
    EXPECT_EQ(b->getComposition(), "");
    EXPECT_EQ(b->getText(), "");
}

}  // namespace
