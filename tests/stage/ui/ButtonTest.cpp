// Buttons: which touches they take, the events they report, and how each state looks.
#include <functional>
#include <string>
#include <vector>

#include "tests/stage/StageFixture.h"
#include "stage/input/EventListener.h"
#include "stage/node/Label.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "stage/ui/WebView.h"

using namespace stage;
using stage::ui::Button;
using stage::ui::Widget;
using Ev = Widget::TouchEventType;

namespace {

// A fixture and its tests drive buttons with simulated touches and check the result in two ways:
// by the events recorded and by pixels read back after a draw. The button's handler appends to
// events_, while the scene's own listener counts in sceneTouches_ whatever reaches it, so between
// them they show who got a touch. Both records gather over a whole test, so a step that compares
// exact contents first needs them emptied. Pixel checks need a draw() after each change of state,
// since they read what was last drawn.
class ButtonTest : public stagetest::StageTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because the lines below already use the inherited
        // pictures_, scene_ and dispatcher().
        StageTest::SetUp();
        normal_ = pictures_.solid("normal.png", 100, 40, {200, 40, 40, 255});
        pressed_ = pictures_.solid("pressed.png", 100, 40, {40, 200, 40, 255});
        // The scene's own listener, below every widget: it sees what the widgets leave.
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            // Counted when the touch begins, so a full tap adds one however it goes on.
            ++sceneTouches_;
            return true;
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, scene_);
    }
    // Without a parent the button goes straight into the scene. The position is in the parent's
    // coordinates, so the scene rectangle noted below holds only while the parent is neither
    // moved, scaled nor turned.
    Button* addButton(Node* parent = nullptr) {
        Button* b = Button::create(normal_);
        b->setPosition(Vec2(200, 150));  // x 150..250, y 130..170
        b->addTouchEventListener([this](Ref*, Ev e) { events_.push_back(e); });
        (parent ? parent : scene_)->addChild(b);
        return b;
    }
    std::string normal_, pressed_;
    std::vector<Ev> events_;
    int sceneTouches_ = 0;
};

TEST_F(ButtonTest, OnlyATouchableButtonTakesATouchAndSwallowsIt) {
    struct Case {
        const char* name;
        // Runs once the button hangs under its parent, so a case can change either of them.
        std::function<void(Button*, Node*)> setup;
        Vec2 at;
        // True expects the button's two events and nothing at the scene; false expects exactly the
        // reverse.
        bool taken;
    };
    const std::vector<Case> cases = {
        {"plain tap", [](Button*, Node*) {}, {200, 150}, true},
        {"edge of the button", [](Button*, Node*) {}, {151, 131}, true},
        {"beside the button", [](Button*, Node*) {}, {260, 150}, false},
        {"disabled", [](Button* b, Node*) { b->setEnabled(false); }, {200, 150}, false},
        {"touch disabled", [](Button* b, Node*) { b->setTouchEnabled(false); }, {200, 150}, false},
        {"hidden", [](Button* b, Node*) { b->setVisible(false); }, {200, 150}, false},
        {"parent hidden", [](Button*, Node* p) { p->setVisible(false); }, {200, 150}, false},
        {"scaled parent", [](Button*, Node* p) { p->setScale(2.f); }, {400, 300}, true},
        // Local (200, 150) turns a quarter clockwise about the parent's origin at (0, 400).
        {"rotated parent",
         [](Button*, Node* p) {
             p->setPosition(0, 400);
             // The turn maps (x, y) to (y, -x), so (200, 150) becomes (150, -200), and adding the
             // origin (0, 400) gives (150, 200).
             p->setRotation(90.f);
         },
         {150, 200},
         true},
        {"rotated parent, unturned spot",
         [](Button*, Node* p) {
             p->setPosition(0, 400);
             // Undoing the turn takes scene point (200, 150) to local (250, 200), which is above
             // the button's top edge at 170.
             p->setRotation(90.f);
         },
         {200, 150},
         false},
        // Shrunk to nothing (a popup before it grows): no point maps into the button, not even
        // one that lies inside its content rectangle read as local coordinates.
        {"parent scaled to nothing", [](Button*, Node* p) { p->setScale(0.f); }, {50, 20}, false},
        {"button squashed flat", [](Button* b, Node*) { b->setScaleY(0.f); }, {50, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        scene_->addChild(parent);
        Button* b = addButton(parent);
        c.setup(b, parent);
        // Both records outlive a pass of the loop, so they start afresh for each case.
        events_.clear();
        sceneTouches_ = 0;
        tap(c.at);
        if (c.taken) {
            EXPECT_EQ(events_, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
            EXPECT_EQ(sceneTouches_, 0);
        } else {
            EXPECT_TRUE(events_.empty());
            EXPECT_EQ(sceneTouches_, 1);
        }
        // Takes the button away with its parent. Left in place, the button of "plain tap" would
        // still cover (200, 150) and take the tap meant for "disabled".
        parent->removeFromParent();
    }
}

TEST_F(ButtonTest, DraggedOffAndReleasedOutsideIsCancelled) {
    Button* b = addButton();
    press({200, 150});
    EXPECT_TRUE(b->isHighlighted());
    move({300, 150});
    EXPECT_FALSE(b->isHighlighted());
    release({300, 150});
    // The move is reported even though it ends outside; the place of the release decides between
    // ENDED and CANCELED.
    EXPECT_EQ(events_, (std::vector<Ev>{Ev::BEGAN, Ev::MOVED, Ev::CANCELED}));
    // Out and back in again before letting go is a click.
    events_.clear();
    press({200, 150});
    move({300, 150});
    move({210, 150});
    EXPECT_TRUE(b->isHighlighted());
    release({210, 150});
    EXPECT_EQ(events_, (std::vector<Ev>{Ev::BEGAN, Ev::MOVED, Ev::MOVED, Ev::ENDED}));
    // A touch the system cancels is cancelled.
    events_.clear();
    press({200, 150});
    // Cancelled through the dispatcher while the touch is still inside the button, so the position
    // cannot be what causes CANCELED.
    dispatcher()->touchCancelled(1, view({200, 150}));
    EXPECT_EQ(events_, (std::vector<Ev>{Ev::BEGAN, Ev::CANCELED}));
}

TEST_F(ButtonTest, AHandlerMayRemoveItsButton) {
    ui::Layout* panel = ui::Layout::create();
    scene_->addChild(panel);
    Button* b = addButton(panel);
    b->addTouchEventListener([&](Ref* sender, Ev e) {
        events_.push_back(e);
        // Removes the whole panel, and the button with it, while the button is still delivering
        // this event. The event is recorded first, so it can be checked afterwards.
        if (e == Ev::ENDED) static_cast<Node*>(sender)->getParent()->removeFromParent();
    });
    tap({200, 150});
    EXPECT_EQ(events_.back(), Ev::ENDED);
    EXPECT_TRUE(scene_->getChildren().empty());
    tap({200, 150});  // nothing left to take it
    // The first tap was swallowed by the button, so this one count comes from the second tap.
    EXPECT_EQ(sceneTouches_, 1);
}

TEST_F(ButtonTest, EachStateShowsItsPicture) {
    Button* b = addButton();
    b->loadTexturePressed(pressed_);
    draw();
    EXPECT_TRUE(stagetest::near(at(200, 150), 200, 40, 40)) << at(200, 150);
    press({200, 150});
    draw();
    EXPECT_TRUE(stagetest::near(at(200, 150), 40, 200, 40)) << at(200, 150);
    EXPECT_EQ(b->getCurrentPictureFile(), pressed_);
    release({200, 150});
    // Without a pressed picture the pressed button shows its normal one.
    b->loadTexturePressed("");
    press({200, 150});
    draw();
    EXPECT_TRUE(stagetest::near(at(200, 150), 200, 40, 40)) << at(200, 150);
    release({200, 150});
    // Disabled without a disabled picture: the normal picture in grey.
    b->setEnabled(false);
    draw();
    Color4B grey = at(200, 150);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    // The weights 77, 150 and 29 add up to 256: (15400 + 6000 + 1160) / 256 gives 88, with 2
    // either way for rounding.
    EXPECT_NEAR(grey.r, (77 * 200 + 150 * 40 + 29 * 40) / 256, 2);
    // The grey comes from how the picture is drawn, so the file reported stays the normal one.
    EXPECT_EQ(b->getCurrentPictureFile(), normal_);
    // With a disabled picture, that one.
    b->loadTextureDisabled(pressed_);
    draw();
    EXPECT_TRUE(stagetest::near(at(200, 150), 40, 200, 40)) << at(200, 150);
    ValueFields f;
    b->setTitleText("Go");
    b->describe(f);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].first, "text");
    EXPECT_EQ(f[0].second.asString(), "Go");
    EXPECT_EQ(f[1].first, "picture");
    // The disabled picture is reported here because the button is still disabled; pressed_ was
    // loaded into that role above.
    EXPECT_EQ(f[1].second.asString(), pressed_);
    EXPECT_EQ(f[2].first, "enabled");
    EXPECT_FALSE(f[2].second.asBool());
}

TEST_F(ButtonTest, SizeComesFromTheNormalPictureAndTheTitleSitsInTheMiddle) {
    Button* b = addButton();
    EXPECT_EQ(b->getContentSize(), Size(100, 40));
    b->setContentSize(Size(300, 300));  // ignored without nine-slice scaling
    EXPECT_EQ(b->getContentSize(), Size(100, 40));
    b->setTitleText("Title");
    b->setTitleFontSize(25);
    b->setTitleColor(Color3B(1, 2, 3));
    EXPECT_EQ(b->getTitleText(), "Title");
    EXPECT_EQ(b->getTitleFontSize(), 25.f);
    EXPECT_EQ(b->getTitleColor(), Color3B(1, 2, 3));
    // Half of 100 x 40, in the button's own coordinates.
    EXPECT_EQ(b->getTitleRenderer()->getPosition(), Vec2(50, 20));
    // Nine-slice: a larger button keeps the picture's corners and fills the middle.
    b->setScale9Enabled(true);
    b->setTitleText("");
    b->setContentSize(Size(200, 80));
    EXPECT_EQ(b->getContentSize(), Size(200, 80));
    draw();
    // At 200 x 80 the button spans x 100..300 and y 110..190. This point and the next lie just
    // inside opposite corners, where an unstretched 100 x 40 picture would not reach.
    EXPECT_TRUE(stagetest::near(at(101, 111), 200, 40, 40)) << at(101, 111);
    EXPECT_TRUE(stagetest::near(at(299, 189), 200, 40, 40)) << at(299, 189);
    EXPECT_TRUE(stagetest::near(at(98, 150), 0, 0, 0)) << at(98, 150);
    EXPECT_EQ(std::string(b->kind()), "button");
}

TEST_F(ButtonTest, LayoutsAndWebViewsAreContainers) {
    ui::Layout* l = ui::Layout::create();
    l->setContentSize(Size(400, 300));
    scene_->addChild(l);
    tap({100, 100});
    EXPECT_EQ(sceneTouches_, 1);  // a layout does not take touches
    EXPECT_EQ(std::string(l->kind()), "layout");
    ui::WebView* w = ui::WebView::create();
    w->setContentSize(Size(100, 60));
    w->setPosition(Vec2(200, 150));
    w->loadURL("file:///android_asset/www/missing.html");
    EXPECT_EQ(w->getURL(), "file:///android_asset/www/missing.html");
    w->loadFile("www/page.html");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(w->getURL().rfind("file://", 0), 0u);
    EXPECT_NE(w->getURL().find("www/page.html"), std::string::npos);
    scene_->addChild(w);
    draw();
    // The view spans x 150..250 and y 120..180, so this point is two units inside its corner and
    // the next is two units left of its edge.
    EXPECT_TRUE(stagetest::near(at(152, 122), 255, 255, 255)) << at(152, 122);  // its page
    EXPECT_TRUE(stagetest::near(at(148, 150), 0, 0, 0)) << at(148, 150);        // nothing outside
    EXPECT_EQ(std::string(w->kind()), "web_view");
}

}  // namespace
