/*
 * Drives the event dispatcher with synthetic touches and keys, and the text input with typed
 * strings, then checks who was told and in what order. The fixture builds a running scene with one
 * layer; helpers hang touch listeners on nodes, and those listeners append a line to a shared log
 * as they are called. A test arranges nodes by z-order, sends a touch through began, moved and
 * ended, and compares the whole log, so an extra, missing or misplaced call fails it. Keyboard
 * events and text input record into their own local objects instead.
 */
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/stage/CoreFixture.h"
#include "stage/input/EventDispatcher.h"
#include "stage/input/EventListener.h"
#include "stage/input/TextInput.h"

using namespace stage;
using coretest::CoreTest;

namespace {

class InputTest : public CoreTest {
protected:
    // The layer is in the scene before the scene is run, so nodes and listeners that a test later
    // hangs on the layer join a tree that is already running.
    void SetUp() override {
        CoreTest::SetUp();
        scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        runScene(scene);
    }
    EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    // A square widget of 100 x 100 at `pos` (its bottom-left corner) that claims touches inside it.
    Node* widget(const std::string& name, const Vec2& pos, int z, bool swallow = true) {
        Node* n = Node::create();
        n->setName(name);
        n->setContentSize(Size(100.f, 100.f));
        n->setPosition(pos);
        layer->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, n](Touch* t, Event*) {
            // Logged before the hit test, so a widget that declines the touch still leaves its
            // "began" line. That is how the tests see who was asked, not just who claimed; "moved"
            // and "ended" lines then show the claim.
            log.push_back(n->getName() + " began");
            return n->getBoundingBox().containsPoint(t->getLocation());
        };
        l->onTouchMoved = [this, n](Touch*, Event*) { log.push_back(n->getName() + " moved"); };
        l->onTouchEnded = [this, n](Touch*, Event*) { log.push_back(n->getName() + " ended"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return n;
    }
    // Claims a touch wherever it lands and leaves swallowing at its default, so listeners below
    // the layer are still asked after it.
    void layerListener() {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch* t, Event*) {
            log.push_back("layer began");
            lastLocation = t->getLocation();
            return true;
        };
        l->onTouchMoved = [this](Touch*, Event*) { log.push_back("layer moved"); };
        l->onTouchEnded = [this](Touch* t, Event*) {
            log.push_back("layer ended");
            lastLocation = t->getLocation();
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
    }
    // A tap at a scene point (the dispatcher takes view coordinates, y down).
    void tap(const Vec2& scenePoint, int id = 1) {
        const Vec2 view = director()->convertToUI(scenePoint);
        dispatcher()->touchBegan(id, view);
        // One pixel to the right in view coordinates is also one to the right in the scene, so a
        // tap begun at x = 700 ends at 701. Widget tests must keep their points clear of a
        // right-hand edge by more than that.
        dispatcher()->touchMoved(id, view + Vec2(1.f, 0.f));
        dispatcher()->touchEnded(id, view + Vec2(1.f, 0.f));
    }

    Scene* scene = nullptr;
    Layer* layer = nullptr;
    std::vector<std::string> log;
    Vec2 lastLocation;
};

TEST_F(InputTest, TopmostDrawnNodeIsAskedFirst) {
    layerListener();
    widget("low", Vec2(500.f, 0.f), 0);
    widget("high", Vec2(500.f, 0.f), 0);     // same z, added later: drawn above "low"
    widget("behind", Vec2(500.f, 0.f), -1);  // negative z: drawn before the layer itself
    widget("front", Vec2(500.f, 0.f), 2);
    tap(Vec2(10.f, 10.f));  // outside every widget
    // The widgets cover x 500 to 600, so all four decline and the search runs the whole order. The
    // layer claims without swallowing, which is why "behind" is still asked after it; the later
    // phases go to the layer alone.
    EXPECT_EQ(log, (std::vector<std::string>{"front began", "high began", "low began", "layer began", "behind began",
                                             "layer moved", "layer ended"}));
}

// The order of asking is worked out once and kept: every change of the tree or of the listeners
// between touches (a z-order, a node added above, one removed, a listener added or removed) is
// followed by the next touch.
TEST_F(InputTest, TheOrderFollowsEveryChangeOfTheTreeAndTheListeners) {
    Node* a = widget("a", Vec2(0.f, 0.f), 0);
    Node* b = widget("b", Vec2(0.f, 0.f), 1);
    // Gives the first log line of a fresh tap, or an empty string when nobody was asked. The log
    // is cleared first, since an older line would otherwise be taken for the answer.
    const auto firstAsked = [this] {
        log.clear();
        tap(Vec2(50.f, 50.f));
        return log.empty() ? std::string() : log.front();
    };
    EXPECT_EQ(firstAsked(), "b began");
    EXPECT_EQ(firstAsked(), "b began");  // the kept order
    b->setLocalZOrder(-1);
    EXPECT_EQ(firstAsked(), "a began");
    Node* c = widget("c", Vec2(0.f, 0.f), 5);
    EXPECT_EQ(firstAsked(), "c began");
    c->removeFromParent();
    EXPECT_EQ(firstAsked(), "a began");
    // Takes the listener away but leaves the node in the layer, so the change of order here comes
    // from the listener list and not from the tree.
    dispatcher()->removeEventListenersForTarget(a);
    EXPECT_EQ(firstAsked(), "b began");
    EXPECT_EQ(dispatcher()->listenerCountForTarget(a), 0u);
    EXPECT_EQ(dispatcher()->listenerCountForTarget(b), 1u);
    // A node moved under another parent that is drawn above.
    Node* top = Node::create();
    layer->addChild(top, 10);
    // The parent's reference goes with the removal; this extra one keeps the node alive until its
    // new parent holds it.
    a->retain();
    a->removeFromParentAndCleanup(false);
    top->addChild(a);
    a->release();
    // The node lost its first listener above, so it needs a new one to be asked at all. Its own z
    // is not raised: it comes first through its parent's z of 10, against -1 for the other widget.
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("a again");
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, a);
    EXPECT_EQ(firstAsked(), "a again");
}

TEST_F(InputTest, SwallowingWidgetHidesTheTouchFromThoseBelow) {
    layerListener();
    widget("button", Vec2(0.f, 0.f), 0);
    widget("cover", Vec2(300.f, 300.f), 1);
    tap(Vec2(50.f, 50.f));
    // "cover" is higher and so is asked, but its square starts at (300, 300) and it declines.
    // "button" claims and swallows, so no "layer began" follows.
    EXPECT_EQ(log, (std::vector<std::string>{"cover began", "button began", "button moved", "button ended"}));

    // Elsewhere, the non-swallowing layer listener sees the touch that no widget took.
    log.clear();
    tap(Vec2(700.f, 50.f));
    EXPECT_EQ(log,
              (std::vector<std::string>{"cover began", "button began", "layer began", "layer moved", "layer ended"}));
    EXPECT_EQ(lastLocation, Vec2(701.f, 50.f));
}

TEST_F(InputTest, NonSwallowingClaimSharesTheTouch) {
    layerListener();
    widget("panel", Vec2(0.f, 0.f), 0, /*swallow=*/false);
    tap(Vec2(50.f, 50.f));
    // The phases interleave: both claimants hear "moved" before either hears "ended", in the same
    // front-to-back order in which they were asked.
    EXPECT_EQ(log, (std::vector<std::string>{"panel began", "layer began", "panel moved", "layer moved", "panel ended",
                                             "layer ended"}));
}

TEST_F(InputTest, TouchLocationIsInSceneCoordinates) {
    auto* l = EventListenerTouchOneByOne::create();
    Vec2 loc, start, view;
    // Claiming is what brings the later phases here; with false the moved handler would not run
    // and the three vectors would stay unset.
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        loc = t->getLocation();
        start = t->getStartLocation();
        view = t->getLocationInView();
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
    dispatcher()->touchBegan(4, Vec2(100.f, 30.f));
    dispatcher()->touchMoved(4, Vec2(120.f, 80.f));
    EXPECT_EQ(view, Vec2(120.f, 80.f));
    // The view is 480 high and y is flipped: 480 - 80 = 400 for the current point and 480 - 30 =
    // 450 for the start. x is unchanged.
    EXPECT_EQ(loc, Vec2(120.f, 400.f));
    EXPECT_EQ(start, Vec2(100.f, 450.f));
    dispatcher()->touchEnded(4, Vec2(120.f, 80.f));
}

TEST_F(InputTest, ListenerGoesWithItsNodeAndRemovalDuringDispatchIsSafe) {
    Node* a = widget("a", Vec2(0.f, 0.f), 1, false);
    Node* b = widget("b", Vec2(0.f, 0.f), 0, false);
    // a's listener (asked first) removes b, whose listener would have been next.
    auto* killer = EventListenerTouchOneByOne::create();
    // Returns false, so it hears nothing after "began". It must run just once, as the node it
    // removes may be gone afterwards; the second tap comes after its own node has left the scene.
    killer->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("killer");
        b->removeFromParent();
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(killer, a);
    tap(Vec2(50.f, 50.f));
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "killer", "a moved", "a ended"}));

    log.clear();
    a->removeFromParent();
    tap(Vec2(50.f, 50.f));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(dispatcher()->listenerCountForTarget(a), 0u);
}

TEST_F(InputTest, ClaimedTouchEndsNowhereWhenItsNodeIsRemovedMidTouch) {
    Node* w = widget("w", Vec2(0.f, 0.f), 0);
    dispatcher()->touchBegan(1, director()->convertToUI(Vec2(50.f, 50.f)));
    w->removeFromParent();
    // View (60, 420) is scene (60, 60), still inside the widget's square, so the silence comes
    // from the removal and not from the touch having moved off it.
    dispatcher()->touchMoved(1, Vec2(60.f, 420.f));
    dispatcher()->touchEnded(1, Vec2(60.f, 420.f));
    EXPECT_EQ(log, (std::vector<std::string>{"w began"}));
}

TEST_F(InputTest, PausedDisabledAndInvisibleListeners) {
    Node* w = widget("w", Vec2(0.f, 0.f), 0);
    // Holds the node while it has no parent; released once the layer has taken it back.
    w->retain();
    w->removeFromParentAndCleanup(false);  // off the scene: paused, not removed
    EXPECT_EQ(dispatcher()->listenerCountForTarget(w), 1u);
    tap(Vec2(50.f, 50.f));
    EXPECT_TRUE(log.empty());

    // Returning to the scene is enough to wake the paused listener: no new one is registered
    // before the next tap.
    layer->addChild(w);
    w->release();
    w->setVisible(false);  // still asked: widgets check their own visibility
    tap(Vec2(50.f, 50.f));
    EXPECT_EQ(log, (std::vector<std::string>{"w began", "w moved", "w ended"}));

    log.clear();
    auto* blocker = EventListenerTouchOneByOne::create();
    blocker->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("blocker");
        return true;
    };
    // Set up to win if it were asked: on top at z 9, claiming and swallowing. An unchanged log for
    // "w" therefore shows that being disabled keeps it out altogether.
    blocker->setSwallowTouches(true);
    blocker->setEnabled(false);
    Node* top = Node::create();
    layer->addChild(top, 9);
    dispatcher()->addEventListenerWithSceneGraphPriority(blocker, top);
    tap(Vec2(50.f, 50.f));
    EXPECT_EQ(log, (std::vector<std::string>{"w began", "w moved", "w ended"}));
}

TEST_F(InputTest, KeysReachKeyboardListenersWithTheirCode) {
    std::vector<std::pair<std::string, int>> keys;
    auto* k = EventListenerKeyboard::create();
    k->onKeyPressed = [&](KeyCode c, Event*) { keys.push_back({"pressed", static_cast<int>(c)}); };
    k->onKeyReleased = [&](KeyCode c, Event*) { keys.push_back({"released", static_cast<int>(c)}); };
    dispatcher()->addEventListenerWithSceneGraphPriority(k, layer);
    dispatcher()->keyPressed(KeyCode::BACK);
    dispatcher()->keyReleased(KeyCode::BACK);
    dispatcher()->keyReleased(KeyCode::A);
    // Pins the numeric values as well as the delivery. BACK and ESCAPE share the value 6, so a
    // listener cannot tell them apart, and the release of A arrives although no press came before
    // it.
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, int>>{{"pressed", 6}, {"released", 6}, {"released", 124}}));
    EXPECT_EQ(static_cast<int>(KeyCode::ESCAPE), 6);
}

// Records what the text input delivers: the text as it stands after edits, and how often return
// and detachment were reported.
class Receiver : public TextInputReceiver {
public:
    void insertText(const std::string& t) override { text += t; }
    void deleteBackward() override {
        if (text.empty()) return;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the start of the last character.
        // For "h\xC3\xA9" the cut goes from 2 to 1, where 0xC3 is a lead byte, and "h" remains.
        // The test for 0 stops it at the front of malformed text.
        size_t cut = text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.erase(cut);
    }
    void insertReturn() override { ++returns; }
    void detachedFromInput() override { ++detached; }
    std::string text;
    int returns = 0;
    int detached = 0;
};

TEST(TextInputTest, OnlyTheAttachedReceiverGetsTyping) {
    testsupport::TestEngine engine_;
    TextInput& input = TextInput::instance();
    Receiver first, second;
    input.insertText("lost");  // nothing attached
    input.attach(&first);
    input.insertText("h\xC3\xA9");
    input.insertText("llo");
    input.deleteBackward();
    input.insertReturn();
    // "lost" was typed before the attachment and is not kept for later. The deletion took the
    // final "o", leaving the two-byte character whole.
    EXPECT_EQ(first.text, "h\xC3\xA9ll");
    EXPECT_EQ(first.returns, 1);

    input.attach(&second);  // takes over
    EXPECT_EQ(first.detached, 1);
    input.insertText("x");
    // A late detach from a receiver that has already been replaced must not cut off its successor.
    input.detach(&first);  // not the current one: no effect
    EXPECT_EQ(input.current(), &second);
    // The receivers live on the stack, so the current one is detached before the test ends and no
    // pointer to it stays behind.
    input.detach(&second);
    EXPECT_EQ(second.detached, 1);
    EXPECT_EQ(input.current(), nullptr);
    input.insertText("y");
    EXPECT_EQ(first.text, "h\xC3\xA9ll");
    EXPECT_EQ(second.text, "x");
}

}  // namespace
