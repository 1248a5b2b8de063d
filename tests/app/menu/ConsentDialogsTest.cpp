// The dialogs as built into the menu: hidden at first, their nodes where the layout puts them,
// shown and hidden as groups; links that open the policy pages and leave the dialog; taps that
// never reach what lies behind a dialog.
#include <set>
#include <string>

#include "tests/app/menu/ConsentTestSupport.h"

namespace consenttest {
namespace {

// Four tests drive one ConsentFlow inside a freshly opened menu and judge it by its node tree, its
// stored settings and the sounds it plays. The first three open a ConsentProbeSence, whose public
// flow, recorded pages and static popup flag can be read or set directly; the last opens the real
// MenuSence, because its own buttons must lie behind the dialogs. Settings have to be stored
// before open() to affect what the menu shows at the start. The sound list grows with each tap, so
// tests clear it just before the part they count.
class ConsentDialogsTest : public ConsentTest {
protected:
    // The children of the layer at z-order z that are visible.
    static int visibleAt(stage::Node* layer, int z) {
        // Counts direct children only, and by each child's own visible flag, so a node nested
        // deeper would not be counted.
        int n = 0;
        for (stage::Node* child : layer->getChildren())
            if (child->getLocalZOrder() == z && child->isVisible()) ++n;
        return n;
    }
    static stage::Vec2 centre(const stage::Node* node) {
        const stage::Rect b = node->getBoundingBox();
        return {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
    }
};

TEST_F(ConsentDialogsTest, EachDialogShowsAndHidesItsWholeGroup) {
    GameSetting::set(GameSetting::isUserAgreeYszc, true);  // nothing shows at start
    ConsentProbeSence* menu = open();
    ASSERT_NE(menu, nullptr);
    ConsentFlow& flow = menu->flow;
    // This zero is the baseline: with no dialog up nothing is visible at z-orders 5 to 8, so the
    // counts further down come from the shown group alone.
    EXPECT_EQ(visibleAt(menu, 5), 0);
    EXPECT_EQ(visibleAt(menu, 6) + visibleAt(menu, 7) + visibleAt(menu, 8), 0);
    EXPECT_FALSE(flow.isShowing());

    // One dialog's show and hide calls with the node counts expected while it is up. For the pad,
    // z-order 6 holds 1 + 1 + 2 + 1 + 6 + 10 + 1 + 1 = 23 nodes, and the 6 at z-order 7 are its
    // digit labels. Adding a visible node to a dialog means changing its count here.
    struct Group {
        const char* name;
        std::function<void()> show, hide;
        int z5, z6, z7;  // visible nodes while shown, by z-order
    };
    const Group groups[] = {
        {"first-start", [&] { flow.showFirstStartYszcAndYhxy(); }, [&] { flow.hideFirstStartYszcAndYhxy(); }, 12, 0, 0},
        {"second-start", [&] { flow.showSecondStartYszcAndYhxy(); }, [&] { flow.hideSecondStartYszcAndYhxy(); }, 7, 0,
         0},
        {"basic notice", [&] { flow.showBaseModeConfirm(); }, [&] { flow.hideBaseModeConfirm(); }, 5, 0, 0},
        {"age dialog", [&] { flow.showAge14Confirm(); }, [&] { flow.hideAge14Confirm(); }, 6, 0, 0},
        {"parent notice", [&] { flow.showParentConfirm(); }, [&] { flow.hideParentConfirm(); }, 8, 0, 0},
        // Dim layer, panel, two tips, code picture, six boxes, ten numbers, clear, close.
        {"pad", [&] { flow.pad().showParentVerify(); }, [&] { flow.pad().hideParentVerify(); }, 0, 23, 6},
        {"loading", [&] { flow.loading().showLoading(); }, [&] { flow.loading().hideLoading(); }, 0, 2, 0},
    };
    // The groups share one menu and run one after another, so a node left visible by one hide
    // would also upset the counts of the next group.
    for (const Group& g : groups) {
        SCOPED_TRACE(g.name);
        g.show();
        EXPECT_TRUE(flow.isShowing());
        EXPECT_EQ(screenOf(flow) == "Several", false);
        EXPECT_EQ(visibleAt(menu, 5), g.z5);
        EXPECT_EQ(visibleAt(menu, 6), g.z6);
        EXPECT_EQ(visibleAt(menu, 7), g.z7);
        EXPECT_EQ(visibleAt(menu, 8), 0);  // the marks show only while they blink
        g.hide();
        EXPECT_FALSE(flow.isShowing());
        // Counts cannot be negative, so a sum of zero means that each of the four z-orders is
        // empty.
        EXPECT_EQ(visibleAt(menu, 5) + visibleAt(menu, 6) + visibleAt(menu, 7) + visibleAt(menu, 8), 0);
    }
}

TEST_F(ConsentDialogsTest, NodesSitWhereTheLayoutPutsThemAtAnyWindowSize) {
    // The first window gives scale factors of 1 and 1. The second gives sx = 2400 / 800 = 3 and sy
    // = 1080 / 480 = 2.25, unequal on purpose for the checks: a node that mixed up the two axes
    // would pass at 800 x 480 and fail here.
    for (const stage::Size window : {stage::Size(800, 480), stage::Size(2400, 1080)}) {
        SCOPED_TRACE(window.width);
        stage::Director::instance().reset();
        // The window must be set before open(), since the positions checked below depend on its
        // size.
        useWindow(window);
        ConsentProbeSence* menu = open();
        ASSERT_NE(menu, nullptr);
        const float W = window.width, H = window.height, sx = W / 800, sy = H / 480;
        ConsentFlow& flow = menu->flow;
        ParentVerifyPad& pad = flow.pad();
        // Expected place of a node: fx and fy are fractions of the window, kx and ky the scale at
        // 800 x 480. The first OK button at 2400 x 1080 is thus expected at x = 0.63 * 2400 = 1512
        // and y = 0.11 * 1080 = 118.8, scaled by 0.5 * 3 = 1.5 across and 0.5 * 2.25 = 1.125 up.
        struct Place {
            const char* name;
            const stage::Node* node;
            float fx, fy, kx, ky;
        };
        const Place places[] = {
            {"first OK", flow.consentDialogs().firstOkButton(), 0.63f, 0.11f, 0.5f, 0.5f},
            {"first cancel", flow.consentDialogs().firstCancelButton(), 0.37f, 0.11f, 0.5f, 0.5f},
            {"privacy link", flow.consentDialogs().privacyLink(), 0.45f, 0.34f, 0.5f, 0.5f},
            {"agreement link", flow.consentDialogs().agreementLink(), 0.61f, 0.34f, 0.5f, 0.5f},
            {"children link", flow.consentDialogs().childrenLink(), 0.475f, 0.24f, 0.5f, 0.5f},
            {"first body", flow.consentDialogs().firstBody(), 0.5f, 0.47f, 0.5f, 0.5f},
            {"second OK", flow.consentDialogs().secondOkButton(), 0.67f, 0.19f, 0.6f, 0.6f},
            {"second exit", flow.consentDialogs().secondExitButton(), 0.33f, 0.19f, 0.6f, 0.6f},
            {"basic mode", flow.consentDialogs().secondBaseModeButton(), 0.5f, 0.19f, 0.6f, 0.6f},
            {"notice use", flow.consentDialogs().noticeUseButton(), 0.4f, 0.31f, 0.6f, 0.6f},
            {"notice privacy", flow.consentDialogs().noticeShowPrivacyButton(), 0.6f, 0.31f, 0.6f, 0.6f},
            {"under 14", flow.ageDialogs().under14Button(), 0.35f, 0.25f, 0.4f, 0.4f},
            {"14 or older", flow.ageDialogs().age14OrMoreButton(), 0.65f, 0.25f, 0.4f, 0.4f},
            {"parent exit", flow.ageDialogs().parentExitButton(), 0.35f, 0.21f, 0.4f, 0.4f},
            {"parent yes", flow.ageDialogs().parentYesButton(), 0.65f, 0.21f, 0.4f, 0.4f},
            {"parent link", flow.ageDialogs().parentLink(), 0.45f, 0.36f, 0.5f, 0.5f},
            {"clear", pad.clearButton(), 0.92f, 0.62f, 0.5f, 0.5f},
            {"close", pad.closeButton(), 0.5f, 0.14f, 0.7f, 0.7f},
            {"wrong mark", pad.wrongMark(), 0.68f, 0.62f, 0.5f, 0.5f},
            {"right mark", pad.rightMark(), 0.68f, 0.62f, 0.5f, 0.5f},
            {"spinner", flow.loading().sprite(), 0.5f, 0.4f, 0.85f, 0.85f},
        };
        for (const Place& p : places) {
            SCOPED_TRACE(p.name);
            ASSERT_NE(p.node, nullptr);
            EXPECT_FLOAT_EQ(p.node->getPositionX(), p.fx * W);
            EXPECT_FLOAT_EQ(p.node->getPositionY(), p.fy * H);
            EXPECT_FLOAT_EQ(p.node->getScaleX(), p.kx * sx);
            EXPECT_FLOAT_EQ(p.node->getScaleY(), p.ky * sy);
        }
        // The code picture keeps its proportions.
        EXPECT_FLOAT_EQ(pad.codePicture()->getScaleX(), 0.45f * sx);
        // The vertical scale uses sx too: at 2400 x 1080 both are 0.45 * 3 = 1.35, where sy would
        // give 1.0125 and flatten the picture.
        EXPECT_FLOAT_EQ(pad.codePicture()->getScaleY(), 0.45f * sx);
        for (int i = 0; i < 6; ++i) {
            stage::Label* digit = pad.digitLabel(i);
            ASSERT_NE(digit, nullptr);
            // The tags are a contract with the tests of the whole program: padBoxes in
            // ConsentRunSupport.h finds the six labels by tags 200 to 205.
            EXPECT_EQ(digit->getTag(), 200 + i);
            EXPECT_EQ(digit->getLocalZOrder(), 7);
            // Boxes are 7% of the width apart from 50% on, so the last one (i = 5) is at 85%, x =
            // 680 in an 800 wide window.
            EXPECT_FLOAT_EQ(digit->getPositionX(), (50.f + 7.f * i) / 100.f * W);
        }
        // Asserted rather than expected, because the loop indexes the list up to 9.
        ASSERT_EQ(pad.numberButtons().size(), 10u);
        for (int n = 0; n < 10; ++n) {
            // Two rows of five, 0 to 4 above 5 to 9. Number 7 has 7 % 5 = 2, so it sits at 70% of
            // the width in the lower row: (560, 144) at 800 x 480.
            EXPECT_FLOAT_EQ(pad.numberButtons()[n]->getPositionX(), (50.f + 10.f * (n % 5)) / 100.f * W);
            EXPECT_FLOAT_EQ(pad.numberButtons()[n]->getPositionY(), (n < 5 ? 0.43f : 0.30f) * H);
            EXPECT_EQ(pad.numberButtons()[n]->getFileName(), "validate_num" + std::to_string(n) + ".png");
        }
        // One above the digit labels' 7, so a mark is drawn over them.
        EXPECT_EQ(pad.wrongMark()->getLocalZOrder(), 8);
        EXPECT_EQ(flow.ageDialogs().under14Button()->getTitleText(), SceneFrame::getText("confirm_age14_btn_less"));
        EXPECT_EQ(flow.ageDialogs().parentYesButton()->getTitleFontSize(), 46.f);
        EXPECT_EQ(flow.ageDialogs().parentYesButton()->getNormalFile(), "my_btn_bg.png");
        EXPECT_EQ(flow.consentDialogs().privacyLink()->getTextColor().b, 255);
        EXPECT_EQ(flow.consentDialogs().privacyLink()->getString(), SceneFrame::getText("yszc_title"));
        EXPECT_EQ(flow.consentDialogs().firstBody()->getString(), SceneFrame::getText("yszc_yyxy_content"));
        // The same 690 at both window sizes: the wrapping width is in the label's own units, and
        // the node's scale stretches it, to 345 across at 800 and 1035 at 2400.
        EXPECT_EQ(flow.consentDialogs().firstBody()->getDimensions().width, 690.f);
    }
}

TEST_F(ConsentDialogsTest, LinksOpenThePagesAndLeaveTheDialog) {
    ConsentProbeSence* menu = open();
    ASSERT_NE(menu, nullptr);
    ConsentFlow& flow = menu->flow;
    tap(flow.ageDialogs().under14Button());
    // Drops the click of the under-14 button, which would otherwise make the count below 6.
    sounds_.clear();
    tap(flow.ageDialogs().parentLink());
    EXPECT_EQ(screenOf(flow), "ParentNotice");
    tap(flow.ageDialogs().parentYesButton());
    tap(flow.consentDialogs().privacyLink());
    tap(flow.consentDialogs().agreementLink());
    tap(flow.consentDialogs().childrenLink());
    using P = ConsentFlow::PolicyPage;
    // Children comes twice: first from the link in the parent notice, last from the one in the
    // first-start dialog.
    EXPECT_EQ(menu->pages, (std::vector<P>{P::Children, P::Privacy, P::Agreement, P::Children}));
    EXPECT_EQ(screenOf(flow), "FirstStart");
    // One click each: the page opening plays it; the yes button its own.
    EXPECT_EQ(count("ef_btn.mp3"), 5);

    // While the web page popup is open, taps on the dialog do nothing.
    ConsentProbeSence::popupOpen = true;
    sounds_.clear();
    tap(flow.consentDialogs().firstOkButton());
    tap(flow.consentDialogs().privacyLink());
    EXPECT_EQ(screenOf(flow), "FirstStart");
    // Still the four pages from before, so the blocked privacy tap added none.
    EXPECT_EQ(menu->pages.size(), 4u);
    EXPECT_TRUE(sounds_.empty());
    EXPECT_TRUE(httpSent.empty());
}

TEST_F(ConsentDialogsTest, TapsUnderADialogReachNothingBehindIt) {
    server.serve("2", 200, 400);
    MenuSence* menu = open<MenuSence>();
    ASSERT_NE(menu, nullptr);
    ConsentFlow& flow = flowOf(menu);
    const std::vector<stage::Sprite*> behind = {hubOf(menu), spriteOf(menu, "btn_exit.png"),
                                                spriteOf(menu, "yszc_showbtn1.png"), spriteOf(menu, "btn_start1.png")};
    for (stage::Sprite* s : behind) ASSERT_NE(s, nullptr);
    // Each state, taps on the menu's buttons behind it and on empty space: nothing happens.
    const std::vector<std::pair<std::string, std::function<void()>>> states = {
        {"AgeDialog", [] {}},
        {"ParentNotice", [&] { tap(flow.ageDialogs().under14Button()); }},
        {"FirstStart", [&] { tap(flow.ageDialogs().parentYesButton()); }},
        {"SecondStart", [&] { tap(flow.consentDialogs().firstCancelButton()); }},
        {"Loading", [&] { tap(flow.consentDialogs().secondOkButton()); }},
        {"Pad", [&] { settle(); }},
        {"BasicNotice",
         [&] {
             // No tap leads from the pad to the basic notice, so this step calls the flow
             // directly. The pad is hidden first, as otherwise two dialogs would be up and the
             // state would not read as BasicNotice.
             flow.pad().hideParentVerify();
             flow.showBaseModeConfirm();
         }},
    };
    // The states form one path, not separate cases: each reach() starts from the screen the
    // previous round left, so their order matters. The served "2" makes the path end at the pad.
    // The Loading round must not settle, since settling is what moves the flow on to the pad.
    for (const auto& [state, reach] : states) {
        SCOPED_TRACE(state);
        reach();
        ASSERT_EQ(screenOf(flow), state);
        // Taken after reach(), whose own taps may store an answer, so that the comparison covers
        // only the taps aimed behind the dialog.
        const auto storedBefore =
            std::make_tuple(GameSetting::get(GameSetting::isUserAgreeYszc), GameSetting::get(GameSetting::isBaseMode),
                            GameSetting::get(GameSetting::age14more));
        sounds_.clear();
        // At 800 x 480 the number 9 is centred at (720, 144), and the program tests tap start at
        // 0.87 and 0.28 of the window, about (696, 134), which is why that pair overlaps.
        for (stage::Sprite* s : behind) {
            // The start button lies under the pad's number 9, which answers as the pad's.
            if (state == "Pad" && s->getFileName() == "btn_start1.png") continue;
            tap(s);
        }
        tapAt(stage::Vec2(5, 5));
        EXPECT_FALSE(stage::Director::instance().isSceneChangePending());
        EXPECT_FALSE(ended());
        EXPECT_TRUE(sounds_.empty());
        EXPECT_EQ(screenOf(flow), state);
        EXPECT_EQ(storedBefore,
                  std::make_tuple(GameSetting::get(GameSetting::isUserAgreeYszc),
                                  GameSetting::get(GameSetting::isBaseMode), GameSetting::get(GameSetting::age14more)));
        // Nor does the back key.
        stage::Director::instance().getEventDispatcher()->keyReleased(stage::KeyCode::BACK);
        EXPECT_FALSE(ended());
    }
    // With no dialog the menu answers again: the back key ends the app.
    flow.hideBaseModeConfirm();
    // The counterpart to the loop: the same key press now works, which shows that the earlier ones
    // were held back by the dialogs and not simply lost.
    stage::Director::instance().getEventDispatcher()->keyReleased(stage::KeyCode::BACK);
    EXPECT_TRUE(ended());
}

}  // namespace
}  // namespace consenttest
