// List views: layout of items, clipping, tap-to-select, drag-to-scroll with inertia and bounce,
// buttons inside items, and jumping to an item.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/stage/StageFixture.h"
#include "stage/input/TextInput.h"
#include "stage/ui/Button.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/ListView.h"
#include "stage/ui/WheelScroll.h"

using namespace stage;
using stage::ui::ListView;
using Ev = stage::ui::Widget::TouchEventType;

namespace {

class ListViewTest : public stagetest::StageTest {
protected:
    // A vertical 100 x 100 list at (50, 50)-(150, 150) with five 100 x 40 items, each filled with
    // its own colour; item 1 holds a button over its whole face.
    ListView* makeList(bool bounce = true) {
        ListView* l = ListView::create();
        l->setContentSize(Size(100, 100));
        l->setPosition(Vec2(50, 50));
        l->setBounceEnabled(bounce);
        for (int i = 0; i < 5; ++i) {
            ui::Layout* item = ui::Layout::create();
            item->setContentSize(Size(100, 40));
            item->setBackGroundColor(colours_[i]);
            if (i == 1) {
                button_ = ui::Button::create(pictures_.solid("b.png", 100, 40, {0, 255, 255, 255}));
                button_->setPosition(Vec2(50, 20));
                button_->addTouchEventListener([this](Ref*, Ev e) { buttonEvents_.push_back(e); });
                item->addChild(button_);
            }
            l->pushBackCustomItem(item);
        }
        l->addEventListener([this](Ref* sender, ListView::EventType e) {
            itemEvents_.emplace_back(e, static_cast<ListView*>(sender)->getCurSelectedIndex());
        });
        scene_->addChild(l);
        return l;
    }
    const Color3B colours_[5] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}};
    ui::Button* button_ = nullptr;
    std::vector<Ev> buttonEvents_;
    std::vector<std::pair<ListView::EventType, int>> itemEvents_;
};

TEST_F(ListViewTest, FirstItemAtTheTopAndEverythingClippedToTheList) {
    ListView* l = makeList();
    EXPECT_EQ(l->getItems().size(), 5u);
    EXPECT_EQ(l->getInnerContainerSize(), Size(100, 200));
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -100));
    draw();
    EXPECT_TRUE(stagetest::near(at(100, 145), 255, 0, 0)) << at(100, 145);  // item 0, top
    EXPECT_TRUE(stagetest::near(at(100, 95), 0, 255, 255)) << at(100, 95);  // item 1's button
    EXPECT_TRUE(stagetest::near(at(100, 55), 0, 0, 255)) << at(100, 55);    // item 2, cut
    // Items 2 to 4 reach below the list's bottom edge: nothing shows outside it.
    EXPECT_TRUE(stagetest::near(at(100, 45), 0, 0, 0)) << at(100, 45);
    EXPECT_TRUE(stagetest::near(at(100, 5), 0, 0, 0)) << at(100, 5);
    l->removeAllItems();
    EXPECT_TRUE(l->getItems().empty());
    EXPECT_EQ(l->getItem(0), nullptr);
    draw();
    EXPECT_TRUE(stagetest::near(at(100, 145), 0, 0, 0));
}

TEST_F(ListViewTest, MarginsSeparateItemsAndHorizontalListsStartAtTheLeft) {
    ListView* l = makeList();
    l->setItemsMargin(10);
    EXPECT_EQ(l->getInnerContainerSize(), Size(100, 240));
    EXPECT_EQ(l->getItem(1)->getPosition(), Vec2(0, 240 - 40 - 10 - 40));
    l->setDirection(ListView::Direction::HORIZONTAL);
    EXPECT_EQ(l->getInnerContainerSize(), Size(540, 100));
    EXPECT_EQ(l->getItem(0)->getPosition(), Vec2(0, 30));  // centred across
    EXPECT_EQ(l->getItem(2)->getPosition(), Vec2(220, 30));
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ListViewTest, ATapSelectsTheItemAndADragScrollsInstead) {
    ListView* l = makeList();
    tap({100, 60});  // item 2
    ASSERT_EQ(itemEvents_.size(), 2u);
    EXPECT_EQ(itemEvents_[0], std::make_pair(ListView::EventType::ON_SELECTED_ITEM_START, 2));
    EXPECT_EQ(itemEvents_[1], std::make_pair(ListView::EventType::ON_SELECTED_ITEM_END, 2));
    EXPECT_EQ(l->getCurSelectedIndex(), 2);
    // A small wobble under the threshold is still a tap.
    itemEvents_.clear();
    press({100, 140});
    move({104, 146});
    release({104, 146});
    ASSERT_EQ(itemEvents_.size(), 2u);
    EXPECT_EQ(itemEvents_[1], std::make_pair(ListView::EventType::ON_SELECTED_ITEM_END, 0));
    // A drag upwards scrolls by the finger's travel; no selection at the end.
    itemEvents_.clear();
    press({100, 60});
    move({100, 75});
    move({100, 90});
    EXPECT_TRUE(l->isScrolling());
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -70));
    release({100, 90});
    ASSERT_EQ(itemEvents_.size(), 1u);
    EXPECT_EQ(itemEvents_[0].first, ListView::EventType::ON_SELECTED_ITEM_START);
    // Touches outside the list are not its business.
    itemEvents_.clear();
    tap({300, 100});
    EXPECT_TRUE(itemEvents_.empty());
}

TEST_F(ListViewTest, AButtonInAnItemIsPressedByATapAndCancelledByADrag) {
    makeList();
    tap({100, 100});  // item 1's button
    EXPECT_EQ(buttonEvents_, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
    ASSERT_EQ(itemEvents_.size(), 2u);
    EXPECT_EQ(itemEvents_[1], std::make_pair(ListView::EventType::ON_SELECTED_ITEM_END, 1));
    buttonEvents_.clear();
    itemEvents_.clear();
    press({100, 100});
    move({100, 125});
    EXPECT_EQ(buttonEvents_, (std::vector<Ev>{Ev::BEGAN, Ev::CANCELED}));
    EXPECT_FALSE(button_->isHighlighted());
    move({100, 130});
    release({100, 130});
    EXPECT_EQ(buttonEvents_, (std::vector<Ev>{Ev::BEGAN, Ev::CANCELED}));  // nothing after the cancel
    EXPECT_EQ(itemEvents_.size(), 1u);                                     // started, never selected
    // The part of the button scrolled out of the list cannot be pressed.
    ListView* l2 = static_cast<ListView*>(scene_->getChildren().back());
    l2->setInnerContainerPosition(Vec2(0, -35));  // item 1 spans scene y 135..175, the list ends at 150
    buttonEvents_.clear();
    tap({100, 160});  // on the button, above the list
    EXPECT_TRUE(buttonEvents_.empty());
    tap({100, 140});  // on its visible part
    EXPECT_EQ(buttonEvents_, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
}

TEST_F(ListViewTest, ReleasedPastTheEndItBouncesBackOverTime) {
    ListView* l = makeList(true);
    l->setInnerContainerPosition(Vec2(0, -20));  // 20 units from the bottom end
    press({100, 60});
    move({100, 80});   // to the end
    move({100, 130});  // 50 more past it: resisted
    float o = l->getInnerContainerPosition().y;
    EXPECT_GT(o, 10.f);
    EXPECT_LT(o, 40.f);
    release({100, 130});
    frames(2, 1.f / 40.f);
    EXPECT_LT(l->getInnerContainerPosition().y, o);  // on its way back
    frames(120, 1.f / 40.f);                         // three seconds
    EXPECT_FLOAT_EQ(l->getInnerContainerPosition().y, 0.f);
    EXPECT_FALSE(l->isScrolling());
    // Without bounce the list stops at its ends.
    scene_->removeAllChildren();
    ListView* stiff = makeList(false);
    stiff->setInnerContainerPosition(Vec2(0, -20));
    press({100, 60});
    move({100, 80});
    move({100, 130});
    EXPECT_FLOAT_EQ(stiff->getInnerContainerPosition().y, 0.f);
    release({100, 130});
    frames(10, 1.f / 40.f);
    EXPECT_FLOAT_EQ(stiff->getInnerContainerPosition().y, 0.f);
}

TEST_F(ListViewTest, AFlingCarriesOnAfterReleaseAndSlowsDown) {
    ListView* l = makeList(true);
    l->setInnerContainerPosition(Vec2(0, -100));
    press({100, 60});
    for (int i = 1; i <= 3; ++i) {  // 10 units per frame upwards
        move({100, 60.f + 12.f + float(i) * 10.f});
        frames(1, 1.f / 40.f);
    }
    float atRelease = l->getInnerContainerPosition().y;
    release({100, 102});
    frames(2, 1.f / 40.f);
    float soon = l->getInnerContainerPosition().y;
    EXPECT_GT(soon, atRelease);  // still moving the same way
    frames(200, 1.f / 40.f);
    float rest = l->getInnerContainerPosition().y;
    EXPECT_GE(rest, -100.f);
    EXPECT_LE(rest, 0.f);
    frames(10, 1.f / 40.f);
    EXPECT_FLOAT_EQ(l->getInnerContainerPosition().y, rest);  // come to rest
}

TEST_F(ListViewTest, JumpToItemPutsTheItemsAnchorAtThePointOfTheView) {
    ListView* l = ListView::create();
    l->setDirection(ListView::Direction::HORIZONTAL);
    l->setContentSize(Size(200, 100));
    l->setAnchorPoint(Vec2(0.5f, 0.5f));
    l->setPosition(Vec2(200, 150));
    for (int i = 0; i < 5; ++i) {
        ui::Layout* item = ui::Layout::create();
        item->setContentSize(Size(100, 100));
        l->pushBackCustomItem(item);
    }
    scene_->addChild(l);
    struct Case {
        int index;
        float expectX;
    };
    for (Case c : {Case{2, -150}, Case{1, -50}, Case{0, 0}, Case{4, -300}, Case{9, -300}}) {
        SCOPED_TRACE(c.index);
        l->jumpToItem(c.index, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
        EXPECT_FLOAT_EQ(l->getInnerContainerPosition().x, c.expectX);
    }
    // Centred: item 2's middle is at the list's middle on screen.
    l->jumpToItem(2, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    Vec2 mid = l->getItem(2)->convertToWorldSpace(Vec2(50, 50));
    EXPECT_NEAR(mid.x, 200.f, 0.01f);
    EXPECT_NEAR(mid.y, 150.f, 0.01f);
}

// Items that go while a finger is on the list: the touch of a removed child ends there (the list
// does not stay dragging), and a touch that began on an old item selects nothing.
TEST_F(ListViewTest, ClearedDuringATouchTheListForgetsIt) {
    ListView* l = makeList();
    auto refill = [&] {
        l->removeAllItems();
        for (int i = 0; i < 3; ++i) {
            ui::Layout* item = ui::Layout::create();
            item->setContentSize(Size(100, 40));
            l->pushBackCustomItem(item);
        }
    };
    press({100, 100});  // item 1's button
    move({100, 125});   // a drag: the button's press is cancelled
    ASSERT_TRUE(l->isScrolling());
    refill();
    EXPECT_FALSE(l->isScrolling());
    move({100, 135});
    release({100, 135});
    frames(10, 1.f / 40.f);
    EXPECT_FALSE(l->isScrolling());
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -20));  // the new items, from the top
    // A tap on an item that is replaced before the finger lifts.
    itemEvents_.clear();
    press({100, 140});
    refill();
    release({100, 140});
    ASSERT_EQ(itemEvents_.size(), 1u);
    EXPECT_EQ(itemEvents_[0].first, ListView::EventType::ON_SELECTED_ITEM_START);
    // The next touch works as ever.
    itemEvents_.clear();
    tap({100, 140});
    ASSERT_EQ(itemEvents_.size(), 2u);
    EXPECT_EQ(itemEvents_[1], std::make_pair(ListView::EventType::ON_SELECTED_ITEM_END, 0));
}

// The list's own handlers may remove the list (and so free it) at any point of a touch, on its
// own area or on a button inside an item.
TEST_F(ListViewTest, HandlersMayRemoveTheListDuringATouch) {
    struct Case {
        const char* name;
        int itemEvent;    // remove on this item event (-1: none)
        int scrollEvent;  // remove on this scroll event (-1: none)
        Vec2 from, to;    // the touch
    };
    const int began = int(ListView::ScrollEventType::SCROLLING_BEGAN);
    const int ended = int(ListView::ScrollEventType::SCROLLING_ENDED);
    const Case cases[] = {
        {"selection start, on the button", 0, -1, {100, 100}, {100, 100}},
        {"selection end, on the button", 1, -1, {100, 100}, {100, 100}},
        {"selection end, on the list", 1, -1, {100, 140}, {100, 140}},
        {"scrolling began, on the button", -1, began, {100, 100}, {100, 130}},
        {"scrolling began, on the list", -1, began, {100, 140}, {100, 80}},
        {"scrolling ended, on the button", -1, ended, {100, 100}, {100, 130}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListView* l = makeList();
        frames(1, 0.f);  // only the scene holds the list now
        bool removed = false;
        auto drop = [this, &removed](Ref* sender) {
            if (removed) return;
            removed = true;
            scene_->removeChild(static_cast<Node*>(sender));
        };
        l->addEventListener([&, drop](Ref* sender, ListView::EventType e) {
            if (int(e) == c.itemEvent) drop(sender);
        });
        l->addScrollViewEventListener([&, drop](Ref* sender, int e) {
            if (e == c.scrollEvent) drop(sender);
        });
        press(c.from);
        move(c.to);
        release(c.to);
        EXPECT_TRUE(removed);
        EXPECT_TRUE(scene_->getChildren().empty());
        frames(2, 1.f / 40.f);
        buttonEvents_.clear();
    }
}

// An edit box inside an item edits on a tap; a drag that starts on it scrolls the list instead.
TEST_F(ListViewTest, AnEditBoxInAnItemEditsOnATapButNotAfterADrag) {
    ListView* l = makeList();
    ui::EditBox* box = ui::EditBox::create(Size(100, 40), "");
    box->setPosition(Vec2(50, 20));
    l->getItem(0)->addChild(box);  // scene y 110..150
    tap({100, 130});
    EXPECT_TRUE(box->isEditing());
    box->closeKeyboard();
    press({100, 120});
    move({100, 140});
    release({100, 140});
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -80));
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(TextInput::instance().current(), nullptr);
}

// The drag threshold is measured on the screen, whatever the list's scale: a list scaled up
// three times starts scrolling after the same finger travel as an unscaled one.
TEST_F(ListViewTest, TheDragThresholdIsInSceneUnits) {
    struct Case {
        float scale;
        float travel;  // scene units, upwards
        bool drags;
    } cases[] = {{1.f, 8.f, false}, {1.f, 14.f, true},  {3.f, 8.f, false},
                 {3.f, 14.f, true}, {0.5f, 8.f, false}, {0.5f, 14.f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", travel " << c.travel);
        ListView* l = makeList();
        l->setPosition(Vec2(0, 0));
        l->setScale(c.scale);                              // the list's bottom left stays at the origin
        const Vec2 start(10.f * c.scale, 90.f * c.scale);  // on item 0 (list y 60..100)
        itemEvents_.clear();
        press(start);
        move(Vec2(start.x, start.y + c.travel));
        EXPECT_EQ(l->isScrolling(), c.drags);
        release(Vec2(start.x, start.y + c.travel));
        EXPECT_EQ(itemEvents_.size(), c.drags ? 1u : 2u);  // a tap selects
        scene_->removeChild(l);
    }
}

}  // namespace

namespace {

// A finger that lands on a list still moving after a fling, or bouncing back, stops it and does
// nothing else: the button under it is not pressed and no item is selected. The next tap works.
TEST_F(ListViewTest, ATouchOnAMovingListOnlyStopsIt) {
    struct Case {
        const char* name;
        bool bounce;  // released past the end, so it is springing back
    };
    for (const Case c : {Case{"fling", false}, Case{"bounce", true}}) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        buttonEvents_.clear();
        itemEvents_.clear();
        ListView* l = makeList(true);
        if (c.bounce) {
            l->setInnerContainerPosition(Vec2(0, 30));  // 30 past the bottom end
            press({100, 60});
            move({100, 75});
            release({100, 75});
        } else {
            l->setInnerContainerPosition(Vec2(0, -100));
            press({100, 60});
            for (int i = 1; i <= 3; ++i) {
                move({100, 60.f + 12.f + float(i) * 10.f});
                frames(1, 1.f / 40.f);
            }
            release({100, 102});
        }
        frames(2, 1.f / 40.f);
        ASSERT_TRUE(l->isScrolling());
        buttonEvents_.clear();
        itemEvents_.clear();
        // Tap the button wherever it is now.
        const Vec2 onButton = button_->convertToWorldSpace(Vec2(50, 20));
        const Vec2 target(100, std::clamp(onButton.y, 55.f, 145.f));
        tap(target);
        EXPECT_TRUE(std::find(buttonEvents_.begin(), buttonEvents_.end(), Ev::ENDED) == buttonEvents_.end());
        for (auto& e : itemEvents_) EXPECT_NE(e.first, ListView::EventType::ON_SELECTED_ITEM_END);
        frames(40, 1.f / 40.f);
        const float still = l->getInnerContainerPosition().y;
        EXPECT_GE(still, l->getContentSize().height - l->getInnerContainerSize().height - 0.01f);
        EXPECT_LE(still, 0.01f);  // a bouncing list still ends inside its ends
        frames(5, 1.f / 40.f);
        EXPECT_FLOAT_EQ(l->getInnerContainerPosition().y, still);
        EXPECT_FALSE(l->isScrolling());
        // At rest, a tap selects again.
        itemEvents_.clear();
        tap({100, 100});
        ASSERT_EQ(itemEvents_.size(), 2u);
        EXPECT_EQ(itemEvents_[1].first, ListView::EventType::ON_SELECTED_ITEM_END);
    }
}

// The scroll bar shows while the items do not fit: at the far edge, as long as the view's share
// of the items, at the top for the first items and at the bottom for the last.
TEST_F(ListViewTest, TheScrollBarShowsWhereTheViewIsWhileTheItemsDoNotFit) {
    ListView* l = makeList();
    l->setScrollBarPositionFromCorner(Vec2(7, 7));
    ASSERT_TRUE(l->isScrollBarShown());
    Rect bar = l->getScrollBarRect();  // list space
    EXPECT_FLOAT_EQ(bar.size.height, (100.f - 14.f) * 100.f / 200.f);
    EXPECT_FLOAT_EQ(bar.getMaxY(), 93.f);  // the first items are in view
    EXPECT_FLOAT_EQ(bar.getMidX(), 93.f);
    draw();
    const Color4B onBar = at(50 + bar.getMidX(), 50 + bar.getMidY()), beside = at(50 + 80, 50 + bar.getMidY());
    EXPECT_FALSE(stagetest::near(onBar, beside.r, beside.g, beside.b, 20)) << onBar << " vs " << beside;
    l->jumpToBottom();
    bar = l->getScrollBarRect();
    EXPECT_FLOAT_EQ(bar.getMinY(), 7.f);
    // Items that fit: no bar; switched off: none either.
    l->setContentSize(Size(100, 300));
    EXPECT_FALSE(l->isScrollBarShown());
    l->setContentSize(Size(100, 100));
    l->setScrollBarEnabled(false);
    EXPECT_FALSE(l->isScrollBarShown());
}

// A list that reaches past the window's bottom edge (the mode list does, by a few units) draws its
// bar from the corner of the part the window shows, so the whole bar is seen.
TEST_F(ListViewTest, TheScrollBarStaysInsideTheWindowWhenTheListReachesPastIt) {
    ListView* l = ListView::create();
    l->setDirection(ListView::Direction::HORIZONTAL);
    l->setContentSize(Size(100, 100));
    l->setPosition(Vec2(50, -30));  // 30 of its 100 units below the window
    l->setScrollBarPositionFromCorner(Vec2(7, 7));
    for (int i = 0; i < 5; ++i) {
        ui::Layout* item = ui::Layout::create();
        item->setContentSize(Size(40, 100));
        item->setBackGroundColor(colours_[i % 2]);
        l->pushBackCustomItem(item);
    }
    scene_->addChild(l);
    ASSERT_TRUE(l->isScrollBarShown());
    const Rect bar = l->getScrollBarRect();
    const Vec2 low = l->convertToWorldSpace(Vec2(bar.getMinX(), bar.getMinY()));
    const Vec2 high = l->convertToWorldSpace(Vec2(bar.getMaxX(), bar.getMaxY()));
    EXPECT_FLOAT_EQ(low.y, 7.f - ListView::SCROLL_BAR_WIDTH / 2);  // 7 above the window's edge
    EXPECT_GE(low.x, 57.f);
    EXPECT_LE(high.x, 143.f);
    draw();
    const Color4B onBar = at((low.x + high.x) / 2, (low.y + high.y) / 2);
    const Color4B above = at((low.x + high.x) / 2, high.y + 6);
    EXPECT_FALSE(stagetest::near(onBar, above.r, above.g, above.b, 20)) << onBar << " vs " << above;
    // Within the window the bar sits where it always does.
    l->setPosition(Vec2(50, 50));
    EXPECT_FLOAT_EQ(l->getScrollBarRect().getMinY(), 7.f - ListView::SCROLL_BAR_WIDTH / 2);
}

// The wheel moves a list as a drag of the same distance does, stopping at the ends; it goes to the
// topmost list under the pointer, and past a list whose items all fit.
TEST_F(ListViewTest, TheWheelScrollsTheListUnderThePointerAsADragWould) {
    ListView* dragged = makeList(false);
    press({100, 70});
    move({100, 90});
    move({100, 110});
    const Vec2 byDrag = dragged->getInnerContainerPosition();  // before any fling
    release({100, 110});
    ASSERT_NE(byDrag, Vec2(0, -100));
    dragged->removeFromParent();
    itemEvents_.clear();
    buttonEvents_.clear();

    ListView* l = makeList(true);
    EXPECT_TRUE(ui::scrollWheelAt(scene_, Vec2(100, 100), Vec2(0, 40)));
    EXPECT_EQ(l->getInnerContainerPosition(), byDrag);
    // Held at the ends, bouncing list or not; nothing selected or pressed.
    ui::scrollWheelAt(scene_, Vec2(100, 100), Vec2(0, 500));
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, 0));
    ui::scrollWheelAt(scene_, Vec2(100, 100), Vec2(0, -1000));
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -100));
    frames(40, 1.f / 40.f);
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -100));
    EXPECT_TRUE(itemEvents_.empty());
    EXPECT_TRUE(buttonEvents_.empty());
    // Outside the list, or during a touch on it: nothing moves.
    EXPECT_FALSE(ui::scrollWheelAt(scene_, Vec2(20, 100), Vec2(0, 40)));
    press(Vec2(100, 100));
    EXPECT_FALSE(ui::scrollWheelAt(scene_, Vec2(100, 100), Vec2(0, 40)));
    release(Vec2(100, 100));
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -100));

    // A list scaled up: the drag is in scene units, as a finger's.
    l->setScale(2.f);  // now 0..200 x 0..200 around its anchor
    ui::scrollWheelAt(scene_, l->convertToWorldSpace(Vec2(50, 50)), Vec2(0, 40));
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -80));
    l->setScale(1.f);

    // Over two lists, the one drawn on top takes it; one whose items fit lets it through.
    ListView* top = makeList(false);
    ui::scrollWheelAt(scene_, Vec2(100, 100), Vec2(0, 10));
    EXPECT_EQ(top->getInnerContainerPosition(), Vec2(0, -90));
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -80));
    top->setContentSize(Size(100, 400));
    ui::scrollWheelAt(scene_, Vec2(100, 100), Vec2(0, 10));
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -70));

    // A horizontal list: the vertical wheel down (a drag up) shows what lies to the right.
    scene_->removeAllChildren();
    ListView* row = makeList(false);
    row->setDirection(ListView::Direction::HORIZONTAL);
    row->doLayout();
    const float x0 = row->getInnerContainerPosition().x;
    ui::scrollWheelAt(scene_, Vec2(100, 100), Vec2(0, 30));
    EXPECT_FLOAT_EQ(row->getInnerContainerPosition().x, x0 - 30.f);
    ui::scrollWheelAt(scene_, Vec2(100, 100), Vec2(20, 0));
    EXPECT_FLOAT_EQ(row->getInnerContainerPosition().x, x0 - 10.f);
}

}  // namespace

// ---- Item source: nodes only for the items in view, handed on as the list scrolls ----------------

namespace {

class ListViewSourceTest : public ListViewTest {
protected:
    // A vertical 100 x 100 list at (50, 50) of `count` items of 100 x 40 from a source; each item
    // shows its index as its tag, its colour (index % 5) and, through its button, its index.
    ListView* makeSourceList(int count, float margin = 0.f) {
        ListView* l = ListView::create();
        l->setContentSize(Size(100, 100));
        l->setPosition(Vec2(50, 50));
        l->setBounceEnabled(true);
        l->setItemsMargin(margin);
        const std::string picture = pictures_.solid("b.png", 20, 20, {255, 255, 255, 255});
        l->setItemSource(
            count, Size(100, 40),
            [this, picture]() -> ui::Widget* {
                ++made_;
                ui::Layout* item = ui::Layout::create();
                item->setContentSize(Size(100, 40));
                ui::Button* b = ui::Button::create(picture);
                b->setPosition(Vec2(90, 20));
                b->addTouchEventListener([this, b](Ref*, Ev e) {
                    if (e == Ev::ENDED) pressed_.push_back(std::stoi(b->getName()));
                });
                item->addChild(b);
                return item;
            },
            [this](ui::Widget* item, int index) {
                item->setTag(index);
                static_cast<ui::Layout*>(item)->setBackGroundColor(colours_[index % 5]);
                item->getChildren().front()->setName(std::to_string(index));
            });
        scene_->addChild(l);
        return l;
    }
    // Every made item shows its own index and stands where its index belongs.
    static void expectMadeItemsInPlace(ListView* l, float margin) {
        const float top = l->getInnerContainerSize().height;
        const std::vector<ui::Widget*> items = l->getItems();
        ASSERT_EQ(items.size(), size_t(l->getItemCount()));
        size_t made = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i] == nullptr) continue;
            ++made;
            EXPECT_EQ(items[i]->getTag(), int(i));
            EXPECT_EQ(items[i]->getPosition(), Vec2(0, top - float(i) * (40 + margin) - 40)) << i;
            EXPECT_TRUE(items[i]->isRunning());
        }
        EXPECT_EQ(made, l->madeItemCount());
    }
    int made_ = 0;
    std::vector<int> pressed_;
};

TEST_F(ListViewSourceTest, OnlyTheItemsInViewAndAFewMoreHaveNodesWhereverTheListIs) {
    for (float margin : {0.f, 10.f}) {
        SCOPED_TRACE(margin);
        made_ = 0;
        ListView* l = makeSourceList(100000, margin);
        EXPECT_EQ(l->getItemCount(), 100000);
        EXPECT_FLOAT_EQ(l->getInnerContainerSize().height, 100000 * 40.f + 99999 * margin);
        EXPECT_FLOAT_EQ(l->getScrolledDistance(), 0.f);  // at the first item
        expectMadeItemsInPlace(l, margin);
        EXPECT_LE(l->madeItemCount(), 8u);
        ASSERT_NE(l->getItem(0), nullptr);
        EXPECT_EQ(l->getItem(500), nullptr);
        for (float distance : {2000.f, 400000.f, 3999900.f, 10.f}) {
            l->setScrolledDistance(distance);
            EXPECT_FLOAT_EQ(l->getScrolledDistance(), distance);
            expectMadeItemsInPlace(l, margin);
            EXPECT_LE(l->madeItemCount(), 8u);
            const int first = int(distance / (40 + margin));
            EXPECT_NE(l->getItem(first), nullptr) << distance;
            EXPECT_NE(l->getItem(first + 2), nullptr) << distance;
        }
        EXPECT_LE(made_, 9) << "nodes are handed on, not made anew";
        scene_->removeChild(l);
    }
}

TEST_F(ListViewSourceTest, ItemsShowAndAnswerForTheIndexTheyStandFor) {
    ListView* l = makeSourceList(1000);
    l->setScrolledDistance(40.f * 302);  // item 302 at the top
    draw();
    EXPECT_TRUE(stagetest::near(at(60, 145), 0, 0, 255)) << at(60, 145);  // 302 % 5 = 2
    EXPECT_TRUE(stagetest::near(at(60, 95), 255, 255, 0)) << at(60, 95);  // 303
    EXPECT_TRUE(stagetest::near(at(60, 45), 0, 0, 0)) << at(60, 45);      // clipped
    tap({140, 90});                                                       // 303's button
    EXPECT_EQ(pressed_, std::vector<int>{303});
    // The end: the last item at the bottom edge.
    l->setScrolledDistance(1e9f);
    EXPECT_FLOAT_EQ(l->getScrolledDistance(), 1000 * 40.f - 100.f);
    tap({140, 70});
    EXPECT_EQ(pressed_, (std::vector<int>{303, 999}));
}

// A drag that starts on an item's button and carries it far out of view goes on to its end: the
// node that holds the touch stays until the touch is over, then is handed on.
TEST_F(ListViewSourceTest, TheItemHoldingTheTouchStaysUntilTheTouchIsOver) {
    ListView* l = makeSourceList(1000);
    ui::Widget* held = l->getItem(1);
    ASSERT_NE(held, nullptr);
    press({140, 90});  // item 1's button
    float y = 90.f;
    for (int i = 0; i < 40; ++i) {
        y += 10.f;
        move({140, y});
        frames(1, 1.f / 40.f);
    }
    EXPECT_TRUE(held->isRunning());
    EXPECT_EQ(held->getTag(), 1);
    const float dragged = l->getScrolledDistance();
    EXPECT_GT(dragged, 380.f);  // the whole drag moved the list (40 x 10, less the threshold)
    EXPECT_LE(l->madeItemCount(), 9u);
    release({140, y});
    EXPECT_TRUE(pressed_.empty()) << "a drag presses nothing";
    frames(200, 1.f / 40.f);
    EXPECT_EQ(l->getItem(1), nullptr);
    expectMadeItemsInPlace(l, 0.f);
    EXPECT_LE(l->madeItemCount(), 8u);
}

TEST_F(ListViewSourceTest, ANewCountKeepsThePlaceAsFarAsTheRangeAllows) {
    ListView* l = makeSourceList(100);
    l->setScrolledDistance(1000.f);
    l->setItemCount(100000);
    EXPECT_FLOAT_EQ(l->getScrolledDistance(), 1000.f);
    EXPECT_FLOAT_EQ(l->getInnerContainerSize().height, 100000 * 40.f);
    expectMadeItemsInPlace(l, 0.f);
    l->setItemCount(20);  // 800 units: the end is at 700
    EXPECT_FLOAT_EQ(l->getScrolledDistance(), 700.f);
    expectMadeItemsInPlace(l, 0.f);
    EXPECT_NE(l->getItem(19), nullptr);
    l->setItemCount(0);
    EXPECT_EQ(l->madeItemCount(), 0u);
    EXPECT_TRUE(l->getItems().empty());
}

}  // namespace
