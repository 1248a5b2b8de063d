/*
 * Builds small node trees and checks how they place, draw, look up, run and free their nodes. The
 * transform cases compare a node's box and corner with worked values; the other tests visit a tree
 * into a recording queue or run frames through the director, then read back logs, flags and
 * counters. create() hands back a node that the release pool still owns, so a test that needs a
 * node past the next drain retains it or gives it to a parent. The logs and flags are locals the
 * nodes write to through raw pointers, so they have to outlive those writes.
 */
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "tests/stage/CoreFixture.h"
#include "stage/action/Action.h"
#include "stage/input/EventDispatcher.h"
#include "stage/input/EventListener.h"

using namespace stage;
using coretest::CoreTest;
using coretest::Probe;
using coretest::ProbeScene;

namespace {

// One row of the table: the values set on a node and what they must give in its parent's space.
// Rotation is in degrees, clockwise when positive. The expected box is x and y of its lowest
// corner, then width and height, so both sizes stay positive even under a negative scale.
struct TransformCase {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX, scaleY, rotation;
    bool ignoreAnchor;
    Rect expectedBox;
    Vec2 expectedOrigin;  // where the local point (0, 0) lands in the parent
};

// The body runs once for each table row with a new fixture object, so each row also starts with a
// new engine.
class NodeTransformTest : public ::testing::TestWithParam<TransformCase> {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;
};

TEST_P(NodeTransformTest, BoundingBoxAndCornerInParentSpace) {
    const TransformCase& c = GetParam();
    Node* n = Node::create();
    // The pool's reference alone would end at any drain. This one holds the node until the release
    // below, and the drain after it then lets go of the last reference.
    n->retain();
    n->setContentSize(c.size);
    n->setAnchorPoint(c.anchor);
    n->setPosition(c.position);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);

    const Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), c.expectedBox.getMinX(), 1e-3f);
    EXPECT_NEAR(box.getMinY(), c.expectedBox.getMinY(), 1e-3f);
    EXPECT_NEAR(box.size.width, c.expectedBox.size.width, 1e-3f);
    EXPECT_NEAR(box.size.height, c.expectedBox.size.height, 1e-3f);

    // The box alone can't tell some turns and flips apart, so the corner is followed too. With
    // negativeScaleFlips the box starts at x = -100, yet local (0, 0) stays at (0, 0).
    const Vec2 corner = n->getNodeToParentTransform().apply(Vec2(0.f, 0.f));
    EXPECT_NEAR(corner.x, c.expectedOrigin.x, 1e-3f);
    EXPECT_NEAR(corner.y, c.expectedOrigin.y, 1e-3f);

    // Parent-to-node undoes node-to-parent.
    const Vec2 back = n->getParentToNodeTransform().apply(corner);
    EXPECT_NEAR(back.x, 0.f, 1e-3f);
    EXPECT_NEAR(back.y, 0.f, 1e-3f);
    n->release();
    ReleasePool::instance().drain();
}

// Half the diagonal of a 100 x 100 square, about 70.71: how far the square reaches from its centre
// on each axis once turned by 45 degrees.
const float kHalfDiag = 100.f * std::sqrt(2.f) / 2.f;

// Each expected corner is its offset from the anchor, scaled, turned and moved to the anchor's
// place. For quarterTurnClockwise the offset is (-50, -25); a clockwise quarter turn maps (x, y)
// to (y, -x), giving (-25, 50), and adding (200, 100) gives (175, 150). For
// ignoreAnchorScalesAboutCentre the position places the unscaled corner, so the centre is at (60,
// 35); doubling the offset (-50, -25) gives (-40, -15).
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTransformTest,
    ::testing::Values(
        TransformCase{
            "centreAnchor", {200, 100}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, false, {150, 75, 100, 50}, {150, 75}},
        TransformCase{"cornerAnchorScaled", {10, 20}, {0, 0}, {100, 50}, 2, 3, 0, false, {10, 20, 200, 150}, {10, 20}},
        // Clockwise quarter turn about the centre: the bottom-left corner goes to the top left.
        TransformCase{"quarterTurnClockwise",
                      {200, 100},
                      {0.5f, 0.5f},
                      {100, 50},
                      1,
                      1,
                      90,
                      false,
                      {175, 50, 50, 100},
                      {175, 150}},
        TransformCase{"halfTurnAboutTopRight",
                      {100, 100},
                      {1, 1},
                      {100, 50},
                      0.5f,
                      0.5f,
                      180,
                      false,
                      {100, 100, 50, 25},
                      {150, 125}},
        TransformCase{"eighthTurnSquare",
                      {0, 0},
                      {0.5f, 0.5f},
                      {100, 100},
                      1,
                      1,
                      45,
                      false,
                      {-kHalfDiag, -kHalfDiag, 2 * kHalfDiag, 2 * kHalfDiag},
                      {-kHalfDiag, 0}},
        TransformCase{
            "ignoreAnchorPlacesCorner", {10, 10}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, true, {10, 10, 100, 50}, {10, 10}},
        // Ignoring the anchor for the position still scales about it.
        TransformCase{"ignoreAnchorScalesAboutCentre",
                      {10, 10},
                      {0.5f, 0.5f},
                      {100, 50},
                      2,
                      2,
                      0,
                      true,
                      {-40, -15, 200, 100},
                      {-40, -15}},
        TransformCase{"negativeScaleFlips", {0, 0}, {0, 0}, {100, 50}, -1, 1, 0, false, {-100, 0, 100, 50}, {0, 0}}),
    [](const ::testing::TestParamInfo<TransformCase>& test) { return std::string(test.param.name); });

TEST_F(CoreTest, NestedTransformsConvertBothWays) {
    Node* parent = Node::create();
    parent->retain();
    parent->setPosition(100.f, 100.f);
    parent->setScale(2.f);
    Node* child = Node::create();
    child->setPosition(10.f, 10.f);
    parent->addChild(child);

    // The child's position is added first, then the parent's scale and position apply: (5 + 10) *
    // 2 + 100 = 130 on both axes.
    const Vec2 world = child->convertToWorldSpace(Vec2(5.f, 5.f));
    EXPECT_NEAR(world.x, 130.f, 1e-4f);
    EXPECT_NEAR(world.y, 130.f, 1e-4f);
    const Vec2 local = child->convertToNodeSpace(world);
    EXPECT_NEAR(local.x, 5.f, 1e-4f);
    EXPECT_NEAR(local.y, 5.f, 1e-4f);

    // The parent turns after the child has already been converted once, so a world transform
    // remembered from the first conversion would give the wrong point here.
    parent->setRotation(90.f);
    const Vec2 turned = child->convertToWorldSpace(Vec2(0.f, 0.f));
    // (10, 10) in the parent, scaled by 2 and turned a quarter clockwise about the parent's origin.
    EXPECT_NEAR(turned.x, 100.f + 20.f, 1e-3f);
    EXPECT_NEAR(turned.y, 100.f - 20.f, 1e-3f);
    parent->release();
}

// With the anchor ignored, the position places the bottom-left corner, so the default position
// puts the box at (0, 0). If the anchor counted, any anchor other than (0, 0) would shift the box
// off the window.
TEST_F(CoreTest, SceneAndLayerCoverTheWindowFromTheBottomLeft) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    for (Node* n : {static_cast<Node*>(scene), static_cast<Node*>(layer)}) {
        EXPECT_EQ(n->getContentSize(), Size(800.f, 480.f));
        EXPECT_TRUE(n->isIgnoreAnchorPointForPosition());
        const Rect box = n->getBoundingBox();
        EXPECT_FLOAT_EQ(box.getMinX(), 0.f);
        EXPECT_FLOAT_EQ(box.getMinY(), 0.f);
    }
    ReleasePool::instance().drain();
}

// A visit takes children with a negative z-order first, then the node itself, then the rest; equal
// z-orders keep the order in which they were added. The log therefore has P between e and a. The
// hidden node would come last with z 5, but it is skipped along with the visible child beneath it.
TEST_F(CoreTest, DrawOrderFollowsZOrderThenOrderOfArrival) {
    std::vector<std::string> log;
    Probe* root = Probe::create("P", nullptr, &log);
    root->retain();
    root->addChild(Probe::create("a", nullptr, &log));  // z 0
    root->addChild(Probe::create("b", nullptr, &log), -1);
    root->addChild(Probe::create("c", nullptr, &log));  // z 0, after a
    root->addChild(Probe::create("d", nullptr, &log), 1);
    root->addChild(Probe::create("e", nullptr, &log), -1);  // after b
    Probe* hidden = Probe::create("hidden", nullptr, &log);
    hidden->addChild(Probe::create("underHidden", nullptr, &log));
    hidden->setVisible(false);
    root->addChild(hidden, 5);

    {
        coretest::RecordingQueue q;
        root->visit(q, AffineTransform::identity(), 1.f);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"b", "e", "P", "a", "c", "d"}));

    // Changing the z-order to the one of its peers puts the node after them.
    log.clear();
    // Moving d from 1 to 0 puts it behind a and c, so the expected log happens to be the same as
    // before.
    root->getChildByName("d")->setLocalZOrder(0);
    coretest::RecordingQueue q;
    root->visit(q, AffineTransform::identity(), 1.f);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "e", "P", "a", "c", "d"}));
    log.clear();
    // At -1, a joins behind b and e, which also moves it from after its parent to before it.
    root->getChildByName("a")->setLocalZOrder(-1);
    root->visit(q, AffineTransform::identity(), 1.f);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "e", "a", "P", "c", "d"}));
    root->release();
    ReleasePool::instance().drain();
}

TEST_F(CoreTest, DisplayedOpacityIsTheProductDownTheTree) {
    Probe* root = Probe::create("root");
    root->retain();
    Probe* child = Probe::create("child");
    root->addChild(child);
    root->setOpacity(128);
    child->setOpacity(51);
    coretest::RecordingQueue q;
    // The visit starts with an opacity of 1 and multiplies it by each node's own on the way down:
    // 128 / 255 is about 0.502 for the root, and times 51 / 255 = 0.2 that leaves about 0.100 for
    // the child.
    root->visit(q, AffineTransform::identity(), 1.f);
    EXPECT_NEAR(root->lastOpacity, 128.f / 255.f, 1e-5f);
    EXPECT_NEAR(child->lastOpacity, (128.f / 255.f) * (51.f / 255.f), 1e-5f);
    root->release();
    ReleasePool::instance().drain();
}

TEST_F(CoreTest, ChildLookupByTagAndName) {
    Node* root = Node::create();
    root->retain();
    Node* a = Node::create();
    a->setName("first");
    // The arguments after the child are the z-order and then the tag, so 3 must not turn up as the
    // tag.
    root->addChild(a, 3, 7);
    Node* b = Node::create();
    b->setTag(9);
    root->addChild(b, 2);
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(a->getLocalZOrder(), 3);
    EXPECT_EQ(root->getChildByTag(9), b);  // addChild(child, z) keeps the child's own tag
    EXPECT_EQ(root->getChildByName("first"), a);
    EXPECT_EQ(root->getChildByTag(42), nullptr);
    EXPECT_EQ(root->getChildByName("none"), nullptr);
    EXPECT_EQ(a->getParent(), root);

    // A node has one parent: adding it elsewhere is refused.
    Node* other = Node::create();
    other->retain();
    other->addChild(a);
    EXPECT_EQ(a->getParent(), root);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    // And a node cannot become its own descendant.
    a->addChild(root);
    // Accepting the root below its own child would close a loop, and a walk down the tree would
    // never end.
    EXPECT_EQ(root->getParent(), nullptr);

    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    root->release();
    other->release();
    ReleasePool::instance().drain();
}

// An autoreleased node lives until the pool is drained at the end of the frame. The parent's own
// reference carries the adopted node past that point, and once the pool has let go, removing it
// from the scene frees it at once.
TEST_F(CoreTest, NodeNeverAdoptedIsFreedAtTheEndOfTheFrame) {
    Scene* scene = Scene::create();
    runScene(scene);
    bool orphanGone = false, adoptedGone = false;
    Probe::create("orphan", &orphanGone);
    scene->addChild(Probe::create("adopted", &adoptedGone));
    EXPECT_FALSE(orphanGone);
    director()->drawFrame(0.016f);
    EXPECT_TRUE(orphanGone);
    EXPECT_FALSE(adoptedGone);
    scene->removeAllChildren();
    EXPECT_TRUE(adoptedGone);
}

// A node whose init() always fails, to drive create() down its failure path. There the object is
// deleted directly, which only works because it has not been put in the pool yet: a pooled pointer
// would be released again after the delete.
class FailingNode : public Node {
public:
    static FailingNode* create(bool* destroyed) {
        auto* n = new (std::nothrow) FailingNode();
        n->destroyed_ = destroyed;
        if (n && n->init()) {
            n->autorelease();
            return n;
        }
        delete n;
        return nullptr;
    }
    bool init() override { return false; }

protected:
    // The destructor writes through the pointer without a check, so the flag must be set before a
    // delete can happen. Being protected, it can be reached from create(), a member, but not from
    // the tests.
    ~FailingNode() override { *destroyed_ = true; }
    bool* destroyed_ = nullptr;
};

TEST_F(CoreTest, CreateReturnsNullWhenInitFails) {
    bool destroyed = false;
    // The size is compared with this earlier count, not with zero, so whatever the fixture has
    // already pooled doesn't matter.
    const size_t pooled = ReleasePool::instance().size();
    EXPECT_EQ(FailingNode::create(&destroyed), nullptr);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(ReleasePool::instance().size(), pooled);
}

// Logs its own entering and leaving. The position of each log line relative to the base call
// matters, because the base call is what walks the children.
class LifeNode : public Node {
public:
    static LifeNode* create(std::vector<std::string>* log, const std::string& name) {
        auto* n = new LifeNode();
        n->log_ = log;
        n->setName(name);
        n->init();
        n->autorelease();
        return n;
    }
    void onEnter() override {
        // Logged before the base call, so a parent appears ahead of its children.
        log_->push_back("enter " + getName());
        Node::onEnter();
    }
    void onExit() override {
        // The children leave inside this call, so a parent's own line comes after theirs.
        Node::onExit();
        log_->push_back("exit " + getName());
    }

private:
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(CoreTest, EnterAndExitReachTheWholeSubtree) {
    std::vector<std::string> log;
    Scene* scene = Scene::create();
    runScene(scene);
    ASSERT_TRUE(scene->isRunning());

    LifeNode* parent = LifeNode::create(&log, "parent");
    LifeNode* child = LifeNode::create(&log, "child");
    parent->addChild(child);
    EXPECT_TRUE(log.empty());  // nothing runs outside the running scene
    EXPECT_FALSE(child->isRunning());

    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"enter parent", "enter child"}));
    EXPECT_TRUE(child->isRunning());

    // Adding to a running node enters the new child at once.
    log.clear();
    parent->addChild(LifeNode::create(&log, "late"));
    EXPECT_EQ(log, (std::vector<std::string>{"enter late"}));

    log.clear();
    parent->retain();
    // Without cleanup the nodes only leave the running scene. The children leave in the order they
    // were added, and the parent reports last.
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"exit child", "exit late", "exit parent"}));
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(parent->getParent(), nullptr);
    parent->release();
}

// A child whose enter, exit or cleanup removes a later sibling (its only owner being the parent,
// so the sibling is freed): the parent's walk skips the sibling and reaches the children after it.
TEST_F(CoreTest, AChildRemovingALaterSiblingMidWalkLeavesTheRestWalked) {
    enum class When { Enter, Exit, Cleanup };
    // Removes the sibling named "victim" at one chosen moment of the parent's walk over its
    // children. It stands first in the child list, so both the victim and the last child are still
    // ahead of the walk when that happens.
    class RemovesSibling : public Node {
    public:
        static RemovesSibling* create(When when) { return initAndAutorelease(new RemovesSibling(when)); }
        void onEnter() override {
            Node::onEnter();
            if (when_ == When::Enter) dropSibling();
        }
        void onExit() override {
            if (when_ == When::Exit) dropSibling();
            Node::onExit();
        }
        void cleanup() override {
            if (when_ == When::Cleanup) dropSibling();
            Node::cleanup();
        }

    private:
        explicit RemovesSibling(When when) : when_(when) {}
        void dropSibling() {
            if (Node* p = getParent()) p->removeChild(p->getChildByName("victim"));
        }
        When when_;
    };
    struct Case {
        const char* name;
        When when;
        std::vector<std::string> log;  // what the last child heard
    };
    const Case cases[] = {
        {"enter", When::Enter, {"enter last"}},
        {"exit", When::Exit, {"enter last", "exit last"}},
        {"cleanup", When::Cleanup, {"enter last", "exit last"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = Scene::create();
        runScene(scene);
        std::vector<std::string> log;
        bool victimGone = false;
        // This reference keeps the parent, and through it the children, alive across the drain
        // below, which comes before the scene takes the parent.
        const RefPtr<Node> parent(Node::create());
        parent->addChild(RemovesSibling::create(c.when));
        parent->addChild(Probe::create("victim", &victimGone));
        Node* last = LifeNode::create(&log, "last");
        parent->addChild(last);
        ReleasePool::instance().drain();  // the parent is the children's only owner
        scene->addChild(parent.get());
        // The enter case has done its work by being added. The exit case leaves without cleanup,
        // so only the exit walk runs, while the cleanup case runs both walks and removes the
        // victim in the second.
        if (c.when != When::Enter) parent->removeFromParentAndCleanup(c.when == When::Cleanup);
        EXPECT_TRUE(victimGone);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(last->getParent(), parent.get());
        EXPECT_EQ(parent->getChildrenCount(), 2u);
        parent->removeFromParent();  // before the log it writes to goes
    }
}

TEST_F(CoreTest, RemovingWithCleanupStopsTheWholeSubtree) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);

    int fired = 0;
    // An interval of 0 means every frame, so a timer that survived the removal would show up
    // within the three frames run below.
    child->schedule([&](float) { ++fired; }, 0.f, "tick");
    child->runAction(MoveTo::create(1.f, Vec2(10.f, 0.f)));
    auto* listener = EventListenerKeyboard::create();
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, child);
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(director()->getEventDispatcher()->listenerCountForTarget(child), 1u);

    child->retain();  // keep it to look at it afterwards
    // The parent is removed but the child is examined: its action, timer and listener go only if
    // the cleanup reaches down the subtree.
    parent->removeFromParent();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("tick"));
    EXPECT_EQ(director()->getEventDispatcher()->listenerCountForTarget(child), 0u);
    frames(3, 0.1f);
    EXPECT_EQ(fired, 0);
    child->release();
}

TEST_F(CoreTest, RemovingWithoutCleanupPausesAndReaddingResumes) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveTo::create(1.f, Vec2(100.f, 0.f)));
    // Five frames of 0.1 s are half of the 1 s move, so x is 50. The 2 s spent off the scene would
    // finish the move if time still counted; after the node returns, another 0.5 s completes it
    // and the finished action is dropped.
    frames(5, 0.1f);
    EXPECT_NEAR(n->getPositionX(), 50.f, 1e-3f);

    // The frames run while the node is off the scene drain the pool, so this reference is then
    // what keeps it alive. It can go once the scene has taken the node back.
    n->retain();
    n->removeFromParentAndCleanup(false);
    frames(20, 0.1f);  // off the scene: nothing moves
    EXPECT_NEAR(n->getPositionX(), 50.f, 1e-3f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);

    scene->addChild(n);
    n->release();
    frames(5, 0.1f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 100.f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

}  // namespace
